// How the link settles transfers and listeners when it is lost, closed or
// replaced, and that a stalled step keeps the task list free for others.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/link/FileService_Task.h"
#include "tests/foundation/link/LinkTestSupport.h"

namespace {

using faxsrv::TransferAction;
using faxsrv::TransferRequest;

// Records by event name which thread heard an event, so that a test can tell the worker from its
// own thread. The hook writes threads on the delivering thread and threadOf reads it on the
// test's, so both take mu. A repeated event name overwrites the earlier thread.
class SettlingTest : public linktest::LinkTest {
  protected:
    void SetUp() override {
        dir = faxsrv::makeTempDir("velmora-settle-");
        ASSERT_FALSE(dir.empty());
        LinkTest::SetUp();
        // The recorder notes the event before it calls this hook, so listener.waitFor can return
        // while the thread is not stored yet; threadOf does its own waiting for that reason.
        listener.onReceiveHook = [this](MCP::Event* e) {
            std::lock_guard<std::mutex> g(mu);
            threads[e->getString("event")] = std::this_thread::get_id();
        };
    }
    void TearDown() override {
        // The link and the server stop before the folder with the upload sources goes.
        LinkTest::TearDown();
        faxsrv::removeTree(dir);
    }
    std::string file(const std::string& name, size_t size) {
        const std::string p = dir + "/" + name;
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        return p;
    }
    int blocksSeen() {
        int n = 0;
        for (const auto& f : server.frames()) n += f.type() == 6;
        return n;
    }
    // The thread that heard the event of that name (waits for it a while).
    std::thread::id threadOf(const std::string& event) {
        std::thread::id id;
        server.waitFor([&] {
            std::lock_guard<std::mutex> g(mu);
            const auto it = threads.find(event);
            if (it != threads.end())
                id = it->second;
            return it != threads.end();
        });
        // After a timeout this is the default id, which no running thread has, so a comparison
        // with the worker's id fails.
        return id;
    }
    // An upload whose first block has gone and waits for its return.
    int waitingUpload() {
        const int id = link.upLoadFile(1, "user1", file("w.tif", 3000).c_str());
        // EXPECT, since a fatal gtest assertion needs a function that returns void.
        EXPECT_TRUE(server.waitFor([&] { return blocksSeen() == 1; }));
        EXPECT_TRUE(listener.waitFor("P:event=upload-process"));
        return id;
    }

    // Destroyed before the base's link, so its rule to outlive the worker rests on TearDown
    // calling link.stop() first.
    linktest::FastClock fast;
    std::string dir;
    std::mutex mu;
    std::map<std::string, std::thread::id> threads;
};

TEST_F(SettlingTest, FailuresOfAClosedLinkReachListenersOnTheWorker) {
    server.setTransferHandler([](const TransferRequest&) { return TransferAction::Hold; });
    connectAndRun();
    link.queueEvent(linktest::command("command=probe|"));
    ASSERT_TRUE(listener.waitFor("R:event=probe|"));
    const std::thread::id worker = threadOf("probe");
    ASSERT_NE(worker, std::thread::id());
    ASSERT_NE(worker, std::this_thread::get_id());
    waitingUpload();

    // Called on the test's own thread, yet the failure must be heard on the thread that heard the
    // probe.
    link.disconnect();
    ASSERT_TRUE(listener.waitFor("R:event=upload-failed"));
    EXPECT_EQ(threadOf("upload-failed"), worker);
    EXPECT_EQ(listener.count("D"), 1);
    EXPECT_EQ(link.taskCountForTesting(), 0u);
}

TEST_F(SettlingTest, ConnectingWhileConnectedSettlesTheOldLink) {
    server.setTransferHandler([](const TransferRequest&) { return TransferAction::Hold; });
    connectAndRun();
    waitingUpload();

    ASSERT_EQ(link.connectToServer(), 0);
    EXPECT_TRUE(link.isConnected());
    ASSERT_TRUE(listener.waitFor("R:event=upload-failed"));
    // One disconnect for the replaced link and none for the new one.
    EXPECT_EQ(listener.count("D"), 1);
    EXPECT_EQ(link.taskCountForTesting(), 0u);
    // The new link carries commands.
    link.queueEvent(linktest::command("command=probe|"));
    EXPECT_TRUE(listener.waitFor("R:event=probe|"));
}

TEST_F(SettlingTest, AStalledStepLeavesTheTaskListToOtherThreads) {
    // Shared with the worker, which may still call the hook after the test.
    struct Stall {
        std::promise<void> entered, release;
        // Initialised from release, so release must stay declared before it.
        std::shared_future<void> released = release.get_future().share();
        std::once_flag first;
    };
    auto stall = std::make_shared<Stall>();
    link.setTransferIoHookForTesting([stall] {
        std::call_once(stall->first, [&] {
            stall->entered.set_value();
            stall->released.wait();  // a peer that stops reading, a slow disk
        });
    });
    connectAndRun();
    link.upLoadFile(1, "user1", file("s.tif", 3000).c_str());
    // Without this wait the other thread could finish before the step stalls, and the test would
    // prove nothing.
    ASSERT_EQ(stall->entered.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);

    auto others = std::async(std::launch::async, [&] {
        const int up = link.upLoadFile(2, "user1", file("t.tif", 10).c_str());
        const int down = link.downLoadFile(3, "user1", "remote", (dir + "/d").c_str());
        return up != 0 && down != 0 && link.removeTask(up) && link.removeTask(down);
    });
    const bool free = others.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Comes before the checks: if the list were locked, others could not finish until the step
    // goes on, and get() would block for good. The 5 second limit turns such a lock into a failed
    // check.
    stall->release.set_value();
    EXPECT_TRUE(free) << "the task list stays locked while the step waits";
    EXPECT_TRUE(others.get());
}

}  // namespace
