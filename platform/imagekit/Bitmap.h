// The kit's decoded page: a packed-bitmap layout in ordinary memory, so that
// it moves to and from a DibHandle by one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/imagekit/PackedDib.h"
#include "platform/win32/Types.h"

namespace imagekit {

using ByteView = std::span<const uint8_t>;

// Limits every decoder checks before it allocates: no side above 1 << 20
// pixels and no page above 1 GiB of bits.
constexpr int64_t kMaxSide = int64_t{1} << 20;
constexpr uint64_t kMaxBitsBytes = uint64_t{1} << 30;

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    unsigned bitCount = 0;         // 1, 4, 8 or 24; 0 while empty
    std::vector<RGBQUAD> palette;  // 2, 16 or 256 entries for 1, 4 and 8 bits
    std::vector<uint8_t> bits;     // bottom-up rows, padded to 4 bytes
    int xDpi = 0;
    int yDpi = 0;

    bool empty() const { return bitCount == 0; }
    size_t stride() const { return dibStride(width, bitCount); }
    // Row y counted from the top of the picture.
    uint8_t* topRow(int32_t y) { return bits.data() + stride() * size_t(height - 1 - y); }
    const uint8_t* topRow(int32_t y) const {
        return bits.data() + stride() * size_t(height - 1 - y);
    }

    // Sizes the page (zeroed bits, palette of the bit count's size, black).
    // False with a text when the size breaks the limits.
    bool allocate(int64_t w, int64_t h, unsigned bpp, std::string& error);

    // Index (palette images) of pixel x of a top-down row.
    unsigned indexAt(const uint8_t* row, int32_t x) const;
    void setIndex(uint8_t* row, int32_t x, unsigned index) const;
    // Colour of pixel x as blue, green, red.
    RGBQUAD colourAt(const uint8_t* row, int32_t x) const;

    // Palette entry i is (i * 255 / (n - 1)) grey for all n entries.
    bool hasGreyRamp() const;
    // Palette is black and white, entry 0 black.
    bool isBlackWhite() const;
};

// The fewest of 1, 4 and 8 bits that hold `colours` palette entries.
unsigned paletteBitCount(size_t colours);

// Checks that `need` bytes can come from a file of `have` bytes, given that
// one stored byte expands to at most `maxRatio` bytes of image data.
bool fitsInFile(uint64_t need, uint64_t have, uint64_t maxRatio = 1);

// Grey value of a colour, for formats that store grey only.
inline uint8_t greyOf(const RGBQUAD& c) {
    return static_cast<uint8_t>((c.rgbRed * 77u + c.rgbGreen * 150u + c.rgbBlue * 29u + 128u) >> 8);
}

}  // namespace imagekit
