// Regions: areas made of rectangles, used for the shape of a window. The
// drawing layer has none of its own, so this layer keeps them; the handles
// are HRGN values of this table and are freed with DeleteRgn.
#pragma once

#include <vector>

#include "platform/win32/Types.h"

#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR 0
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// dest := a op b (b unused for RGN_COPY); the kind of the result.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL EqualRgn(HRGN a, HRGN b);

namespace vplat::mfc {

// A region of the given disjoint rectangles (a shape traced from a bitmap).
HRGN createRegion(std::vector<RECT> rects);
BOOL deleteRegion(HRGN region);
bool isRegion(HRGN region);
// The rectangles of the region, disjoint, row by row.
std::vector<RECT> regionRects(HRGN region);

}  // namespace vplat::mfc
