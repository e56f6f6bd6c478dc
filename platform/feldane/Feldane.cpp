/*
 * Turns a packed DIB about its centre into a newly allocated block of the same size. RotateImage
 * locks the source, has readLayout check and measure it, copies what precedes the pixels and hands
 * both pixel areas to rotate. That walks the destination and looks back into the source, so each
 * destination pixel is written once and no holes appear. 1-bit rows go through rotateMonoRow,
 * other palette depths through readIndex and writeIndex, and 24-bit pixels move as three bytes.
 * One Layout describes both blocks, so they must keep the same stride and offset.
 */
#include "platform/feldane/Feldane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/win32/DibLayout.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// The sizes are signed because source coordinates can go negative and are compared with them.
struct Layout {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    // Counted from the start of the block, so it spans header and palette as well.
    size_t bitsOffset = 0;
    size_t stride = 0;
    int paletteEntries = 0;
};

// On failure out is left untouched, so its values count only after a true result.
bool readLayout(const BYTE* base, size_t size, Layout& out) {
    vplat::DibLayout layout;
    if (!vplat::readDibLayout(base, size, &layout) || !layout.hasPixels())
        return false;
    out.width = layout.width;
    out.height = layout.height;
    out.bitCount = static_cast<int>(layout.bitCount);
    out.paletteEntries = static_cast<int>(layout.paletteEntries);
    out.bitsOffset = layout.bitsOffset;
    out.stride = layout.stride;
    return true;
}

// The palette index closest to white, for the uncovered corners.
int whiteIndex(const BYTE* base, const Layout& l) {
    const auto* pal = reinterpret_cast<const RGBQUAD*>(
        base + reinterpret_cast<const BITMAPINFOHEADER*>(base)->biSize);
    // Starting at -1 lets entry 0 win even when it is black, and the strict comparison keeps the
    // lowest index on a tie. An empty palette gives 0.
    int best = 0, bestSum = -1;
    for (int i = 0; i < l.paletteEntries; ++i) {
        const int sum = pal[i].rgbRed + pal[i].rgbGreen + pal[i].rgbBlue;
        if (sum > bestSum)
            best = i, bestSum = sum;
    }
    return best;
}

// The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is byte 1 shifted right by 5; at 4
// bits, x = 3 is the low half of byte 1.
int readIndex(const BYTE* row, int x, int bitCount) {
    switch (bitCount) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        default:
            return row[x];
    }
}

// Neighbours in the same byte are kept. v must already fit the depth: at 4 bits and odd x, a
// larger value would spill into the other half.
void writeIndex(BYTE* row, int x, int bitCount, int v) {
    switch (bitCount) {
        case 1:
            if (v)
                row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
            else
                row[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
            break;
        case 4:
            row[x >> 1] = (x & 1) ? static_cast<BYTE>((row[x >> 1] & 0xF0) | v)
                                  : static_cast<BYTE>((row[x >> 1] & 0x0F) | (v << 4));
            break;
        default:
            row[x] = static_cast<BYTE>(v);
    }
}

// One destination row of a 1-bit page, a byte at a time. Where eight
// neighbouring source pixels of one row feed the byte it is a shifted copy.
void rotateMonoRow(const BYTE* src, BYTE* out, const Layout& l, int64_t sx, int64_t sy,
                   int64_t stepX, int64_t stepY, bool whiteBit) {
    for (int tx = 0; tx < l.width; tx += 8) {
        const int n = std::min(8, l.width - tx);
        const int64_t ix = sx >> 16, iy = sy >> 16;
        const int64_t ixEnd = (sx + (n - 1) * stepX) >> 16, iyEnd = (sy + (n - 1) * stepY) >> 16;
        BYTE byte;
        // Steps are at most one pixel, so a gain of 7 over seven steps means eight consecutive
        // source columns. Equal rows at both ends mean one row throughout, as stepY never changes
        // sign.
        if (n == 8 && stepX <= 65536 && ixEnd - ix == 7 && iy == iyEnd && ix >= 0 &&
            ixEnd < l.width && iy >= 0 && iy < l.height) {
            const BYTE* in = src + l.stride * static_cast<size_t>(l.height - 1 - iy);
            // With ix = 13, shift is 5 and b is 1: the low three bits of byte 1 (pixels 13 to 15)
            // are followed by the top five of byte 2 (16 to 20). At shift 0 byte b + 1 is not
            // read, since it may lie past the row.
            const int shift = static_cast<int>(ix & 7);
            const size_t b = static_cast<size_t>(ix >> 3);
            byte = shift == 0 ? in[b]
                              : static_cast<BYTE>((in[b] << shift) | (in[b + 1] >> (8 - shift)));
            sx += 8 * stepX;
            sy += 8 * stepY;
        } else {
            byte = 0;
            for (int k = 0; k < 8; ++k, sx += stepX, sy += stepY) {
                const int64_t px = sx >> 16, py = sy >> 16;
                // Outside the source is white; the row's padding stays zero.
                bool set = whiteBit;
                if (k < n && px >= 0 && py >= 0 && px < l.width && py < l.height) {
                    const BYTE* in = src + l.stride * static_cast<size_t>(l.height - 1 - py);
                    set = (in[px >> 3] >> (7 - (px & 7))) & 1;
                } else if (k >= n) {
                    set = false;
                }
                byte = static_cast<BYTE>(byte | (set ? 0x80 >> k : 0));
            }
        }
        out[tx >> 3] = byte;
    }
}

void rotate(const BYTE* src, BYTE* dst, const Layout& l, double angle, int white) {
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = l.width / 2.0, cy = l.height / 2.0;
    // Fixed point with 16 fraction bits: one multiply-free step a pixel.
    constexpr double kOne = 65536.0;
    // Rounding costs at most half of 1/65536 pixel a step, about 0.04 pixel over 5000 columns.
    // Each row starts afresh from doubles, so the error does not build up down the page.
    const int64_t stepX = std::llround(c * kOne), stepY = std::llround(s * kOne);
    for (int ty = 0; ty < l.height; ++ty) {
        // Top-down picture row ty lives in stored row height - 1 - ty.
        BYTE* out = dst + l.stride * static_cast<size_t>(l.height - 1 - ty);
        const double dy = ty + 0.5 - cy;
        const double dx0 = 0.5 - cx;
        // Source of a destination pixel: the destination turned back by -angle.
        int64_t sx = std::llround((cx + dx0 * c - dy * s) * kOne);
        // For a 4 x 4 image at 90 degrees, the top left destination pixel has dx0 = dy = -1.5 and
        // gets the source point (3.5, 0.5), which is the top right pixel.
        int64_t sy = std::llround((cy + dx0 * s + dy * c) * kOne);
        if (l.bitCount == 1) {
            rotateMonoRow(src, out, l, sx, sy, stepX, stepY, white == 1);
            continue;
        }
        for (int tx = 0; tx < l.width; ++tx, sx += stepX, sy += stepY) {
            // The shift rounds down, so -0.25 becomes -1 and is rejected; a division would give 0
            // and smear the edge pixel outwards.
            const int64_t ix = sx >> 16, iy = sy >> 16;
            if (ix < 0 || iy < 0 || ix >= l.width || iy >= l.height) {
                if (l.bitCount == 24)
                    std::memset(out + 3 * static_cast<size_t>(tx), 0xFF, 3);
                else
                    writeIndex(out, tx, l.bitCount, white);
                continue;
            }
            const BYTE* in = src + l.stride * static_cast<size_t>(l.height - 1 - iy);
            if (l.bitCount == 24)
                std::memcpy(out + 3 * static_cast<size_t>(tx), in + 3 * ix, 3);
            else
                writeIndex(out, tx, l.bitCount, readIndex(in, static_cast<int>(ix), l.bitCount));
        }
    }
}

}  // namespace

extern "C" HGLOBAL RotateImage(HGLOBAL image, double angle) {
    if (!image || !std::isfinite(angle))
        return nullptr;
    const size_t size = GlobalSize(image);
    const auto* src = static_cast<const BYTE*>(GlobalLock(image));
    if (!src)
        return nullptr;
    Layout l;
    HGLOBAL result = nullptr;
    // GHND zeroes the block, so padding bytes that rotate does not write stay zero. If the
    // allocation fails, result stays null and the source is still unlocked below.
    if (readLayout(src, size, l) && (result = GlobalAlloc(GHND, size)) != nullptr) {
        auto* dst = static_cast<BYTE*>(GlobalLock(result));
        // Header, palette and resolution as they were; only the pixels turn.
        std::memcpy(dst, src, l.bitsOffset);
        rotate(src + l.bitsOffset, dst + l.bitsOffset, l, angle,
               l.bitCount == 24 ? 0 : whiteIndex(src, l));
        GlobalUnlock(result);
    }
    GlobalUnlock(image);
    return result;
}
