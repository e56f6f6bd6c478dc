// Colour operations on a copy of a page: negative, sharpen, soften,
// brightness, colourise and black-and-white.
#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

DibHandle convolve(DibHandle image, int64_t around, int64_t centre) {
    const int64_t k[9] = {around, around, around, around, centre, around, around, around, around};
    return editCopy(image, [&](const Dib& s, const Dib& d) { DibConvolve3x3(s, d, k); });
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// 24-bit pixels and grey-ramp indexes are inverted; other palette images
// invert their palette (a 1-bit negative has white as entry 0).
extern "C" ZENTU_API DibHandle ZTUImgNegative(DibHandle image) {
    return editCopy(image, [](const Dib&, const Dib& d) { DibNegative(d); });
}

// Kernel -1 around centre; centre is the argument when it is 9 or more,
// else 15. Outside neighbours count as white.
extern "C" ZENTU_API DibHandle ZTUImgSharpen(DibHandle image, int centre) {
    return convolve(image, -1, centre >= 9 ? centre : 15);
}

// Kernel 1 around centre; centre is the argument when it is above -8, else 8,
// so the kernel's sum is never 0.
extern "C" ZENTU_API DibHandle ZTUImgSoften(DibHandle image, int centre) {
    return convolve(image, 1, centre > -8 ? centre : 8);
}

// Adds amount to red, green and blue, clamped to 0 to 255 (palette entries
// of palette images).
extern "C" ZENTU_API DibHandle ZTUImgLight(DibHandle image, int amount) {
    return editCopy(image, [&](const Dib&, const Dib& d) { DibLight(d, amount); });
}

// mode 0: adds value1 to blue, value2 to green and value3 to red. Any other
// mode: hue = low byte of value1, saturation = its second byte, lightness
// kept.
extern "C" ZENTU_API DibHandle ZTUImgColorize(DibHandle image, uint8_t mode, int32_t value1,
                                              int32_t value2, int32_t value3) {
    return editCopy(image, [&](const Dib&, const Dib& d) {
        if (mode == 0)
            DibShiftChannels(d, value1, value2, value3);
        else
            DibSetHueSaturation(d, static_cast<uint8_t>(value1 & 0xFF),
                                static_cast<uint8_t>((value1 >> 8) & 0xFF));
    });
}

// Returns a new 1-bit image by Otsu's threshold of an 8- or 24-bit image,
// or NULL.
//   1. A 1-bit source is refused as not grey or colour; 4-bit (and other)
//      sources fail as a failed allocation.
extern "C" ZENTU_API DibHandle ZTUImgUnicolor(DibHandle image) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return nullptr;
    if (src.dib().bitCount == 1) {
        setLastError(kTextNotGreyOrColour);
        return nullptr;
    }
    HGLOBAL result = DibUnicolor(src.dib());
    if (!result)
        setLastError(kTextNoMemory);
    return result;
}
