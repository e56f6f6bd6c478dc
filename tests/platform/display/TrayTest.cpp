/*
 * Checks a window's notification icon on a display with a system tray and on one without. In the
 * first test the test itself plays the tray: it announces one, waits for the icon's dock request,
 * embeds the icon window, clicks it and reads the callbacks back from the message log. The second
 * test leaves the tray out and follows the window's map state through hiding and showing.
 */
#include <cstring>

#include "platform/shell/Shell.h"
#include "tests/platform/display/DisplayFixture.h"

using namespace displaytest;

namespace {

constexpr UINT kTrayMessage = WM_USER + 7;

// The window and uID 1 together name the icon: removeIcon passes the same pair, and trayClicks
// looks for the same 1 in wParam.
bool addIcon(HWND hwnd) {
    std::vector<uint32_t> px(16 * 16, 0xFF2060C0);
    NOTIFYICONDATAA d{};
    d.cbSize = sizeof d;
    d.hWnd = hwnd;
    d.uID = 1;
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kTrayMessage;
    d.hIcon = vplat::createIcon(16, 16, px.data());
    std::strcpy(d.szTip, "传真");
    return Shell_NotifyIconA(NIM_ADD, &d);
}

bool removeIcon(HWND hwnd) {
    NOTIFYICONDATAA d{};
    d.cbSize = sizeof d;
    d.hWnd = hwnd;
    d.uID = 1;
    return Shell_NotifyIconA(NIM_DELETE, &d);
}

// The window's callback messages from its tray icon, as the mouse messages
// they carry.
std::vector<UINT> trayClicks(HWND hwnd) {
    std::vector<UINT> out;
    for (const Logged& l : received())
        if (l.hwnd == hwnd && l.msg == kTrayMessage && l.wParam == 1)
            out.push_back(static_cast<UINT>(l.lParam));
    return out;
}

TEST(TrayTest, IconShowsInTheTrayAndItsClicksComeBack) {
    // Starts from an empty log, since the wait below is for exactly 4 callbacks.
    received().clear();
    TestWindow w = makeWindow("托盘", 30, 30, 300, 200);
    ASSERT_NE(shownAs(w.hwnd), 0u);
    const unsigned long trayWindow = becomeTray();
    ASSERT_TRUE(addIcon(w.hwnd));
    const unsigned long icon = awaitDockRequest();
    ASSERT_NE(icon, 0u);
    EXPECT_FALSE(property(icon, "_XEMBED_INFO").empty());
    embed(icon, trayWindow);
    ASSERT_TRUE(xdo({"mousemove", "--window", std::to_string(icon), "--sync", "5", "5", "click",
                     "1", "click", "3"}));
    // Two clicks make four messages, a press and a release for each button. They arrive some time
    // after the click, hence the wait before the order is compared.
    ASSERT_TRUE(settle([&] { return trayClicks(w.hwnd).size() == 4; }));
    EXPECT_EQ(trayClicks(w.hwnd),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
    ASSERT_TRUE(removeIcon(w.hwnd));
    EXPECT_TRUE(settle([&] { return mapState(icon) == MapState::Gone; }));
    DestroyWindow(w.hwnd);
    endTray(trayWindow);
}

TEST(TrayTest, WithoutATrayNothingFailsAndTheWindowStaysReachable) {
    TestWindow w = makeWindow("无托盘", 30, 30, 300, 200);
    const unsigned long xid = shownAs(w.hwnd);
    ASSERT_TRUE(addIcon(w.hwnd));
    // Hidden behind an icon that no tray shows, the window is only
    // minimised.
    ShowWindow(w.hwnd, SW_HIDE);
    settle([] { return true; });
    EXPECT_NE(mapState(xid), MapState::Unmapped);
    ShowWindow(w.hwnd, SW_SHOW);
    EXPECT_TRUE(settle([&] { return mapState(xid) == MapState::Viewable; }));
    // A window without an icon is hidden for good.
    ASSERT_TRUE(removeIcon(w.hwnd));
    settle([] { return true; });
    ShowWindow(w.hwnd, SW_HIDE);
    EXPECT_TRUE(settle([&] { return mapState(xid) == MapState::Unmapped; }));
    DestroyWindow(w.hwnd);
}

}  // namespace
