/*
 * Checks the status bar, caption, popup and HTML view through what a user or owner would notice:
 * pane rectangles, painted pixels, notices and navigation events. The bars and the caption live on
 * a frame window made anew for each test, while the popup has an owner of its own. Time and page
 * loads don't run by themselves here: the tests advance the driver's clock and complete each
 * navigation by hand, so the states in between can be checked.
 */
#include <gtest/gtest.h>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/Caption.h"
#include "platform/mfc/HtmlView.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/PopupControl.h"
#include "platform/mfc/StatusBar.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT ID_STATE_PANE = 42001;
// Has no string registered, unlike ID_STATE_PANE, so SetIndicators meets an id it can't look up.
constexpr UINT ID_MISSING_PANE = 42002;

class ToolkitControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static const vplat::mfc::StringEntry strings[] = {{ID_STATE_PANE, "状态:脱机"}};
        vplat::mfc::registerStrings(strings);
        // Not deleted by the fixture: an MFC frame window deletes itself when its window is
        // destroyed.
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 480}));
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    // Pending painting is carried out first, so the colour read is that of the current state.
    // Tests also use this to force a paint.
    COLORREF pixel(HWND hwnd, int x, int y) {
        ::UpdateWindow(hwnd);
        HDC dc = ::GetDC(hwnd);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(hwnd, dc);
        return c;
    }
    vplat::TestDriver driver;
    CFrameWnd* frame = nullptr;
};

TEST_F(ToolkitControlsTest, StatusBarPanesComeFromIndicatorsAndTheStretchPaneTakesTheRest) {
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    EXPECT_EQ(bar.GetDlgCtrlID(), 59393);
    const UINT ids[] = {ID_SEPARATOR, ID_STATE_PANE, ID_MISSING_PANE};
    EXPECT_FALSE(bar.SetIndicators(ids, 3));  // one id has no string
    // The failure doesn't undo the call: all three panes exist, the one without a string included.
    ASSERT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.GetPaneText(1), "状态:脱机");
    EXPECT_EQ(bar.GetPaneText(0), "");
    // Pane 0 stretches, so its width of 0 is no limit; the other two have fixed widths.
    bar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH, 0);
    bar.SetPaneInfo(1, ID_STATE_PANE, SBPS_NORMAL, 200);
    bar.SetPaneInfo(2, ID_MISSING_PANE, SBPS_NOBORDERS, 50);
    CRect client, r0, r1, r2;
    bar.GetClientRect(&client);
    bar.GetItemRect(0, &r0);
    bar.GetItemRect(1, &r1);
    bar.GetItemRect(2, &r2);
    // The width set is that of the inside; a pane with borders takes one more kBorder at each
    // side.
    EXPECT_EQ(r1.Width(), 200 + 2 * CStatusBar::kBorder);
    EXPECT_EQ(r1.left, r0.right + CStatusBar::kGap);
    EXPECT_EQ(r2.left, r1.right + CStatusBar::kGap);
    // The panes end where the grip begins. As panes 1 and 2 are fixed, this holds only if pane 0
    // took the remaining width.
    EXPECT_EQ(r2.right, client.right - CStatusBar::kGripWidth);
    // The bar stands on the frame's bottom edge.
    CRect frameClient, barRect;
    frame->GetClientRect(&frameClient);
    bar.GetWindowRect(&barRect);
    frame->ScreenToClient(&barRect);
    EXPECT_EQ(barRect.bottom, frameClient.bottom);
    EXPECT_EQ(barRect.Height(), bar.CalcHeight());
    ::SetWindowTextA(bar.m_hWnd, "就绪");
    // The bar's window text and the text of pane 0 are one and the same.
    EXPECT_EQ(bar.GetPaneText(0), "就绪");
    // The values start at 0, which differs from the id and width expected, so GetPaneInfo must
    // have written those.
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(2, id, style, width);
    EXPECT_EQ(id, ID_MISSING_PANE);
    EXPECT_EQ(style, static_cast<UINT>(SBPS_NOBORDERS));
    EXPECT_EQ(width, 50);
}

TEST_F(ToolkitControlsTest, CaptionDrawsItsFaceAndTakesNewTextAndColours) {
    CXTCaption caption;
    ASSERT_TRUE(caption.Create(frame, "", WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                               RECT{0, 0, 300, 24}, 0xE900));
    // The checks below show the order of the colours: the first at the outer edge, the second on
    // the face, the third for the text.
    caption.SetCaptionColors(RGB(255, 0, 0), RGB(0, 128, 0), RGB(255, 255, 255));
    caption.ModifyCaptionStyle(2);
    EXPECT_EQ(pixel(caption.m_hWnd, 0, 0), RGB(255, 0, 0));
    // The caption has no text yet, so its centre shows the bare face.
    EXPECT_EQ(pixel(caption.m_hWnd, 150, 12), RGB(0, 128, 0));
    caption.SetTheme(1);
    // Under this theme the face colour reaches the pixel three in from the corner.
    EXPECT_EQ(pixel(caption.m_hWnd, 3, 3), RGB(0, 128, 0));
    caption.UpdateCaption("收件箱", nullptr);
    EXPECT_EQ(caption.GetCaptionText(), "收件箱");
    EXPECT_EQ(vplat::TestDriver::info(caption.m_hWnd).text, "收件箱");
    int white = 0;
    // Row 12 is the middle of the 24 pixel high caption, where the vertically centred text must
    // cross. One pixel in the pure text colour is enough.
    for (int x = 0; x < 300; ++x) white += pixel(caption.m_hWnd, x, 12) == RGB(255, 255, 255);
    EXPECT_GT(white, 0);
    // Centred: the text stays clear of the left end.
    for (int x = 0; x < 100; ++x) EXPECT_NE(pixel(caption.m_hWnd, x, 12), RGB(255, 255, 255));
}

struct PopupNotices {
    std::vector<std::pair<WPARAM, LPARAM>> got;
};

class NoticeOwner : public CWnd {
  public:
    PopupNotices notices;
    // Keeps both parameters as they came, so a test can check the notice code and the item pointer
    // it carries.
    LRESULT OnNotify(WPARAM wp, LPARAM lp) {
        notices.got.emplace_back(wp, lp);
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NoticeOwner, CWnd)
ON_MESSAGE(XTPWM_POPUPCONTROL_NOTIFY, OnNotify)
END_MESSAGE_MAP()

TEST_F(ToolkitControlsTest, PopupGoesThroughItsStepsOnTheClockAndReportsClicks) {
    NoticeOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                               600, nullptr, nullptr));
    CXTPPopupControl popup;
    // AddItem hands back the item it was given, so the test can still measure it and later compare
    // it with the one in the notice.
    CXTPPopupItem* text = popup.AddItem(new CXTPPopupItem(CRect(30, 35, 170, 100), "新传真"));
    text->SetTextAlignment(DT_CENTER | DT_WORDBREAK);
    text->CalculateHeight();
    // The item was made 100 - 35 = 65 high; CalculateHeight shrinks it to what the text needs.
    EXPECT_LT(text->GetRect().Height(), 65);
    EXPECT_GT(text->GetRect().Height(), 0);
    CXTPPopupItem* close = popup.AddItem(new CXTPPopupItem(CRect(180, 6, 190, 19)));
    close->SetID(132);
    popup.SetPopupAnimation(xtpPopupAnimationFade);
    // With the fade of 500 set below, one full run lasts 500 + 8000 + 500 = 9000 milliseconds of
    // driver time.
    popup.SetShowDelay(8000);
    popup.SetAnimateDelay(500);
    popup.SetTransparency(50);
    popup.SetPopupSize(CSize(200, 150));
    ASSERT_TRUE(popup.Show(&owner));
    // A popup that is already up refuses to be shown again.
    EXPECT_FALSE(popup.Show(&owner));
    CRect rc;
    popup.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 200);
    EXPECT_EQ(rc.Height(), 150);
    EXPECT_EQ(popup.GetPopupState(), xtpPopupStateExpanding);
    driver.advance(250);
    // Half of the 500 millisecond fade has passed, so the alpha is half of its final value: 50 *
    // 250 / 500 = 25.
    EXPECT_EQ(popup.GetCurrentAlpha(), 25);
    driver.advance(250);
    EXPECT_EQ(popup.GetPopupState(), xtpPopupStateShow);
    EXPECT_EQ(popup.GetCurrentAlpha(), 50);
    // One millisecond short of the delay; the next advance tips it over.
    driver.advance(7999);
    EXPECT_EQ(popup.GetPopupState(), xtpPopupStateShow);
    driver.advance(1);
    EXPECT_EQ(popup.GetPopupState(), xtpPopupStateCollapsing);
    driver.advance(500);
    EXPECT_EQ(popup.GetPopupState(), xtpPopupStateClosed);
    // Closing destroys the window but not the object, so the same popup and its items can be shown
    // again.
    EXPECT_EQ(popup.GetSafeHwnd(), nullptr);
    // Shown again, an item click reaches the owner with the item.
    ASSERT_TRUE(popup.Show(&owner));
    // Drops what the earlier steps reported, so that exactly one notice can be expected from the
    // click.
    owner.notices.got.clear();
    EXPECT_TRUE(driver.clickPopupItem(&popup, 132));
    ASSERT_EQ(owner.notices.got.size(), 1u);
    EXPECT_EQ(owner.notices.got[0].first, static_cast<WPARAM>(XTP_PCN_ITEMCLICK));
    EXPECT_EQ(owner.notices.got[0].second, reinterpret_cast<LPARAM>(close));
    // Movable: dragged by a place without an item.
    popup.AllowMove(TRUE);
    // The press at (100, 130) is below the text item, which ends at 100 or higher, and well away
    // from the close item. The release is 20 pixels left and 20 up, and the window must move by as
    // much.
    CRect before, after;
    popup.GetWindowRect(&before);
    ::SendMessageA(popup.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 130));
    ::SendMessageA(popup.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(80, 110));
    popup.GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left - 20);
    EXPECT_EQ(after.top, before.top - 20);
    popup.Close();
    EXPECT_EQ(popup.GetPopupState(), xtpPopupStateClosed);
    owner.DestroyWindow();
}

class RecordingView : public CXTHtmlView {
  public:
    std::vector<std::string> events;
    std::string refuse;
    void OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, LPCSTR, BOOL* cancel) override {
        // Notes the address even when it is then refused, so an attempt shows up as "before"
        // without a "complete".
        events.push_back(std::string("before ") + url);
        *cancel = refuse == url;
    }
    void OnDocumentComplete(LPCSTR url) override {
        events.push_back(std::string("complete ") + url);
    }
};

TEST_F(ToolkitControlsTest, HtmlViewNavigatesKeepsHistoryAndReloadsWithoutRendering) {
    RecordingView view;
    view.refuse = "http://no/";
    view.Navigate("http://a/");
    // Navigate only starts the load. The view stays busy and the location unchanged until the
    // navigation is completed.
    EXPECT_TRUE(view.GetBusy());
    EXPECT_EQ(view.GetLocationURL(), "");
    EXPECT_TRUE(view.completeNavigationForTesting());
    // Nothing is pending any more, so there is nothing to complete.
    EXPECT_FALSE(view.completeNavigationForTesting());
    view.Navigate("http://no/");
    // The refusal in OnBeforeNavigate2 ends the attempt at once.
    EXPECT_FALSE(view.GetBusy());
    // A navigation begun by the page passes through OnBeforeNavigate2 just as one begun by
    // Navigate does.
    view.navigateFromPageForTesting("http://b/");
    view.completeNavigationForTesting();
    EXPECT_EQ(view.GetLocationURL(), "http://b/");
    EXPECT_EQ(view.events, (std::vector<std::string>{"before http://a/", "complete http://a/",
                                                     "before http://no/", "before http://b/",
                                                     "complete http://b/"}));
    // Going back is a navigation too and must be completed before the location changes; the page
    // left behind moves to the forward list.
    view.GoBack();
    view.completeNavigationForTesting();
    EXPECT_EQ(view.GetLocationURL(), "http://a/");
    EXPECT_EQ(view.forwardListForTesting(), (std::vector<std::string>{"http://b/"}));
    view.GoForward();
    view.completeNavigationForTesting();
    EXPECT_EQ(view.GetLocationURL(), "http://b/");
    EXPECT_TRUE(view.forwardListForTesting().empty());
    view.Navigate("http://c/");
    // Stop drops the pending load, so the location stays at the last completed page.
    view.Stop();
    EXPECT_FALSE(view.completeNavigationForTesting());
    EXPECT_EQ(view.GetLocationURL(), "http://b/");
    view.Refresh2(2);
    EXPECT_EQ(view.refreshCountForTesting(), 1);
    EXPECT_EQ(view.lastRefreshLevelForTesting(), 2);
    view.GoHome();
    // The driver completes a navigation in the same way as the view's own testing method.
    EXPECT_TRUE(driver.completeNavigation(&view));
    EXPECT_EQ(view.GetLocationURL(), "about:blank");
    // An address past the bound never starts.
    const size_t events = view.events.size();
    view.Navigate(std::string(CHtmlView::kMaxAddress + 1, 'a').c_str());
    // No new event means that the address was turned down before OnBeforeNavigate2 was asked.
    EXPECT_EQ(view.events.size(), events);
    EXPECT_FALSE(view.GetBusy());
}

}  // namespace

namespace {

class DrawnBar : public CStatusBar {
  public:
    std::vector<DRAWITEMSTRUCT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        // Stored by value, so the test can look at it after the call has ended.
        drawn.push_back(*item);
        CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 0, 255));
    }
};

TEST_F(ToolkitControlsTest, OwnerDrawnPanesAreDrawnByTheBarsDrawItem) {
    DrawnBar bar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT ids[] = {ID_SEPARATOR, ID_STATE_PANE};
    bar.SetIndicators(ids, 2);
    bar.SetPaneInfo(1, ID_STATE_PANE, SBPS_OWNERDRAW, 80);
    bar.SetPaneOwnerData(1, 77);
    CRect r;
    bar.GetItemRect(1, &r);
    // Reading the pixel forces the paint, so this must come before the checks on what was drawn.
    EXPECT_EQ(pixel(bar.m_hWnd, r.left + 3, r.top + 3), RGB(0, 0, 255));
    ASSERT_FALSE(bar.drawn.empty());
    EXPECT_EQ(bar.drawn.back().itemID, 1u);
    EXPECT_EQ(bar.drawn.back().itemData, 77u);
    // The rectangle handed over starts one pixel inside the pane's own, so the pixel read at 3
    // lies within the filled area.
    EXPECT_EQ(bar.drawn.back().rcItem.left, r.left + 1);
    // The plain pane 0 is not handed to DrawItem.
    for (const DRAWITEMSTRUCT& d : bar.drawn) EXPECT_EQ(d.itemID, 1u);
}

}  // namespace
