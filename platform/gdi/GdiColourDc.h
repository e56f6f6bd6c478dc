// Internal pieces of the colour drawing files: palettes and the colour a
// context gives a pixel.
#pragma once

#include <vector>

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
// Fills the rectangle, clipped to the bitmap.
void fillWithBrush(Dc& dc, const RECT& r, const Brush& brush);
// A brush handle or a system colour index + 1.
Brush* brushFrom(HBRUSH h);

}  // namespace vplat::gdi
