/*
 * Checks the recursive mutex, the thread wrappers and the pointer queue. Loops in the test threads
 * sleep on a manual clock, so a test first waits until the body is asleep, then asks it to stop
 * and moves time on. Where the stopping call itself blocks until the body ends, a helper thread
 * advances the clock meanwhile. The handle rule runs through several tests: a thread object starts
 * again only after its handle has been given up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "foundation/core/PtrFIFO.h"
#include "foundation/core/ThreadIf.h"
#include "foundation/core/VMutex.h"
#include "platform/win32/Clock.h"

namespace {

using namespace std::chrono_literals;

TEST(VMutexTest, RecursiveLockIsFreeAfterAsManyUnlocks) {
    VMutex m;
    // Three holds are taken by lock, readLock and the scoped lock. The scope's end and one unlock
    // give back two, which leaves one.
    m.lock();
    m.readLock();
    { VLock again(m); }
    m.unlock();
    // Still held once: another thread must not get in.
    auto other = std::async(std::launch::async, [&m] {
        VLock lock(m);
        return true;
    });
    // The short wait must run out while the lock is held; the 10 seconds below are merely a
    // ceiling, as that wait ends once the lock is gained.
    EXPECT_EQ(other.wait_for(20ms), std::future_status::timeout);
    m.unlock();
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(other.get());
}

// Counts its runs; loops until asked to stop when told to.
class CountingThread : public ThreadIf {
  public:
    explicit CountingThread(bool loop = false) : m_loop(loop) {}
    // Stops and joins while the derived part still exists, because the running body reads m_loop.
    // The base destructor runs after that member is gone.
    ~CountingThread() override {
        shutdown();
        join();
    }
    std::atomic<int> runs{0};
    std::atomic<DWORD> seenId{0};

  protected:
    void body() override {
        seenId = VThread::selfId();
        ++runs;
        while (m_loop && !isShutdown()) Sleep(10);
    }

  private:
    bool m_loop;
};

TEST(ThreadIfTest, BodyRunsOnceInTheObjectsLife) {
    CountingThread t;
    EXPECT_FALSE(t.isShutdown());
    ASSERT_EQ(t.run(), 1);
    EXPECT_EQ(t.join(), 0);
    EXPECT_EQ(t.join(), 0);  // a second join returns at once
    EXPECT_EQ(t.runs, 1);
    EXPECT_EQ(t.seenId, t.threadId());
    EXPECT_NE(t.threadId(), VThread::selfId());
    // The handle is kept after the body has ended: no second run.
    EXPECT_EQ(t.run(), -1);
    t.join();
    EXPECT_EQ(t.runs, 1);
}

TEST(ThreadIfTest, ShutdownFlagIsSeenByTheBody) {
    vplat::ScopedManualClock clock;
    CountingThread t(true);
    ASSERT_EQ(t.run(), 1);
    // The body must be asleep before time moves; an advance made earlier would not wake a sleep
    // that starts later, and the join would hang.
    ASSERT_TRUE(clock->awaitWaiters(1));
    t.shutdown();
    EXPECT_TRUE(t.isShutdown());
    clock->advance(10);
    EXPECT_EQ(t.join(), 0);
    EXPECT_EQ(t.runs, 1);
}

// Once started, its body touches only the base part, so the base destructor
// alone may stop it.
class BareLoop : public ThreadIf {
  public:
    explicit BareLoop(std::atomic<bool>* ended) : m_ended(ended) {}

  protected:
    void body() override {
        // Both values are fetched before the loop. Once deletion has reached the base destructor,
        // m_ended no longer exists, but the local copy still points to the test's flag.
        ThreadIf* self = this;
        std::atomic<bool>* ended = m_ended;
        while (!self->isShutdown()) Sleep(10);
        *ended = true;
    }

  private:
    std::atomic<bool>* m_ended;
};

// Moves the manual clock on in real time until stopped.
class Ticker {
  public:
    explicit Ticker(vplat::ManualClock& clock)
        : m_thread([this, &clock] {
              while (!m_stop) {
                  clock.advance(10);
                  std::this_thread::sleep_for(1ms);
              }
          }) {}
    ~Ticker() {
        m_stop = true;
        m_thread.join();
    }

  private:
    // Declared before the thread so that it is initialised before the new thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(ThreadIfTest, DestroyingARunningThreadStopsAndJoinsIt) {
    vplat::ScopedManualClock clock;
    std::atomic<bool> ended{false};
    auto* t = new BareLoop(&ended);
    ASSERT_EQ(t->run(), 1);
    ASSERT_TRUE(clock->awaitWaiters(1));
    {
        // Deleting waits for the body, which sleeps until the clock moves, so another thread has
        // to move it.
        Ticker ticker(clock.get());
        delete t;
    }
    EXPECT_TRUE(ended);
}

TEST(ThreadIfTest, SubclassStoppingInItsDestructorEndsCleanly) {
    vplat::ScopedManualClock clock;
    auto* t = new CountingThread(true);
    ASSERT_EQ(t->run(), 1);
    ASSERT_TRUE(clock->awaitWaiters(1));
    // Declared after the clock, the ticker is destroyed first and never advances a clock that is
    // gone.
    Ticker ticker(clock.get());
    delete t;
}

TEST(ThreadIfTest, KillStopsWaitsAndForgetsTheHandle) {
    vplat::ScopedManualClock clock;
    std::atomic<bool> ended{false};
    BareLoop t(&ended);
    ASSERT_EQ(t.run(), 1);
    ASSERT_TRUE(clock->awaitWaiters(1));
    {
        Ticker ticker(clock.get());
        t.kill();
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(t.isShutdown());
    // The handle is gone, so the object may run again (its flag still says stop).
    ended = false;
    // With the stop flag still set the body skips its loop and never sleeps, so no ticker is
    // needed.
    ASSERT_EQ(t.run(), 1);
    t.join();
    EXPECT_TRUE(ended);
}

DWORD storeId(void* arg) {
    *static_cast<std::atomic<DWORD>*>(arg) = VThread::selfId();
    return 0;
}

TEST(VThreadTest, SpawnRefusesWhileAHandleIsHeld) {
    std::atomic<DWORD> seen{0};
    VThread th;
    EXPECT_EQ(th.id(), 0u);
    EXPECT_EQ(th.join(), 0);  // nothing to wait for
    ASSERT_EQ(th.spawn(storeId, &seen), 1);
    EXPECT_EQ(th.spawn(storeId, &seen), -1);
    EXPECT_EQ(th.join(), 0);
    EXPECT_EQ(seen, th.id());
    // Joining does not give up the handle, so a spawn is still refused after the thread has ended;
    // kill drops it, and the next spawn succeeds.
    EXPECT_EQ(th.spawn(storeId, &seen), -1);
    th.kill();
    EXPECT_FALSE(th.holdsHandle());
    EXPECT_EQ(th.spawn(storeId, &seen), 1);
    th.join();
}

TEST(CPtrFIFOTest, PopsInPushOrderThenNull) {
    CPtrFIFO fifo;
    int a = 1;
    int b = 2;
    // Null means empty, before the first push as well as after the last pop.
    EXPECT_EQ(fifo.Pop(), nullptr);
    fifo.Push(&a);
    fifo.Push(&b);
    EXPECT_EQ(fifo.Pop(), &a);
    EXPECT_EQ(fifo.Pop(), &b);
    EXPECT_EQ(fifo.Pop(), nullptr);
}

}  // namespace
