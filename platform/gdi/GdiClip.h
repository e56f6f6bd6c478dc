// Areas, regions and the clip of a context, for the files of this layer.
//
// An area is a list of disjoint rectangles in y-x bands: sorted by top, the
// rectangles of one band share top and bottom and are sorted by left, no two
// of a band touch, and two bands that touch never hold the same columns. That
// form is unique for every set of pixels, so equal areas are equal lists, and
// a single rectangle is exactly a list of one.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiRegion.h"

namespace vplat::gdi {

using Area = std::vector<RECT>;

// The area of one rectangle, its corners in any order.
Area rectArea(int left, int top, int right, int bottom);
inline Area rectArea(const RECT& r) {
    return rectArea(r.left, r.top, r.right, r.bottom);
}
// a op b for the RGN_* modes (RGN_COPY gives a).
Area combine(const Area& a, const Area& b, int mode);
// The union of any rectangles.
Area unionOf(const std::vector<RECT>& rects);
void offset(Area& area, int dx, int dy);
int complexityOf(const Area& area);
RECT boxOf(const Area& area);
bool contains(const Area& area, int x, int y);
bool sameArea(const Area& a, const Area& b);
// The index of the first rectangle of the band holding row y, or area.size().
size_t bandStart(const Area& area, int y);

struct Region : Object {
    Region() : Object(Kind::Region) {}
    Area area;
};

inline Region* regionFrom(HRGN h) {
    return lookupAs<Region>(h, Kind::Region);
}

// The area a context can draw on now: its device cut to its system area and
// its clip region.
Area drawableArea(const Dc& dc);

// The pixels one drawing operation may set. Made at the start of the
// operation from the context as it is then.
class Clip {
  public:
    explicit Clip(const Dc& dc) : area_(drawableArea(dc)) {}

    bool contains(int x, int y) const { return gdi::contains(area_, x, y); }

    // Calls f(a, b) for each run of columns a..b-1 of row y, within x0..x1-1,
    // that may be drawn, from the left.
    template <class F>
    void eachRun(int y, int x0, int x1, F&& f) const {
        for (size_t i = bandStart(area_, y); i < area_.size() && area_[i].top <= y; ++i) {
            const int a = std::max<int>(x0, area_[i].left), b = std::min<int>(x1, area_[i].right);
            if (a < b)
                f(a, b);
        }
    }

    // Sets columns x0..x1-1 of row y where they may be drawn.
    void span(Bitmap& bm, int y, int x0, int x1, uint32_t pixel) const {
        eachRun(y, x0, x1, [&](int a, int b) { fillSpan(bm, y, a, b, pixel); });
    }

    // Sets the pixels of r (cut to the bitmap) where they may be drawn, a
    // clip rectangle at a time rather than a row at a time.
    void fill(Bitmap& bm, const RECT& r, uint32_t pixel) const;

    // Limits what cairo draws next to the area; pixel-exact, as the area
    // has whole-pixel edges.
    void applyTo(cairo_t* cr) const;

  private:
    Area area_;
};

}  // namespace vplat::gdi
