// Vostrel: clean-up filters for 1-bit document pages and the text and shape
// stamp of the page editor. Images are DibHandles (1-bit, palette entry 0
// black, a set bit white); the filters and the stamp change the given image
// in place and never free it. No state is kept between calls; no threads,
// no locks.
#pragma once

#include <string>

#include "imaging/zentu/DibHandle.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/win32/Types.h"

// Export ordinals of the original library, kept for reference; on this
// platform the exports are bound by name.
struct VostrelExport {
    int ordinal;
    const char* name;
};
inline constexpr VostrelExport kVostrelExports[] = {
    {2, "SunCutMargin"},
    {3, "DeShade"},
    {4, "ImageDeskew"},
    {5, "Despeckle"},
    {7, "LineRemoval"},
    {8, "Streak"},
    {9, "ImageMarkup"},
    {10, "CharacterSmoothing"},
    {11, "Thinning"},
    {12, "Thicken"},
    {13, "SmoothClean"},
    {14, "FillLineBreaks"},
    {15, "SmoothClean_PreserveLines"},
    {16, "FillLineBreaks_PreserveLines"},
    {17, "LightThicken"},
    {18, "Outline"},
};

extern "C" {

// Whitens the black scan margin along the page's edges, in place; a white gap
// of at most tolerance pixels still counts as margin. Returns a new handle:
// with crop nonzero the whitened page cut to its black pixels (resolution 0),
// otherwise a whitened copy. NULL for a NULL image, a failed allocation, or
// with crop a page without black pixels.
DibHandle SunCutMargin(DibHandle image, BYTE crop, int tolerance);

// Removes dot-screen shading: regions of small dots at least minRegionWidth by
// minRegionHeight are cleared, components of at least maxDotWidth + keepWidth
// by maxDotHeight + keepHeight are kept. 1, or -1 for a NULL image or a
// failed allocation.
int DeShade(DibHandle image, int minRegionWidth, int minRegionHeight, int maxDotWidth,
            int maxDotHeight, int keepHeight, int keepWidth);

// Estimates the skew (degrees, -30 to 30, positive when lines fall to the
// right in stored row order) into *angleOut and returns a new straightened
// page, or an identical copy when the skew is within 0.1 degree. 0 for a NULL
// or not 1-bit image or a failed allocation; the image is not changed.
DibHandle ImageDeskew(DibHandle image, double* angleOut);

// Erases every component narrower than maxWidth and lower than maxHeight (box
// sizes counted one less than the pixels). 1, or -1 for a NULL image or a
// failed allocation.
int Despeckle(DibHandle image, int maxWidth, int maxHeight);

// Removes straight rule lines. Each direction takes seven parameters: minimum
// length, maximum thickness, largest bridged gap, widening, look-out distance
// for crossing strokes, widest kept crossing, crossing protection. Vertical
// lines go first. 1, or -1 for a NULL image or a failed allocation.
int LineRemoval(DibHandle image, int hMinLength, int hMaxThickness, int hMaxGap, int hWiden,
                int hLookOut, int hMaxCrossing, int hProtect, int removeHorizontal, int vMinLength,
                int vMaxThickness, int vMaxGap, int vWiden, int vLookOut, int vMaxCrossing,
                int vProtect, int removeVertical);

// Whitens every black run along a row of at most maxLength pixels. 1, or -1
// for a NULL image or maxLength <= 0.
int Streak(DibHandle image, int maxLength);

// Draws an optional ellipse (shapeKind 1) or rectangle (2) of shapeWidth by
// shapeHeight centred on (centreX, centreY), whitened inside when
// shapeTransparent is 0, then the text in the font, centred on the same point
// when centred is nonzero or with its top left at (x, y), turned to run
// downwards when vertical is 1, on a white box when textTransparent is 0.
// Coordinates are top-down; the text lands one row below its top. 0 done, -1
// refused (a shape reaching past the top or left edge, centred text past the
// left edge, a NULL image or font).
int ImageMarkup(DibHandle image, int x, int y, std::string text, CFont* font, int centreX,
                int centreY, int shapeWidth, int shapeHeight, int shapeKind, int shapeTransparent,
                int textTransparent, int centred, int vertical);

// 3 x 3 neighbourhood filters over the interior pixels, each decided on the
// page as it was before the call.
int CharacterSmoothing(DibHandle image);            // 1, -1 for NULL
int Thinning(DibHandle image);                      // 1, -1 for NULL
int Thicken(DibHandle image);                       // 1, -1 for NULL
int SmoothClean(DibHandle image);                   // 1, -1 for NULL
int FillLineBreaks(DibHandle image);                // 1, 0 for NULL
int SmoothClean_PreserveLines(DibHandle image);     // 1, -1 for NULL
int FillLineBreaks_PreserveLines(DibHandle image);  // 1, -1 for NULL
int LightThicken(DibHandle image);                  // 1, -1 for NULL
int Outline(DibHandle image);                       // always 0

}  // extern "C"
