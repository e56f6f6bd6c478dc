// Focus, activation, capture, the cursor, icons and rectangle helpers.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/user/Observers.h"
#include "platform/user/State.h"
#include "platform/win32/LastError.h"

using namespace vplat::user;

namespace {

// Tracks which window has focus, activation, the foreground and capture, along with the cursor,
// and keeps a table of icons. Focus and the active window belong to each thread's queue, while
// foreground, capture and cursor are single values in the shared State. The setters change the
// state under its mutex and release it before they send messages or call observers, since a window
// procedure may call straight back into these functions. Stored handles can outlive their windows,
// so the window getters look them up again and return null for a dead one. Icons have a table and
// a lock of their own, and the rectangle helpers share no state.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // Set for the shared system icons and cursors, which DestroyIcon leaves in the table.
    bool predefined = false;
};

// Holds icons and cursors alike. Handles of created icons count up from 0x20000, above the
// predefined ones, which end at 0x18FBC.
struct Icons {
    std::mutex mutex;
    std::map<uintptr_t, Icon> table;
    uintptr_t next = 0x20000;
};

Icons& icons() {
    // Never freed, so the table still exists for code that runs during static destruction.
    static Icons* i = new Icons;
    return *i;
}

// Predefined icons and cursors are plain squares of one colour; they are
// handles to compare, not pictures to look at.
HICON predefined(uintptr_t key, int size, uint32_t colour) {
    Icons& ic = icons();
    std::lock_guard<std::mutex> g(ic.mutex);
    // The handle follows from the key alone, so loading the same id twice gives equal handles.
    // Icon 32512 (0x7F00) becomes 0x17F00.
    const uintptr_t h = 0x10000 + key;
    auto it = ic.table.find(h);
    if (it == ic.table.end()) {
        Icon icon;
        icon.width = icon.height = size;
        icon.pixels.assign(static_cast<size_t>(size) * size, colour);
        icon.predefined = true;
        ic.table.emplace(h, std::move(icon));
    }
    return reinterpret_cast<HICON>(h);
}

}  // namespace

// Moves the focus within the calling thread and returns the previous holder. Null takes the focus
// away from every window of the thread; a disabled window or one of another thread is refused and
// changes nothing.
HWND SetFocus(HWND hwnd) {
    auto q = currentQueue();
    uint32_t old = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (hwnd && (!w || w->queue != q || (w->style & WS_DISABLED))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        old = q->focus;
        // The window already has the focus, so no messages are sent.
        if (old == vplat::handleValue(hwnd))
            return hwnd;
        // Stored before the messages go out, so GetFocus called from a WM_KILLFOCUS handler
        // already names the new window.
        q->focus = vplat::handleValue(hwnd);
    }
    if (old)
        SendMessageA(vplat::handleFromValue(old), WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, old, 0);
    return vplat::handleFromValue(old);
}

HWND GetFocus() {
    auto q = currentQueue();
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return find(s, q->focus) ? vplat::handleFromValue(q->focus) : nullptr;
}

// Accepts only a window without a parent that belongs to the calling thread. Unlike SetFocus it
// refuses null, so activation cannot be cleared here.
HWND SetActiveWindow(HWND hwnd) {
    auto q = currentQueue();
    uint32_t old = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w || w->queue != q || w->parent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        old = q->active;
        q->active = w->handle;
    }
    // Messages go out only when the active window really changes: first the loss to the old
    // window, then the gain to the new one.
    if (old != vplat::handleValue(hwnd)) {
        if (find(state(), old))
            SendMessageA(vplat::handleFromValue(old), WM_ACTIVATE, WA_INACTIVE,
                         reinterpret_cast<LPARAM>(hwnd));
        SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old));
    }
    // Observers are told even if the window was active already.
    forEachObserver([&](vplat::WindowObserver& o) { o.windowActivated(hwnd); });
    return vplat::handleFromValue(old);
}

HWND GetActiveWindow() {
    auto q = currentQueue();
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return find(s, q->active) ? vplat::handleFromValue(q->active) : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    // A child stands for its top-level window, as only those can be active.
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (!root)
        return FALSE;
    bool sameThread = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, root);
        if (!w)
            return FALSE;
        s.foreground = w->handle;
        sameThread = w->queue->threadId == GetCurrentThreadId();
        // Set directly because SetActiveWindow refuses windows of other threads.
        if (!sameThread)
            w->queue->active = w->handle;
    }
    BringWindowToTop(root);
    // Activation messages go only to a window of the calling thread; another
    // thread's window becomes its thread's active window without them.
    if (sameThread)
        SetActiveWindow(root);
    else
        forEachObserver([&](vplat::WindowObserver& o) { o.windowActivated(root); });
    return TRUE;
}

HWND GetForegroundWindow() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return find(s, s.foreground) ? vplat::handleFromValue(s.foreground) : nullptr;
}

// Null or an unknown window returns null and leaves the present capture in place; ReleaseCapture
// is the way to drop it.
HWND SetCapture(HWND hwnd) {
    uint32_t old = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        if (!find(s, hwnd))
            return nullptr;
        // A holder that has been destroyed counts as no holder, so it is neither notified nor
        // returned.
        old = find(s, s.capture) ? s.capture : 0;
        s.capture = vplat::handleValue(hwnd);
    }
    // Taking the capture again for the same window sends nothing, and neither does taking it from
    // a window of another thread.
    if (old && old != vplat::handleValue(hwnd) &&
        GetWindowThreadProcessId(vplat::handleFromValue(old), nullptr) == GetCurrentThreadId())
        SendMessageA(vplat::handleFromValue(old), WM_CAPTURECHANGED, 0,
                     reinterpret_cast<LPARAM>(hwnd));
    return vplat::handleFromValue(old);
}

// Succeeds even when nothing was captured; only a living holder of the calling thread gets
// WM_CAPTURECHANGED.
BOOL ReleaseCapture() {
    uint32_t old = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        old = find(s, s.capture) ? s.capture : 0;
        s.capture = 0;
    }
    if (old &&
        GetWindowThreadProcessId(vplat::handleFromValue(old), nullptr) == GetCurrentThreadId())
        SendMessageA(vplat::handleFromValue(old), WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return find(s, s.capture) ? vplat::handleFromValue(s.capture) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        old = s.cursor;
        s.cursor = cursor;
    }
    // Setting the same cursor again is silent, so observers hear only of real changes.
    if (old != cursor)
        forEachObserver([&](vplat::WindowObserver& o) { o.cursorChanged(cursor); });
    return old;
}

HCURSOR GetCursor() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.cursor;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt)
        return FALSE;
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    *pt = s.cursorPos;
    return TRUE;
}

// Only stores the position; no mouse message results and the values are not limited to a screen.
BOOL SetCursorPos(int x, int y) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    s.cursorPos = POINT{x, y};
    return TRUE;
}

int ShowCursor(BOOL show) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    // A counter and not a switch: two hides need two shows to cancel out, and the count may fall
    // below zero.
    s.cursorShow += show ? 1 : -1;
    return s.cursorShow;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;  // cursor resources of the program come with its tables
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32700)
        return nullptr;
    // System icons and cursors share id numbers, 32512 among them. The offset of 0x1000 keeps them
    // apart, so cursor 32512 gets handle 0x18F00 and icon 32512 gets 0x17F00.
    return predefined(id + 0x1000, 32, 0xFF000000);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32520)
        return nullptr;
    // The multiplication spreads neighbouring ids over distant colours, and the OR makes the top
    // byte full. Id 32512 gives 0xFF855ECF.
    return predefined(id, 32, 0xFF000000 | static_cast<uint32_t>(id * 2654435761u >> 8));
}

// Copies width times height pixels, so the caller keeps its own buffer. Without pixels the icon is
// all zeros; a size of zero or less yields null.
HICON vplat::createIcon(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0)
        return nullptr;
    Icon icon;
    icon.width = width;
    icon.height = height;
    // Widened before multiplying, so that large sizes do not overflow int.
    icon.pixels.assign(static_cast<size_t>(width) * height, 0);
    if (pixels)
        std::copy(pixels, pixels + icon.pixels.size(), icon.pixels.begin());
    Icons& ic = icons();
    std::lock_guard<std::mutex> g(ic.mutex);
    const uintptr_t h = ic.next++;
    ic.table.emplace(h, std::move(icon));
    return reinterpret_cast<HICON>(h);
}

// Each output may be null if it is not wanted. The pixel pointer leads into the table and is good
// until the icon is destroyed.
bool vplat::iconInfo(HICON icon, int* width, int* height, const uint32_t** pixels) {
    Icons& ic = icons();
    std::lock_guard<std::mutex> g(ic.mutex);
    auto it = ic.table.find(reinterpret_cast<uintptr_t>(icon));
    if (it == ic.table.end())
        return false;
    if (width)
        *width = it->second.width;
    if (height)
        *height = it->second.height;
    // Icon pixels never move once made: the table's nodes are stable.
    if (pixels)
        *pixels = it->second.pixels.data();
    return true;
}

HICON CopyIcon(HICON icon) {
    int w, h;
    const uint32_t* px;
    if (!vplat::iconInfo(icon, &w, &h, &px))
        return nullptr;
    // createIcon takes the icon lock itself. The copy of a predefined icon is an ordinary one with
    // a new handle, which DestroyIcon does remove.
    std::vector<uint32_t> copy(px, px + static_cast<size_t>(w) * h);
    return vplat::createIcon(w, h, copy.data());
}

BOOL DestroyIcon(HICON icon) {
    Icons& ic = icons();
    std::lock_guard<std::mutex> g(ic.mutex);
    auto it = ic.table.find(reinterpret_cast<uintptr_t>(icon));
    if (it == ic.table.end())
        return FALSE;
    // Destroying a shared icon reports success but keeps it, since others may hold the same
    // handle.
    if (!it->second.predefined)
        ic.table.erase(it);
    return TRUE;
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}

BOOL IsRectEmpty(const RECT* r) {
    // Zero width or height is empty, and so is a rectangle with its edges swapped.
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL PtInRect(const RECT* r, POINT pt) {
    // Left and top belong to the rectangle, right and bottom do not: from 0 to 10, x = 9 is inside
    // and x = 10 is outside. Adjoining rectangles thus never both contain a point.
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r)
        return FALSE;
    // Each side moves, so the width grows by twice dx: 10 to 20 with dx 5 becomes 5 to 25.
    // Negative values shrink, and may turn the rectangle inside out.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    // Built in a local first, so out may be the same rectangle as a or b. Rectangles that only
    // touch, 0 to 10 and 10 to 20, give 10 to 10, which is empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing. Otherwise joining 0,0,0,0 with 50,50,60,60 would stretch
    // the result to the origin.
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    // Compares edges, not areas: two empty rectangles at different places are unequal, and a null
    // on either side gives FALSE.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

BOOL CopyRect(RECT* out, const RECT* in) {
    if (!out || !in)
        return FALSE;
    *out = *in;
    return TRUE;
}
