/*
 * Starts the program at USER_PEER_PATH as a second process and checks that windows are found,
 * posted to and broadcast to across the two, and that another user's process is turned away. The
 * fixture puts this process's runtime files in a temporary folder; a test hands the peer that
 * folder or the socket's path as an argument. The peer reports on its standard output, which a
 * Peer reads line by line, and its exit code is collected last.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/user/CrossProcess.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindows.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

// Holds a process and the reading end of its output. Copies share both, so wait is to be called on
// one copy only; nothing is released before that.
struct Peer {
    pid_t pid = -1;
    FILE* out = nullptr;

    // Blocks until the peer writes a line or its output ends, which gives an empty string.
    std::string line() {
        char buf[256] = {};
        if (!out || !std::fgets(buf, sizeof buf, out))
            return {};
        std::string s = buf;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
    // Returns the exit code, or -1 when a signal ended the peer. The pipe stays open until the
    // exit, so late output still has a reader.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (out)
            std::fclose(out);
        out = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

Peer spawnPeer(std::vector<std::string> args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> argv;
    // Goes in before the pointers are taken: argv points into these strings, and an insertion
    // would move them.
    args.insert(args.begin(), USER_PEER_PATH);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Peer p;
    EXPECT_EQ(posix_spawn(&p.pid, USER_PEER_PATH, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    // Our copy of the write end is closed first; while it stayed open, a read would not see the
    // end of the output when the peer exits.
    p.out = ::fdopen(fds[0], "r");
    return p;
}

class CrossProcess : public ::testing::Test {
  protected:
    void SetUp() override { vplat::setRuntimeBaseForTesting(m_base); }
    void TearDown() override { vplat::setRuntimeBaseForTesting(""); }
    testsupport::TempFolder m_dir;
    // Declared after m_dir because it is initialised from it.
    std::string m_base = m_dir.path();
};

TEST_F(CrossProcess, FindPostAndBroadcastReachASecondProcess) {
    RegisterWindowMessageA("SOMETHING ELSE FIRST");  // our id differs from the peer's
    const UINT velmora = RegisterWindowMessageA("VELMORA");
    HWND local = testwin::make("local");
    Peer peer = spawnPeer({"serve", m_base, "Velmora Main"});
    const std::string ready = peer.line();
    ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
    // The handle follows the 6 characters of "ready " in decimal.
    const uint32_t peerHandle = static_cast<uint32_t>(std::stoul(ready.substr(6)));

    HWND found = FindWindowA(nullptr, "Velmora Main");
    EXPECT_EQ(vplat::handleValue(found), peerHandle);
    EXPECT_NE(found, local);  // one handle space for the user's processes
    EXPECT_TRUE(IsWindow(found));
    EXPECT_EQ(FindWindowA(nullptr, "Velmora"), nullptr);  // exact titles only

    EXPECT_TRUE(PostMessageA(found, WM_USER + 5, 42, 0));
    EXPECT_EQ(peer.line(), "user 42");
    EXPECT_TRUE(PostMessageA(HWND_BROADCAST, velmora, 2, static_cast<LPARAM>(peerHandle)));
    EXPECT_EQ(peer.line(), "got 2 " + std::to_string(peerHandle));
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(local, velmora).size(), 1u);  // and here too

    PostMessageA(HWND_BROADCAST, velmora, 99, 0);
    EXPECT_EQ(peer.line(), "got 99 0");
    // The peer is expected to end by itself after answering 99; only then can its window be
    // checked as gone.
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_FALSE(IsWindow(found));
    EXPECT_FALSE(PostMessageA(found, WM_USER + 5, 1, 0));
    DestroyWindow(local);
}

TEST_F(CrossProcess, RefusesAPeerOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    const UINT velmora = RegisterWindowMessageA("VELMORA");
    HWND local = testwin::make("local");
    const std::string sock = vplat::listenerPathForTesting();
    ASSERT_FALSE(sock.empty());
    // Open the way to the socket for the other user, so that only the
    // server's own check stands between them.
    ::chmod(m_base.c_str(), 0755);
    ::chmod((m_base + "/velmora").c_str(), 0755);
    ::chmod(sock.c_str(), 0666);
    Peer other = spawnPeer({"refused", sock});
    EXPECT_EQ(other.wait(), 0);
    vplat::pumpUntilIdle();
    EXPECT_TRUE(testwin::seen(local, velmora).empty());
    // The same request from our own user is taken.
    EXPECT_TRUE(vplat::broadcastToSocketForTesting(sock, "VELMORA", 5, 0));
    vplat::pumpUntilIdle();
    // Shows that the listener was working, so the silence before was a refusal.
    EXPECT_EQ(testwin::seen(local, velmora).size(), 1u);
    ::chmod((m_base + "/velmora").c_str(), 0700);
    DestroyWindow(local);
}

}  // namespace
