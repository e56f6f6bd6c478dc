// Rectangles and ellipses rasterised here rather than through cairo, so that
// their pixels follow the platform exactly: the box is left..right-1 by
// top..bottom-1, a pen of width 1 sets the shape's outermost pixels and the
// brush fills the pixels inside them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiRecorder.h"

using namespace vplat::gdi;

namespace {

// The inclusive column span of each row of a shape; first > last when empty.
struct Span {
    int first;
    int last;
    bool contains(int x) const { return x >= first && x <= last; }
};

struct Shape {
    int top = 0;
    std::vector<Span> rows;

    Span at(int y) const {
        const int i = y - top;
        if (i < 0 || i >= static_cast<int>(rows.size()))
            return {1, 0};
        return rows[static_cast<size_t>(i)];
    }
};

Shape rectangleShape(int left, int top, int right, int bottom) {
    Shape s;
    s.top = top;
    for (int y = top; y < bottom; ++y) s.rows.push_back({left, right - 1});
    return s;
}

// The pixels whose centres lie inside the ellipse inscribed in the box. Each
// row is computed once for the upper half and mirrored, so the shape is
// exactly symmetric in both directions.
Shape ellipseShape(int left, int top, int right, int bottom) {
    Shape s;
    s.top = top;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return s;
    s.rows.assign(static_cast<size_t>(h), Span{1, 0});
    const double a = w / 2.0, b = h / 2.0;
    for (int i = 0; i < (h + 1) / 2; ++i) {
        const double dy = (i + 0.5 - b) / b;
        const double t = 1.0 - dy * dy;
        Span span{1, 0};
        if (t >= 0) {
            const double half = a * std::sqrt(t);
            // Leftmost pixel whose centre (x + 0.5) is at least a - half from the left.
            int first = static_cast<int>(std::ceil(a - half - 0.5 - 1e-9));
            first = std::max(first, 0);
            const int last = w - 1 - first;
            if (first <= last)
                span = {left + first, left + last};
        }
        s.rows[static_cast<size_t>(i)] = span;
        s.rows[static_cast<size_t>(h - 1 - i)] = span;
    }
    return s;
}

// The box with its corners cut by the quarters of a cornerW x cornerH
// ellipse, each quarter taken from the ellipse's own shape.
Shape roundRectShape(int left, int top, int right, int bottom, int cornerW, int cornerH) {
    Shape s = rectangleShape(left, top, right, bottom);
    cornerW = std::min(std::max(cornerW, 0), right - left);
    cornerH = std::min(std::max(cornerH, 0), bottom - top);
    if (cornerW < 2 || cornerH < 2)
        return s;
    const Shape corner = ellipseShape(0, 0, cornerW, cornerH);
    for (int i = 0; i < cornerH / 2; ++i) {
        const int cut = corner.rows[static_cast<size_t>(i)].first;
        for (size_t row : {static_cast<size_t>(i), s.rows.size() - 1 - static_cast<size_t>(i)}) {
            s.rows[row].first = left + cut;
            s.rows[row].last = right - 1 - cut;
        }
    }
    return s;
}

// A pixel of the shape with a 4-neighbour outside it lies on the outline.
bool onOutline(const Shape& s, int x, int y) {
    const Span here = s.at(y);
    return x == here.first || x == here.last || !s.at(y - 1).contains(x) ||
           !s.at(y + 1).contains(x);
}

void drawShape(Dc& dc, const Shape& outer, int width, bool fill, bool outline, const Shape* inner) {
    Bitmap& bm = *dc.bitmap;
    const Clip clip(dc);
    const BrushInk ink(dc, *dc.brush);
    fill = fill && ink.paints();
    const uint32_t penPixel = dcPixel(dc, dc.pen->color);
    auto pen = [&](int y, int x0, int x1) { clip.span(bm, y, x0, x1, penPixel); };
    auto brush = [&](int y, int x0, int x1) {
        if (fill)
            ink.fill(bm, clip, y, x0, x1);
    };
    cairo_surface_flush(bm.surface);
    for (size_t i = 0; i < outer.rows.size(); ++i) {
        const int y = outer.top + static_cast<int>(i);
        const Span span = outer.rows[i];
        if (span.first > span.last)
            continue;
        if (!outline) {
            brush(y, span.first, span.last + 1);
            continue;
        }
        if (width <= 1) {
            // Runs of outline pixels and of inside pixels, in turn.
            for (int x = span.first; x <= span.last;) {
                const bool edge = onOutline(outer, x, y);
                int end = x + 1;
                while (end <= span.last && onOutline(outer, end, y) == edge) ++end;
                if (edge)
                    pen(y, x, end);
                else
                    brush(y, x, end);
                x = end;
            }
            continue;
        }
        // A wide pen: the band between the grown and the shrunk shape.
        const Span in = inner->at(y);
        if (in.first > in.last) {
            pen(y, span.first, span.last + 1);
            continue;
        }
        pen(y, span.first, in.first);
        brush(y, in.first, in.last + 1);
        pen(y, in.last + 1, span.last + 1);
    }
    cairo_surface_mark_dirty(bm.surface);
}

template <class MakeShape>
BOOL drawBox(HDC hdc, int left, int top, int right, int bottom, MakeShape make) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !dc->pen || !dc->brush)
        return FALSE;
    const POINT shift = originShift(*dc);
    left += shift.x;
    right += shift.x;
    top += shift.y;
    bottom += shift.y;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const bool outline = dc->pen->style != PS_NULL;
    const bool fill = dc->brush->style != BS_NULL;
    if (!outline) {
        // Without a pen the filled area loses its right column and bottom row.
        drawShape(*dc, make(left, top, right - 1, bottom - 1), 1, fill, false, nullptr);
        return TRUE;
    }
    const int w = dc->pen->width;
    if (w <= 1) {
        drawShape(*dc, make(left, top, right, bottom), 1, fill, true, nullptr);
        return TRUE;
    }
    // A wide pen is centred on the outline of the width-1 shape.
    const int grow = (w - 1) / 2, shrink = w - grow;
    const Shape inner = make(left + shrink, top + shrink, right - shrink, bottom - shrink);
    drawShape(*dc, make(left - grow, top - grow, right + grow, bottom + grow), w, fill, true,
              &inner);
    return TRUE;
}

}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (DcRecorder* r = recorderOf(hdc))
        return r->shape(kEmrRectangle, RECT{left, top, right, bottom}, SIZE{0, 0}), TRUE;
    return drawBox(hdc, left, top, right, bottom, rectangleShape);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (DcRecorder* r = recorderOf(hdc))
        return r->shape(kEmrEllipse, RECT{left, top, right, bottom}, SIZE{0, 0}), TRUE;
    return drawBox(hdc, left, top, right, bottom, ellipseShape);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight) {
    if (DcRecorder* r = recorderOf(hdc))
        return r->shape(kEmrRoundRect, RECT{left, top, right, bottom},
                        SIZE{cornerWidth, cornerHeight}),
               TRUE;
    return drawBox(hdc, left, top, right, bottom, [=](int l, int t, int r, int b) {
        return roundRectShape(l, t, r, b, cornerWidth, cornerHeight);
    });
}
