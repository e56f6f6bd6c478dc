// The one layout check of a packed device-independent bitmap, shared by the
// image kit, the image libraries and the rotation library, so that a block
// one of them takes is taken by all: a header of at least 40 bytes, the
// palette, then bottom-up rows padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/Types.h"

namespace vplat {

struct DibLayout {
    int32_t width = 0;
    int32_t height = 0;
    unsigned bitCount = 0;
    unsigned paletteEntries = 0;  // 2, 16 or 256 for 1, 4 and 8 bits; 0 for 24
    size_t bitsOffset = 0;        // from the start of the block
    size_t stride = 0;            // bytes of one row
    size_t bitsSize = 0;          // stride times height

    bool hasPixels() const { return width > 0 && height > 0; }
};

// Reads the layout of the block of blockSize bytes; true when it holds a
// whole bitmap the libraries can work on:
// 1. The header is at least 40 bytes, width and height are not negative, the
//    compression is none and the bit count is 1, 4, 8 or 24. A bitmap of
//    width or height 0 has no pixels (an empty crop gives one); callers that
//    need pixels ask for them (hasPixels).
// 2. Colours-used 0 means the palette the bit count implies, as the DIB
//    format says; any other value must be that palette's size, because the
//    libraries find the bits behind the implied palette.
// 3. Header, palette and every row lie inside the block.
inline bool readDibLayout(const void* block, size_t blockSize, DibLayout* out) {
    if (!block || blockSize < sizeof(BITMAPINFOHEADER))
        return false;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(block);
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biWidth < 0 || h->biHeight < 0 ||
        h->biCompression != BI_RGB)
        return false;
    const unsigned bitCount = h->biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    const unsigned entries = bitCount == 24 ? 0u : 1u << bitCount;
    if (h->biClrUsed != 0 && h->biClrUsed != entries)
        return false;
    const uint64_t stride = ((uint64_t(uint32_t(h->biWidth)) * bitCount + 31) / 32) * 4;
    const uint64_t offset = uint64_t{h->biSize} + uint64_t{entries} * 4u;
    const uint64_t bits = stride * uint64_t(uint32_t(h->biHeight));
    if (offset > blockSize || bits > blockSize - offset)
        return false;
    if (out) {
        out->width = h->biWidth;
        out->height = h->biHeight;
        out->bitCount = bitCount;
        out->paletteEntries = entries;
        out->bitsOffset = static_cast<size_t>(offset);
        out->stride = static_cast<size_t>(stride);
        out->bitsSize = static_cast<size_t>(bits);
    }
    return true;
}

}  // namespace vplat
