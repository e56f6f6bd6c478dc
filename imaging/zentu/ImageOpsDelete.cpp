// Clearing a rectangle of a page to a colour (the editor's delete).
#include <cstring>

#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

// Sets (white) or clears bits first to last (inclusive) of a 1-bit row.
void fillBits(uint8_t* row, int32_t first, int32_t last, bool white) {
    for (int32_t x = first; x <= last;) {
        if ((x & 7) == 0 && x + 7 <= last) {
            const int32_t bytes = (last + 1 - x) / 8;
            std::memset(row + x / 8, white ? 0xFF : 0x00, static_cast<size_t>(bytes));
            x += 8 * bytes;
            continue;
        }
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = white ? (row[x >> 3] | bit) : (row[x >> 3] & static_cast<uint8_t>(~bit));
        ++x;
    }
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// left, top, right, bottom: top-down and inclusive, swapped when given the
// wrong way round; all inside the image. colour: a colour reference (red in
// the low byte). Returns the filled copy, or NULL. Leaves the error text as
// it was when it succeeds.
//   1. 1-bit pages become white for any colour but black (0).
//   2. 8-bit pages take the first white palette entry (index 0 when there is
//      none); the colour is not used.
//   3. 4-bit pages are not supported.
extern "C" ZENTU_API DibHandle ZTUImgDelete(DibHandle image, int left, int top, int right,
                                            int bottom, uint32_t colour) {
    LockedDib src(image);
    if (!imageOk(src, kTextBadHandle))
        return nullptr;
    const Dib& s = src.dib();
    orderRectangle(left, top, right, bottom);
    if (left < 0 || right >= s.width || top < 0 || bottom >= s.height) {
        setLastError(kTextDeleteOut);
        return nullptr;
    }
    HGLOBAL result = ZTUCopyHandle(image);
    if (!result) {
        setLastError(kTextCopyFailed);
        return nullptr;
    }
    if (s.bitCount != 1 && s.bitCount != 8 && s.bitCount != 24) {
        GlobalFree(result);
        setLastError(kTextFormatUnsupported);
        return nullptr;
    }
    LockedDib outLock(result);
    const Dib& out = outLock.dib();
    const unsigned red = colourRed(colour);
    const unsigned green = colourGreen(colour);
    const unsigned blue = colourBlue(colour);
    switch (out.bitCount) {
        case 24:
            for (int32_t y = top; y <= bottom; ++y) {
                uint8_t* p = out.row(out.height - 1 - y) + 3 * static_cast<size_t>(left);
                for (int32_t x = left; x <= right; ++x, p += 3) {
                    p[0] = static_cast<uint8_t>(blue);
                    p[1] = static_cast<uint8_t>(green);
                    p[2] = static_cast<uint8_t>(red);
                }
            }
            break;
        case 1:
            for (int32_t y = top; y <= bottom; ++y)
                fillBits(out.row(out.height - 1 - y), left, right, red + green + blue != 0);
            break;
        case 8: {
            unsigned index = 0;
            for (unsigned i = 0; i < out.entries; ++i) {
                const RGBQUAD& q = out.palette[i];
                if (q.rgbBlue + q.rgbGreen + q.rgbRed == 765) {
                    index = i;
                    break;
                }
            }
            for (int32_t y = top; y <= bottom; ++y)
                std::memset(out.row(out.height - 1 - y) + left, static_cast<int>(index),
                            static_cast<size_t>(right - left + 1));
            break;
        }
        default:
            break;
    }
    return result;
}
