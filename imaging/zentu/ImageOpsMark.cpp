// Stamping one image (a seal, a text block) onto a copy of a page.
#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

// Mark pixels outside the image are skipped. Mode 0 copies every covered
// pixel; other modes only cover pixels that are not pure black, so the
// page's black text shows through the stamp.
void paste24(const Dib& image, const Dib& mark, int32_t x, int32_t y, int mode) {
    for (int32_t r = 0; r < mark.height && y + int64_t{r} < image.height; ++r) {
        const uint8_t* m = mark.row(mark.height - 1 - r);
        uint8_t* d = image.row(image.height - 1 - (y + r));
        for (int32_t c = 0; c < mark.width && x + int64_t{c} < image.width; ++c) {
            uint8_t* p = d + 3 * static_cast<size_t>(x + c);
            if (mode != 0 && p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            p[0] = m[3 * c];
            p[1] = m[3 * c + 1];
            p[2] = m[3 * c + 2];
        }
    }
}

// On raw bits, whatever the palettes say. Mode 0 copies every bit; other
// modes paint only the mark's black (clear) bits.
void paste1(const Dib& image, const Dib& mark, int32_t x, int32_t y, int mode) {
    for (int32_t r = 0; r < mark.height && y + int64_t{r} < image.height; ++r) {
        const uint8_t* m = mark.row(mark.height - 1 - r);
        uint8_t* d = image.row(image.height - 1 - (y + r));
        for (int32_t c = 0; c < mark.width && x + int64_t{c} < image.width; ++c) {
            const bool white = (m[c >> 3] >> (7 - (c & 7))) & 1;
            const int32_t ix = x + c;
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (ix & 7));
            if (white) {
                if (mode == 0)
                    d[ix >> 3] |= bit;
            } else {
                d[ix >> 3] &= static_cast<uint8_t>(~bit);
            }
        }
    }
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// x, y: where the mark's top-left pixel lands (from the top), inside the
// image. mode: see the pastes above. Returns the stamped copy, or NULL.
//   1. Both images must be 1- or 24-bit.
//   2. A 24-bit image always takes the mark in mode 1, the caller's mode
//      is not used; a 1-bit mark is first given its palette colours.
//   3. A 24-bit mark on a 1-bit image returns a 24-bit page.
extern "C" ZENTU_API DibHandle ZTUImgMark(DibHandle image, DibHandle mark, int x, int y, int mode) {
    LockedDib imageLock(image);
    LockedDib markLock(mark);
    if (!enterClearingText(imageLock) || !imageOk(markLock))
        return nullptr;
    const Dib& img = imageLock.dib();
    const Dib& mk = markLock.dib();
    if (x < 0 || x >= img.width || y < 0 || y >= img.height) {
        setLastError(kTextPointOutOfSource);
        return nullptr;
    }
    const auto paintable = [](const Dib& d) { return d.bitCount == 1 || d.bitCount == 24; };
    if (!paintable(img) || !paintable(mk)) {
        setLastError(kTextBitDepth);
        return nullptr;
    }

    HGLOBAL result = nullptr;
    if (img.bitCount == 24) {
        HGLOBAL converted = mk.bitCount == 1 ? DibConvertTo24(mk) : nullptr;
        if (mk.bitCount == 24 || converted) {
            result = copyBlock(image);
            if (result) {
                LockedDib out(result);
                if (converted) {
                    LockedDib mark24(converted);
                    paste24(out.dib(), mark24.dib(), x, y, 1);
                } else {
                    paste24(out.dib(), mk, x, y, 1);
                }
            }
        }
        if (converted)
            GlobalFree(converted);
    } else if (mk.bitCount == 24) {
        result = DibConvertTo24(img);
        if (result) {
            LockedDib out(result);
            paste24(out.dib(), mk, x, y, mode);
        }
    } else {
        result = copyBlock(image);
        if (result) {
            LockedDib out(result);
            paste1(out.dib(), mk, x, y, mode);
        }
    }
    if (!result)
        setLastError(kTextNoMemory);
    return result;
}
