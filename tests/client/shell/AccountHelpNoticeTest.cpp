/*
 * Checks which operations of the account store post a refresh to the application's main window,
 * and that each posts exactly one. The fixture gives theApp a real window, and drain empties that
 * window's queue, so every check sees only what was posted since the drain before it. The order of
 * steps in the test therefore matters: a drain left out would add an earlier post to the next
 * comparison.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>
#include <utility>
#include <vector>

#include "client/shell/PrivateMessages.h"
#include "platform/user/CrossProcess.h"
#include "platform/user/User.h"
#include "platform/win32/Folders.h"
#include "tests/client/shell/AccountHelpFixture.h"

namespace {

// Records nothing, because the tests look at the queue with drain instead of at what reaches the
// window.
LRESULT mainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class AccountNoticeTest : public AccountStoreTest {
  protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        // Window handles and sockets stay among this test's own windows.
        const std::string runtime = m_dir.file("velmora");
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        vplat::setRuntimeFolder(runtime);
        vplat::setRuntimeBaseForTesting(m_dir.path());
        WNDCLASSA wc{};
        wc.lpfnWndProc = mainWindowProc;
        wc.lpszClassName = "AccountNoticeMain";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "AccountNoticeMain", "main", 0, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        theApp.setMainWindow(m_window);
    }
    void TearDown() override {
        // theApp outlives the fixture, so it must forget the window before the handle is
        // destroyed.
        theApp.setMainWindow(nullptr);
        DestroyWindow(m_window);
        drain();
        vplat::setRuntimeBaseForTesting("");
        vplat::setRuntimeFolder("");
        AccountStoreTest::TearDown();
    }
    std::vector<std::pair<UINT, WPARAM>> drain() {
        std::vector<std::pair<UINT, WPARAM>> seen;
        MSG msg;
        while (PeekMessageA(&msg, m_window, 0, 0, PM_REMOVE))
            seen.emplace_back(msg.message, msg.wParam);
        return seen;
    }

    HWND m_window = nullptr;
};

using Posts = std::vector<std::pair<UINT, WPARAM>>;
// The exact list is compared: a second refresh, or one with another wParam than 2, fails the
// check.
const Posts kOneRefresh = {{WM_REFRESHBOXVIEWS, 2}};

TEST_F(AccountNoticeTest, SavesOfTheStoreTellTheMainWindow) {
    // Only two folders are given, so ensureFolders has something to add, and the outbox holds one
    // Fax for the deletion further down.
    writeAccountFile(accountFile(
        "Default=\"yes\" Directory=\"data\"",
        "<Folder Type=\"inbox\" Directory=\"inbox\"/><Folder Type=\"outbox\" Directory=\"o\">"
        "<Fax/></Folder>"));
    auto store = openStore();
    EXPECT_TRUE(drain().empty());

    // The start-up steps: the migration writes silently, the data directory
    // rule tells the main window.
    EXPECT_TRUE(store->ensureFolders("cn"));
    EXPECT_TRUE(drain().empty());
    store->checkAccountDirectory(m_program.c_str());
    EXPECT_EQ(drain(), kOneRefresh);

    EXPECT_EQ(store->save(), 1);
    EXPECT_EQ(drain(), kOneRefresh);
    // Index 0 is the single Fax placed in the outbox above.
    EXPECT_TRUE(store->deleteOutBoxFax(0));
    EXPECT_EQ(drain(), kOneRefresh);

    // Filing on another thread posts to the main window's thread.
    std::thread session([&] {
        auto e = makeEvent({{"event", "faxreceived"}, {"uid", "1"}, {"attachfilecount", "0"}});
        EXPECT_EQ(store->addInBox(e.get()), 1);
        EXPECT_EQ(store->addInBox(e.get()), 0);  // a duplicate saves nothing
    });
    // Posted messages go to the queue of the thread that created the window. The refresh is
    // therefore still waiting here after the session thread has ended, and two filings of one uid
    // leave just one.
    session.join();
    EXPECT_EQ(drain(), kOneRefresh);
}

}  // namespace
