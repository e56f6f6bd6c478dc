/*
 * Drives the tray icon object against a simulated shell and a real owner window: adding and
 * removing the icon, cutting the tooltip, answering clicks, and changing icons from several
 * threads. Mouse messages go in through OnTrayNotification. What comes out is seen in three
 * places: the shell's icon list, the popup menu hook, and the messages the owner's window
 * procedure puts in g_received. The owner belongs to the test's thread, so that thread has to pump
 * messages whenever another one changes the icon.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "client/resources/ResourceIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AnimateTray.h"
#include "platform/user/Menu.h"
#include "platform/win32/Gbk.h"

namespace {

std::vector<UINT> g_received;  // owner-thread only

// A command is recorded by its id and a tray message by its own number, so one vector shows both
// kinds in order of arrival.
LRESULT ownerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_TRAYSHOW || m == WM_TRAYHIDE || m == WM_COMMAND)
        g_received.push_back(m == WM_COMMAND ? static_cast<UINT>(wp) : m);
    return DefWindowProcA(h, m, wp, lp);
}

class AnimateTrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resources::registerClientResources();
        // The window class outlives each test, and registering the same name again would fail, so
        // a static initializer does it once per process.
        static bool once = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ownerProc;
            wc.lpszClassName = "TrayOwner";
            return RegisterClassA(&wc) != 0;
        }();
        (void)once;
        m_owner = CreateWindowExA(0, "TrayOwner", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < 8; ++i) {
            // Each icon gets a different opaque pixel, and the tests then compare the handles.
            const uint32_t px = 0xFF000000u | static_cast<uint32_t>(i);
            m_icons.push_back(vplat::createIcon(1, 1, &px));
        }
        g_received.clear();
        // Stands in for the popup menu: it counts the showing, checks that the menu opens at the
        // cursor position set below, and returns a command id as if the user had picked it. The
        // previous hook is kept so that TearDown can put it back.
        m_oldHook =
            vplat::setPopupMenuHookForTesting([this](HMENU menu, UINT, int x, int y, HWND hwnd) {
                ++m_menusShown;
                EXPECT_EQ(hwnd, m_owner);
                EXPECT_EQ(x, 300);
                EXPECT_EQ(y, 400);
                // The first item is the default.
                EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 0u);
                return static_cast<UINT>(ID_COMPOSE_FAX);
            });
        SetCursorPos(300, 400);
    }
    void TearDown() override {
        vplat::setPopupMenuHookForTesting(m_oldHook);
        // The switch is global and would otherwise make the next test's Create fail.
        vplat::setTrayAddFailsForTesting(false);
        DestroyWindow(m_owner);
        for (HICON i : m_icons) DestroyIcon(i);
    }
    bool create(CAnimateTray& tray, const char* title = "Velmora") {
        // IDR_TRAYMENU also serves as the icon's id, which is why the tests pass it as the first
        // argument of OnTrayNotification.
        return tray.Create(m_owner, IDR_TRAYMENU, title, m_icons.data(), 8, 400, WM_TRAYNOTIFY);
    }
    // Looks the icon up by its owner window. If there is none it records a failure and returns an
    // empty record, so the caller's comparisons fail without a crash.
    vplat::TrayIcon trayIcon() {
        for (const auto& i : vplat::trayIconsForTesting())
            if (i.hwnd == m_owner)
                return i;
        ADD_FAILURE() << "no tray icon";
        return {};
    }

    HWND m_owner = nullptr;
    std::vector<HICON> m_icons;
    int m_menusShown = 0;
    vplat::PopupMenuHook m_oldHook;
};

TEST_F(AnimateTrayTest, CreateAddsTheFirstIconWithEverything) {
    CAnimateTray tray;
    ASSERT_TRUE(create(tray));
    EXPECT_EQ(tray.IsIconAdded(), 1);
    const auto icon = trayIcon();
    EXPECT_EQ(icon.id, static_cast<UINT>(IDR_TRAYMENU));
    EXPECT_EQ(icon.icon, m_icons[0]);
    EXPECT_EQ(icon.callbackMessage, static_cast<UINT>(WM_TRAYNOTIFY));
    EXPECT_EQ(icon.tip, "Velmora");
    // 88 bytes is the first 32-bit layout of the shell structure: six 4-byte fields and a 64-byte
    // tip. That tip size is where the limit of 63 bytes plus terminator comes from.
    EXPECT_EQ(tray.GetIconData().cbSize, 88u);
    tray.RemoveIcon();
    EXPECT_EQ(tray.IsIconAdded(), 0);
    EXPECT_TRUE(vplat::trayIconsForTesting().empty());
}

TEST_F(AnimateTrayTest, CreateFailsWhenTheShellRefuses) {
    vplat::setTrayAddFailsForTesting(true);
    CAnimateTray tray;
    EXPECT_FALSE(create(tray));
    EXPECT_EQ(tray.IsIconAdded(), 0);
}

TEST_F(AnimateTrayTest, ToolTipIsCutTo63BytesWithoutSplittingACharacter) {
    struct Case {
        std::string title;
        std::string tip;
    };
    std::string chinese;
    for (int i = 0; i < 70; ++i) chinese += "传";
    const std::vector<Case> cases = {
        {std::string(70, 'a'), std::string(63, 'a')},
        {"A" + chinese, "A" + chinese.substr(0, 62)},  // 63 bytes
        {chinese, chinese.substr(0, 62)},              // 62: the 32nd character would split
        {"短", "短"},
    };
    for (const Case& c : cases) {
        CAnimateTray tray;
        ASSERT_TRUE(create(tray, c.title.c_str()));
        EXPECT_EQ(trayIcon().tip, c.tip) << c.title.size();
        // Cutting the tip again at 63 bytes must change nothing, which shows that it ends on a
        // whole character.
        EXPECT_EQ(vplat::gbkSafeCut(trayIcon().tip, 63), trayIcon().tip.size());
    }
}

TEST_F(AnimateTrayTest, RightClicksAlternateMenuAndNoMenu) {
    CAnimateTray tray;
    ASSERT_TRUE(create(tray));
    for (int click = 1; click <= 3; ++click)
        EXPECT_EQ(tray.OnTrayNotification(IDR_TRAYMENU, WM_RBUTTONUP), 1);
    // Only every other right click opens the menu, so three clicks show it twice.
    EXPECT_EQ(m_menusShown, 2);  // first and third
    // Windows closes a tray menu on a click elsewhere only if its owner is the foreground window.
    EXPECT_EQ(GetForegroundWindow(), m_owner);
    // Lets any queued command reach ownerProc before the list is compared.
    vplat::pumpUntilIdle();
    EXPECT_EQ(g_received, (std::vector<UINT>{ID_COMPOSE_FAX, ID_COMPOSE_FAX}));
    // The id of another icon is not handled and returns 0. A mouse move over its own icon returns
    // 1, but opens no menu.
    EXPECT_EQ(tray.OnTrayNotification(IDR_TRAYMENU + 1, WM_RBUTTONUP), 0);  // another icon
    EXPECT_EQ(tray.OnTrayNotification(IDR_TRAYMENU, WM_MOUSEMOVE), 1);
    EXPECT_EQ(m_menusShown, 2);
}

TEST_F(AnimateTrayTest, ClicksReachItThroughTheOwnersCallbackMessage) {
    CAnimateTray tray;
    ASSERT_TRUE(create(tray));
    ASSERT_TRUE(vplat::clickTrayIconForTesting(m_owner, IDR_TRAYMENU, WM_RBUTTONUP));
    MSG msg;
    // The shell's callback carries the icon id in wParam and the mouse message in lParam, the
    // order in which OnTrayNotification takes them.
    ASSERT_TRUE(PeekMessageA(&msg, m_owner, WM_TRAYNOTIFY, WM_TRAYNOTIFY, PM_REMOVE));
    EXPECT_EQ(tray.OnTrayNotification(msg.wParam, msg.lParam), 1);
    EXPECT_EQ(m_menusShown, 1);
}

TEST_F(AnimateTrayTest, DoubleClickHidesAShownWindowAndShowsAHiddenOne) {
    CAnimateTray tray;
    ASSERT_TRUE(create(tray));
    // The two setters are independent flags, so the test sets both to describe one state.
    tray.SetMainWindowShown(1);
    tray.SetMainWindowHidden(0);
    tray.OnTrayNotification(IDR_TRAYMENU, WM_LBUTTONDBLCLK);
    tray.SetMainWindowShown(0);
    tray.SetMainWindowHidden(1);
    tray.OnTrayNotification(IDR_TRAYMENU, WM_LBUTTONDBLCLK);
    // There is no pump before this check, so both messages must already have reached the owner
    // when OnTrayNotification returns.
    EXPECT_EQ(g_received, (std::vector<UINT>{WM_TRAYHIDE, WM_TRAYSHOW}));
    EXPECT_EQ(m_menusShown, 0);
}

TEST_F(AnimateTrayTest, EveryIconChangeAlsoChangesTheOwnersSmallIcon) {
    CAnimateTray tray;
    ASSERT_TRUE(create(tray));
    for (int i : {1, 2, 7, 3}) {
        tray.SetIcon(i);
        EXPECT_EQ(tray.GetCurrentIndex(), i);
        EXPECT_EQ(trayIcon().icon, m_icons[i]);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(m_owner, WM_GETICON, ICON_SMALL, 0)),
                  m_icons[i]);
    }
    // Valid indexes are 0 to 7. Anything else is ignored, and the last icon, 3, stays in both
    // places.
    tray.SetIcon(8);
    tray.SetIcon(-1);
    EXPECT_EQ(tray.GetCurrentIndex(), 3);
    EXPECT_EQ(trayIcon().icon, m_icons[3]);
    EXPECT_EQ(trayIcon().tip, "Velmora");  // only the icon changed
}

TEST_F(AnimateTrayTest, IconChangesFromOtherThreadsWaitForTheWindowThread) {
    CAnimateTray tray;
    ASSERT_TRUE(create(tray));
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // The index stays between 3 and 7: thread 2 in round 4 gives 3 + 6 % 5 = 4. Index 1 is
            // left to the window thread.
            for (int i = 0; i < 20; ++i) tray.SetIcon(3 + (t + i) % 5);
            ++done;
        });
    // The window thread keeps serving the sent WM_SETICON, and changes the
    // icon itself as its timers would.
    int own = 0;
    while (done.load() < 3) {
        vplat::pumpUntilIdle();
        if (++own % 7 == 0)
            tray.SetIcon(1);
        std::this_thread::yield();
    }
    // Joining is possible only now. Before done reaches 3, a thread may be waiting for this one to
    // serve its sent message, and a join would block both.
    for (auto& th : threads) th.join();
    vplat::pumpUntilIdle();
    // Which thread came last is not known, so the test requires only that the index, the tray and
    // the owner's small icon agree.
    const int current = tray.GetCurrentIndex();
    EXPECT_EQ(trayIcon().icon, m_icons[current]);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(m_owner, WM_GETICON, ICON_SMALL, 0)),
              m_icons[current]);

    // When a call from another thread returns, the owner already has the icon.
    std::atomic<bool> returned{false};
    std::thread other([&] {
        tray.SetIcon(6);
        returned = true;
    });
    while (!returned.load()) vplat::pumpUntilIdle();
    other.join();
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(m_owner, WM_GETICON, ICON_SMALL, 0)),
              m_icons[6]);
    EXPECT_EQ(trayIcon().icon, m_icons[6]);
}

}  // namespace
