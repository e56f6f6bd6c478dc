/*
 * Keeps regions as lists of rectangles in one process-wide table, keyed by handle number. Each
 * public function takes the table's mutex, finds the lists with findLocked and works on them while
 * the lock is held. CombineRgn and EqualRgn share combine, which cuts the plane along all edges of
 * both operands and rebuilds the result cell by cell. Rectangles are half-open throughout, so
 * neighbours can touch without sharing a pixel.
 */
#include "platform/mfc/Region.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

// A region as a set of disjoint rectangles: rows of equal height (bands)
// split at every edge, each band a list of spans.
using Rects = std::vector<RECT>;

struct Regions {
    std::mutex mutex;
    std::map<uintptr_t, Rects> table;
    // Only counts up, so the number of a deleted region is not handed out again and a stale handle
    // is simply not found.
    uintptr_t next = 0x30000;
};

// Created on first use and never deleted, so the table still exists while other static objects are
// being destroyed at exit.
Regions& regions() {
    static Regions* r = new Regions;
    return *r;
}

bool covers(const Rects& rs, int x, int y) {
    for (const RECT& r : rs)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Rebuilds the area that op keeps, on the grid of all edges of both sides.
Rects combine(const Rects& a, const Rects& b, int mode) {
    std::set<int> xs, ys;
    for (const Rects* side : {&a, &b})
        for (const RECT& r : *side) {
            xs.insert(r.left);
            xs.insert(r.right);
            ys.insert(r.top);
            ys.insert(r.bottom);
        }
    const std::vector<int> vx(xs.begin(), xs.end()), vy(ys.begin(), ys.end());
    Rects out;
    // Written as j + 1 < size because size - 1 would wrap around when both operands are empty.
    for (size_t j = 0; j + 1 < vy.size(); ++j) {
        const int y = vy[j];
        int spanStart = 0;
        bool open = false;
        for (size_t i = 0; i + 1 < vx.size(); ++i) {
            const bool inA = covers(a, vx[i], y), inB = covers(b, vx[i], y);
            bool in = false;
            switch (mode) {
                case RGN_AND:
                    in = inA && inB;
                    break;
                case RGN_OR:
                    in = inA || inB;
                    break;
                case RGN_XOR:
                    in = inA != inB;
                    break;
                case RGN_DIFF:
                    in = inA && !inB;
                    break;
                default:
                    in = inA;
                    break;
            }
            if (in && !open) {
                spanStart = vx[i];
                open = true;
            } else if (!in && open) {
                out.push_back(RECT{spanStart, vy[j], vx[i], vy[j + 1]});
                open = false;
            }
        }
        // A span that reaches the last edge has no following cell to close it.
        if (open)
            out.push_back(RECT{spanStart, vy[j], vx.back(), vy[j + 1]});
    }
    // Joins a band's span with the same span of the band above.
    Rects merged;
    // Bands come out top to bottom, so one pass is enough: each joined rectangle grows downwards
    // until its span changes. A plain rectangle cut by the grid thus becomes one again, which
    // kindOf relies on to call it simple.
    for (const RECT& r : out) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const RECT& m) {
            return m.left == r.left && m.right == r.right && m.bottom == r.top;
        });
        if (it != merged.end())
            it->bottom = r.bottom;
        else
            merged.push_back(r);
    }
    return merged;
}

// Goes by the number of stored rectangles, not by the outline they form.
int kindOf(const Rects& rs) {
    return rs.empty() ? NULLREGION : (rs.size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

// The caller must hold the mutex, and may use the pointer only while holding it. Null means an
// unknown handle.
Rects* findLocked(Regions& r, HRGN h) {
    auto it = r.table.find(reinterpret_cast<uintptr_t>(h));
    return it == r.table.end() ? nullptr : &it->second;
}

}  // namespace

// An empty or inverted rectangle still yields a valid handle, to a region without area.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    const uintptr_t h = r.next++;
    Rects rs;
    if (right > left && bottom > top)
        rs.push_back(RECT{left, top, right, bottom});
    r.table.emplace(h, std::move(rs));
    return reinterpret_cast<HRGN>(h);
}

// dest must already exist and may be the same region as a or b, since the result is built apart
// and moved in last. Any unknown handle gives RGN_ERROR and leaves dest unchanged.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    Rects* d = findLocked(r, dest);
    Rects* ra = findLocked(r, a);
    // A copy has no second operand; pointing rb at a lets the null test below pass whatever b is.
    Rects* rb = mode == RGN_COPY ? ra : findLocked(r, b);
    if (!d || !ra || !rb)
        return RGN_ERROR;
    Rects result = mode == RGN_COPY ? *ra : combine(*ra, *rb, mode);
    *d = std::move(result);
    return kindOf(*d);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    Rects* rs = findLocked(r, region);
    return rs && covers(*rs, x, y);
}

int GetRgnBox(HRGN region, RECT* box) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    Rects* rs = findLocked(r, region);
    if (!rs || !box)
        return RGN_ERROR;
    *box = RECT{0, 0, 0, 0};
    for (size_t i = 0; i < rs->size(); ++i) {
        const RECT& e = (*rs)[i];
        // The first rectangle is taken whole. Starting from the zero box would pull the origin in:
        // a region from 50 to 60 would be reported as 0 to 60.
        if (i == 0) {
            *box = e;
            continue;
        }
        box->left = std::min(box->left, e.left);
        box->top = std::min(box->top, e.top);
        box->right = std::max(box->right, e.right);
        box->bottom = std::max(box->bottom, e.bottom);
    }
    return kindOf(*rs);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    Rects* rs = findLocked(r, region);
    if (!rs)
        return RGN_ERROR;
    // All rectangles shift alike, so they stay disjoint and need no rebuilding.
    for (RECT& e : *rs) {
        e.left += dx;
        e.right += dx;
        e.top += dy;
        e.bottom += dy;
    }
    return kindOf(*rs);
}

// Compares areas, not lists: an empty difference means equal, however each side is split. Two
// empty regions are equal; an unknown handle is equal to nothing.
BOOL EqualRgn(HRGN a, HRGN b) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    Rects* ra = findLocked(r, a);
    Rects* rb = findLocked(r, b);
    return ra && rb && combine(*ra, *rb, RGN_XOR).empty();
}

HRGN vplat::mfc::createRegion(std::vector<RECT> rects) {
    // Rectangles without area would otherwise be counted by kindOf and make an empty region look
    // filled. That the rest are disjoint is left to the caller.
    std::erase_if(rects, [](const RECT& e) { return e.right <= e.left || e.bottom <= e.top; });
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    const uintptr_t h = r.next++;
    r.table.emplace(h, std::move(rects));
    return reinterpret_cast<HRGN>(h);
}

BOOL vplat::mfc::deleteRegion(HRGN region) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    return r.table.erase(reinterpret_cast<uintptr_t>(region)) > 0;
}

bool vplat::mfc::isRegion(HRGN region) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    return findLocked(r, region) != nullptr;
}

// Returns a copy, so the caller can walk it after the lock is released. An unknown handle gives an
// empty list, as an empty region does; isRegion tells them apart.
std::vector<RECT> vplat::mfc::regionRects(HRGN region) {
    Regions& r = regions();
    std::lock_guard<std::mutex> g(r.mutex);
    Rects* rs = findLocked(r, region);
    return rs ? *rs : Rects{};
}
