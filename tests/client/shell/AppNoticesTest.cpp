/*
 * Checks the messages the application object posts to its main window, the broadcast that starts a
 * login, and the mutex that detects a second instance. The fixture creates a plain window and
 * points the runtime folders to a temporary one. The tests call the app and then read the posted
 * messages straight from the thread's queue with drain, as pairs of message and wParam.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <utility>
#include <vector>

#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "platform/user/CrossProcess.h"
#include "platform/user/Messages.h"
#include "platform/user/User.h"
#include "platform/win32/Folders.h"
#include "tests/support/TempFolder.h"

namespace {

// Handles nothing itself: posts are taken from the queue before they would be dispatched here.
LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class AppNoticesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mutex and the broadcast stay among this test's own windows. The
        // kernel and window layers each name a runtime folder; both point to
        // the same one here.
        const std::string runtime = m_dir.file("velmora");
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        vplat::setRuntimeFolder(runtime);
        vplat::setRuntimeBaseForTesting(m_dir.path());
        WNDCLASSA wc{};
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = "NoticeTarget";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "NoticeTarget", "main", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_window);
        // With nullptr this removes what is left for the whole thread, so the next test starts
        // with an empty queue.
        drain(nullptr);
        vplat::setRuntimeBaseForTesting("");
        vplat::setRuntimeFolder("");
    }
    // The queued messages for hwnd (nullptr: all of this thread's), as
    // (message, wParam) pairs.
    static std::vector<std::pair<UINT, WPARAM>> drain(HWND hwnd) {
        std::vector<std::pair<UINT, WPARAM>> seen;
        MSG msg;
        while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE))
            seen.emplace_back(msg.message, msg.wParam);
        return seen;
    }

    testsupport::TempFolder m_dir;
    HWND m_window = nullptr;
};

TEST_F(AppNoticesTest, NoticesArePostedToTheMainWindow) {
    CDrelo1App app;
    app.setMainWindow(m_window);
    app.notifyAccountChanged();
    app.postRefreshListView();
    app.postSendFax();
    app.postNetAddressSync();
    app.postRefreshBoxViews(3);
    // The order is compared too. An account change arrives as a box view refresh with wParam 2,
    // while postRefreshBoxViews passes on its own argument, here 3.
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_REFRESHBOXVIEWS, 2},
                                                           {WM_REFRESHLISTVIEW, 0},
                                                           {WM_COMMAND, 32775},
                                                           {WM_ADDRESS_SYNC, 0},
                                                           {WM_REFRESHBOXVIEWS, 3}};
    EXPECT_EQ(drain(m_window), expected);
}

TEST_F(AppNoticesTest, WithoutAMainWindowNoticesAreLost) {
    CDrelo1App app;
    app.notifyAccountChanged();
    app.postSendFax();
    app.broadcastStartLogin();  // not registered yet
    EXPECT_TRUE(drain(nullptr).empty());
    app.setMainWindow(m_window);
    // The app still holds the handle of the destroyed window, and a post to it is dropped without
    // reaching another window of the thread.
    DestroyWindow(m_window);
    app.postRefreshListView();
    EXPECT_TRUE(drain(nullptr).empty());
}

TEST_F(AppNoticesTest, StartLoginIsBroadcastWithTheRegisteredMessage) {
    CDrelo1App app;
    const UINT id = app.registerAppMessage();
    // Windows gives the same id for the same string, so registering the name again reveals which
    // one the app used.
    EXPECT_EQ(id, RegisterWindowMessageA("velmora"));
    EXPECT_EQ(app.getRegisteredMessage(), id);
    app.broadcastStartLogin();
    // The window receives this although setMainWindow was never called, since a broadcast does not
    // depend on it.
    const std::vector<std::pair<UINT, WPARAM>> expected = {{id, 3}};
    EXPECT_EQ(drain(m_window), expected);
}

TEST_F(AppNoticesTest, SecondInstanceFindsTheMutexHeld) {
    // The first object must stay alive while the second asks, because its mutex is what the second
    // one finds.
    CDrelo1App first;
    ASSERT_TRUE(first.createSingleInstanceMutex());
    EXPECT_FALSE(first.isAlreadyRunning());
    CDrelo1App second;
    ASSERT_TRUE(second.createSingleInstanceMutex());
    EXPECT_TRUE(second.isAlreadyRunning());
}

}  // namespace
