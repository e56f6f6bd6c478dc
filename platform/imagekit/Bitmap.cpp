/*
 * Sets up storage for uncompressed images and reads and writes single pixels in it. allocate comes
 * first, since it sets the depth, palette and row storage that the rest depend on. The pixel
 * methods take a pointer to a row and trust the caller for its position and for x. Colours of
 * 24-bit pixels are read directly, those of shallower ones through the palette.
 */
#include "platform/imagekit/Bitmap.h"

namespace imagekit {

bool Bitmap::allocate(int64_t w, int64_t h, unsigned bpp, std::string& error) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "image size out of range";
        return false;
    }
    // Computed in 64 bits and checked before any member changes, so a refused size leaves the
    // bitmap as it was.
    const uint64_t bytes = uint64_t{dibStride(w, bpp)} * uint64_t(h);
    if (bytes > kMaxBitsBytes) {
        error = "image too large";
        return false;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    bitCount = bpp;
    palette.assign(dibPaletteEntries(bpp), RGBQUAD{0, 0, 0, 0});
    bits.assign(static_cast<size_t>(bytes), 0);
    return true;
}

unsigned Bitmap::indexAt(const uint8_t* row, int32_t x) const {
    switch (bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        case 8:
            return row[x];
        default:
            return 0;
    }
}

void Bitmap::setIndex(uint8_t* row, int32_t x, unsigned index) const {
    switch (bitCount) {
        case 1: {
            const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
            row[x >> 3] =
                static_cast<uint8_t>(index & 1 ? row[x >> 3] | mask : row[x >> 3] & ~mask);
            break;
        }
        case 4:
            if (x & 1)
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
            else
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
            break;
        case 8:
            row[x] = static_cast<uint8_t>(index);
            break;
        default:
            break;
    }
}

RGBQUAD Bitmap::colourAt(const uint8_t* row, int32_t x) const {
    if (bitCount == 24) {
        const uint8_t* p = row + 3 * size_t(x);
        return RGBQUAD{p[0], p[1], p[2], 0};
    }
    const unsigned i = indexAt(row, x);
    // An index past the palette's end reads as black.
    return i < palette.size() ? palette[i] : RGBQUAD{0, 0, 0, 0};
}

bool Bitmap::hasGreyRamp() const {
    const size_t n = palette.size();
    if (n < 2)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Spreads 0 to 255 evenly: 16 entries step by 17.
        const unsigned v = static_cast<unsigned>(i * 255 / (n - 1));
        const RGBQUAD& c = palette[i];
        if (c.rgbRed != v || c.rgbGreen != v || c.rgbBlue != v)
            return false;
    }
    return true;
}

bool Bitmap::isBlackWhite() const {
    return bitCount == 1 && hasGreyRamp();
}

unsigned paletteBitCount(size_t colours) {
    if (colours <= 2)
        return 1;
    if (colours <= 16)
        return 4;
    return 8;
}

bool fitsInFile(uint64_t need, uint64_t have, uint64_t maxRatio) {
    // Dividing avoids the overflow that have * maxRatio could cause; maxRatio must not be 0.
    return need / maxRatio <= have;
}

}  // namespace imagekit
