// The clip of a context, and the states SaveDC keeps.
#include "platform/gdi/GdiClip.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiRecorder.h"
#include "platform/win32/LastError.h"

using namespace vplat::gdi;

namespace {

// Keeps the region a device context may draw on and answers queries about it, and pushes and pops
// the context's drawing state. The clip is stored as set, without the device or system limits;
// drawableArea cuts it to both whenever the result is needed, and a Clip freezes that result for
// one drawing operation. The select, intersect and exclude calls meet in changeClip, which stores
// the new area, tells a recorder if there is one, and returns the complexity of what can be drawn.
// SaveDC takes a hold on the objects it stores, and RestoreDC passes those holds on or drops them.
Area deviceArea(const Dc& dc) {
    return dc.bitmap ? rectArea(0, 0, dc.bitmap->width, dc.bitmap->height) : Area{};
}

int drawableComplexity(const Dc& dc) {
    return complexityOf(drawableArea(dc));
}

// Sets the clip to "clip op area", the device standing in for a missing clip.
int changeClip(HDC hdc, const Area& area, int mode) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
    // A missing clip means the whole device, unlike an empty one, which lets nothing through. On a
    // 100 by 50 bitmap without a clip, excluding columns 0 to 9 over the full height therefore
    // leaves columns 10 to 99. The flag is set only afterwards, because this expression still
    // reads it.
    dc->clip =
        mode == RGN_COPY ? area : combine(dc->hasClip ? dc->clip : deviceArea(*dc), area, mode);
    dc->hasClip = true;
    if (dc->recorder)
        dc->recorder->clipRegion(&area, mode);
    return drawableComplexity(*dc);
}

void releaseState(const Dc& dc, const SavedDc& st) {
    for (Object* o : st.objects()) releaseObject(dc, o);
}

// Puts an object of the saved state back in its slot; the state's hold on
// it becomes the context's.
template <class T>
void putBack(Dc& dc, T*& slot, T* saved) {
    // When slot and saved are the same object it carries two holds, so releasing one here still
    // leaves the one the slot needs.
    releaseObject(dc, slot);
    slot = saved;
}

}  // namespace

namespace vplat::gdi {

Area drawableArea(const Dc& dc) {
    Area area = deviceArea(dc);
    if (dc.hasSystemClip)
        area = combine(area, dc.systemClip, RGN_AND);
    if (dc.hasClip)
        area = combine(area, dc.clip, RGN_AND);
    return area;
}

void Clip::fill(Bitmap& bm, const RECT& r, uint32_t pixel) const {
    // Cairo gives the stride in bytes; divided by 4 it steps through 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(bm.surface) / 4;
    for (const RECT& c : area_) {
        if (c.top >= r.bottom)
            break;  // bands are sorted by top
        const int x0 = std::max<int>(std::max<int>(r.left, c.left), 0);
        const int x1 = std::min<int>(std::min<int>(r.right, c.right), bm.width);
        const int y0 = std::max<int>(std::max<int>(r.top, c.top), 0);
        const int y1 = std::min<int>(std::min<int>(r.bottom, c.bottom), bm.height);
        if (x0 >= x1 || y0 >= y1)
            continue;
        uint32_t* at = bm.row(y0) + x0;
        for (int y = y0; y < y1; ++y, at += stride)
            fillPixels(at, static_cast<size_t>(x1 - x0), pixel);
    }
}

// Cairo intersects with the clip already set on cr, so this can only narrow it. The path is
// cleared first, or leftover shapes would widen the result.
void Clip::applyTo(cairo_t* cr) const {
    cairo_new_path(cr);
    for (const RECT& r : area_)
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // An empty path clips everything away.
    cairo_clip(cr);
}

}  // namespace vplat::gdi

int SelectClipRgn(HDC hdc, HRGN region) {
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    // A null region removes the clip, which has a meaning only for RGN_COPY; the other modes need
    // an operand.
    if (!region) {
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return RGN_ERROR;
        }
        dc->hasClip = false;
        dc->clip.clear();
        if (dc->recorder)
            dc->recorder->clipRegion(nullptr, RGN_COPY);
        return drawableComplexity(*dc);
    }
    Region* r = regionFrom(region);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
    // The area is copied into the context, so later changes to the region do not move the clip.
    return changeClip(hdc, r->area, mode);
}

namespace {

// A device coordinate worked out in doubles, kept well inside int's range.
int deviceUnit(double v) {
    return int(std::lround(std::clamp(v, -1e9, 1e9)));
}

// A clip rectangle in the context's units: device units on an ordinary
// context; logical ones on a recording context, whose box in device units
// it becomes.
Area clipRectArea(HDC hdc, int left, int top, int right, int bottom) {
    const Dc* dc = dcFrom(hdc);
    if (!dc || !dc->recorder)
        return rectArea(left, top, right, bottom);
    // All four corners are mapped because the mapping may turn or mirror the rectangle, so two
    // opposite corners need not span its box. The starting values are inverted so that the first
    // corner replaces them.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const POINT& p :
         {POINT{left, top}, POINT{right, top}, POINT{left, bottom}, POINT{right, bottom}}) {
        double x = 0, y = 0;
        logicalToDevice(*dc, p.x, p.y, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    return rectArea(deviceUnit(x0), deviceUnit(y0), deviceUnit(x1), deviceUnit(y1));
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return changeClip(hdc, clipRectArea(hdc, left, top, right, bottom), RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return changeClip(hdc, clipRectArea(hdc, left, top, right, bottom), RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
    if (dc->recorder) {
        // Logical units on a recording context, as its record keeps them;
        // the clip it holds moves by their device units.
        dc->recorder->offsetClip(POINT{dx, dy});
        // A distance is the difference of two mapped points, which cancels the mapping's origin.
        // With scale 2 and origin 100, dx = 5 maps to 110, 0 maps to 100, and the clip moves by
        // 10.
        double ox = 0, oy = 0, mx = 0, my = 0;
        logicalToDevice(*dc, 0, 0, &ox, &oy);
        logicalToDevice(*dc, dx, dy, &mx, &my);
        dx = deviceUnit(mx - ox);
        dy = deviceUnit(my - oy);
    }
    if (dc->hasClip)
        offset(dc->clip, dx, dy);
    return drawableComplexity(*dc);
}

int GetClipBox(HDC hdc, RECT* box) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !box) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    const Area area = drawableArea(*dc);
    *box = boxOf(area);
    return complexityOf(area);
}

int GetClipRgn(HDC hdc, HRGN region) {
    Dc* dc = dcFrom(hdc);
    Region* r = regionFrom(region);
    if (!dc || !r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Returns 0 and leaves the region untouched without a clip. The system clip and device bounds
    // are not part of the answer, unlike in GetClipBox.
    if (!dc->hasClip)
        return 0;
    r->area = dc->clip;
    return 1;
}

// Returns the new depth, which RestoreDC accepts as a positive number. The system clip is not
// stored, so a restore leaves it alone.
int SaveDC(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    SavedDc st;
    st.bitmap = dc->bitmap;
    st.pen = dc->pen;
    st.brush = dc->brush;
    st.font = dc->font;
    st.palette = dc->palette;
    st.textColor = dc->textColor;
    st.bkColor = dc->bkColor;
    st.bkMode = dc->bkMode;
    st.penPos = dc->penPos;
    st.hasClip = dc->hasClip;
    st.clip = dc->clip;
    for (Object* o : st.objects()) holdObject(*dc, o);
    dc->saved.push_back(std::move(st));
    if (dc->recorder)
        dc->recorder->saveDc();
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int depth = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest state: at depth 3, -1 gives 3 and -3 gives 1.
    // Both 0 and -4 end up as 0 and are refused.
    const int n = saved < 0 ? depth + 1 + saved : saved;
    if (n < 1 || n > depth) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // State n is taken out first, then the newer ones give up their holds, and the stack shrinks
    // to n - 1. State n itself is used up, so it cannot be restored twice.
    SavedDc st = std::move(dc->saved[static_cast<size_t>(n - 1)]);
    for (size_t i = static_cast<size_t>(n); i < dc->saved.size(); ++i)
        releaseState(*dc, dc->saved[i]);
    dc->saved.resize(static_cast<size_t>(n - 1));
    // A bitmap that went into another context meanwhile stays there; the
    // context then keeps the one it has.
    if (st.bitmap && st.bitmap != dc->bitmap)
        selectBitmap(*dc, st.bitmap);
    // The state's own hold on the bitmap ends here, whether or not the bitmap was selected again.
    releaseObject(*dc, st.bitmap);
    putBack(*dc, dc->pen, st.pen);
    putBack(*dc, dc->brush, st.brush);
    putBack(*dc, dc->font, st.font);
    putBack(*dc, dc->palette, st.palette);
    dc->textColor = st.textColor;
    dc->bkColor = st.bkColor;
    dc->bkMode = st.bkMode;
    dc->penPos = st.penPos;
    dc->hasClip = st.hasClip;
    dc->clip = std::move(st.clip);
    if (dc->recorder)
        dc->recorder->restoreDc(saved);
    return TRUE;
}

bool vplat::setSystemClip(HDC hdc, const std::vector<RECT>* area) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return false;
    dc->hasSystemClip = area != nullptr;
    // The rectangles may overlap, as unionOf brings them into band form. A null pointer lifts the
    // limit, while an empty list blocks all drawing.
    dc->systemClip = area ? unionOf(*area) : Area{};
    return true;
}
