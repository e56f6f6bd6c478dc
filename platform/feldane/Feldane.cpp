#include "platform/feldane/Feldane.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/win32/GlobalMemory.h"

namespace {

struct Layout {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    size_t bitsOffset = 0;
    size_t stride = 0;
    int paletteEntries = 0;
};

bool readLayout(const BYTE* base, size_t size, Layout& out) {
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(base);
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biWidth <= 0 || h->biHeight <= 0 ||
        h->biCompression != BI_RGB)
        return false;
    const int bc = h->biBitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 24)
        return false;
    out.width = h->biWidth;
    out.height = h->biHeight;
    out.bitCount = bc;
    out.paletteEntries = bc == 24 ? 0 : (h->biClrUsed ? static_cast<int>(h->biClrUsed) : 1 << bc);
    out.bitsOffset = h->biSize + static_cast<size_t>(out.paletteEntries) * sizeof(RGBQUAD);
    out.stride = ((static_cast<size_t>(out.width) * bc + 31) / 32) * 4;
    return out.bitsOffset <= size &&
           (size - out.bitsOffset) / out.stride >= static_cast<size_t>(out.height);
}

// The palette index closest to white, for the uncovered corners.
int whiteIndex(const BYTE* base, const Layout& l) {
    const auto* pal = reinterpret_cast<const RGBQUAD*>(
        base + reinterpret_cast<const BITMAPINFOHEADER*>(base)->biSize);
    int best = 0, bestSum = -1;
    for (int i = 0; i < l.paletteEntries; ++i) {
        const int sum = pal[i].rgbRed + pal[i].rgbGreen + pal[i].rgbBlue;
        if (sum > bestSum)
            best = i, bestSum = sum;
    }
    return best;
}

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

void rotate(const BYTE* src, BYTE* dst, const Layout& l, double angle, int white) {
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = l.width / 2.0, cy = l.height / 2.0;
    // Fixed point with 16 fraction bits: one multiply-free step a pixel.
    constexpr double kOne = 65536.0;
    const int64_t stepX = std::llround(c * kOne), stepY = std::llround(s * kOne);
    for (int ty = 0; ty < l.height; ++ty) {
        // Top-down picture row ty lives in stored row height - 1 - ty.
        BYTE* out = dst + l.stride * static_cast<size_t>(l.height - 1 - ty);
        const double dy = ty + 0.5 - cy;
        const double dx0 = 0.5 - cx;
        // Source of a destination pixel: the destination turned back by -angle.
        int64_t sx = std::llround((cx + dx0 * c - dy * s) * kOne);
        int64_t sy = std::llround((cy + dx0 * s + dy * c) * kOne);
        for (int tx = 0; tx < l.width; ++tx, sx += stepX, sy += stepY) {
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
