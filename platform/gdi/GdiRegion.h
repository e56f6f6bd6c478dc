// Regions and the clip of device contexts. A region is an area of whole
// pixels made of rectangles (left..right-1 by top..bottom-1), in device
// coordinates; a context draws only inside its clip region, and a context
// of BeginPaint also only inside the window's update region.
#pragma once

#include <vector>

#include "platform/gdi/Gdi.h"

// Complexity of a region, as the region and clip functions return it.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// CombineRgn and ExtSelectClipRgn.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

#define OBJ_REGION 8

// A new region of the rectangle; the corners may come in any order.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// Makes the region the rectangle.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// dest = a op b (b unused for RGN_COPY); dest may be a or b. Returns the
// complexity of dest, RGN_ERROR for an unknown handle or mode.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
// TRUE when any pixel of the rectangle lies in the region.
BOOL RectInRegion(HRGN region, const RECT* rect);
// The smallest rectangle holding the region ({0,0,0,0} when empty).
int GetRgnBox(HRGN region, RECT* box);
BOOL EqualRgn(HRGN a, HRGN b);
// Fills the region with the brush; frames it with a border width pixels
// wide on its left and right sides and height pixels on top and bottom.
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);

// The clip region of a context. Without one the context draws on its whole
// device. The region functions keep a copy: the caller still owns and may
// delete the region it passes. Each returns the complexity of the area the
// context can draw on now (RGN_ERROR on failure).
// NULL removes the clip region.
int SelectClipRgn(HDC hdc, HRGN region);
// The clip region becomes clip op region; without a clip region the
// context's device stands for it. RGN_COPY with NULL removes it.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
// Device units on an ordinary context; logical units on a printer's, taken
// through its world transform, map mode and origins (a turned rectangle by
// its box).
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// The box of the area the context can draw on now.
int GetClipBox(HDC hdc, RECT* box);
// Copies the clip region into region: 1, or 0 when the context has none
// (region left alone), -1 on failure.
int GetClipRgn(HDC hdc, HRGN region);

// Pushes the context's selected objects (bitmap, pen, brush, font,
// palette), colours, background mode, pen position and clip region; returns
// the number of saved states, 0 on failure. RestoreDC takes back the state
// saved by that number (a negative one counts back from the last) and drops
// it and every state saved after it.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

namespace vplat {

// The rectangles of a region, disjoint, in bands from the top and each band
// from the left; empty for an empty region or an unknown handle.
std::vector<RECT> regionRects(HRGN region);
// A new region covering the union of the rectangles (they may overlap;
// empty ones are left out).
HRGN createRegionFromRects(const std::vector<RECT>& rects);
// CombineRgn on values: the rectangles of a op b in the form regionRects
// gives, for any rectangles a and b.
std::vector<RECT> combineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
// The area the system lets the context draw on, beside its clip region (the
// update region for a context of BeginPaint); nullptr: the whole device. Not
// saved by SaveDC nor changed by the clip functions; GetClipBox counts it,
// GetClipRgn does not.
bool setSystemClip(HDC hdc, const std::vector<RECT>* area);

}  // namespace vplat
