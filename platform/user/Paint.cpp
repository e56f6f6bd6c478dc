// Invalidation, WM_PAINT and the device contexts of windows.
#include <vector>

#include "platform/gdi/GdiRegion.h"
#include "platform/user/Observers.h"
#include "platform/user/State.h"

using namespace vplat::user;

namespace {

using Area = std::vector<RECT>;

// Adds the part of the area (client coordinates; nullptr: all of it) that
// lies in the client rectangle to the update region.
// True when a one-rectangle update region already holds the area's part in
// the client rectangle: controls invalidate on every change, and combining
// regions thousands of times over while filling a list costs more than the
// fill.
bool alreadyCovered(const Window& w, const Area* area, const RECT& client) {
    if (!w.hasUpdate || w.update.size() != 1)
        return false;
    const RECT& u = w.update.front();
    // Clips r to the client first; a rectangle with nothing left there counts as held. With u and
    // client both (0,0,100,50), r (90,40,200,60) clips to (90,40,100,50) and is held.
    const auto holds = [&](const RECT& r) {
        RECT c;
        return !IntersectRect(&c, &r, &client) ||
               (c.left >= u.left && c.top >= u.top && c.right <= u.right && c.bottom <= u.bottom);
    };
    if (!area)
        return holds(client);
    for (const RECT& r : *area)
        if (!holds(r))
            return false;
    return true;
}

// Clips the area to the client rectangle and unites it with what is pending. The caller holds the
// layer's lock.
void addUpdateArea(Window& w, const Area* area, bool erase) {
    const RECT clientRect = clientRectOf(w);
    if (alreadyCovered(w, area, clientRect)) {
        // The region stays as it is, but a request to erase must not be lost. Once set, erase
        // survives later calls that pass false.
        w.erase = w.erase || erase;
        return;
    }
    const Area client{clientRect};
    const Area added = vplat::combineRects(area ? *area : client, client, RGN_AND);
    // An area wholly outside the client leaves no trace: no update, no erase and no wake.
    if (added.empty())
        return;
    w.update = vplat::combineRects(w.update, added, RGN_OR);
    w.hasUpdate = true;
    w.erase = w.erase || erase;
    w.queue->wake();
}

}  // namespace

namespace vplat::user {

// For callers that already hold the state lock; InvalidateRect would take it again and deadlock.
void addUpdateLocked(State& s, Window& w, const RECT* rect, bool erase) {
    (void)s;
    if (!rect) {
        addUpdateArea(w, nullptr, erase);
        return;
    }
    const Area area{*rect};
    addUpdateArea(w, &area, erase);
}

}  // namespace vplat::user

namespace {

// Without children this stops at w; otherwise it goes down the whole tree. A null area stays null
// on the way, so each descendant is invalidated in full.
void invalidateTree(State& s, Window& w, const Area* area, bool erase, bool children) {
    addUpdateArea(w, area, erase);
    if (!children)
        return;
    for (uint32_t c : w.children) {
        Window* child = find(s, c);
        if (!child)
            continue;
        if (!area) {
            invalidateTree(s, *child, nullptr, erase, true);
            continue;
        }
        // The parent's client coordinates become the child's.
        int l, t, rr, b;
        nonClientInsets(*child, &l, &t, &rr, &b);
        Area moved = *area;
        // A child at left 30 with a left inset of 2 sees the parent's x 50 as 18. Parts that fall
        // outside the child are clipped off in addUpdateArea.
        for (RECT& r : moved) OffsetRect(&r, -child->rect.left - l, -child->rect.top - t);
        invalidateTree(s, *child, &moved, erase, true);
    }
}

// Takes the area (nullptr: everything) out of the update region.
void validate(State& s, Window& w, const Area* area) {
    (void)s;
    if (!w.hasUpdate)
        return;
    if (area)
        w.update = vplat::combineRects(w.update, *area, RGN_DIFF);
    else
        w.update.clear();
    // hasUpdate goes false together with the last rectangle. The erase request goes with it, or
    // the next unrelated paint would inherit it.
    if (w.update.empty()) {
        w.hasUpdate = false;
        w.erase = false;
    }
}

// Runs f(state, window) with the lock held; FALSE for a dead window.
template <class F>
BOOL onWindow(HWND hwnd, F&& f) {
    // The mutex is not recursive, so f must not send messages or call anything that locks the
    // state again.
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return FALSE;
    f(s, *w);
    return TRUE;
}

RECT boxOf(const Area& area) {
    RECT box{0, 0, 0, 0};
    // UnionRect ignores empty rectangles, so the zero start does not pull the box to the origin:
    // (10,10,20,20) and (40,5,50,15) give (10,5,50,20).
    for (const RECT& r : area) UnionRect(&box, &box, &r);
    return box;
}

// Gets size and surface slot under the lock, then calls the drawing hook after releasing it. A
// null clip means no limit; a missing hook or dead window gives nullptr.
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
    const Area area = rect ? Area{*rect} : Area{};
    return onWindow(
        hwnd, [&](State&, Window& w) { addUpdateArea(w, rect ? &area : nullptr, erase != FALSE); });
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    // A null region means the whole client, while a region without rectangles adds nothing; hence
    // the separate pointer passed below.
    const Area area = region ? vplat::regionRects(region) : Area{};
    return onWindow(hwnd, [&](State&, Window& w) {
        addUpdateArea(w, region ? &area : nullptr, erase != FALSE);
    });
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    const Area area = rect ? Area{*rect} : Area{};
    return onWindow(hwnd, [&](State& s, Window& w) { validate(s, w, rect ? &area : nullptr); });
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
    const Area area = region ? vplat::regionRects(region) : Area{};
    return onWindow(hwnd, [&](State& s, Window& w) { validate(s, w, region ? &area : nullptr); });
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    bool has = false;
    const BOOL ok = onWindow(hwnd, [&](State&, Window& w) {
        has = w.hasUpdate;
        if (rect)
            *rect = has ? boxOf(w.update) : RECT{0, 0, 0, 0};
    });
    // FALSE covers both a dead window and one with nothing pending; the update region itself is
    // left as it was.
    return ok && has;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
    Area area;
    const BOOL alive = onWindow(hwnd, [&](State&, Window& w) {
        if (w.hasUpdate)
            area = w.update;
    });
    if (!alive)
        return RGN_ERROR;
    HRGN copy = vplat::createRegionFromRects(area);
    // RGN_COPY fills the caller's region from copy and returns its kind, NULLREGION when nothing
    // is pending. The temporary is owned here and deleted after.
    const int kind = CombineRgn(region, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
    return kind;
}

BOOL UpdateWindow(HWND hwnd) {
    bool needs = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return FALSE;
        // Decided under the lock but sent after it, since the handler's BeginPaint locks again.
        // The message goes straight to the window procedure; a hidden window keeps its update for
        // later.
        needs = w->hasUpdate && (w->style & WS_VISIBLE);
    }
    if (needs)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    // A region, when given, stands instead of the rectangle.
    Area area;
    if (region)
        area = vplat::regionRects(region);
    else if (rect)
        area = Area{*rect};
    const Area* part = region || rect ? &area : nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return FALSE;
        // Invalidation comes first, so with both flags set validation has the last word on this
        // window; it does not reach the children.
        if (flags & RDW_INVALIDATE)
            invalidateTree(s, *w, part, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
        if (flags & RDW_VALIDATE)
            validate(s, *w, part);
    }
    // Runs after the lock is released because UpdateWindow takes it. The parent paints before its
    // children, and UpdateWindow's TRUE keeps the enumeration going.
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
    Area area;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return nullptr;
        // Clipped again because the client may have shrunk since the invalidation. With nothing
        // pending, area stays empty and rcPaint is all zero.
        if (w->hasUpdate)
            area = vplat::combineRects(w->update, Area{clientRectOf(*w)}, RGN_AND);
        ps->rcPaint = boxOf(area);
        erase = w->erase;
        // The update is taken before any drawing, so an invalidation made while painting starts a
        // new region and is not wiped out at the end.
        w->hasUpdate = false;
        w->erase = false;
        w->update.clear();
    }
    ps->hdc = makeDc(hwnd, &ps->rcPaint);
    // The context paints the update region only, erasing included.
    if (ps->hdc)
        vplat::setSystemClip(ps->hdc, &area);
    // Sent without the lock, as the handler may call back into the layer. A result of 0 means the
    // background was not erased, and fErase passes that on to the painter.
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) == 0;
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // The context is released before observers hear of the pixels, so drawing through it is over
    // by then. An empty rcPaint reports nothing.
    if (ps && ps->hdc && paintHooks().releaseDc) {
        paintHooks().releaseDc(ps->hdc);
        if (!IsRectEmpty(&ps->rcPaint))
            forEachObserver([&](vplat::WindowObserver& o) { o.pixelsChanged(hwnd, ps->rcPaint); });
    }
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd)
        return nullptr;  // the screen's context comes from the drawing layer
    return makeDc(hwnd, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (hdc && paintHooks().releaseDc) {
        paintHooks().releaseDc(hdc);
        RECT client{};
        // What was drawn through the context is not recorded, so the whole client is reported.
        // observed() comes first to spare the size lookup when nobody listens.
        if (observed() && GetClientRect(hwnd, &client))
            forEachObserver([&](vplat::WindowObserver& o) { o.pixelsChanged(hwnd, client); });
        return 1;
    }
    return 0;
}
