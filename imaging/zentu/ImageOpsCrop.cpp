// Cutting a rectangle out of a page.
#include <cstring>

#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

// Copies `count` 1-bit pixels starting at bit `first` of from into to, from
// its first bit on; bits of to beyond count stay zero.
void copyBits(const uint8_t* from, int64_t first, int64_t count, uint8_t* to) {
    const uint8_t* s = from + first / 8;
    const unsigned shift = static_cast<unsigned>(first % 8);
    const int64_t bytes = (count + 7) / 8;
    const int64_t sourceBytes = (shift + count + 7) / 8;
    for (int64_t k = 0; k < bytes; ++k) {
        unsigned v = static_cast<unsigned>(s[k]) << shift;
        if (shift && k + 1 < sourceBytes)
            v |= s[k + 1] >> (8 - shift);
        to[k] = static_cast<uint8_t>(v);
    }
    if (count % 8)
        to[bytes - 1] &= static_cast<uint8_t>(0xFF00u >> (count % 8));
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// left, top, right, bottom: top-down, right and bottom exclusive; swapped
// when given the wrong way round. Returns the new cut-out, or NULL.
//   1. The rectangle must lie within 0..W and 0..H; right = W is allowed.
//   2. An empty rectangle gives a handle with no pixels.
extern "C" ZENTU_API DibHandle ZTUImgCrop(DibHandle image, int left, int top, int right,
                                          int bottom) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return nullptr;
    const Dib& s = src.dib();
    orderRectangle(left, top, right, bottom);
    if (left < 0 || right > s.width || top < 0 || bottom > s.height) {
        setLastError(kTextRectangleOut);
        return nullptr;
    }
    const int32_t w = right - left;
    const int32_t h = bottom - top;
    HGLOBAL result = newImageLike(s, w, h);
    if (!result) {
        setLastError(kTextNoMemory);
        return nullptr;
    }
    LockedDib outLock(result);
    const Dib& out = outLock.dib();
    // Result memory row j is source memory row H - bottom + j.
    for (int32_t j = 0; j < h; ++j) {
        const uint8_t* from = s.row(s.height - bottom + j);
        uint8_t* to = out.row(j);
        switch (s.bitCount) {
            case 1:
                copyBits(from, left, w, to);
                break;
            case 8:
                std::memcpy(to, from + left, static_cast<size_t>(w));
                break;
            case 24:
                std::memcpy(to, from + 3 * static_cast<size_t>(left), 3 * static_cast<size_t>(w));
                break;
            default:
                for (int32_t x = 0; x < w; ++x)
                    DibSetPixelIndex(out, x, j,
                                     DibGetPixelIndex(s, left + x, s.height - bottom + j));
                break;
        }
    }
    return result;
}
