/*
 * Checks how messages and timers reach windows within a thread and across threads: sending,
 * posting, time limits, broadcasts, reading order and what becomes of messages for a dead window.
 * A test watches a window through the handler it passes to testwin::make or through the record
 * testwin::seen returns. WindowThread supplies a second thread with its own message loop, and
 * finishes runs a piece of work on another thread. Most timer tests install a manual clock first,
 * so time passes only when they advance it. Messages posted to a window of the test's own thread
 * wait until the test pumps or reads them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/user/UiThread.h"
#include "platform/user/User.h"
#include "platform/win32/Clock.h"
#include "platform/win32/LastError.h"
#include "tests/platform/user/TestWindows.h"

namespace {

using namespace std::chrono_literals;

// A thread that owns one window and runs its loop until WM_QUIT.
class WindowThread : public vplat::UiThread {
  public:
    explicit WindowThread(testwin::Handler h = {}) : m_handler(std::move(h)) {}
    // Ends the loop here, while the handler and the promise still exist: members are destroyed
    // before the base class, and the thread uses them until it is joined.
    ~WindowThread() override {
        postThreadMessage(WM_QUIT, 0, 0);
        join();
    }
    // Waits until the thread has made its window.
    HWND window() { return m_windowReady.get(); }

  protected:
    // Runs on the new thread, which therefore owns the window. The promise is set last, so whoever
    // window() releases finds the main window already set. It is set for a null window too, so
    // that window() does not block for ever.
    bool initInstance() override {
        HWND w = testwin::make("worker", m_handler);
        setMainWindow(w);
        m_window.set_value(w);
        return w != nullptr;
    }

  private:
    testwin::Handler m_handler;
    std::promise<HWND> m_window;
    // Must follow m_window, from which it is initialised. A shared future lets window() be called
    // repeatedly, even after the thread has ended.
    std::shared_future<HWND> m_windowReady = m_window.get_future().share();
};

// Guards against a deadlock turning into a hung test: the passing case
// finishes at once.
template <class F>
bool finishes(F&& f) {
    // f gets a thread of its own, so windows made inside it belong to that thread and not to the
    // test's.
    auto fut = std::async(std::launch::async, std::forward<F>(f));
    return fut.wait_for(10s) == std::future_status::ready;
}

// A procedure tells messages apart by number alone, so a shared value would take a layer message
// into the client's private handling.
TEST(MessageNumbers, NeverTakeTheClientsPrivateValues) {
    const UINT layer[] = {
        WM_NULL,          WM_CREATE,        WM_DESTROY,       WM_MOVE,          WM_SIZE,
        WM_ACTIVATE,      WM_SETFOCUS,      WM_KILLFOCUS,     WM_ENABLE,        WM_SETREDRAW,
        WM_SETTEXT,       WM_GETTEXT,       WM_GETTEXTLENGTH, WM_PAINT,         WM_CLOSE,
        WM_QUIT,          WM_ERASEBKGND,    WM_SHOWWINDOW,    WM_SETCURSOR,     WM_WINDOWPOSCHANGED,
        WM_CONTEXTMENU,   WM_NCCREATE,      WM_NCDESTROY,     WM_GETICON,       WM_SETICON,
        WM_KEYDOWN,       WM_KEYUP,         WM_CHAR,          WM_COMMAND,       WM_SYSCOMMAND,
        WM_TIMER,         WM_INITMENUPOPUP, WM_MOUSEMOVE,     WM_LBUTTONDOWN,   WM_LBUTTONUP,
        WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,   WM_RBUTTONUP,     WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
        WM_MBUTTONUP,     WM_MOUSEWHEEL,    WM_CAPTURECHANGED};
    for (UINT m : layer)
        for (UINT p : vplat::kClientPrivate) EXPECT_NE(m, p) << "layer message " << m;
    EXPECT_GE(RegisterWindowMessageA("VELMORA"), WM_REGISTERED_FIRST);
}

TEST(SendMessage, AcrossThreadsWaitsAndServesWhatIsSentBack) {
    // The worker's handler sends back to a window of the waiting thread; that
    // only completes when the waiting sender serves it.
    std::atomic<DWORD> handlerThread{0};
    WindowThread worker([&](HWND, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        if (m != WM_USER + 2)
            return std::nullopt;
        handlerThread = GetCurrentThreadId();
        const LRESULT back = SendMessageA(reinterpret_cast<HWND>(lp), WM_USER + 1, wp, 0);
        return back + 1;
    });
    ASSERT_TRUE(worker.start());
    std::atomic<LRESULT> r{0};
    std::atomic<DWORD> senderThread{0};
    ASSERT_TRUE(finishes([&] {
        senderThread = GetCurrentThreadId();
        // Made in here so that it belongs to the thread that waits in SendMessageA. The test's own
        // thread is waiting for the result and would serve nothing.
        HWND mine =
            testwin::make("main", [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
                if (m == WM_USER + 1)
                    return static_cast<LRESULT>(wp * 10);
                return std::nullopt;
            });
        r = SendMessageA(worker.window(), WM_USER + 2, 4, reinterpret_cast<LPARAM>(mine));
        DestroyWindow(mine);
    }));
    // 4 goes out, the sender's window answers 4 * 10 = 40, and the worker adds 1.
    EXPECT_EQ(r.load(), 41);
    EXPECT_EQ(handlerThread.load(), worker.threadId());
    EXPECT_NE(handlerThread.load(), senderThread.load());
}

TEST(SendMessage, TwoThreadsSendingToEachOtherBothComplete) {
    std::promise<HWND> otherWindow;
    auto otherReady = otherWindow.get_future().share();
    std::atomic<int> served{0};
    auto echo = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER + 7)
            return std::nullopt;
        ++served;
        return static_cast<LRESULT>(wp + 100);
    };
    WindowThread a(echo);
    WindowThread b(echo);
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    // Each worker, from inside a handler on its own thread, sends to the
    // other at the same moment.
    std::atomic<int> arrived{0};
    auto crossSend = [&](HWND target) {
        // target is copied, since the parameter is gone by the time the returned handler runs; the
        // counters are shared by reference.
        return [&, target](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_USER + 7) {
                ++served;
                return 7;
            }
            if (m != WM_USER + 8)
                return std::nullopt;
            // Neither handler sends until both have arrived. Each target is then busy in a
            // handler, and can answer only by serving messages while its own send waits.
            ++arrived;
            while (arrived.load() < 2) std::this_thread::yield();
            return SendMessageA(target, WM_USER + 7, 0, 0);
        };
    };
    // The handlers are exchanged only now because each needs the other's window. The echo handler
    // would have answered 100, not the 7 expected below.
    testwin::setHandler(a.window(), crossSend(b.window()));
    testwin::setHandler(b.window(), crossSend(a.window()));
    std::atomic<LRESULT> ra{0}, rb{0};
    ASSERT_TRUE(finishes([&] {
        std::thread ta([&] { ra = SendMessageA(a.window(), WM_USER + 8, 0, 0); });
        std::thread tb([&] { rb = SendMessageA(b.window(), WM_USER + 8, 0, 0); });
        ta.join();
        tb.join();
    }));
    EXPECT_EQ(ra.load(), 7);
    EXPECT_EQ(rb.load(), 7);
    // One WM_USER + 7 was served on each side.
    EXPECT_EQ(served.load(), 2);
}

TEST(SendMessage, ToAThreadThatEndsReturnsZero) {
    // Held by pointer so that the thread can be ended in mid-test, after its window handle has
    // been taken.
    auto worker = std::make_unique<WindowThread>();
    ASSERT_TRUE(worker->start());
    HWND w = worker->window();
    worker.reset();  // ends the thread; its window dies with it
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
}

// Sent again and again to one window, a message still reaches the procedure
// it has now, and none reaches a window that is gone.
LRESULT CALLBACK_answerSeven(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_USER + 7 ? 7 : 0;
}

TEST(SendMessage, ReachesTheProcedureSetLastAndNoneOnceTheWindowIsGone) {
    HWND w = testwin::make("target", [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 7)
            return 1;
        return std::nullopt;
    });
    ASSERT_NE(w, nullptr);
    // Repeated so that a procedure remembered from earlier sends would be caught by the exchange
    // below.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 1);
    const LONG_PTR old =
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CALLBACK_answerSeven));
    EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 7);
    SetWindowLongPtrA(w, GWLP_WNDPROC, old);
    EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 1);
    ASSERT_TRUE(DestroyWindow(w));
    // Counted after the destruction, whose own messages may have been recorded as well.
    const size_t seen = testwin::registry().seen.size();
    EXPECT_EQ(SendMessageA(w, WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(testwin::registry().seen.size(), seen);
}

TEST(SendMessageTimeout, AnswersInTimeOrGivesUpOnTheClock) {
    // Declared before the worker, so that it is still in place until the worker's thread has been
    // joined.
    vplat::ScopedManualClock clock;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    std::atomic<int> answeredLater{0};
    WindowThread worker([&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 20) {
            // Set before the wait, so that the test knows the thread is stuck before it sends.
            held = true;
            released.wait();
            return 0;
        }
        if (m != WM_USER + 21)
            return std::nullopt;
        ++answeredLater;
        return static_cast<LRESULT>(wp * 2);
    });
    ASSERT_TRUE(worker.start());
    HWND w = worker.window();
    DWORD_PTR answer = 0;
    ASSERT_TRUE(finishes([&] {
        EXPECT_TRUE(SendMessageTimeoutA(w, WM_USER + 21, 21, 0, SMTO_NORMAL, 1000, &answer));
    }));
    EXPECT_EQ(answer, 42u);
    // The worker is held in a handler: after 1000 ms on the clock the send
    // gives up, and the window handles the message once it is free.
    ASSERT_TRUE(PostMessageA(w, WM_USER + 20, 0, 0));
    while (!held) std::this_thread::yield();
    // Has to be a separate thread, as the send blocks its own. Advancing only once the sender
    // waits on the clock makes the whole 1000 ms fall after the start of its wait; time advanced
    // earlier would not count towards it.
    std::thread user([&] {
        EXPECT_TRUE(clock->awaitWaiters(1));
        clock->advance(999);
        clock->advance(1);
    });
    ASSERT_TRUE(finishes([&] {
        // Cleared on the sending thread, because the last error is kept per thread; the timeout
        // code must then come from this call.
        SetLastError(0);
        EXPECT_EQ(SendMessageTimeoutA(w, WM_USER + 21, 5, 0, SMTO_NORMAL, 1000, &answer), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    }));
    user.join();
    // The 42 from the first send has been overwritten.
    EXPECT_EQ(answer, 0u);
    release.set_value();
    // The first send accounts for one answer. A second shows that the abandoned message was still
    // handled.
    ASSERT_TRUE(finishes([&] {
        while (answeredLater.load() < 2) std::this_thread::yield();
    }));
}

// The first post is accepted and then lost with the window; the second is refused outright.
// Neither reaches the handler.
TEST(PostMessage, ToADestroyedWindowIsDropped) {
    HWND w = testwin::make("dropped");
    ASSERT_TRUE(PostMessageA(w, WM_USER + 3, 1, 0));
    DestroyWindow(w);
    EXPECT_FALSE(PostMessageA(w, WM_USER + 3, 2, 0));
    vplat::pumpUntilIdle();
    EXPECT_TRUE(testwin::seen(w, WM_USER + 3).empty());
}

TEST(PostMessage, OwnedPayloadIsFreedWhenNeverDelivered) {
    // Counts its own deletions, so the test can tell at which moment each payload is freed.
    struct Payload {
        std::atomic<int>* frees;
        ~Payload() { ++*frees; }
    };
    std::atomic<int> frees{0};
    Payload* delivered = nullptr;
    HWND w = testwin::make("owner", [&](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_USER + 4)
            delivered = reinterpret_cast<Payload*>(lp);
        return std::nullopt;
    });
    // Ownership passes with the call, whatever it returns. The caller must not delete the payload
    // even after a refusal, as the last post shows.
    ASSERT_TRUE(vplat::postOwned(w, WM_USER + 4, 0, new Payload{&frees}));
    vplat::pumpUntilIdle();
    ASSERT_NE(delivered, nullptr);
    EXPECT_EQ(frees.load(), 0);  // the handler owns it now
    delete delivered;
    EXPECT_EQ(frees.load(), 1);

    ASSERT_TRUE(vplat::postOwned(w, WM_USER + 4, 0, new Payload{&frees}));
    // The queued payload is freed by the destruction itself; no pump runs before the count is
    // checked.
    DestroyWindow(w);
    EXPECT_EQ(frees.load(), 2);  // queued for a window that died
    EXPECT_FALSE(vplat::postOwned(w, WM_USER + 4, 0, new Payload{&frees}));
    EXPECT_EQ(frees.load(), 3);  // refused post
}

TEST(PostMessage, FromAnyThreadArrivesInOrderBeforeQuit) {
    // Needs no lock: the posts come from another thread, but the handler runs on this one, inside
    // the loop.
    std::vector<WPARAM> got;
    HWND w = testwin::make("order", [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 5)
            got.push_back(wp);
        return std::nullopt;
    });
    std::thread t([&] {
        for (WPARAM i = 0; i < 50; ++i) PostMessageA(w, WM_USER + 5, i, 0);
    });
    t.join();
    // Quit is requested with all 50 messages still queued. The loop must deliver them before it
    // returns the exit code 3.
    PostQuitMessage(3);
    EXPECT_EQ(vplat::runMessageLoop(), 3);
    ASSERT_EQ(got.size(), 50u);
    for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(got[i], i);
    DestroyWindow(w);
}

TEST(Timer, KillTimerFromAnotherThreadCancelsADueTimer) {
    vplat::ScopedManualClock clock;
    HWND w = testwin::make("timers");
    ASSERT_TRUE(SetTimer(w, 1000, 200, nullptr));
    ASSERT_TRUE(SetTimer(w, 2000, 200, nullptr));
    clock->advance(200);  // both due; neither made yet
    // Joined before the pump, so the timer is gone by the time the queue is read. A due timer that
    // was killed must leave no WM_TIMER behind.
    std::thread([&] { EXPECT_TRUE(KillTimer(w, 1000)); }).join();
    vplat::pumpUntilIdle();
    EXPECT_TRUE(testwin::seen(w, WM_TIMER).size() == 1);
    EXPECT_EQ(testwin::seen(w, WM_TIMER)[0].wParam, 2000u);
    DestroyWindow(w);
}

TEST(Timer, NinetySecondsOnTheManualClockTakeNoRealTime) {
    vplat::ScopedManualClock clock;
    std::atomic<int> fired{0};
    std::atomic<int64_t> firedAt{-1};
    WindowThread worker([&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER && wp == 2000) {
            // Stored before fired is raised, so a reader that sees the count also finds the time.
            firedAt = vplat::clock().tickMs();
            ++fired;
        }
        return std::nullopt;
    });
    ASSERT_TRUE(worker.start());
    const auto realStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(SetTimer(worker.window(), 2000, 90000, nullptr));  // from this thread
    // Waits for the worker to sleep on the clock before any time passes.
    ASSERT_TRUE(clock->awaitWaiters(1));
    clock->advance(89999);
    PostMessageA(worker.window(), WM_NULL, 0, 0);  // a loop turn that must not fire it
    // Returns only after the worker has handled it, so the loop has turned at 89999 and the zero
    // below is not just a matter of being early.
    SendMessageA(worker.window(), WM_NULL, 0, 0);
    EXPECT_EQ(fired.load(), 0);
    clock->advance(1);
    while (fired.load() == 0 && std::chrono::steady_clock::now() - realStart < 10s)
        std::this_thread::yield();
    EXPECT_EQ(fired.load(), 1);
    // The manual clock starts at 0: 89999 + 1 is the exact due time.
    EXPECT_EQ(firedAt.load(), 90000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 5s);
}

TEST(Timer, ArmingAgainRestartsThePeriod) {
    vplat::ScopedManualClock clock;
    HWND w = testwin::make("rearm");
    SetTimer(w, 7, 1000, nullptr);
    clock->advance(600);
    // Moves the due time from 1000 to 600 + 1000 = 1600. Nothing comes at 1200, and the timer
    // fires after another 400.
    SetTimer(w, 7, 1000, nullptr);
    clock->advance(600);
    vplat::pumpUntilIdle();
    EXPECT_TRUE(testwin::seen(w, WM_TIMER).empty());
    clock->advance(400);
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(w, WM_TIMER).size(), 1u);
    // Several periods late still make one WM_TIMER.
    clock->advance(5000);
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(w, WM_TIMER).size(), 2u);
    DestroyWindow(w);
}

// Due times stay on multiples of the period counted from SetTimer. Reading the first at 1500
// leaves the next at 2000, not 2500, and reading late at 5700 leaves it at 6000.
TEST(Timer, ATimerReadLateKeepsItsOwnSchedule) {
    vplat::ScopedManualClock clock;
    HWND w = testwin::make("late");
    SetTimer(w, 5, 1000, nullptr);
    clock->advance(1500);
    vplat::pumpUntilIdle();
    ASSERT_EQ(testwin::seen(w, WM_TIMER).size(), 1u);
    clock->advance(499);  // 1999
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(w, WM_TIMER).size(), 1u);
    clock->advance(1);  // 2000
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(w, WM_TIMER).size(), 2u);
    clock->advance(3700);  // 5700: three periods missed, one message
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(w, WM_TIMER).size(), 3u);
    clock->advance(300);  // 6000
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(w, WM_TIMER).size(), 4u);
    DestroyWindow(w);
}

TEST(Timer, SetAndKillNeverWaitForABusyOwner) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> busy;
    WindowThread worker([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 9) {
            // Tells the test that the owner is inside a handler and no longer reads its queue. A
            // promise can be set only once, so this message may be posted only once.
            busy.set_value();
            released.wait();
        }
        return std::nullopt;
    });
    ASSERT_TRUE(worker.start());
    PostMessageA(worker.window(), WM_USER + 9, 0, 0);
    busy.get_future().wait();
    EXPECT_TRUE(finishes([&] {
        EXPECT_TRUE(SetTimer(worker.window(), 5, 100, nullptr));
        // Success here also shows that the timer had been registered without any help from its
        // owner.
        EXPECT_TRUE(KillTimer(worker.window(), 5));
    }));
    // Must come before the worker is destroyed: its destructor joins the thread, which is still
    // waiting for this.
    release.set_value();
}

TEST(Timer, DiesWithItsWindow) {
    vplat::ScopedManualClock clock;
    std::atomic<int> timers{0};
    HWND w =
        testwin::make("short-lived", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_TIMER)
                ++timers;
            return std::nullopt;
        });
    SetTimer(w, 1, 100, nullptr);
    DestroyWindow(w);
    // Ten periods pass, but the timer went with the window. Its old handle is then refused for
    // killing and for setting alike.
    clock->advance(1000);
    vplat::pumpUntilIdle();
    EXPECT_EQ(timers.load(), 0);
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_FALSE(SetTimer(w, 1, 100, nullptr));
}

TEST(Timer, WaitsInGetMessageOnTheClock) {
    vplat::ScopedManualClock clock;
    HWND w = testwin::make("waiting");
    SetTimer(w, 3, 50, nullptr);
    std::thread advancer([&] {
        // Advances only once the other thread is asleep in GetMessageA, so the timer has to wake a
        // wait already begun.
        clock->awaitWaiters(1);
        clock->advance(50);
    });
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    advancer.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 3u);
    DestroyWindow(w);
}

TEST(UiThread, RunsItsOwnLoopUntilQuit) {
    std::atomic<DWORD> handledOn{0};
    WindowThread worker([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 11) {
            handledOn = GetCurrentThreadId();
            // Ends the loop of the calling thread, here the worker's, and 12 becomes its exit
            // code.
            PostQuitMessage(12);
        }
        return std::nullopt;
    });
    ASSERT_TRUE(worker.start());
    EXPECT_NE(worker.threadId(), GetCurrentThreadId());
    EXPECT_EQ(worker.mainWindow(), worker.window());
    EXPECT_EQ(GetWindowThreadProcessId(worker.window(), nullptr), worker.threadId());
    PostMessageA(worker.window(), WM_USER + 11, 0, 0);
    // The thread ends through the handler's quit. The destructor later posts another and joins
    // again, which has to do no harm on a finished thread.
    worker.join();
    EXPECT_EQ(handledOn.load(), worker.threadId());
    EXPECT_EQ(worker.exitCode(), 12);
    EXPECT_FALSE(worker.running());
    EXPECT_FALSE(IsWindow(worker.window()));  // ended with its thread
}

TEST(RegisteredMessage, SameNameSameIdAndBroadcastReachesTopLevelWindowsOnly) {
    const UINT id = RegisterWindowMessageA("VELMORA");
    // Names are matched without regard to case, and the name read back is in lower case.
    EXPECT_EQ(RegisterWindowMessageA("velmora"), id);
    EXPECT_NE(RegisterWindowMessageA("OTHER"), id);
    EXPECT_EQ(vplat::registeredMessageName(id), "velmora");
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    HWND a = testwin::make("a");
    HWND b = testwin::make("b", {}, WS_POPUP);  // hidden too
    HWND child = testwin::make("c", {}, WS_CHILD | WS_VISIBLE, a);
    PostMessageA(HWND_BROADCAST, id, 1, 0);
    vplat::pumpUntilIdle();
    EXPECT_EQ(testwin::seen(a, id).size(), 1u);
    EXPECT_EQ(testwin::seen(b, id).size(), 1u);
    EXPECT_TRUE(testwin::seen(child, id).empty());
    // Takes the child with it, so only the two top-level windows are destroyed here.
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(GetMessage, ReadsPostedThenQuitThenPaintThenTimers) {
    vplat::ScopedManualClock clock;
    HWND w = testwin::make("order", {}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Clears what showing the window left behind, so that only the three messages prepared below
    // are pending.
    vplat::pumpUntilIdle();
    SetTimer(w, 1, 10, nullptr);
    clock->advance(10);
    InvalidateRect(w, nullptr, FALSE);
    // Posted last but read first: the order comes from the kind of message, not from when each
    // became ready.
    PostMessageA(w, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    // A paint stays pending until the window is validated; without this the next peek would return
    // WM_PAINT again instead of the timer.
    DispatchMessageA(&m);  // validates
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    KillTimer(w, 1);
    DestroyWindow(w);
}

}  // namespace
