// The X connection and the one thread that uses it: the queue of work
// handed to it, the event loop, and what happens when the display goes.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/display/Internal.h"
#include "platform/display/XState.h"

namespace vplat::display {

std::atomic<unsigned> g_xErrors{0};

namespace {

constexpr auto kSpin = std::chrono::microseconds(300);

struct Link {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<std::function<void()>> work;
    std::atomic<uint64_t> queued{0};    // pieces of work handed over
    std::atomic<uint64_t> finished{0};  // pieces done and flushed
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread::id thread;
    std::atomic<bool> stopping{false};
    bool stopped = false;
};

Link& link() {
    static Link* l = new Link;
    return *l;
}

void wake() {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(link().wakeWrite, &c, 1);
}

int onIoError(Display*) {
    // The connection is gone: Xlib ends the process if this returns.
    endSession();
}

int onError(Display*, XErrorEvent*) {
    // A window that the server forgot before we did, or the like; the
    // connection goes on.
    ++g_xErrors;
    return 0;
}

// Runs what the window side handed over; the count of pieces run.
uint64_t runWork(uint64_t* seen) {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> g(link().mutex);
        batch.swap(link().work);
        *seen = link().queued;
    }
    for (auto& f : batch) f();
    return batch.size();
}

// Work comes in bursts (a paint, then the next): a short spin before
// sleeping saves the wake-up of a thread that sleeps.
bool workSoon(uint64_t seen) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (std::chrono::steady_clock::now() < until) {
        if (link().queued.load(std::memory_order_acquire) != seen || link().stopping)
            return true;
        std::this_thread::yield();
    }
    return false;
}

void loop() {
    Display* dpy = xs().dpy;
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {link().wakeRead, POLLIN, 0}};
    uint64_t seen = 0;
    for (;;) {
        if (link().stopping) {
            std::lock_guard<std::mutex> g(link().mutex);
            link().stopped = true;
            link().done.notify_all();
            return;
        }
        fds[0].revents = fds[1].revents = 0;
        if (!XPending(dpy) && !workSoon(seen))
            ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            char buf[256];
            while (::read(link().wakeRead, buf, sizeof buf) > 0) {
            }
        }
        const uint64_t ran = runWork(&seen);
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            xHandleEvent(ev);
        }
        const bool synced = xFlushDrawing();
        if (ran) {
            if (!synced)
                XSync(dpy, False);
            std::lock_guard<std::mutex> g(link().mutex);
            link().finished += ran;
            link().done.notify_all();
        }
    }
}

}  // namespace

// At exit, before Xlib's own clean-up frees its locks: the thread leaves
// its loop first. Bounded, so that an exit never hangs on it.
void stopLink() {
    constexpr auto kBound = std::chrono::seconds(2);
    link().stopping = true;
    wake();
    std::unique_lock<std::mutex> lk(link().mutex);
    link().done.wait_for(lk, kBound, [] { return link().stopped; });
}

bool openLink() {
    XInitThreads();  // only this thread talks to the server; Xlib's own lock is cheap
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(dpy);
        return false;
    }
    ::fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
    link().wakeRead = fds[0];
    link().wakeWrite = fds[1];
    XSetIOErrorHandler(onIoError);
    XSetErrorHandler(onError);
    xOpen(dpy);
    std::thread t(loop);
    link().thread = t.get_id();
    t.detach();
    std::atexit(stopLink);
    return true;
}

void onXThread(std::function<void()> f) {
    {
        std::lock_guard<std::mutex> g(link().mutex);
        link().work.push_back(std::move(f));
        ++link().queued;
    }
    wake();
}

bool onXThreadNow() {
    return std::this_thread::get_id() == link().thread;
}

void waitForXThread() {
    if (onXThreadNow())
        return;
    // Something to do makes the thread take a turn, and its turn ends with
    // a round trip to the server: what the server sent before is read too.
    if (link().finished >= link().queued)
        onXThread([] {});
    const uint64_t target = link().queued;
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (std::chrono::steady_clock::now() < until)
        if (link().finished.load(std::memory_order_acquire) >= target)
            return;
        else
            std::this_thread::yield();
    std::unique_lock<std::mutex> lk(link().mutex);
    link().done.wait(lk, [&] { return link().finished >= target; });
}

}  // namespace vplat::display
