// The status bar's own painting, checked at the pixels its rules fix.
#include <cstdlib>

#include "platform/gdi/GdiColour.h"
#include "tests/client/shell/frame/FrameFixture.h"

namespace {

// The position in this array is the pane index used throughout: the tests work on panes 1 and 2,
// which SetUp makes 120 wide.
constexpr UINT kPanes[] = {ID_SEPARATOR, IDS_INDICATOR_STATE, IDS_INDICATOR_ACCOUNT};
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Puts a real XStatusBar into a plain frame window of its own and reads its colours back from the
// screen.
class StatusBarTest : public frametest::FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // A CFrameWnd deletes itself when its window is destroyed, so TearDown calls DestroyWindow
        // and must not delete host.
        host = new CFrameWnd;
        ASSERT_TRUE(host->Create(nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 200)));
        host->ShowWindow(SW_SHOWNORMAL);
        ASSERT_TRUE(sb.Create(host, kPanes, 3));
        sb.SetPaneWidth(1, 120);
        sb.SetPaneWidth(2, 120);
        // Lays the bar out again with the new widths before a test reads the item rectangles.
        host->RecalcLayout();
        if (const char* dir = std::getenv("VELMORA_PNG_DIR"))
            pngDir = dir;
    }
    void TearDown() override {
        sb.DestroyWindow();
        host->DestroyWindow();
        FrameFixture::TearDown();
    }
    COLORREF pixel(int x, int y) {
        // Runs any pending paint first; otherwise GetPixel could read what was there before the
        // test's last change.
        sb.UpdateWindow();
        HDC dc = ::GetDC(sb);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(sb, dc);
        return c;
    }
    CRect item(int i) {
        CRect r;
        sb.GetItemRect(i, &r);
        return r;
    }
    // Counts the pixels that match colour when equal is true, and those that differ when it is
    // false. The outermost pixel on each side is skipped, so the pane's frame does not count.
    int countInside(const CRect& r, COLORREF colour, bool equal) {
        int n = 0;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 1; x < r.right - 1; ++x) n += (pixel(x, y) == colour) == equal;
        return n;
    }
    // Does nothing unless VELMORA_PNG_DIR is set, so the pictures are an extra and no test result
    // depends on them.
    void savePng(const char* name) {
        if (!pngDir.empty())
            vplat::TestDriver::savePng(sb, pngDir + "/" + name);
    }

    CFrameWnd* host = nullptr;
    XStatusBar sb;
    std::string pngDir;
};

// Pane 1 keeps its default sunken look, dark at the top left and light at the bottom right;
// SBPS_POPOUT swaps the two on pane 2. Pane 2 gets no background of its own and is expected in the
// menu colour.
TEST_F(StatusBarTest, SunkenAndRaisedFramesAroundFilledPanes) {
    sb.GetPaneInfo(1).SetBkColor(kYellow);
    sb.SetPaneStyle(2, SBPS_POPOUT);
    sb.Invalidate(FALSE);
    savePng("statusbar-frames.png");
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const CRect one = item(1), two = item(2);
    EXPECT_EQ(pixel(one.left, one.top), shadow);
    EXPECT_EQ(pixel(one.right - 1, one.bottom - 1), light);
    EXPECT_EQ(pixel(one.left + 3, one.top + 2), kYellow);
    EXPECT_EQ(pixel(two.left, two.top), light);
    EXPECT_EQ(pixel(two.right - 1, two.bottom - 1), shadow);
    EXPECT_EQ(pixel(two.right - 3, two.bottom - 3), ::GetSysColor(COLOR_MENU));
}

TEST_F(StatusBarTest, TextIsDrawnInTheEnabledColourOrThePaneStaysEmpty) {
    sb.GetPaneInfo(1).SetBkColor(kYellow);
    sb.GetPaneInfo(1).SetFgColor(kBlue);
    sb.SetPaneText(1, "Status", "off");
    sb.GetPaneInfo(2).SetBkColor(kYellow);
    sb.SetPaneText(2, "", "");
    // The base class keeps a text of its own, which is drawn when the pane's own text is empty, so
    // both must be cleared for an empty pane.
    sb.CStatusBar::SetPaneText(2, "");
    savePng("statusbar-text.png");
    // The number of blue pixels depends on the font, hence a lower bound; the empty pane can be
    // checked exactly, with no pixel other than yellow.
    EXPECT_GT(countInside(item(1), kBlue, true), 10);
    EXPECT_EQ(countInside(item(2), kYellow, false), 0);
}

TEST_F(StatusBarTest, EmptyOwnTextShowsTheLibrarysPaneText) {
    sb.GetPaneInfo(2).SetBkColor(kYellow);
    sb.GetPaneInfo(2).SetFgColor(kBlue);
    sb.CStatusBar::SetPaneText(2, "lib");
    EXPECT_GT(countInside(item(2), kBlue, true), 5);
}

// The second colour and the second text belong to the disabled look. No blue pixel may remain, so
// the enabled text colour must not be mixed in.
TEST_F(StatusBarTest, DisabledPaneTakesTheDisabledLook) {
    XPaneInfo& info = sb.GetPaneInfo(1);
    info.SetBkColor(kYellow, RGB(0, 128, 0));
    info.SetFgColor(kBlue, RGB(255, 0, 0));
    sb.SetPaneText(1, "on", "OFF");
    sb.SetPaneStyle(1, SBPS_DISABLED);
    EXPECT_EQ(pixel(item(1).right - 3, item(1).bottom - 3), RGB(0, 128, 0));
    EXPECT_GT(countInside(item(1), RGB(255, 0, 0), true), 5);
    EXPECT_EQ(countInside(item(1), kBlue, true), 0);
}

TEST_F(StatusBarTest, SizeGripOnlyWhenTheFrameIsNotMaximised) {
    CRect client;
    sb.GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The grip's marks reach the bottom row as shadow at w - 2 and highlight at w - 4, with plain
    // face colour beside them.
    EXPECT_EQ(pixel(w - 2, h - 1), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(w - 4, h - 1), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pixel(w - 5, h - 1), face);
    savePng("statusbar-grip.png");
    host->ShowWindow(SW_SHOWMAXIMIZED);
    sb.Invalidate(FALSE);
    // Maximising resizes the bar, so the corner has to be looked up again.
    sb.GetClientRect(&client);
    EXPECT_EQ(pixel(client.Width() - 2, client.Height() - 1), face);
}

TEST_F(StatusBarTest, AnimationTimerRunsOnlyWhileAPaneScrolls) {
    sb.SetPaneText(1, "a moving text", "");
    sb.UpdateWindow();
    EXPECT_FALSE(sb.IsAnimating());
    // Adding XSB_HSCROLL to the mode starts the animation and taking it away stops it; the bar is
    // painted after each change before the state is read.
    sb.SetPaneMode(1, XSB_TEXT | XSB_HSCROLL);
    sb.UpdateWindow();
    EXPECT_TRUE(sb.IsAnimating());
    const int before = sb.GetPaneInfo(1).m_hOffset;
    driver->advance(100);
    sb.UpdateWindow();
    EXPECT_GT(sb.GetPaneInfo(1).m_hOffset, before);
    sb.SetPaneMode(1, XSB_TEXT);
    sb.UpdateWindow();
    EXPECT_FALSE(sb.IsAnimating());
}

TEST_F(StatusBarTest, SavedPaneComesBackOnce) {
    sb.SetPaneText(1, "first", "");
    sb.SavePane(1);
    sb.SetPaneText(1, "second", "");
    // The second save does not replace the first, so the restore brings back "first" and not
    // "second". That restore uses up the saved copy, which is why the later one leaves "third"
    // alone.
    sb.SavePane(1);
    sb.RestorePane(1);
    EXPECT_EQ(sb.GetPaneInfo(1).m_text[1], "first");
    sb.SetPaneText(1, "third", "");
    sb.RestorePane(1);
    EXPECT_EQ(sb.GetPaneInfo(1).m_text[1], "third");
}

TEST_F(StatusBarTest, HitTestFindsThePane) {
    const CRect one = item(1);
    EXPECT_EQ(sb.HitTest(CPoint(one.left + 2, one.top + 2)), 1);
    EXPECT_EQ(sb.HitTest(CPoint(-5, -5)), -1);
}

TEST_F(StatusBarTest, ProgressPaneOwnsAControlOnlyWhileInProgressMode) {
    sb.SetPaneMode(2, XSB_PROGRESS | XSB_SMOOTH);
    ASSERT_NE(sb.GetPaneInfo(2).m_pProgress, nullptr);
    // A copied pane info does not take over the progress control, so two infos never point to the
    // same one.
    XPaneInfo copy = sb.GetPaneInfo(2);
    EXPECT_EQ(copy.m_pProgress, nullptr);
    sb.SetPaneMode(2, XSB_TEXT);
    EXPECT_EQ(sb.GetPaneInfo(2).m_pProgress, nullptr);
}

}  // namespace
