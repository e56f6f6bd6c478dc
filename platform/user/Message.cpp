// Message queues: posted and sent messages, WM_QUIT, timers, the order in
// which a thread reads its queue, and the default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/user/Keyboard.h"
#include "platform/user/Observers.h"
#include "platform/user/RecentLookups.h"
#include "platform/user/State.h"
#include "platform/win32/Clock.h"
#include "platform/win32/LastError.h"

using namespace vplat::user;

namespace {

// A wait without a due timer wakes after this long to look again; only
// wake-ups through the queue matter.
constexpr int64_t kIdleWaitMs = 3600 * 1000;
// Given to sendAndWait as a deadline, it means waiting without a limit.
constexpr int64_t kNoDeadline = -1;
// SetTimer raises shorter periods to this, which also keeps the period from being 0 where the due
// time is divided by it.
constexpr UINT kMinTimerMs = 10;
// Bounds the ids handed out to this many from WM_REGISTERED_FIRST on.
constexpr size_t kMaxRegistered = 0x4000;

// Both limits 0 means no filter; otherwise the range includes both ends.
bool inRange(UINT msg, UINT min, UINT max) {
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
}

// Lock held, for the walk through the windows. A null filter takes everything, -1 takes only
// messages posted to the thread without a window, and a window takes its own and its descendants'
// messages.
bool matchesWindow(State& s, HWND msgHwnd, HWND filter) {
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msgHwnd == nullptr;
    return msgHwnd &&
           isDescendantOrSelf(s, vplat::handleValue(filter), vplat::handleValue(msgHwnd));
}

POINT cursorNowLocked(State& s) {
    return s.cursorPos;
}

// Lock held. The next message the thread reads, in the platform's order:
// posted messages, WM_QUIT, WM_PAINT, WM_TIMER. Sent messages are served
// before this is asked.
bool nextMessageLocked(State& s, ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max,
                       bool remove, std::vector<Posted>& dropped) {
    // Oldest first. Messages that the filter rejects stay in place and keep their order for a
    // later read.
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        // Messages to a window that no longer exists are removed even on a peek and whatever the
        // filter. They are handed back in dropped so that their payloads are freed after the lock
        // is released.
        if (it->msg.hwnd && !find(s, it->msg.hwnd)) {
            dropped.push_back(*it);
            it = q.posted.erase(it);
            continue;
        }
        if (inRange(it->msg.message, min, max) && matchesWindow(s, it->msg.hwnd, filter)) {
            *out = it->msg;
            // The payload's deleter goes with the entry and is not run: whoever reads the message
            // now owns the payload.
            if (remove)
                q.posted.erase(it);
            return true;
        }
        ++it;
    }
    // WM_QUIT is a flag and not a queue entry, so it is read only when no posted message matches,
    // and several quit requests merge into one with the last code.
    if (q.quit && inRange(WM_QUIT, min, max)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        out->time = GetTickCount();
        if (remove)
            q.quit = false;
        return true;
    }
    if (inRange(WM_PAINT, min, max)) {
        // WM_PAINT is made up from hasUpdate, and remove doesn't clear that. It is returned again
        // and again until the window has been painted.
        for (auto& [h, w] : s.windows) {
            if (w->dead || w->queue.get() != &q || !w->hasUpdate)
                continue;
            const HWND hwnd = vplat::handleFromValue(h);
            if (!matchesWindow(s, hwnd, filter))
                continue;
            bool visible = true;
            // A window shows only if all its ancestors do. A hidden one is passed over but keeps
            // hasUpdate, so it gets its WM_PAINT once it is visible.
            for (Window* a = w.get(); a; a = find(s, a->parent))
                visible = visible && (a->style & WS_VISIBLE);
            if (!visible)
                continue;
            *out = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), cursorNowLocked(s)};
            return true;
        }
    }
    if (inRange(WM_TIMER, min, max) && !q.timers.empty()) {
        const int64_t now = vplat::clock().tickMs();
        Timer* best = nullptr;
        // The timer longest overdue wins, and on a tie the one earlier in the list, so a short
        // timer can't keep a longer one from its turn.
        for (Timer& t : q.timers)
            if (t.due <= now && matchesWindow(s, t.hwnd, filter) && (!best || t.due < best->due))
                best = &t;
        // With period 100, due 1000 and now 1250, the due time moves by 100 * (250 / 100 + 1) =
        // 300 to 1300. It always lands after now.
        if (best) {
            *out = MSG{best->hwnd,
                       WM_TIMER,
                       best->id,
                       reinterpret_cast<LPARAM>(best->proc),
                       static_cast<DWORD>(now),
                       cursorNowLocked(s)};
            // One WM_TIMER however many periods passed; the timer keeps its
            // own schedule, so the next one is due at the next whole period.
            if (remove && best->period > 0)
                best->due +=
                    static_cast<int64_t>(best->period) * ((now - best->due) / best->period + 1);
            return true;
        }
    }
    return false;
}

// Lock held. When a waiting read must look again: at the earliest timer the filter lets through,
// or after the idle wait. Timers outside the filter don't shorten the wait, as they couldn't end
// it.
int64_t nextDeadlineLocked(State& s, ThreadQueue& q, HWND filter, UINT min, UINT max) {
    int64_t deadline = vplat::clock().tickMs() + kIdleWaitMs;
    if (inRange(WM_TIMER, min, max))
        for (const Timer& t : q.timers)
            if (matchesWindow(s, t.hwnd, filter))
                deadline = std::min(deadline, t.due);
    return deadline;
}

// Lock held through lk. Runs the messages other threads sent to this one.
bool serveSends(std::unique_lock<std::mutex>& lk, ThreadQueue& q) {
    bool any = false;
    while (!q.inbox.empty()) {
        auto call = q.inbox.front();
        // Taken off before the lock is released, because the procedure may read messages itself
        // and would otherwise run the same call again.
        q.inbox.pop_front();
        lk.unlock();
        // Counted only around calls from other threads; InSendMessage reads it. Procedures can
        // nest, hence a depth and not a flag.
        ++q.sendDepth;
        // If the window has died meanwhile this gives 0, and the sender is still released below.
        const LRESULT r = callProc(call->hwnd, call->msg, call->wParam, call->lParam);
        --q.sendDepth;
        lk.lock();
        // Result and done are set under the lock the sender waits with, so it can't see done
        // without the result.
        call->result = r;
        call->done = true;
        call->sender->wake();
        any = true;
    }
    return any;
}

// Lock held through lk. Runs the calls given with runOnWindowThread.
void serveCalls(std::unique_lock<std::mutex>& lk, ThreadQueue& q) {
    while (!q.calls.empty()) {
        auto call = std::move(q.calls.front());
        // Removed before it runs, for the same reason as in serveSends: the call may read the
        // queue again.
        q.calls.pop_front();
        lk.unlock();
        call();
        lk.lock();
    }
}

// Lock held through lk. Tells the observers that the thread has nothing to
// read; false when there was none to tell.
bool tellIdle(std::unique_lock<std::mutex>& lk) {
    if (!observed())
        return false;
    // Observers run without the lock, so they may post or call other window functions.
    lk.unlock();
    forEachObserver([](vplat::WindowObserver& o) { o.threadIdle(); });
    lk.lock();
    return true;
}

// The one reader behind get, peek and wait. Each pass serves sent messages and queued calls, then
// looks for a message; with none, it tells the idle observers once, looks again, and then gives up
// or sleeps. msg may be null when only the presence of a message matters.
bool readQueue(MSG* msg, HWND filter, UINT min, UINT max, bool remove, bool wait) {
    // Fetched before s.mutex is taken, as in the other functions here that need the caller's
    // queue.
    auto q = currentQueue();
    State& s = state();
    std::vector<Posted> dropped;
    bool got = false;
    {
        std::unique_lock<std::mutex> lk(s.mutex);
        bool toldIdle = false;
        uint64_t idleSeen = 0;
        for (;;) {
            // Served on every pass, so even a peek that finds nothing answers waiting senders.
            serveSends(lk, *q);
            serveCalls(lk, *q);
            MSG m{};
            if (nextMessageLocked(s, *q, &m, filter, min, max, remove, dropped)) {
                if (msg)
                    *msg = m;
                got = true;
                break;
            }
            // Once per turn: what the idle observers do may queue more, and
            // a wake while they ran is not missed.
            if (!toldIdle) {
                // Read before the observers run. If wakes is 7 here and an observer posts
                // something the filter rejects, it becomes 8; the second pass finds nothing, but
                // the wait compares with 7 and returns at once.
                idleSeen = q->wakes;
                if (tellIdle(lk)) {
                    toldIdle = true;
                    continue;
                }
            }
            const uint64_t seen = toldIdle ? idleSeen : q->wakes;
            toldIdle = false;
            // A peek ends here, after the observers ran and the queue was looked at a second time.
            if (!wait)
                break;
            const int64_t deadline = nextDeadlineLocked(s, *q, filter, min, max);
            // Waking proves nothing by itself: the loop goes round and decides from the queue
            // again.
            vplat::clock().waitUntil(lk, q->cv, deadline, [&] { return q->wakes != seen; });
        }
    }
    // After the lock is released, because deleters are outside code.
    freePayloads(dropped);
    // A peek that leaves the message in the queue changes neither the message time nor the key
    // state.
    if (got && remove && msg) {
        q->lastMessageTime = msg->time;
        const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN ||
                         msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
        // Key state follows the reading of messages and not their arrival, so GetKeyState fits the
        // message being handled. Key messages without this mark leave the state alone.
        if (key && (msg->lParam & vplat::kKeyFromKeyboard))
            vplat::setKeyDown(static_cast<int>(msg->wParam),
                              msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
    }
    return got;
}

// Queues to a window of this process, to the calling thread when hwnd is null, or to another
// process. On false nothing was queued and the payload still belongs to the caller.
bool post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, vplat::PayloadDeleter deleter) {
    // Carries the other process's entry out of the locked block, so that remotePost runs without
    // the lock.
    std::string remote;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        std::shared_ptr<ThreadQueue> q;
        if (!hwnd) {
            auto it = s.queues.find(GetCurrentThreadId());
            q = it == s.queues.end() ? nullptr : it->second;
        } else if (Window* w = find(s, hwnd)) {
            q = w->queue;
        } else if (auto it = s.remote.find(vplat::handleValue(hwnd)); it != s.remote.end()) {
            remote = it->second;
        }
        if (q) {
            // A thread that has ended reads nothing more, so the message is refused.
            if (!q->alive)
                return false;
            Posted p;
            p.msg = MSG{hwnd, msg, wParam, lParam, GetTickCount(), s.cursorPos};
            p.deleter = deleter;
            q->posted.push_back(p);
            q->wake();
            return true;
        }
    }
    if (!hwnd) {
        // The calling thread gets its queue on first use.
        currentQueue();
        return post(hwnd, msg, wParam, lParam, deleter);
    }
    // A message with a deleter carries a pointer that means nothing in another process, so it is
    // not sent there and fails as an invalid window.
    if (!remote.empty() && !deleter)
        return remotePost(remote, vplat::handleValue(hwnd), msg, wParam, lParam);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// A copy, so that the broadcast loops don't hold the lock while they post or send. A window
// destroyed in between is simply not found.
std::vector<uint32_t> topLevelSnapshot() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.topLevel;
}

}  // namespace

namespace vplat::user {

void postLocalBroadcast(UINT msg, WPARAM wParam, LPARAM lParam) {
    for (uint32_t h : topLevelSnapshot())
        post(vplat::handleFromValue(h), msg, wParam, lParam, nullptr);
}

// Runs a window's procedure on the thread that owns the window. A window that is gone, or belongs
// to another thread, gives 0.
LRESULT callProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w || w->queue->threadId != GetCurrentThreadId())
            return 0;
        // Copied so that the procedure runs without the lock, which it needs free for nearly
        // anything it calls.
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Windows of this thread sent to lately, with their procedures, by the
// handle's low bits: a control filled with thousands of messages, and the
// parent it tells, are found without the lock while no window died or changed
// its procedure.
[[gnu::tls_model("initial-exec")]] static thread_local vplat::RecentLookups<WNDPROC, 4>
    t_recentTargets{};

// Sends to one window and waits for its answer, serving what others send us
// meanwhile. False when the window is gone or the deadline passed; a call
// given up on stays queued and is handled later, as on the platform.
static bool sendAndWait(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int64_t deadline,
                        LRESULT* answer) {
    State& s = state();
    WNDPROC recent = nullptr;
    // Only windows of the calling thread are remembered, so a hit may be called directly. The
    // generation must match, which rules out entries from before a window died or changed its
    // procedure.
    if (t_recentTargets.find(hwnd, s.procGeneration, &recent)) {
        *answer = recent ? recent(hwnd, msg, wParam, lParam) : 0;
        return true;
    }
    const auto& me = currentQueue();
    std::unique_lock<std::mutex> lk(s.mutex);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (w->queue == me) {
        // Same thread: the procedure found under this lock is called at once.
        const WNDPROC proc = w->proc;
        // Still under the lock, so that the procedure and the generation belong together.
        t_recentTargets.remember(hwnd, proc, s.procGeneration);
        lk.unlock();
        *answer = proc ? proc(hwnd, msg, wParam, lParam) : 0;
        return true;
    }
    auto target = w->queue;
    // No one would take the call out of that inbox, and a wait without a deadline would not end.
    if (!target->alive)
        return false;
    // Shared by the sender and the target's inbox. When the sender gives up, the target can still
    // write its result into it.
    auto call = std::make_shared<SentCall>();
    call->hwnd = hwnd;
    call->msg = msg;
    call->wParam = wParam;
    call->lParam = lParam;
    call->sender = me;
    target->inbox.push_back(call);
    target->wake();
    while (!call->done) {
        // Serving what others send us while we wait is what keeps two
        // threads sending to each other out of a deadlock.
        if (serveSends(lk, *me))
            continue;
        const int64_t now = vplat::clock().tickMs();
        // Checked after serving others, so a timeout of 0 still queues the call and gives up on
        // the first pass unless the answer came meanwhile.
        if (deadline != kNoDeadline && now >= deadline) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        // The lock has been held since done was last checked, so an answer can't slip in between
        // that check and the wait.
        const uint64_t seen = me->wakes;
        vplat::clock().waitUntil(lk, me->cv, deadline == kNoDeadline ? now + kIdleWaitMs : deadline,
                                 [&] { return call->done || me->wakes != seen; });
    }
    *answer = call->result;
    return true;
}

}  // namespace vplat::user

// A broadcast gives TRUE whatever becomes of the single posts.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        postLocalBroadcast(msg, wParam, lParam);
        remoteBroadcast(msg, wParam, lParam);
        return TRUE;
    }
    return post(hwnd, msg, wParam, lParam, nullptr);
}

// Takes over the payload in every case: on failure it is freed here, otherwise it goes to the
// reader of the message. A broadcast is refused because one payload can't belong to several
// readers.
BOOL vplat::postOwned(HWND hwnd, UINT msg, WPARAM wParam, LPARAM payload, PayloadDeleter deleter) {
    if (hwnd == HWND_BROADCAST || !post(hwnd, msg, wParam, payload, deleter)) {
        if (deleter)
            deleter(payload);
        return FALSE;
    }
    return TRUE;
}

// The thread must already have a queue. The message has no window, so DispatchMessageA ignores it
// and the thread's own loop must handle it.
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    auto it = s.queues.find(threadId);
    if (it == s.queues.end() || !it->second->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    Posted p;
    p.msg = MSG{nullptr, msg, wParam, lParam, GetTickCount(), s.cursorPos};
    it->second->posted.push_back(p);
    it->second->wake();
    return TRUE;
}

// Only sets the flag; messages already posted are still read first. A second call replaces the
// exit code.
void PostQuitMessage(int exitCode) {
    auto q = currentQueue();
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    q->quit = true;
    q->quitCode = exitCode;
    q->wake();
}

// A failed send returns 0, the same as a procedure that answers 0.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // One window after another, each answered before the next is sent to; the answers are
        // discarded.
        for (uint32_t h : topLevelSnapshot())
            SendMessageA(vplat::handleFromValue(h), msg, wParam, lParam);
        // Other processes get it posted: nothing waits across processes.
        remoteBroadcast(msg, wParam, lParam);
        return TRUE;
    }
    LRESULT answer = 0;
    sendAndWait(hwnd, msg, wParam, lParam, kNoDeadline, &answer);
    return answer;
}

// The limit applies to windows of other threads. A procedure of the calling thread is called
// directly and runs to its end.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                            DWORD_PTR* result) {
    if (result)
        *result = 0;
    if (hwnd == HWND_BROADCAST) {
        // Each window gets the full time: three windows that don't answer, with 100 ms, take about
        // 300 ms.
        for (uint32_t h : topLevelSnapshot())
            SendMessageTimeoutA(vplat::handleFromValue(h), msg, wParam, lParam, 0, timeoutMs,
                                nullptr);
        remoteBroadcast(msg, wParam, lParam);
        return TRUE;
    }
    LRESULT answer = 0;
    if (!sendAndWait(hwnd, msg, wParam, lParam, vplat::clock().tickMs() + timeoutMs, &answer))
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return TRUE;
}

// A null msg gives -1, which counts as true in a plain loop condition.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    readQueue(msg, hwnd, filterMin, filterMax, true, true);
    return msg->message != WM_QUIT;
}

// Doesn't wait for a message, yet sent messages, queued calls and idle observers run inside it.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    return readQueue(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false);
}

// Returns once a message could be read and leaves it in the queue.
BOOL WaitMessage() {
    return readQueue(nullptr, nullptr, 0, 0, false, true);
}

// TranslateMessage is with the keyboard (Keyboard.cpp).

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    // readQueue's timer messages carry the timer's procedure in lParam. It is called in place of
    // the window's procedure and given the current tick count, not the message's time.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return callProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() {
    return currentQueue()->lastMessageTime;
}

// True while a message from another thread is being handled; a send within the same thread doesn't
// count.
BOOL InSendMessage() {
    return currentQueue()->sendDepth > 0;
}

// The id is the name's place in the list: the third name registered gets WM_REGISTERED_FIRST + 2.
// Entries must therefore stay where they are. A name already known gives its old id, and 0 means
// failure.
UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    const std::string key = lower(name);
    auto it = std::find(s.registered.begin(), s.registered.end(), key);
    if (it != s.registered.end())
        return WM_REGISTERED_FIRST + static_cast<UINT>(it - s.registered.begin());
    if (s.registered.size() >= kMaxRegistered)
        return 0;
    s.registered.push_back(key);
    return WM_REGISTERED_FIRST + static_cast<UINT>(s.registered.size() - 1);
}

// The reverse of RegisterWindowMessageA. It returns the name as lower() left it, and an empty
// string for an id not handed out.
std::string vplat::registeredMessageName(UINT id) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    if (id < WM_REGISTERED_FIRST || id - WM_REGISTERED_FIRST >= s.registered.size())
        return {};
    return s.registered[id - WM_REGISTERED_FIRST];
}

// The timer goes into the queue of the window's thread, which may not be the caller's. Setting a
// timer that exists restarts it with the new period and procedure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> q = hwnd ? nullptr : currentQueue();
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    if (hwnd) {
        Window* w = find(s, hwnd);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = w->queue;
    }
    if (!q->alive)
        return 0;
    if (!hwnd) {
        const bool known = std::any_of(q->timers.begin(), q->timers.end(),
                                       [&](const Timer& t) { return !t.hwnd && t.id == id; });
        // Without a window, the id asked for counts only if it names a running timer of this
        // thread; otherwise a new one is given, and the caller must keep the returned value.
        if (!known || id == 0)
            id = q->nextThreadTimer++;
    }
    // An elapse time of 0 becomes 10 ms.
    const UINT period = std::max(elapseMs, kMinTimerMs);
    const int64_t due = vplat::clock().tickMs() + period;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != q->timers.end()) {
        it->period = period;
        it->due = due;
        it->proc = proc;
    } else {
        q->timers.push_back(Timer{hwnd, id, period, due, proc});
    }
    // The thread may be asleep until a later deadline and has to work it out again.
    q->wake();
    // A window timer may have id 0, but returning 0 would mean failure. It is still stored under
    // 0.
    return id ? id : 1;
}

// WM_TIMER is made when the queue is read, so once this returns no further one appears for the
// timer, apart from one already read.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> q = hwnd ? nullptr : currentQueue();
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    if (hwnd) {
        Window* w = find(s, hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    }
    const size_t n =
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    q->wake();
    return n > 0;
}

// The answers for messages a window leaves alone. Where the lock is taken it covers only the
// window's fields and is released before observers, paint hooks or other window functions are
// called.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = state();
    switch (msg) {
        // Zero would make the creation of the window fail.
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT: {
            {
                std::lock_guard<std::mutex> g(s.mutex);
                Window* w = find(s, hwnd);
                if (!w)
                    return FALSE;
                // A null text clears it.
                w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            }
            forEachObserver([&](vplat::WindowObserver& o) { o.windowChanged(hwnd); });
            return TRUE;
        }
        case WM_GETTEXT: {
            std::lock_guard<std::mutex> g(s.mutex);
            Window* w = find(s, hwnd);
            char* buffer = reinterpret_cast<char*>(lParam);
            // A size of 0 must stop here, since wParam - 1 would wrap round to a huge length.
            if (!w || !buffer || wParam == 0)
                return 0;
            // Room for the terminator comes off the size: 7 bytes of text and wParam 5 copy 4
            // bytes and return 4.
            const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> g(s.mutex);
            Window* w = find(s, hwnd);
            // Without the terminator, so a buffer for WM_GETTEXT needs one byte more.
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_SETICON: {
            std::unique_lock<std::mutex> g(s.mutex);
            Window* w = find(s, hwnd);
            if (!w)
                return 0;
            // Anything but ICON_BIG means the small icon. The reference points into the window, so
            // it is used only before the unlock.
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            g.unlock();
            forEachObserver([&](vplat::WindowObserver& o) { o.windowChanged(hwnd); });
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON: {
            std::lock_guard<std::mutex> g(s.mutex);
            Window* w = find(s, hwnd);
            if (!w)
                return 0;
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        }
        case WM_PAINT: {
            // Begin and end with nothing drawn mark the window as painted; otherwise WM_PAINT
            // would be returned without end.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = nullptr;
            RECT rc{};
            {
                std::lock_guard<std::mutex> g(s.mutex);
                Window* w = find(s, hwnd);
                if (!w)
                    return 0;
                brush = w->cls->wc.hbrBackground;
                rc = clientRectOf(*w);
            }
            // 0 tells the sender that the background was not erased.
            if (!brush || !wParam || !paintHooks().fillRect)
                return 0;
            paintHooks().fillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
            return 1;
        }
        case WM_SETCURSOR: {
            HCURSOR cursor = nullptr;
            {
                std::lock_guard<std::mutex> g(s.mutex);
                Window* w = find(s, hwnd);
                cursor = w ? w->cls->wc.hCursor : nullptr;
            }
            if (!cursor)
                return FALSE;
            // Uses the class's cursor, outside the lock.
            SetCursor(cursor);
            return TRUE;
        }
        case WM_RBUTTONUP: {
            // A right click asks for the window's context menu, at the
            // pointer in screen coordinates.
            POINT pt{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                     static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
            ClientToScreen(hwnd, &pt);
            // Both halves are cut to 16 bits before packing, or the sign of a negative x would
            // spill into y: x -5 and y 10 give 0x000AFFFB. The same signed reading is applied to
            // lParam above.
            SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                         static_cast<LPARAM>(static_cast<DWORD>(
                             (static_cast<WORD>(pt.x)) |
                             (static_cast<DWORD>(static_cast<WORD>(pt.y)) << 16))));
            return 0;
        }
        case WM_CONTEXTMENU:
        case WM_HELP: {
            // Unanswered by a child, the request goes to its parent.
            const bool child = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
            // Each parent that leaves it to this procedure passes it on in turn, until a window
            // that is not a child ends it with 0. wParam stays the same all the way.
            HWND parent = child ? GetParent(hwnd) : nullptr;
            return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command and are masked off before comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Goes through WM_CLOSE, so the window's own procedure can ask the user or
                    // refuse.
                    SendMessageA(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Runs until WM_QUIT, whose wParam holds the code given to PostQuitMessage.
int vplat::runMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// Handles what can be read now, including due timers and what the handlers post meanwhile, and
// returns how many messages that was. WM_QUIT is not counted.
int vplat::pumpUntilIdle() {
    int handled = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the thread's loop to read.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++handled;
    }
    return handled;
}
