/*
 * Checks the tray icon calls and ShellExecuteA's "open" verb. The tray tests fill a record, pass
 * it to Shell_NotifyIconA and read the result back from the layer's own list or from the window's
 * message queue. The Open fixture swaps the process spawner for one that only stores argument
 * lists, so what would be started can be compared word for word. One test puts the former spawner
 * back and runs a real script.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/shell/Shell.h"
#include "platform/user/User.h"
#include "platform/win32/Gbk.h"
#include "tests/support/TempFolder.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(h, m, wp, lp);
}

HWND makeWindow() {
    // A class name can be registered only once in a process, so the static's initializer runs on
    // the first call and later windows reuse the class.
    static bool once = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = "ShellTestWindow";
        return RegisterClassA(&wc) != 0;
    }();
    (void)once;
    return CreateWindowExA(0, "ShellTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                           nullptr, nullptr, nullptr);
}

// Icon, tip and callback are filled in whatever the flags say, so a test can see whether the flags
// decide what is taken over. The zeroed struct and the length less one keep the tip null
// terminated.
NOTIFYICONDATAA record(HWND hwnd, UINT flags, HICON icon, const char* tip) {
    NOTIFYICONDATAA d{};
    d.cbSize = NOTIFYICONDATAA_V1_SIZE;
    d.hWnd = hwnd;
    d.uID = 152;
    d.uFlags = flags;
    d.uCallbackMessage = 30000;
    d.hIcon = icon;
    std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
    return d;
}

TEST(Tray, AddModifyDeleteKeepWhatTheFlagsSay) {
    HWND w = makeWindow();
    HICON a = vplat::createIcon(1, 1, nullptr);
    HICON b = vplat::createIcon(1, 1, nullptr);
    auto d = record(w, NIF_MESSAGE | NIF_ICON | NIF_TIP, a, "提示");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));  // already there
    auto icons = vplat::trayIconsForTesting();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, a);
    EXPECT_EQ(icons[0].tip, "提示");
    EXPECT_EQ(icons[0].callbackMessage, 30000u);
    // Only NIF_ICON is set: the new icon must arrive while the tip "ignored" must not.
    auto m = record(w, NIF_ICON, b, "ignored");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &m));
    icons = vplat::trayIconsForTesting();
    EXPECT_EQ(icons[0].icon, b);
    EXPECT_EQ(icons[0].tip, "提示");  // NIF_TIP not given
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_TRUE(vplat::trayIconsForTesting().empty());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &m));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
    // The icon is gone by now, so this add can fail only because of the size, not as a duplicate.
    d.cbSize = 12;
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
    DestroyWindow(w);
}

TEST(Tray, AnAddCanBeMadeToFailAndClicksReachTheWindow) {
    HWND w = makeWindow();
    auto d = record(w, NIF_MESSAGE | NIF_ICON | NIF_TIP, nullptr, "t");
    vplat::setTrayAddFailsForTesting(true);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
    vplat::setTrayAddFailsForTesting(false);
    // Passing here also shows that the failed add left no entry behind, since a second add of the
    // same icon is refused.
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    ASSERT_TRUE(vplat::clickTrayIconForTesting(w, 152, WM_RBUTTONUP));
    MSG msg;
    // The click arrives as the record's callback message, with the icon's id in wParam and the
    // mouse message in lParam.
    ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, 30000u);
    EXPECT_EQ(msg.wParam, 152u);
    EXPECT_EQ(msg.lParam, WM_RBUTTONUP);
    EXPECT_FALSE(vplat::clickTrayIconForTesting(w, 153, WM_RBUTTONUP));
    Shell_NotifyIconA(NIM_DELETE, &d);
    DestroyWindow(w);
}

class Open : public ::testing::Test {
  protected:
    void SetUp() override {
        m_old = vplat::setShellSpawnerForTesting([this](const std::vector<std::string>& argv) {
            m_started.push_back(argv);
            return true;
        });
    }
    void TearDown() override { vplat::setShellSpawnerForTesting(m_old); }
    testsupport::TempFolder m_tmp;
    // Initialized from m_tmp, so it must stay declared after it.
    std::string m_dir = m_tmp.path();
    vplat::ShellSpawner m_old;
    std::vector<std::vector<std::string>> m_started;
};

TEST_F(Open, AddressesAndDocumentsGoToXdgOpenProgramsRunWithTheirArguments) {
    const std::string doc = m_dir + "/" + vplat::gbkToUtf8("传真.tif");
    std::ofstream(doc) << "x";
    const std::string prog = m_dir + "/Vormick.exe";
    std::ofstream(prog) << "#!/bin/sh\n";
    ::chmod(prog.c_str(), 0755);

    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(
                  nullptr, "open", "http://example.invalid/a?b=1;c", nullptr, nullptr, 1)),
              32);
    // A null verb counts as open. The path goes in as GBK with a backslash and must come out as
    // the UTF-8 path with slashes.
    EXPECT_GT(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, nullptr, (vplat::utf8ToGbk(m_dir) + "\\传真.tif").c_str(),
                                nullptr, nullptr, 1)),
              32);
    EXPECT_GT(
        reinterpret_cast<intptr_t>(ShellExecuteA(
            nullptr, "open", prog.c_str(), "\"C:\\Program Files\\x\" $(touch y);z", nullptr, 1)),
        32);
    ASSERT_EQ(m_started.size(), 3u);
    EXPECT_EQ(m_started[0],
              (std::vector<std::string>{"xdg-open", "http://example.invalid/a?b=1;c"}));
    EXPECT_EQ(m_started[1], (std::vector<std::string>{"xdg-open", doc}));
    // Quotes group words and are dropped, and blanks elsewhere separate. The shell characters stay
    // plain text, so "$(touch y);z" becomes the two arguments "$(touch" and "y);z".
    EXPECT_EQ(m_started[2],
              (std::vector<std::string>{prog, "C:\\Program Files\\x", "$(touch", "y);z"}));
}

TEST_F(Open, MissingFilesAndOtherVerbsFail) {
    EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(
                  nullptr, "open", (m_dir + "/none.tif").c_str(), nullptr, nullptr, 1)),
              SE_ERR_FNF);
    EXPECT_EQ(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "print", "http://example.invalid", nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);
    EXPECT_TRUE(m_started.empty());
}

TEST_F(Open, StartsAProgramForRealWithoutAShell) {
    vplat::setShellSpawnerForTesting(m_old);
    const std::string fifo = m_dir + "/out";
    // The pipe must exist before the script starts, or the redirection would create an ordinary
    // file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string prog = m_dir + "/report";
    // The unnamed stream closes at the end of the statement, so the whole script is written before
    // it is run.
    std::ofstream(prog) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << fifo << "'\n";
    ::chmod(prog.c_str(), 0755);
    // The script blocks on opening the pipe until the test opens the other end, so this call has
    // to return without waiting for the program to finish.
    ASSERT_GT(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "open", prog.c_str(), "a \"b c\" $(id)", nullptr, 1)),
              32);
    std::ifstream in(fifo);  // blocks until the program writes
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "a\nb c\n$(id)\n");
}

}  // namespace
