// Turning a page into an 8-bit grey-ramp image.
#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

constexpr uint8_t greyOf(uint32_t c) {
    return static_cast<uint8_t>(
        (306u * colourRed(c) + 601u * colourGreen(c) + 117u * colourBlue(c)) >> 10);
}

bool allEntriesGrey(const Dib& d) {
    for (unsigned i = 0; i < d.entries; ++i) {
        const RGBQUAD& q = d.palette[i];
        if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue)
            return false;
    }
    return true;
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// Returns a new Gray256 image (resolution 0) with grey (306 R + 601 G +
// 117 B) >> 10 of every pixel, or NULL. Leaves the error text as it was when
// it succeeds.
//   1. 1-bit pages give 255 for a set bit and 0 for a clear one, whatever
//      their palette says.
//   2. An 8-bit image whose entries are all grey is refused.
extern "C" ZENTU_API DibHandle ZTUImgGrayScale(DibHandle image) {
    LockedDib src(image);
    if (!imageOk(src, kTextBadHandle))
        return nullptr;
    const Dib& s = src.dib();
    HGLOBAL result =
        ZTUCreateHandle(static_cast<unsigned>(s.width), static_cast<unsigned>(s.height), Gray256);
    if (!result) {
        setLastError(kTextCreateFailed);
        return nullptr;
    }
    if (s.bitCount == 8 && allEntriesGrey(s)) {
        GlobalFree(result);
        setLastError(kTextAlreadyGrey);
        return nullptr;
    }
    LockedDib outLock(result);
    const Dib& out = outLock.dib();
    uint8_t greyOfIndex[256] = {};
    for (unsigned i = 0; i < s.entries; ++i) greyOfIndex[i] = greyOf(DibGetPaletteColor(s, i));
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* p = s.row(y);
        uint8_t* d = out.row(y);
        for (int32_t x = 0; x < s.width; ++x) {
            switch (s.bitCount) {
                case 1:
                    d[x] = ((p[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
                    break;
                case 4:
                case 8:
                    d[x] = greyOfIndex[DibGetPixelIndex(s, x, y)];
                    break;
                case 24:
                    d[x] = greyOf(colourValue(p[3 * x + 2], p[3 * x + 1], p[3 * x]));
                    break;
                default:
                    break;  // no pixel rule: black
            }
        }
    }
    return result;
}
