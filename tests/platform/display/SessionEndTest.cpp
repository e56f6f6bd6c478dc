#include <fcntl.h>

#include "tests/platform/display/DisplayFixture.h"
#include "tests/support/TempFolder.h"

using namespace displaytest;

namespace {

// Starts the peer on the display with its standard output on a pipe.
pid_t startPeer(const std::string& display, const std::string& log, int* out) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(DISPLAY_PEER_PATH, DISPLAY_PEER_PATH, log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    *out = fds[0];
    return pid;
}

// The peer's exit status, -1 when it has not ended within a few seconds.
int waitForExit(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(SessionEndTest, LosingTheDisplayEndsTheProgramAsTheSessionsEnd) {
    XServer doomed;  // the peer's own display, not this test's
    ASSERT_TRUE(doomed.start());
    testsupport::TempFolder dir;
    const std::string log = dir.path() + "/session.log";
    int out = -1;
    const pid_t peer = startPeer(doomed.display(), log, &out);
    ASSERT_GT(peer, 0);
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && ::read(out, &c, 1) == 1) said += c;
    ::close(out);
    ASSERT_EQ(said, "ready\n");

    doomed.kill();
    EXPECT_EQ(waitForExit(peer), 0);
    EXPECT_EQ(testsupport::readBytes(log), "query\nend\n");
}

}  // namespace
