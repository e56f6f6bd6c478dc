// Polygons, Béziers, paths, fill and mix modes, map modes, extents and world
// transforms. On an ordinary context the polygon, Bézier and path calls draw
// in device coordinates moved by the origins, like the shapes of Gdi.h, by
// the fill mode and (with the pen and brush) the mix mode; the map mode,
// extents, world transform and text alignment are kept and read back, the
// drawing staying in device units (the metafile player maps its records
// itself). A printer's context records every call.
#pragma once

#include <vector>

#include "platform/gdi/Gdi.h"

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

// Mix modes of SetROP2.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Map modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

struct XFORM {
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
};

// Each returns the previous value, 0 on failure.
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
int SetGraphicsMode(HDC hdc, int mode);
int GetGraphicsMode(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);

// Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; a zero extent
// fails.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC hdc, SIZE* ext);
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC hdc, SIZE* ext);
// Only in GM_ADVANCED, as on the platform.
BOOL SetWorldTransform(HDC hdc, const XFORM* xform);
BOOL ModifyWorldTransform(HDC hdc, const XFORM* xform, DWORD mode);
BOOL GetWorldTransform(HDC hdc, XFORM* xform);

// Filled with the brush by the fill mode, outlined with the pen.
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
// Cubic Béziers: a start point, then three points a curve; the -To forms
// start at the pen position and move it to the last point.
BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC hdc, const POINT* points, DWORD count);
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);

// Between BeginPath and EndPath the line, polygon and Bézier calls add
// figures to the path instead of drawing; FillPath, StrokePath and
// StrokeAndFillPath draw it and end it, SelectClipPath makes it the clip
// (the RGN_ mode), AbortPath drops it.
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL CloseFigure(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL FillPath(HDC hdc);
BOOL StrokePath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
BOOL SelectClipPath(HDC hdc, int mode);

namespace vplat::gdi {
// The points of a cubic Bézier from p0 to p3 as a polyline (p0 left out),
// fine enough that no point is more than a quarter pixel off the curve.
void flattenBezier(POINT p0, POINT p1, POINT p2, POINT p3, std::vector<POINT>& out);
}  // namespace vplat::gdi
