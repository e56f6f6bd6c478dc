// Lines and 3-D frames. A line sets the pixels from its start up to, but not
// including, its end point, as the platform draws them.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiPathsDc.h"
#include "platform/gdi/GdiRecorder.h"

using namespace vplat::gdi;

namespace {

// Sets a square of width pixels around the point. Width 3 covers one pixel to each side; for an
// even width the extra pixel goes right and down, so width 2 covers x and x + 1.
void plot(const Clip& clip, Bitmap& bm, int x, int y, int width, uint32_t px) {
    const int grow = (width - 1) / 2;
    for (int yy = y - grow; yy < y - grow + width; ++yy)
        clip.span(bm, yy, x - grow, x - grow + width, px);
}

// Steps from a to b one pixel at a time with whole-number error terms. Equal points draw nothing,
// as the end is left out. The context must hold a bitmap.
void line(Dc& dc, POINT a, POINT b) {
    if (!dc.pen || dc.pen->style == PS_NULL)
        return;
    Bitmap& bm = *dc.bitmap;
    const uint32_t px = dcPixel(dc, dc.pen->color);
    const int width = std::max(1, dc.pen->width);
    const Clip clip(dc);
    // One flush and one dirty mark serve the whole line, since plot writes straight to the pixels.
    cairo_surface_flush(bm.surface);
    int x = a.x, y = a.y;
    const int dx = std::abs(static_cast<int>(b.x - a.x)), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(static_cast<int>(b.y - a.y)), sy = a.y < b.y ? 1 : -1;
    // dx is kept positive and dy negative, so err weighs both axes. From (0,0) to (3,1) it starts
    // at 2, and the pixels set are (0,0), (1,0) and (2,1).
    int err = dx + dy;
    // Starts at 0 in each call, so in a Polyline the dash pattern begins afresh at every segment.
    int dashStep = 0;
    while (x != b.x || y != b.y) {
        // Dashes and dots of a one-pixel pen: 6 on 2 off, 1 on 1 off.
        bool on = true;
        if (dc.pen->style == PS_DASH)
            on = dashStep % 8 < 6;
        else if (dc.pen->style == PS_DOT)
            on = dashStep % 2 == 0;
        if (on)
            plot(clip, bm, x, y, width, px);
        ++dashStep;
        // Both tests use this one value from before the step; when both hold, the line moves
        // diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    cairo_surface_mark_dirty(bm.surface);
}

// x1 is not included. Only the colour is set on the brush, as in CreateSolidBrush.
void hline(Dc& dc, int x0, int x1, int y, COLORREF c) {
    Brush b;
    b.color = c;
    fillWithBrush(dc, RECT{x0, y, x1, y + 1}, b);
}

void vline(Dc& dc, int x, int y0, int y1, COLORREF c) {
    Brush b;
    b.color = c;
    fillWithBrush(dc, RECT{x, y0, x + 1, y1}, b);
}

// One ring of the frame: top and left in one colour, bottom and right in
// the other.
void ring(Dc& dc, RECT& r, COLORREF topLeft, COLORREF bottomRight, UINT flags) {
    // An empty rectangle is neither drawn nor shrunk, so a second ring cannot turn it inside out.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (flags & BF_TOP)
        hline(dc, r.left, r.right, r.top, topLeft);
    if (flags & BF_LEFT)
        vline(dc, r.left, r.top, r.bottom, topLeft);
    // Bottom and right are drawn after top and left, so the top right and bottom left corners end
    // up in the bottomRight colour.
    if (flags & BF_BOTTOM)
        hline(dc, r.left, r.right, r.bottom - 1, bottomRight);
    if (flags & BF_RIGHT)
        vline(dc, r.right - 1, r.top, r.bottom, bottomRight);
    // Shrinks r only on the sides drawn, after all drawing is done, so that the next ring lies
    // directly inside this one.
    if (flags & BF_LEFT)
        ++r.left;
    if (flags & BF_TOP)
        ++r.top;
    if (flags & BF_RIGHT)
        --r.right;
    if (flags & BF_BOTTOM)
        --r.bottom;
}

}  // namespace

// Needs no bitmap in the context. A recorder is told in preference to an open path, an order
// LineTo and Polyline keep as well.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->penPos;
    dc->penPos = POINT{x, y};
    if (dc->recorder)
        dc->recorder->moveTo(POINT{x, y});
    else if (dc->paths.inPath)
        pathMoveTo(*dc, POINT{x, y});
    return TRUE;
}

// The pen position moves to the end point in all three modes, so a following LineTo joins on.
BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap)
        return FALSE;
    if (dc->recorder)
        dc->recorder->lineTo(POINT{x, y});
    else if (dc->paths.inPath)
        pathLineTo(*dc, POINT{x, y});
    else
        line(*dc, dc->penPos, POINT{x, y});
    dc->penPos = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !points || count < 2)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->points(kEmrPolyline, {points, points + count}, {}), TRUE;
    if (dc->paths.inPath) {
        pathMoveTo(*dc, points[0]);
        for (int i = 1; i < count; ++i) pathLineTo(*dc, points[i]);
        return TRUE;
    }
    // Each segment leaves out its end, but the next one starts there, so only the last point of
    // the whole line stays unset. Direct drawing neither uses nor moves the pen position.
    for (int i = 1; i < count; ++i) line(*dc, points[i - 1], points[i]);
    return TRUE;
}

// Draws the outer ring, then the inner one in what the outer left over. Where raised and sunken
// are both given for a ring, raised wins.
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !rect)
        return FALSE;
    RECT r = *rect;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (edge & BDR_RAISEDOUTER)
            ring(*dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), flags);
        else
            ring(*dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), flags);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (edge & BDR_RAISEDINNER)
            ring(*dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), flags);
        else
            ring(*dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), flags);
    }
    // The caller's rectangle changes only on request. With both rings on all four sides,
    // 0,0,100,20 comes back as 2,2,98,18.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Inverts the colours under the dots, so where the surface holds the inverted colours exactly, a
// second call with the same rectangle takes the frame away.
BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    if (!hdc || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return FALSE;
    const int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
    // Dots where the distance from the top left corner is even.
    auto dot = [&](int x, int y) {
        // With the corner at (10,5), (10,5) and (11,6) are dots and (11,5) is not.
        if (((x - l) + (y - t)) % 2 != 0)
            return;
        // A point with no readable pixel is passed over.
        const COLORREF c = ::GetPixel(hdc, x, y);
        if (c != CLR_INVALID)
            ::SetPixel(hdc, x, y, c ^ 0x00FFFFFF);
    };
    for (int x = l; x <= r; ++x) {
        dot(x, t);
        // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
        // leave nothing to see. The test on r and l below does the same for one pixel wide.
        if (b != t)
            dot(x, b);
    }
    // The corners were done with the rows above, so the sides run strictly between them.
    for (int y = t + 1; y < b; ++y) {
        dot(l, y);
        if (r != l)
            dot(r, y);
    }
    return TRUE;
}
