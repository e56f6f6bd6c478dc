// Internal pieces of the colour drawing files: palettes and the colour a
// context gives a pixel.
#pragma once

#include <vector>

#include "platform/gdi/GdiClip.h"
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiObjects.h"

namespace vplat::gdi {

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// The surface pixel a colour (plain, PALETTEINDEX or PALETTERGB) takes in the
// context: palette colours through its selected palette, plain colours on a
// 256-colour device through the static colours, and then the device's own.
uint32_t dcPixel(const Dc& dc, COLORREF color);
// A brush made ready for one operation on a context: fills runs of a row
// with its colour, its hatch in the brush colour over the background colour
// (the background left alone in TRANSPARENT mode), or its pattern. Hatches
// and patterns are laid from the device's origin, so every fill with the
// brush, of any shape, shows the same pattern at the same pixel.
class BrushInk {
  public:
    BrushInk(const Dc& dc, const Brush& brush);
    bool paints() const { return paints_; }
    // Columns x0..x1-1 of row y, where the clip allows. The caller flushes
    // the surface before and marks it dirty after.
    void fill(Bitmap& bm, const Clip& clip, int y, int x0, int x1) const;
    // All of r, as fill does it for each of its rows.
    void fill(Bitmap& bm, const Clip& clip, const RECT& r) const;

  private:
    const Dc& dc_;
    const Brush& brush_;
    bool paints_ = false;
    uint32_t on_ = 0;
    uint32_t off_ = 0;
};

// Fills the rectangle where the context's clip allows.
void fillWithBrush(Dc& dc, const RECT& r, const Brush& brush);
// The same within a clip made before, for operations of many fills.
void fillWithBrush(Dc& dc, const Clip& clip, const RECT& r, const Brush& brush);
// A brush handle or a system colour index + 1.
Brush* brushFrom(HBRUSH h);

}  // namespace vplat::gdi
