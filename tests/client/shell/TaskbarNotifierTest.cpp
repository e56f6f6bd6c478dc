/*
 * Checks the windows shown near the taskbar: CTaskbarNotifier with its skin and fonts,
 * CStatusBarMsgWnd that slides in and out, and the CTBalloon tip. The notifier and the balloon are
 * created with a hidden main window as owner, then configured or shown, and examined through
 * window calls and pixels. For the sliding window, the driver from the fixture moves the time and
 * the mouse, so its steps can be checked one by one.
 */
#include "client/resources/ResourceIds.h"
#include "client/shell/TaskbarNotifier.h"
#include "tests/client/shell/WindowFixture.h"

namespace {

class TaskbarNotifierTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "主窗口", WS_OVERLAPPEDWINDOW, 0, 0,
                                   400, 300, nullptr, nullptr));
    }
    void TearDown() override {
        // The owner goes before the base fixture is taken down, the reverse of the order in
        // SetUp().
        owner.DestroyWindow();
        WindowFixture::TearDown();
    }
    CWnd owner;
};

TEST_F(TaskbarNotifierTest, MadeAsTheMainWindowMakesItHiddenWithItsSkinLoaded) {
    CTaskbarNotifier n;
    ASSERT_NE(n.Create(&owner), 0);
    // -1 for each colour part means that no colour is transparent, so the window gets no region
    // below.
    ASSERT_EQ(n.SetSkin(IDB_NOTIFIER_SKIN, -1, -1, -1), 1);
    n.SetTextFont("Arial", 90, 0, 4);
    n.SetTextColor(0xC80000, 0);
    n.SetTextRect(10, 40, n.GetSkinWidth() - 10, n.GetSkinHeight() - 25);

    EXPECT_TRUE(::IsWindow(n.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(n.m_hWnd));
    CRect rc;
    n.GetWindowRect(&rc);
    // Creation gives the window no size and does not show it.
    EXPECT_EQ(rc, CRect(0, 0, 0, 0));
    EXPECT_EQ(::GetWindow(n.m_hWnd, GW_OWNER), owner.m_hWnd);
    EXPECT_TRUE(n.GetStyle() & WS_POPUP);
    EXPECT_EQ(n.GetWindowTextLength(), 0);
    WNDCLASSA wc{};
    char cls[128] = {};
    ::GetClassNameA(n.m_hWnd, cls, sizeof cls);
    ASSERT_TRUE(::GetClassInfoA(nullptr, cls, &wc));
    EXPECT_EQ(wc.style, 0u);
    EXPECT_EQ(wc.hCursor, ::LoadCursorA(nullptr, IDC_ARROW));

    int w = 0, h = 0;
    ASSERT_TRUE(vplat::mfc::bitmapResourceSize(IDB_NOTIFIER_SKIN, &w, &h));
    EXPECT_TRUE(n.HasSkin());
    EXPECT_EQ(n.GetSkinWidth(), w);
    EXPECT_EQ(n.GetSkinHeight(), h);
    EXPECT_EQ(n.GetTextRect(), CRect(10, 40, w - 10, h - 25));
    // No transparent colour: the window keeps its rectangle.
    EXPECT_EQ(vplat::mfc::windowRegion(n.m_hWnd), nullptr);
    EXPECT_EQ(n.GetNormalTextColor(), 0xC80000u);
    EXPECT_EQ(n.GetSelectedTextColor(), 0u);
    LOGFONTA normal{}, selected{};
    ASSERT_TRUE(n.GetNormalFont().GetLogFont(&normal));
    ASSERT_TRUE(n.GetSelectedFont().GetLogFont(&selected));
    EXPECT_STREQ(normal.lfFaceName, "Arial");
    EXPECT_EQ(normal.lfWeight, FW_NORMAL);
    EXPECT_EQ(normal.lfUnderline, 0);
    EXPECT_EQ(selected.lfUnderline, 1);
    EXPECT_EQ(selected.lfItalic, 0);
    // Font sizes are given in tenths of a point: 90 is 9 points, and 9 * 96 / 72 = 12 pixels. The
    // minus sign asks for the height of the characters and not of the whole cell.
    EXPECT_EQ(normal.lfHeight, -12);  // 9 points at 96 pixels per inch
    EXPECT_TRUE(n.GetText().IsEmpty());
    n.DestroyWindow();
}

TEST_F(TaskbarNotifierTest, AFontStyleGivesBoldItalicAndUnderline) {
    CTaskbarNotifier n;
    ASSERT_NE(n.Create(&owner), 0);
    // The style bits are 1 for bold, 2 for italic and 4 for underline. The normal font gets bold
    // and italic, the selected one bold and underline, so a mix-up of the two would show.
    n.SetTextFont("Arial", 120, 1 | 2, 4 | 1);
    LOGFONTA a{}, b{};
    n.GetNormalFont().GetLogFont(&a);
    n.GetSelectedFont().GetLogFont(&b);
    EXPECT_EQ(a.lfWeight, FW_BOLD);
    EXPECT_EQ(a.lfItalic, 1);
    EXPECT_EQ(a.lfUnderline, 0);
    EXPECT_EQ(b.lfWeight, FW_BOLD);
    EXPECT_EQ(b.lfItalic, 0);
    EXPECT_EQ(b.lfUnderline, 1);
    n.DestroyWindow();
}

TEST_F(TaskbarNotifierTest, ASkinThatDoesNotLoadReturnsZeroAndLeavesNoSkin) {
    CTaskbarNotifier n;
    ASSERT_NE(n.Create(&owner), 0);
    // A skin that loads comes first, so the failed call has something to drop.
    ASSERT_EQ(n.SetSkin(IDB_NOTIFIER_SKIN), 1);
    EXPECT_EQ(n.SetSkin(65000), 0);
    EXPECT_FALSE(n.HasSkin());
    n.DestroyWindow();
}

TEST_F(TaskbarNotifierTest, ATransparentColourShapesTheWindow) {
    // 4 x 2: the magenta pixels are not part of the window.
    const uint32_t m = 0xFF00FF, g = 0x00FF00;
    // The pixels are given row by row from the top: the first row keeps columns 1 and 2, the
    // second keeps columns 0 and 1. The rows differ, so a shape turned upside down would fail.
    vplat::mfc::registerBitmap(65001, 4, 2, {m, g, g, m, g, g, m, m});
    CTaskbarNotifier n;
    ASSERT_NE(n.Create(&owner), 0);
    ASSERT_EQ(n.SetSkin(65001, 255, 0, 255), 1);
    HRGN shape = vplat::mfc::windowRegion(n.m_hWnd);
    ASSERT_NE(shape, nullptr);
    const bool expected[2][4] = {{false, true, true, false}, {true, true, false, false}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(::PtInRegion(shape, x, y) != FALSE, expected[y][x]) << x << "," << y;
    n.DestroyWindow();
}

TEST_F(TaskbarNotifierTest, TheStatusMessageWindowRisesFromTheTaskbarStaysUnderThePointerAndGoes) {
    // A window of 180 by 100 that stays for 1000 ms and moves 10 pixels every 20 ms.
    CStatusBarMsgWnd* w =
        CStatusBarMsgWnd::CreateObject("提示", "新传真到达", 180, 100, 1000, 20, 10);
    ASSERT_NE(w, nullptr);
    // Kept apart from the object, because the last checks ask about the window after it has gone.
    HWND h = w->m_hWnd;
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(w->GetTaskbarEdge(), CStatusBarMsgWnd::Edge::Bottom);
    EXPECT_EQ(w->GetShownRect(),
              CRect(work.right - 180, work.bottom - 100, work.right, work.bottom));
    w->PopMsg();
    CRect rc;
    ::GetWindowRect(h, &rc);
    EXPECT_EQ(rc.Height(), 10);
    // The lower edge rests on the bottom of the work area while the height grows, so the window
    // seems to rise from the taskbar.
    EXPECT_EQ(rc.bottom, work.bottom);
    driver->advance(20);
    ::GetWindowRect(h, &rc);
    EXPECT_EQ(rc.Height(), 20);
    // From 20 pixels it needs 8 more steps to reach 100. The two extra steps show that it stops
    // there.
    for (int i = 0; i < 10; ++i) driver->advance(20);
    ::GetWindowRect(h, &rc);
    EXPECT_EQ(CRect(rc), w->GetShownRect());

    // Under the pointer it stays past its time.
    driver->moveMouse(h, POINT{50, 50});
    EXPECT_TRUE(w->IsTracking());
    // Five times the staying time, without the window closing or shrinking.
    driver->advance(5000);
    ASSERT_TRUE(::IsWindow(h));
    ::GetWindowRect(h, &rc);
    EXPECT_EQ(rc.Height(), 100);

    // The pointer leaves: after its time it moves out step by step and goes.
    driver->moveMouse(h, POINT{-20, -20});
    EXPECT_FALSE(w->IsTracking());
    // The staying time runs out first, and the 20 ms after it bring at least one step out.
    driver->advance(1000);
    driver->advance(20);
    ASSERT_TRUE(::IsWindow(h));
    ::GetWindowRect(h, &rc);
    EXPECT_LT(rc.Height(), 100);
    // At 10 pixels a step, 12 steps are more than the height of 100 needs, so the window has to be
    // gone afterwards.
    for (int i = 0; i < 12; ++i) driver->advance(20);
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(TaskbarNotifierTest, TheBalloonShowsItsTextAtThePoint) {
    CTBalloon b;
    ASSERT_TRUE(b.Create(&owner));
    EXPECT_FALSE(::IsWindowVisible(b.m_hWnd));
    b.ShowBalloon("已连接", CPoint(300, 200));
    EXPECT_TRUE(::IsWindowVisible(b.m_hWnd));
    EXPECT_EQ(b.GetText(), "已连接");
    CRect rc;
    b.GetWindowRect(&rc);
    // The tip touches the given point: the balloon ends at its y of 200, and x = 300 lies between
    // the left and right edges.
    EXPECT_EQ(rc.bottom, 200);
    EXPECT_LE(rc.left, 300);
    EXPECT_GT(rc.right, 300);
    b.HideBalloon();
    EXPECT_FALSE(::IsWindowVisible(b.m_hWnd));
    b.DestroyWindow();
}

TEST_F(TaskbarNotifierTest, TheBalloonPaintsItsBackgroundAsAGradientOfItsThreeColours) {
    CTBalloon b;
    EXPECT_EQ(b.GetGradient().GetColours(),
              (std::vector<COLORREF>{CTBalloon::kTopColour, CTBalloon::kMiddleColour,
                                     CTBalloon::kBottomColour}));
    ASSERT_TRUE(b.Create(&owner));
    // The pixels are read back straight away, so the window is updated first to have its painting
    // done at once.
    b.ShowBalloon("第一行\n第二行\n第三行\n第四行", CPoint(300, 200));
    ::UpdateWindow(b.m_hWnd);
    CRect rc;
    b.GetClientRect(&rc);
    // The gradient is measured over the body alone; counting the rows of the tip would move the
    // middle away from body / 2.
    const int body = rc.bottom - 10;  // the tip takes the last 10 rows
    HDC dc = ::GetDC(b.m_hWnd);
    const int x = rc.right - 3;                  // beside the text, inside the frame
    const COLORREF high = ::GetPixel(dc, x, 1);  // row 0 is the frame
    // A COLORREF keeps red in the lowest byte and green in the next, so this checks that both are
    // 255. Blue is tested by itself in the next check.
    EXPECT_EQ(high & 0xFFFF, 0xFFFFu);
    EXPECT_GT(GetBValue(high), 250);
    EXPECT_EQ(::GetPixel(dc, x, body / 2), CTBalloon::kMiddleColour);
    const COLORREF low = ::GetPixel(dc, x, body - 2);
    EXPECT_EQ(GetRValue(low), 255);
    EXPECT_LT(GetBValue(low), GetBValue(CTBalloon::kMiddleColour));
    // One step short of the end the colour is not quite the bottom one, so blue is given a margin
    // of 20 below it and has to stay under the middle colour.
    EXPECT_GT(GetBValue(low), GetBValue(CTBalloon::kBottomColour) - 20);
    ::ReleaseDC(b.m_hWnd, dc);
    b.DestroyWindow();
}

}  // namespace
