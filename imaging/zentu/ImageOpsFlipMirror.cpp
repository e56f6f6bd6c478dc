// Turning a page upside down and mirroring it left to right.
#include <cstring>

#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

// Built at compile time. Entry v holds v with its bit order reversed, so 0x01 gives 0x80 and 0xD0
// gives 0x0B.
struct BitReversal {
    uint8_t table[256];
    constexpr BitReversal() : table() {
        for (unsigned v = 0; v < 256; ++v) {
            unsigned r = 0;
            for (unsigned b = 0; b < 8; ++b) r |= ((v >> b) & 1u) << (7 - b);
            table[v] = static_cast<uint8_t>(r);
        }
    }
};
constexpr BitReversal kReversed;

// The same bit counts that mirrorRow has cases for, so flip and mirror both return other formats
// as an unchanged copy.
bool hasPixelRule(const Dib& d) {
    return d.bitCount == 1 || d.bitCount == 4 || d.bitCount == 8 || d.bitCount == 24;
}

}  // namespace

// The two rows must not share memory: the output row is zeroed before the source row is read.
void mirrorRow(const Dib& src, int32_t srcRow, const Dib& out, int32_t outRow) {
    const uint8_t* s = src.row(srcRow);
    uint8_t* d = out.row(outRow);
    const int32_t w = src.width;
    switch (src.bitCount) {
        case 1: {
            // Reverse whole bytes, then shift out the bits that were padding.
            const size_t bytes = (static_cast<size_t>(w) + 7) / 8;
            const unsigned pad = static_cast<unsigned>(bytes * 8 - static_cast<size_t>(w));
            std::memset(d, 0, out.stride);
            if (pad == 0) {
                for (size_t k = 0; k < bytes; ++k) d[k] = kReversed.table[s[bytes - 1 - k]];
                break;
            }
            // For w = 10, bytes is 2 and pad is 6. d[0] takes columns 9 and 8 from the last source
            // byte, then 7 to 2 from the first; d[1] takes columns 1 and 0, followed by six zero
            // bits. Stray source padding is shifted out of the top by the cast.
            for (size_t k = 0; k < bytes; ++k) {
                const unsigned hi = kReversed.table[s[bytes - 1 - k]];
                const unsigned lo = k + 1 < bytes ? kReversed.table[s[bytes - 2 - k]] : 0u;
                d[k] = static_cast<uint8_t>((hi << pad) | (lo >> (8 - pad)));
            }
            break;
        }
        case 4:
            std::memset(d, 0, out.stride);
            for (int32_t x = 0; x < w; ++x)
                DibSetPixelIndex(out, x, outRow, DibGetPixelIndex(src, w - 1 - x, srcRow));
            break;
        case 8:
            std::memset(d, 0, out.stride);
            for (int32_t x = 0; x < w; ++x) d[x] = s[w - 1 - x];
            break;
        // Pixels change places, but the three bytes inside each keep their order, or the colours
        // would swap.
        case 24:
            std::memset(d, 0, out.stride);
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = s + 3 * static_cast<size_t>(w - 1 - x);
                d[3 * x] = p[0];
                d[3 * x + 1] = p[1];
                d[3 * x + 2] = p[2];
            }
            break;
        default:
            break;
    }
}

}  // namespace zentu

using namespace zentu;

// Rows are read from the source, not the copy, so none is overwritten before it is used. Both have
// the same stride, so whole rows move, padding included.
extern "C" ZENTU_API DibHandle ZTUImgFlip(DibHandle image) {
    return editCopy(image, [](const Dib& s, const Dib& out) {
        if (!hasPixelRule(s))
            return;
        for (int32_t y = 0; y < s.height; ++y)
            std::memcpy(out.row(y), s.row(s.height - 1 - y), s.stride);
    });
}

// Each row keeps its row number, so only left and right change.
extern "C" ZENTU_API DibHandle ZTUImgMirror(DibHandle image) {
    return editCopy(image, [](const Dib& s, const Dib& out) {
        for (int32_t y = 0; y < s.height; ++y) mirrorRow(s, y, out, y);
    });
}
