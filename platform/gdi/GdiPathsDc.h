// Internal pieces of the path and polygon file for the other files of the
// layer: the pen position moves of a path and the mix of a pixel.
#pragma once

#include "platform/gdi/GdiClip.h"
#include "platform/gdi/GdiObjects.h"

namespace vplat::gdi {

// MoveToEx and LineTo while a path is open (device coordinates).
void pathMoveTo(Dc& dc, POINT p);
void pathLineTo(Dc& dc, POINT p);

// The pixel a pen or brush colour gives over dest by the mix mode
// (R2_COPYPEN gives pen); 0x00RRGGBB values.
uint32_t mixPixel(int rop2, uint32_t pen, uint32_t dest);

// Sets columns x0..x1-1 of row y where the clip allows, mixed by the mode.
void mixSpan(Bitmap& bm, const Clip& clip, int rop2, int y, int x0, int x1, uint32_t pixel);

}  // namespace vplat::gdi
