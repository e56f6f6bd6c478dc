// Reading and writing single pixels, and the histogram.
#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

// The bounds check of the two pixel exports; false with the text set.
bool pointInside(const LockedDib& src, int x, int y) {
    const Dib& d = src.dib();
    if (x < 0 || x >= d.width || y < 0 || y >= d.height) {
        setLastError(kTextPointOut);
        return false;
    }
    return true;
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// x, y: top-down, inside the image. colour: blue, green, red. Returns a copy
// with the one pixel set (palette images take the nearest entry), or NULL.
//   1. A NULL colour array gives NULL without a text.
extern "C" ZENTU_API DibHandle ZTUImgSetPixelColor(DibHandle image, int x, int y,
                                                   const int colour[3]) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return nullptr;
    if (!pointInside(src, x, y) || !colour)
        return nullptr;
    const uint32_t c =
        colourValue(static_cast<unsigned>(colour[2]), static_cast<unsigned>(colour[1]),
                    static_cast<unsigned>(colour[0]));
    return editCopy(image,
                    [&](const Dib&, const Dib& d) { DibSetPixelColor(d, x, d.height - 1 - y, c); });
}

// x, y: top-down, inside the image. colour: receives blue, green, red.
// Returns 1, or 0.
//   1. A NULL colour array gives 0 without a text.
extern "C" ZENTU_API int ZTUImgGetPixelColor(DibHandle image, int x, int y, int colour[3]) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return 0;
    if (!pointInside(src, x, y) || !colour)
        return 0;
    const Dib& d = src.dib();
    const uint32_t c = DibGetPixelColor(d, x, d.height - 1 - y);
    colour[0] = static_cast<int>(colourBlue(c));
    colour[1] = static_cast<int>(colourGreen(c));
    colour[2] = static_cast<int>(colourRed(c));
    return 1;
}

// red, green, blue: 256 counters each, any may be NULL; zeroed, then every
// pixel's colour counted. Returns 1 for any image, 0 for a missing one.
extern "C" ZENTU_API int ZTUImgHistogram(DibHandle image, uint32_t* red, uint32_t* green,
                                         uint32_t* blue) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return 0;
    DibHistogram(src.dib(), red, green, blue);
    return 1;
}
