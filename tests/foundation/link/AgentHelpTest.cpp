/*
 * Checks how a command is gathered pair by pair and queued as one text, first on a bare link and
 * then through the shared front end against a test server. Pairs collect in a pending command
 * until invoke() queues them, and each thread has a pending command of its own. The last test
 * takes the front end through one full run: connect, start, transfers, a logout and stop.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

#include "foundation/link/AgentHelp.h"
#include "foundation/link/FileService_Task.h"
#include "tests/foundation/link/LinkTestSupport.h"

namespace {

TEST(AgentProxyTest, InvokeKeepsThePendingCommand) {
    AgentProxy link;
    link.resetParams();
    link.setParam("command", "queryfax");
    link.setIntParam("invokeid", -5);
    link.setParam("command", "updatefax");  // replaces the first pair's value
    // Queues the text as it is now and leaves the pairs in place, so a second call queues the same
    // command again. The link is not connected, so the texts stay in the queue to be read.
    EXPECT_TRUE(link.invoke());
    EXPECT_TRUE(link.invoke());
    link.setParam("faxid", "7");  // without a reset the old pairs stay
    EXPECT_TRUE(link.invoke());
    EXPECT_EQ(link.queuedTextsForTesting(),
              (std::vector<std::string>{"command=updatefax|invokeid=-5|",
                                        "command=updatefax|invokeid=-5|",
                                        "command=updatefax|invokeid=-5|faxid=7|"}));
    EXPECT_EQ(link.resetParams(), 1);
    link.setParam("command", "logout");
    EXPECT_TRUE(link.invoke());
    EXPECT_EQ(link.queuedTextsForTesting().back(), "command=logout|");
}

TEST(AgentProxyTest, TwoThreadsBuildCommandsAtTheSameTime) {
    AgentProxy link;
    auto build = [&](const std::string& who) {
        for (int i = 0; i < 400; ++i) {
            // With one pending command for both threads, this reset would wipe pairs that the
            // other thread had just set.
            link.resetParams();
            link.setParam("command", who.c_str());
            link.setIntParam("n", i);
            link.setParam("who", who.c_str());
            ASSERT_TRUE(link.invoke());
        }
    };
    std::thread window(build, "window");
    std::thread session(build, "session");
    window.join();
    session.join();
    std::map<std::string, int> next;
    for (const std::string& text : link.queuedTextsForTesting()) {
        // "command=" has 8 characters, so the name runs from there to the first bar. The counters
        // demand each thread's commands in their own order, while the two threads may mix freely.
        const std::string who = text.substr(8, text.find('|') - 8);
        ASSERT_TRUE(who == "window" || who == "session") << text;
        EXPECT_EQ(text,
                  "command=" + who + "|n=" + std::to_string(next[who]++) + "|who=" + who + "|");
    }
    EXPECT_EQ(next["window"], 400);
    EXPECT_EQ(next["session"], 400);
}

// Thread ids are reused once a thread has ended; a new thread starts with an
// empty pending command all the same.
TEST(AgentProxyTest, ANewThreadNeverInheritsAnEndedThreadsPairs) {
    AgentProxy link;
    for (int i = 0; i < 8; ++i) {
        // Joining before the next turn lets the system reuse the thread's id. A pair left behind
        // would show, for example, as k0 in front of k1.
        std::thread([&link, i] {
            link.setParam(("k" + std::to_string(i)).c_str(), "v");
            ASSERT_TRUE(link.invoke());
        }).join();
        EXPECT_EQ(link.queuedTextsForTesting().back(), "k" + std::to_string(i) + "=v|");
    }
    EXPECT_EQ(link.pendingCountForTesting(), 0u);
}

// All steps share one test because getInstance() gives the same object each time and its link can
// run only once.
TEST(AgentHelpTest, TheFrontEndRunsTheLinkOnceForTheAccountsUser) {
    faxsrv::FaxServer server;
    ASSERT_TRUE(server.start());
    const std::string dir = faxsrv::makeTempDir("velmora-help-");
    const std::string file = dir + "/page.tif";
    std::ofstream(file) << "page data";
    AgentHelp::setFaxUserSource([] { return std::string("02088889999"); });

    AgentHelp* help = AgentHelp::getInstance();
    EXPECT_EQ(help, AgentHelp::getInstance());
    linktest::RecordingListener listener;
    ASSERT_TRUE(help->connect("127.0.0.1", server.port()));
    EXPECT_TRUE(help->addEventListener(&listener));
    EXPECT_EQ(help->start(), 1);
    EXPECT_TRUE(help->isRunning());

    // 0 means that no task was made, here because the local file does not exist. Real task numbers
    // are above 0 and grow from call to call.
    EXPECT_EQ(help->upLoadFile(3, (dir + "/absent.tif").c_str()), 0);
    const int up = help->upLoadFile(3, file.c_str());
    ASSERT_GT(up, 0);
    ASSERT_TRUE(listener.waitFor("R:event=upload-success|"));
    EXPECT_EQ(server.uploaded(file),
              std::vector<uint8_t>({'p', 'a', 'g', 'e', ' ', 'd', 'a', 't', 'a'}));
    const auto frames = server.frames();
    ASSERT_FALSE(frames.empty());
    // The block starts after the 15-byte frame header and is 2464 bytes long: 416 in front of the
    // data and 2048 for it.
    EXPECT_EQ(TransferBlock::user(frames.back().bytes.data() + 15, 2464), "02088889999");

    // Keeps the downloads from finishing, so both tasks are still open when they are cancelled or
    // removed.
    server.setTransferHandler(
        [](const faxsrv::TransferRequest&) { return faxsrv::TransferAction::Hold; });
    const int down = help->downLoadFile(4, "remote.tif", (dir + "/r.download").c_str());
    ASSERT_GT(down, up);
    EXPECT_TRUE(help->cancelTask(down));
    // Cancelling has already taken the task off the list, so there is nothing left to remove.
    EXPECT_FALSE(help->removeTask(down));
    const int held = help->downLoadFile(4, "other.tif", (dir + "/o.download").c_str());
    ASSERT_GT(held, down);
    EXPECT_TRUE(help->removeTask(4, held));
    EXPECT_FALSE(help->removeTask(4, held));

    help->resetParams();
    help->setParam("command", "logout");
    help->setIntParam("invokeid", 3);
    EXPECT_TRUE(help->invoke());
    // The listener is a local while the front end lives on, so it has to be taken off. Doing so
    // before stop() also explains why it hears no disconnect.
    help->removeAllEventListeners();
    EXPECT_EQ(help->stop(), 1);
    EXPECT_FALSE(help->isRunning());
    // The logout was queued just before stop(), which sends what is waiting before the worker
    // ends.
    EXPECT_TRUE(server.waitForCommand("logout"));
    EXPECT_EQ(help->start(), 1);  // a link runs its worker once
    // start() answered 1 although nothing runs, so isRunning() is the call to rely on.
    EXPECT_FALSE(help->isRunning());
    EXPECT_EQ(listener.count("D"), 0);

    MCP::Event* kept = new MCP::Event;
    EXPECT_TRUE(help->addEvent(kept));
    EXPECT_FALSE(help->addEvent(nullptr));
    EXPECT_TRUE(help->removeEvent(kept));
    EXPECT_FALSE(help->removeEvent(kept));
    // The source of the user's name is shared by the process and would otherwise reach later
    // tests.
    AgentHelp::setFaxUserSource(nullptr);
    server.stop();
    faxsrv::removeTree(dir);
}

}  // namespace
