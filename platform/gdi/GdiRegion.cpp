// Areas in y-x bands and the region objects over them.
#include <algorithm>
#include <utility>

#include "platform/gdi/GdiClip.h"
#include "platform/gdi/GdiColourDc.h"
#include "platform/win32/LastError.h"

using namespace vplat::gdi;

namespace {

using Spans = std::vector<std::pair<int, int>>;  // [first, last) columns, sorted, disjoint

// Rectangles that combine can read: non-empty, in bands that do not overlap,
// each band's rectangles apart from one another and sorted by left.
bool inBands(const std::vector<RECT>& rects) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (r.left >= r.right || r.top >= r.bottom)
            return false;
        if (i == 0)
            continue;
        const RECT& p = rects[i - 1];
        const bool sameBand = r.top == p.top && r.bottom == p.bottom;
        // Within a band even touching rectangles are refused, because combine would have made them
        // one; the next band may touch the one above but not start before it ends.
        if (sameBand ? r.left <= p.right : r.top < p.bottom)
            return false;
    }
    return true;
}

// Collects the columns the area covers in row y. All rectangles of a band share top and bottom, so
// the loop stops at the first one of a lower band; a row between bands gives no spans.
void spansOfRow(const Area& area, int y, Spans& out) {
    out.clear();
    for (size_t i = bandStart(area, y); i < area.size() && area[i].top <= y; ++i)
        out.emplace_back(area[i].left, area[i].right);
}

bool keeps(int mode, bool inA, bool inB) {
    switch (mode) {
        case RGN_AND:
            return inA && inB;
        case RGN_OR:
            return inA || inB;
        case RGN_XOR:
            return inA != inB;
        case RGN_DIFF:
            return inA && !inB;
        default:
            return inA;
    }
}

// The columns of one row that the mode keeps, in the same form.
void combineSpans(const Spans& a, const Spans& b, int mode, Spans& out) {
    out.clear();
    // Coverage can change only at an edge of either side, so each piece between neighbouring edges
    // is tested once. For [0,10) XOR [5,15) the edges 0, 5, 10, 15 give [0,5) and [10,15).
    std::vector<int> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (const Spans* side : {&a, &b})
        for (const auto& [first, last] : *side) {
            xs.push_back(first);
            xs.push_back(last);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        // Both indices only move forward, which relies on the spans being sorted and disjoint. A
        // span ending at x is passed over because its end is exclusive.
        const int x = xs[i];
        while (ia < a.size() && a[ia].second <= x) ++ia;
        while (ib < b.size() && b[ib].second <= x) ++ib;
        const bool inA = ia < a.size() && a[ia].first <= x;
        const bool inB = ib < b.size() && b[ib].first <= x;
        if (!keeps(mode, inA, inB))
            continue;
        // Touching pieces are joined, so [0,10) OR [10,20) gives the single span [0,20). The band
        // comparison in combine and sameArea depend on this.
        if (!out.empty() && out.back().second == x)
            out.back().second = xs[i + 1];
        else
            out.emplace_back(x, xs[i + 1]);
    }
}

// The FALSE returned is also RGN_ERROR, so the functions that return a complexity can use it too.
BOOL invalidHandle() {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

bool validMode(int mode) {
    return mode >= RGN_AND && mode <= RGN_COPY;
}

}  // namespace

namespace vplat::gdi {

// Puts the corners in order first; a rectangle without width or height becomes an area with no
// rectangles, as stored areas hold no empty ones.
Area rectArea(int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return {};
    return {RECT{left, top, right, bottom}};
}

size_t bandStart(const Area& area, int y) {
    // Bottoms never decrease from band to band, so the first rectangle
    // ending below the row starts the only band that may hold it.
    auto it = std::upper_bound(area.begin(), area.end(), y,
                               [](int row, const RECT& r) { return row < r.bottom; });
    // A row in a gap between bands or outside the area gives area.size(), which ends the callers'
    // loops at once.
    return it != area.end() && it->top <= y ? static_cast<size_t>(it - area.begin()) : area.size();
}

bool contains(const Area& area, int x, int y) {
    for (size_t i = bandStart(area, y); i < area.size() && area[i].top <= y; ++i)
        if (x >= area[i].left && x < area[i].right)
            return true;
    return false;
}

// Comparing the lists in order is enough only because equal areas have the same rectangles in the
// same order, the form combine builds.
bool sameArea(const Area& a, const Area& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RECT& p, const RECT& q) {
        return p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom;
    });
}

// Cuts both areas at every top and bottom edge and combines them row band by
// row band; a band equal to the one just above and touching it is joined to
// it, which keeps the form unique.
Area combine(const Area& a, const Area& b, int mode) {
    if (mode == RGN_COPY)
        return a;
    std::vector<int> ys;
    ys.reserve(2 * (a.size() + b.size()));
    for (const Area* side : {&a, &b})
        for (const RECT& r : *side) {
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Area out;
    Spans sa, sb, kept, above;
    size_t aboveStart = 0;
    // No edge lies between y0 and y1, so row y0 stands for the whole band. Rows 0 to 10 OR rows 5
    // to 15 of the same columns are handled as 0 to 5, 5 to 10 and 10 to 15, then joined into one
    // rectangle.
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i], y1 = ys[i + 1];
        spansOfRow(a, y0, sa);
        spansOfRow(b, y0, sb);
        combineSpans(sa, sb, mode, kept);
        if (kept.empty())
            continue;
        // The bottom test matters because skipped empty bands leave above unchanged: equal columns
        // on both sides of a gap must not be joined across it.
        if (!out.empty() && out.back().bottom == y0 && kept == above) {
            for (size_t k = aboveStart; k < out.size(); ++k) out[k].bottom = y1;
            continue;
        }
        // Marks where this band's rectangles begin, so that a later equal band can lengthen all of
        // them.
        aboveStart = out.size();
        for (const auto& [first, last] : kept) out.push_back(RECT{first, y0, last, y1});
        // Keeps this band's columns for the next comparison; the old contents left in kept are
        // cleared by combineSpans.
        above.swap(kept);
    }
    return out;
}

Area unionOf(const std::vector<RECT>& rects) {
    Area out;
    for (const RECT& r : rects) {
        // Rectangles with reversed corners are dropped here as empty, whereas rectArea would put
        // them in order.
        if (r.right > r.left && r.bottom > r.top)
            out = combine(out, Area{r}, RGN_OR);
    }
    return out;
}

void offset(Area& area, int dx, int dy) {
    for (RECT& r : area) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

int complexityOf(const Area& area) {
    return area.empty() ? NULLREGION : area.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT boxOf(const Area& area) {
    if (area.empty())
        return RECT{0, 0, 0, 0};
    // The bands run downwards, so the first rectangle has the top and the last the bottom; left
    // and right can come from any band and need the loop.
    RECT box = area.front();
    for (const RECT& r : area) {
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
    }
    box.bottom = area.back().bottom;
    return box;
}

}  // namespace vplat::gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new Region;
    r->area = rectArea(left, top, right, bottom);
    registerObject(r);
    return reinterpret_cast<HRGN>(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    Region* r = regionFrom(region);
    if (!r)
        return invalidHandle();
    r->area = rectArea(left, top, right, bottom);
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    Region* d = regionFrom(dest);
    Region* ra = regionFrom(a);
    // For RGN_COPY the first region stands in for b, so an unused or invalid b does not fail the
    // handle test below.
    Region* rb = mode == RGN_COPY ? ra : regionFrom(b);
    // Tested before the handles, so a bad mode reports ERROR_INVALID_PARAMETER even when a handle
    // is bad as well.
    if (!validMode(mode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    if (!d || !ra || !rb)
        return invalidHandle();
    // The result is built as a separate value before it is stored, which is what lets dest be a or
    // b.
    d->area = combine(ra->area, rb->area, mode);
    return complexityOf(d->area);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Region* r = regionFrom(region);
    if (!r)
        return invalidHandle();
    offset(r->area, dx, dy);
    return complexityOf(r->area);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    Region* r = regionFrom(region);
    // An unknown handle gives FALSE without setting the last error, unlike most functions here.
    return r && contains(r->area, x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    Region* r = regionFrom(region);
    if (!r || !rect)
        return FALSE;
    return !combine(r->area, rectArea(*rect), RGN_AND).empty();
}

int GetRgnBox(HRGN region, RECT* box) {
    Region* r = regionFrom(region);
    if (!r || !box)
        return invalidHandle();
    *box = boxOf(r->area);
    return complexityOf(r->area);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    Region* ra = regionFrom(a);
    Region* rb = regionFrom(b);
    if (!ra || !rb)
        return invalidHandle();
    return sameArea(ra->area, rb->area);
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    Dc* dc = dcFrom(hdc);
    Region* r = regionFrom(region);
    Brush* b = brushFrom(brush);
    if (!dc || !dc->bitmap || !r || !b)
        return invalidHandle();
    const Clip clip(*dc);
    for (const RECT& rect : r->area) fillWithBrush(*dc, clip, rect, *b);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    Dc* dc = dcFrom(hdc);
    Region* r = regionFrom(region);
    Brush* b = brushFrom(brush);
    if (!dc || !dc->bitmap || !r || !b)
        return invalidHandle();
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The frame is what the region loses when shrunk by the width on the
    // left and right and by the height on top and bottom.
    Area inner = r->area;
    // For a 10 by 10 square at the origin, width 2 and height 1, the four shifted copies leave
    // columns 2 to 7 and rows 1 to 8 as inner. A region no wider than twice the width leaves
    // nothing, so all of it is painted.
    for (const auto& [dx, dy] :
         {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height}, std::pair{0, -height}}) {
        // Each shift starts from the whole region, not from inner, so the shifts do not add up.
        Area moved = r->area;
        offset(moved, dx, dy);
        inner = combine(inner, moved, RGN_AND);
    }
    const Clip clip(*dc);
    for (const RECT& rect : combine(r->area, inner, RGN_DIFF)) fillWithBrush(*dc, clip, rect, *b);
    return TRUE;
}

std::vector<RECT> vplat::regionRects(HRGN region) {
    Region* r = regionFrom(region);
    return r ? r->area : Area{};
}

HRGN vplat::createRegionFromRects(const std::vector<RECT>& rects) {
    auto* r = new Region;
    r->area = unionOf(rects);
    registerObject(r);
    return reinterpret_cast<HRGN>(r);
}

std::vector<RECT> vplat::combineRects(const std::vector<RECT>& a, const std::vector<RECT>& b,
                                      int mode) {
    // Areas already in bands (as this layer hands them out) go in as they
    // are, so growing an area piece by piece stays cheap.
    auto banded = [](const std::vector<RECT>& rects) {
        // The check is one pass over the list, while unionOf runs a full combine for each
        // rectangle.
        return inBands(rects) ? rects : unionOf(rects);
    };
    return combine(banded(a), banded(b), mode);
}
