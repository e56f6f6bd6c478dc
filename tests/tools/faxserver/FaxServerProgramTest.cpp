/*
 * Tests the fax server twice over: as a separate process that AgentProxy talks to over a socket,
 * and as a FaxServer object inside the test process. The fixture makes a temporary folder, spawns
 * the program with its standard output on a pipe, and reads the port from the first line before it
 * points the link there. The tests connect, run the link, queue commands or transfers, and then
 * wait on the recording listener before they compare anything. TearDown stops the link first and
 * the program second.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/foundation/link/LinkTestSupport.h"

extern char** environ;

namespace {

// Reads raw bytes, white space included. A file that cannot be opened gives an empty string, so a
// missing download shows up as a failed comparison.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program on a free port, with a files and an uploads folder.
class FaxServerProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = faxsrv::makeTempDir("velmora-faxserver-");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(::mkdir((dir + "/files").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((dir + "/uploads").c_str(), 0700), 0);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child gets the write end as its standard output and gives up the read end, which
        // belongs to the test.
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string files = dir + "/files", uploads = dir + "/uploads";
        // Port 0 leaves the choice of port to the system, so its number is known only from what
        // the program prints. The null pointer ends the list, as posix_spawn requires.
        const char* argv[] = {FAXSERVER_PROGRAM, "--port",        "0",    "--files", files.c_str(),
                              "--uploads",       uploads.c_str(), nullptr};
        ASSERT_EQ(
            posix_spawn(&pid, FAXSERVER_PROGRAM, &fa, nullptr, const_cast<char**>(argv), environ),
            0);
        // The write end in this process has to be closed as well: while it is open, fgets would
        // wait forever on a child that died without printing.
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        // The first line names the port; the end of the stream comes first
        // when the program could not start.
        FILE* in = ::fdopen(out[0], "r");
        ASSERT_NE(in, nullptr);
        char buf[128] = {};
        const bool got = std::fgets(buf, sizeof buf, in) != nullptr;
        std::fclose(in);
        const std::string line = got ? buf : "";
        // rfind with position 0 matches at the very start only. The prefix is 13 characters long,
        // so "listening on 40123" leaves "40123" for stoi, which stops at the line end.
        ASSERT_EQ(line.rfind("listening on ", 0), 0u) << line;
        port = std::stoi(line.substr(13));
        link.setServer("127.0.0.1", port);
        link.addEventListener(&listener);
    }
    void TearDown() override {
        // The listener is declared after the link and so destroyed before it; the link must have
        // let go of it by then.
        link.removeAllEventListeners();
        link.stop();
        // pid is still 0 when SetUp gave up before the spawn, and kill with 0 would signal the
        // whole process group of the test.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A program that left SIGTERM to its default action would be ended by the signal and
            // fail here; it has to catch it and return 0.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        faxsrv::removeTree(dir);
    }

    std::string dir;
    pid_t pid = 0;
    int port = 0;
    AgentProxy link;
    linktest::RecordingListener listener;
};

TEST_F(FaxServerProgram, AnswersTheSessionsCommands) {
    ASSERT_EQ(link.connectToServer(), 0);
    ASSERT_EQ(link.run(), 1);
    link.queueEvent(linktest::command("command=login|loginid=0755123|password=x|invokeid=42|"));
    link.queueEvent(linktest::command("command=queryfaxlist|user=0755123|invokeid=42|"));
    link.queueEvent(linktest::command("command=logout|invokeid=42|"));
    // The three commands are queued without waiting in between. Logout is the last, and the
    // comparison then demands all three answers in the order of the commands, each with its
    // invokeid returned.
    ASSERT_TRUE(listener.waitFor("R:event=logout|"));
    EXPECT_EQ(listener.heardWith("R:"),
              (std::vector<std::string>{
                  "R:event=login|result=success|user=0755123|netfaxno=0755123|"
                  "remoteaddress=127.0.0.1|emails=|invokeid=42|",
                  "R:event=queryfaxlist|result=success|count=0|hasmore=0|invokeid=42|",
                  "R:event=logout|result=success|invokeid=42|"}));
}

TEST_F(FaxServerProgram, ServesFilesAndKeepsUploadsByBaseName) {
    // The unnamed streams are destroyed at the end of each statement, so both files are complete
    // before the link asks for them.
    std::ofstream(dir + "/files/fax1.tif", std::ios::binary) << std::string(5000, 'F');
    std::ofstream(dir + "/page.tif", std::ios::binary) << std::string(3000, 'P');
    ASSERT_EQ(link.connectToServer(), 0);
    ASSERT_EQ(link.run(), 1);
    // The folder in front of the backslash is ignored: the bytes come from files/fax1.tif.
    const int down = link.downLoadFile(1, "u", "remote\\fax1.tif", (dir + "/got.tif").c_str());
    const int up = link.upLoadFile(1, "u", (dir + "/page.tif").c_str());
    // A refused name still gets a positive return value; the failure arrives later, as the
    // download-failed event.
    const int missing = link.downLoadFile(1, "u", "..", (dir + "/none").c_str());
    ASSERT_TRUE(listener.waitFor("R:event=download-success|"));
    ASSERT_TRUE(listener.waitFor("R:event=upload-success|"));
    ASSERT_TRUE(listener.waitFor("R:event=download-failed|"));
    EXPECT_GT(down, 0);
    EXPECT_GT(up, 0);
    EXPECT_GT(missing, 0);
    EXPECT_EQ(readAll(dir + "/got.tif"), std::string(5000, 'F'));
    EXPECT_EQ(readAll(dir + "/uploads/page.tif"), std::string(3000, 'P'));
}

TEST(FaxServerLibrary, PushesHeartbeatsThatTheLinkAnswers) {
    faxsrv::FaxServer server;
    server.setHeartbeatInterval(5);
    ASSERT_TRUE(server.start());
    AgentProxy link;
    linktest::RecordingListener listener;
    link.addEventListener(&listener);
    link.setServer("127.0.0.1", server.port());
    ASSERT_EQ(link.connectToServer(), 0);
    ASSERT_EQ(link.run(), 1);
    ASSERT_TRUE(server.waitForCommand("heartbeat", 3));
    // No command was queued, so the heartbeats the server saw came from the link by itself, and
    // the listener got no "R:" string for them.
    EXPECT_EQ(listener.count("R:"), 0);
    EXPECT_EQ(server.protocolErrors(), 0);
    link.removeAllEventListeners();
    link.stop();
}

TEST(FaxServerLibrary, RefusesAStreamWithoutTheMarker) {
    faxsrv::FaxServer server;
    ASSERT_TRUE(server.start());
    const int fd = faxsrv::connectLoopback(server.port());
    ASSERT_GE(fd, 0);
    // 10 is the length of "command=x|".
    const std::vector<uint8_t> f = faxsrv::FaxServer::makeFrame(1, 0, 0, "command=x|", 10);
    ASSERT_TRUE(faxsrv::writeAll(fd, f.data(), f.size()));  // no "BF" in front
    // The counters are read after the close, when the server has made up its mind about this
    // stream.
    EXPECT_TRUE(faxsrv::waitForClose(fd, 5000));
    EXPECT_EQ(server.protocolErrors(), 1);
    EXPECT_TRUE(server.commands().empty());
    faxsrv::closeFd(fd);
}

}  // namespace
