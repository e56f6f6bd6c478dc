// Invalidation, WM_PAINT and the device contexts of windows.
#include <algorithm>

#include "platform/user/State.h"

using namespace vplat::user;

namespace vplat::user {

void addUpdateLocked(State& s, Window& w, const RECT* rect, bool erase) {
    const RECT client = clientRectOf(w);
    RECT r = client;
    if (rect && !IntersectRect(&r, rect, &client))
        return;
    if (IsRectEmpty(&r))
        return;
    if (w.hasUpdate)
        UnionRect(&w.update, &w.update, &r);
    else
        w.update = r;
    w.hasUpdate = true;
    w.erase = w.erase || erase;
    w.queue->wake();
    (void)s;
}

}  // namespace vplat::user

namespace {

void invalidateTree(State& s, Window& w, const RECT* rect, bool erase, bool children) {
    addUpdateLocked(s, w, rect, erase);
    if (!children)
        return;
    for (uint32_t c : w.children) {
        Window* child = find(s, c);
        if (!child)
            continue;
        if (!rect) {
            invalidateTree(s, *child, nullptr, erase, true);
            continue;
        }
        RECT r = *rect;
        OffsetRect(&r, -child->rect.left, -child->rect.top);
        int l, t, rr, b;
        nonClientInsets(*child, &l, &t, &rr, &b);
        OffsetRect(&r, -l, -t);
        invalidateTree(s, *child, &r, erase, true);
    }
}

void validate(State& s, Window& w, const RECT* rect) {
    if (!w.hasUpdate)
        return;
    if (!rect) {
        w.hasUpdate = false;
        w.erase = false;
        return;
    }
    // The update area is kept as one rectangle: it only shrinks when the
    // validated part covers it along a whole side.
    RECT u = w.update;
    if (rect->left <= u.left && rect->right >= u.right) {
        if (rect->top <= u.top && rect->bottom > u.top)
            u.top = std::min(rect->bottom, u.bottom);
        if (rect->bottom >= u.bottom && rect->top < u.bottom)
            u.bottom = std::max(rect->top, u.top);
    }
    if (rect->top <= u.top && rect->bottom >= u.bottom) {
        if (rect->left <= u.left && rect->right > u.left)
            u.left = std::min(rect->right, u.right);
        if (rect->right >= u.right && rect->left < u.right)
            u.right = std::max(rect->left, u.left);
    }
    w.update = u;
    if (IsRectEmpty(&u)) {
        w.hasUpdate = false;
        w.erase = false;
    }
    (void)s;
}

HDC makeDc(HWND hwnd, const RECT* clip) {
    auto& hooks = paintHooks();
    if (!hooks.windowDc)
        return nullptr;
    void** surface = nullptr;
    int width = 0;
    int height = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return nullptr;
        RECT rc = clientRectOf(*w);
        width = rc.right;
        height = rc.bottom;
        // The slot stays valid while the window lives; only its own thread
        // paints it.
        surface = &w->surface;
    }
    return hooks.windowDc(hwnd, surface, width, height, clip);
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return FALSE;
    addUpdateLocked(s, *w, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return FALSE;
    validate(s, *w, rect);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    return w->hasUpdate;
}

BOOL UpdateWindow(HWND hwnd) {
    bool needs = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return FALSE;
        needs = w->hasUpdate && (w->style & WS_VISIBLE);
    }
    if (needs)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return FALSE;
        if (flags & RDW_INVALIDATE)
            invalidateTree(s, *w, rect, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
        if (flags & RDW_VALIDATE)
            validate(s, *w, rect);
    }
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(hwnd);
        if (flags & RDW_ALLCHILDREN)
            EnumChildWindows(
                hwnd, [](HWND c, LPARAM) { return UpdateWindow(c); }, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    bool erase = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return nullptr;
        ps->rcPaint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
        erase = w->erase;
        w->hasUpdate = false;
        w->erase = false;
    }
    ps->hdc = makeDc(hwnd, &ps->rcPaint);
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) == 0;
    return ps->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc && paintHooks().releaseDc)
        paintHooks().releaseDc(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd)
        return nullptr;  // the screen's context comes from the drawing layer
    return makeDc(hwnd, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
    if (hdc && paintHooks().releaseDc) {
        paintHooks().releaseDc(hdc);
        return 1;
    }
    return 0;
}
