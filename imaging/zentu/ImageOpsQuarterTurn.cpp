// Exact turns by quarter turns: every source pixel lands on one result pixel,
// so four turns give the page back.
#include <algorithm>
#include <cstring>

#include "imaging/zentu/ImageOps.h"

namespace zentu {

namespace {

// Transposes an 8 x 8 bit block: rows are the bytes of x from the most
// significant one, columns their bits from the most significant one. Row i
// of the result is column i of the block.
inline uint64_t transpose8x8(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    return x ^ t ^ (t << 28);
}

// Clockwise (quarters 1): out[j][i] = src[row i][column W - 1 - j].
// Anticlockwise (quarters 3): out[j][i] = src[row H - 1 - i][column j].
// Rows and columns are memory ones; eight source rows and eight source
// columns become one byte in eight result rows.
void turnMono(const Dib& src, const Dib& out, int quarters) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    const int32_t srcBytes = (w + 7) / 8;
    const int32_t groups = (h + 7) / 8;
    for (int32_t k = 0; k < groups; ++k) {
        const uint8_t* rows[8];
        for (int t = 0; t < 8; ++t) {
            const int32_t r = quarters == 1 ? 8 * k + t : h - 1 - 8 * k - t;
            rows[t] = (r >= 0 && r < h) ? src.row(r) : nullptr;
        }
        for (int32_t bx = 0; bx < srcBytes; ++bx) {
            uint64_t block = 0;
            for (int t = 0; t < 8; ++t) block = (block << 8) | (rows[t] ? rows[t][bx] : 0u);
            if (block == 0) {
                // Zero bits need no writes: the result starts zero-filled.
                continue;
            }
            block = transpose8x8(block);
            for (int cc = 0; cc < 8; ++cc) {
                const int32_t column = 8 * bx + cc;
                if (column >= w)
                    break;
                const int32_t outRow = quarters == 1 ? w - 1 - column : column;
                out.row(outRow)[k] = static_cast<uint8_t>(block >> (56 - 8 * cc));
            }
        }
    }
}

// Byte-sized pixels (8 and 24 bits), in tiles so that reads and writes both
// stay in the cache.
template <int Bytes>
void turnBytes(const Dib& src, const Dib& out, int quarters) {
    constexpr int32_t kTile = 16;
    const int32_t w = src.width;
    const int32_t h = src.height;
    for (int32_t jb = 0; jb < w; jb += kTile) {
        const int32_t jEnd = std::min(jb + kTile, w);
        for (int32_t ib = 0; ib < h; ib += kTile) {
            const int32_t iEnd = std::min(ib + kTile, h);
            for (int32_t j = jb; j < jEnd; ++j) {
                uint8_t* d = out.row(j) + static_cast<size_t>(ib) * Bytes;
                const size_t column = static_cast<size_t>(quarters == 1 ? w - 1 - j : j) * Bytes;
                for (int32_t i = ib; i < iEnd; ++i, d += Bytes) {
                    const uint8_t* s = src.row(quarters == 1 ? i : h - 1 - i) + column;
                    std::memcpy(d, s, Bytes);
                }
            }
        }
    }
}

void turnByIndex(const Dib& src, const Dib& out, int quarters) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    for (int32_t j = 0; j < out.height; ++j) {
        for (int32_t i = 0; i < out.width; ++i) {
            const int32_t x = quarters == 1 ? w - 1 - j : j;
            const int32_t y = quarters == 1 ? i : h - 1 - i;
            DibSetPixelIndex(out, i, j, DibGetPixelIndex(src, x, y));
        }
    }
}

}  // namespace

HGLOBAL quarterTurn(const Dib& src, int quarters) {
    const bool sideways = quarters != 2;
    HGLOBAL h =
        newImageLike(src, sideways ? src.height : src.width, sideways ? src.width : src.height);
    if (!h)
        return nullptr;
    LockedDib outLock(h);
    const Dib& out = outLock.dib();
    if (!sideways) {
        for (int32_t j = 0; j < src.height; ++j) mirrorRow(src, src.height - 1 - j, out, j);
        return h;
    }
    switch (src.bitCount) {
        case 1:
            turnMono(src, out, quarters);
            break;
        case 4:
            turnByIndex(src, out, quarters);
            break;
        case 8:
            turnBytes<1>(src, out, quarters);
            break;
        case 24:
            turnBytes<3>(src, out, quarters);
            break;
        default:
            break;  // no pixel rule: the pixels stay zero
    }
    return h;
}

}  // namespace zentu
