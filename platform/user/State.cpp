/*
 * Keeps the window layer's shared state, gives a thread its message queue on demand and tears that
 * queue down when the thread ends. The first call of currentQueue files one queue both in
 * State::queues and in a thread-local holder, whose destructor later removes the thread's windows,
 * timers and messages. Windows name each other by handle, resolved through find with the mutex
 * held. Cleanup gathers under the mutex what must be freed or announced and acts on it after the
 * release, because deleters and observers may call back into the layer.
 */
#include "platform/user/State.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "platform/user/Observers.h"

namespace vplat::user {

namespace {

// Ends the thread's queue with the thread: its windows die without messages
// (the thread that would receive them is gone), its queued payloads are
// freed and whoever waits on a message sent to it gets 0.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        // Empty when the thread never asked for its queue through currentQueue.
        if (!queue)
            return;
        State& s = state();
        std::vector<Posted> dropped;
        std::vector<void*> surfaces;
        std::deque<std::function<void()>> calls;  // dropped outside the lock
        std::vector<uint32_t> gone;
        {
            std::lock_guard<std::mutex> g(s.mutex);
            queue->alive = false;
            calls.swap(queue->calls);
            std::vector<uint32_t> mine;
            // Handles are collected first: the loop below erases from s.windows, which would break
            // an iteration over the same map.
            for (auto& [h, w] : s.windows)
                if (w->queue == queue)
                    mine.push_back(h);
            for (uint32_t h : mine) {
                Window* w = find(s, h);
                if (!w)
                    continue;
                gone.push_back(h);
                auto d = purgeWindowLocked(s, *w);
                dropped.insert(dropped.end(), d.begin(), d.end());
                if (w->surface)
                    surfaces.push_back(w->surface);
                w->surface = nullptr;
                w->dead = true;
                windowProcsChangedLocked(s);
                if (Window* p = find(s, w->parent))
                    std::erase(p->children, h);
                std::erase(s.topLevel, h);
                if (s.foreground == h)
                    s.foreground = 0;
                if (s.capture == h)
                    s.capture = 0;
                // This may free the window, so w must not be used afterwards; the handle lives on
                // in gone for the observers.
                s.windows.erase(h);
            }
            // Purging the windows took their messages out; what remains, such as messages posted
            // to the thread itself, goes here.
            for (auto& p : queue->posted) dropped.push_back(p);
            queue->posted.clear();
            queue->timers.clear();
            for (auto& call : queue->inbox) {
                // The answer is filled in before the wake, so a sender that wakes finds its call
                // done.
                call->done = true;
                call->result = 0;
                call->sender->wake();
            }
            queue->inbox.clear();
            s.queues.erase(queue->threadId);
        }
        freePayloads(dropped);
        for (uint32_t h : gone)
            forEachObserver([&](WindowObserver& o) { o.windowDestroying(handleFromValue(h)); });
        if (paintHooks().freeSurface)
            for (void* sf : surfaces) paintHooks().freeSurface(sf);
    }
};

// In the static block (the layer is linked at load time): every sent
// message reads it.
[[gnu::tls_model("initial-exec")]] thread_local QueueHolder t_holder;

}  // namespace

State& state() {
    static State* s = new State;  // never freed: threads may outlive static destruction
    return *s;
}

PaintHooks& paintHooks() {
    static PaintHooks hooks;
    return hooks;
}

// Takes the state mutex on a thread's first call, so that call must not be made with the mutex
// held. Later calls return the held pointer without locking.
const std::shared_ptr<ThreadQueue>& currentQueue() {
    if (t_holder.queue)
        return t_holder.queue;
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = GetCurrentThreadId();
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        s.queues[q->threadId] = q;
    }
    t_holder.queue = std::move(q);
    return t_holder.queue;
}

// The raw pointer is good only while the lock is held. Handle 0 and windows marked dead count as
// not found.
Window* find(State& s, uint32_t handle) {
    if (!handle)
        return nullptr;
    auto it = s.windows.find(handle);
    return it == s.windows.end() || it->second->dead ? nullptr : it->second.get();
}

Window* find(State& s, HWND hwnd) {
    return find(s, handleValue(hwnd));
}

// Changes only A to Z, whatever the locale: "Button" gives "button".
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Climbs the parent links from handle; a top-level window has parent 0, which find turns into null
// and so ends the walk. Owners are not followed.
bool isDescendantOrSelf(State& s, uint32_t ancestor, uint32_t handle) {
    for (Window* w = find(s, handle); w; w = find(s, w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

// The first matching style sets the border, thickest frame style first, and one width serves all
// four sides.
void nonClientInsets(const Window& w, int* left, int* top, int* right, int* bottom) {
    int border = 0;
    if (w.style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXFRAME);
    else if (w.style & WS_DLGFRAME)
        border = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w.style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    if (w.exStyle & WS_EX_CLIENTEDGE)
        border += GetSystemMetrics(SM_CXEDGE);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; either alone
    // gives a border without a caption.
    int caption = (w.style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    if (w.menu && !(w.style & WS_CHILD))
        caption += GetSystemMetrics(SM_CYMENU);
    *left = *right = *bottom = border;
    *top = border + caption;
}

RECT clientRectOf(const Window& w) {
    if (w.style & WS_MINIMIZE)
        return RECT{0, 0, 0, 0};
    int l, t, r, b;
    nonClientInsets(w, &l, &t, &r, &b);
    // A window 200 by 100 with insets of 4 left, right and bottom and 24 on top has a client area
    // of 192 by 72; insets larger than the window give 0.
    const int cw = std::max(0, static_cast<int>(w.rect.right - w.rect.left) - l - r);
    const int ch = std::max(0, static_cast<int>(w.rect.bottom - w.rect.top) - t - b);
    return RECT{0, 0, cw, ch};
}

// Adds up origins through the parents: a child at (10, 20) without insets, in a parent whose
// client origin is (104, 124), is at (114, 144).
POINT clientOriginOnScreen(State& s, const Window& w) {
    int l, t, r, b;
    nonClientInsets(w, &l, &t, &r, &b);
    POINT p{w.rect.left + l, w.rect.top + t};
    if (Window* parent = find(s, w.parent)) {
        POINT o = clientOriginOnScreen(s, *parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

// Clears focus and active only; capture, foreground and the window lists are left to the caller.
std::vector<Posted> purgeWindowLocked(State& s, Window& w) {
    std::vector<Posted> dropped;
    ThreadQueue& q = *w.queue;
    const HWND hwnd = handleFromValue(w.handle);
    for (auto it = q.posted.begin(); it != q.posted.end();) {
        if (it->msg.hwnd == hwnd) {
            dropped.push_back(*it);
            it = q.posted.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    w.hasUpdate = false;
    if (q.focus == w.handle)
        q.focus = 0;
    if (q.active == w.handle)
        q.active = 0;
    (void)s;
    return dropped;
}

void freePayloads(std::vector<Posted>& dropped) {
    for (auto& p : dropped)
        if (p.deleter)
            p.deleter(p.msg.lParam);
    // Emptied so that a second call cannot free a payload twice.
    dropped.clear();
}

}  // namespace vplat::user

DWORD GetCurrentThreadId() {
    // Asks the kernel once per thread and keeps the answer.
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}
