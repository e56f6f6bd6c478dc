// The per-pixel and per-palette rules that every image operation of Zentu
// shares, so that each operation gives the same pixels: pixel access by
// index and by colour, nearest palette colour, the grey-ramp test and the
// colour models behind negative, convolution, brightness, colourise,
// black-and-white and histogram.
//
// Positions inside the workers are (column, memory row): rows count from the
// bottom, as stored. Colours are 32-bit values with red in bits 0 to 7, green
// in 8 to 15 and blue in 16 to 23.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/zentu/DibHandle.h"

namespace zentu {

// An image's layout, worked out once from a locked block.
struct Dib {
    BITMAPINFOHEADER* header = nullptr;
    RGBQUAD* palette = nullptr;  // `entries` entries
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    unsigned bitCount = 0;
    // 2, 16 or 256 for 1-, 4- and 8-bit images, 0 otherwise (handled as
    // 24-bit where a rule has no palette case).
    unsigned entries = 0;
    size_t stride = 0;

    uint8_t* row(int32_t memoryRow) const { return bits + stride * static_cast<size_t>(memoryRow); }
    bool contains(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    // The bytes of the pixel rows.
    size_t bitsSize() const { return stride * static_cast<size_t>(height); }
    bool isPaletteImage() const { return entries != 0; }
};

// A handle locked for the length of one call; unlocked when it goes, so every
// export leaves the lock count as it found it. Any thread, one call at a time.
class LockedDib {
  public:
    explicit LockedDib(HGLOBAL h);
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;

    // True when the block holds a whole bitmap by the one layout check
    // (readDibLayout). A handle that fails is treated like a missing one.
    bool ok() const { return ok_; }
    const Dib& dib() const { return dib_; }
    uint8_t* block() const { return lock_.data(); }
    size_t blockSize() const { return lock_.blockSize(); }

  private:
    DibLock lock_;
    Dib dib_;
    bool ok_ = false;
};

// Palette entries that the workers use for a bit count.
constexpr unsigned workerPaletteEntries(unsigned bitCount) {
    return dibPaletteEntries(bitCount);
}

constexpr uint32_t colourValue(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned colourRed(uint32_t c) {
    return c & 0xFFu;
}
constexpr unsigned colourGreen(uint32_t c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned colourBlue(uint32_t c) {
    return (c >> 16) & 0xFFu;
}

// The index at (x, y): 1-bit bit (7 - x mod 8) of byte x / 8, 4-bit high
// nibble for even columns, 8-bit the byte. 0 outside the image and for images
// without a palette.
inline uint32_t DibGetPixelIndex(const Dib& d, int64_t x, int64_t y) {
    if (!d.contains(x, y))
        return 0;
    const uint8_t* r = d.row(static_cast<int32_t>(y));
    switch (d.bitCount) {
        case 1:
            return (r[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? (r[x >> 1] & 0x0Fu) : (r[x >> 1] >> 4);
        case 8:
            return r[x];
        default:
            return 0;
    }
}

// Writes index (masked to the bit count) the same way; ignored outside.
inline void DibSetPixelIndex(const Dib& d, int64_t x, int64_t y, uint32_t index) {
    if (!d.contains(x, y))
        return;
    uint8_t* r = d.row(static_cast<int32_t>(y));
    switch (d.bitCount) {
        case 1: {
            const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
            r[x >> 3] = (index & 1u) ? (r[x >> 3] | mask) : (r[x >> 3] & ~mask);
            break;
        }
        case 4:
            if (x & 1)
                r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0xF0u) | (index & 0x0Fu));
            else
                r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0x0Fu) | ((index & 0x0Fu) << 4));
            break;
        case 8:
            r[x] = static_cast<uint8_t>(index);
            break;
        default:
            break;
    }
}

// Entry i's colour; 0 for an index at or beyond the entry count.
inline uint32_t DibGetPaletteColor(const Dib& d, uint32_t i) {
    if (i >= d.entries)
        return 0;
    const RGBQUAD& q = d.palette[i];
    return colourValue(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Writes the colour into entry i with reserved byte 0; ignored beyond the
// entry count.
inline void DibSetPaletteColor(const Dib& d, uint32_t i, uint32_t c) {
    if (i >= d.entries)
        return;
    d.palette[i] = RGBQUAD{static_cast<BYTE>(colourBlue(c)), static_cast<BYTE>(colourGreen(c)),
                           static_cast<BYTE>(colourRed(c)), 0};
}

// 24-bit: the pixel's three bytes; palette images: the colour of its index
// (so entry 0's colour outside the image). Other bit counts hold no colour.
inline uint32_t DibGetPixelColor(const Dib& d, int64_t x, int64_t y) {
    if (d.entries)
        return DibGetPaletteColor(d, DibGetPixelIndex(d, x, y));
    if (d.bitCount != 24 || !d.contains(x, y))
        return 0;
    const uint8_t* p = d.row(static_cast<int32_t>(y)) + x * 3;
    return colourValue(p[2], p[1], p[0]);
}

// The entry with the smallest sum of squared differences to the colour; the
// lower index wins a tie and the first exact match returns at once. 0 for an
// image without a palette.
//   1. The search starts at a best distance of 200000, above the largest
//      possible 195075, so some entry is always chosen.
unsigned NearestPaletteIndex(const Dib& d, uint32_t c);

// 24-bit: writes blue, green, red; palette images: the nearest entry's index.
// Ignored outside the image and for other bit counts.
inline void DibSetPixelColor(const Dib& d, int64_t x, int64_t y, uint32_t c) {
    if (!d.contains(x, y))
        return;
    if (d.entries) {
        DibSetPixelIndex(d, x, y, NearestPaletteIndex(d, c));
        return;
    }
    if (d.bitCount != 24)
        return;
    uint8_t* p = d.row(static_cast<int32_t>(y)) + x * 3;
    p[0] = static_cast<uint8_t>(colourBlue(c));
    p[1] = static_cast<uint8_t>(colourGreen(c));
    p[2] = static_cast<uint8_t>(colourRed(c));
}

// NearestPaletteIndex with a memory of recent answers, for loops that write
// many colours into one palette image. Same answers, fewer searches.
class PaletteMatcher {
  public:
    explicit PaletteMatcher(const Dib& d) : dib_(d) {}
    unsigned nearest(uint32_t c) {
        uint64_t& slot = slots_[((c * 2654435761u) >> 20) & (kSlots - 1)];
        if ((slot >> 32) == (uint64_t{c} | 0x80000000u))
            return static_cast<unsigned>(slot & 0xFFu);
        const unsigned i = NearestPaletteIndex(dib_, c);
        slot = ((uint64_t{c} | 0x80000000u) << 32) | i;
        return i;
    }
    // DibSetPixelColor through this memory.
    void setPixelColor(int64_t x, int64_t y, uint32_t c) {
        if (dib_.entries)
            DibSetPixelIndex(dib_, x, y, nearest(c));
        else
            DibSetPixelColor(dib_, x, y, c);
    }

  private:
    static constexpr unsigned kSlots = 4096;
    const Dib& dib_;
    uint64_t slots_[kSlots] = {};
};

// True when every entry i is (i, i, i); false for an image without palette.
bool IsGrayRampPalette(const Dib& d);

// A new zero-filled bitmap block: a copy of header (its biSize bytes) given
// the width, height and bit count, image size = stride x height, colours-used
// = entries, then entries palette entries copied from palette (zeros when
// NULL) and zero pixel bits. NULL for sizes out of range (negative, beyond
// 32 bits) or a failed allocation. The caller owns the block.
HGLOBAL allocateDib(const BITMAPINFOHEADER& header, int64_t width, int64_t height,
                    unsigned bitCount, const RGBQUAD* palette, unsigned entries);
// A fresh 40-byte header: planes 1, compression 0, the given resolution.
BITMAPINFOHEADER plainHeader(int32_t xPelsPerMeter, int32_t yPelsPerMeter);

// Zeroes the padding of every row: the bits beyond the width in the last
// byte and the bytes up to the stride. Needed after whole-byte writes.
void DibClearRowPadding(const Dib& d);

// The grey value of a colour as the black-and-white rule weighs it.
constexpr unsigned unicolorGrey(unsigned red, unsigned green, unsigned blue) {
    return (29u * blue + 150u * green + 77u * red) >> 8;
}

// ---- Colour models (each works in place on an image the caller made) ----

// 24-bit: every pixel byte inverted. Grey-ramp palettes: every index
// inverted within the bit count. Other palettes (1-bit ones too): blue, green
// and red of every entry inverted, reserved bytes and pixel bits kept.
void DibNegative(const Dib& d);

// Adds the amounts to blue, green and red, each clamped to 0 to 255: the
// palette entries of a palette image, every pixel of a 24-bit one.
//   1. Amounts of any int size are accepted; sums are taken in 64 bits.
void DibShiftChannels(const Dib& d, int64_t blue, int64_t green, int64_t red);
inline void DibLight(const Dib& d, int64_t amount) {
    DibShiftChannels(d, amount, amount, amount);
}

// Gives every colour (palette entries, or every 24-bit pixel) hue h and
// saturation s on a 0 to 255 scale, keeping its lightness.
void DibSetHueSaturation(const Dib& d, uint8_t hue, uint8_t saturation);

// The integer colour-to-HSL and floating-point HSL-to-colour conversions of
// DibSetHueSaturation, on a 0 to 255 scale.
struct Hsl {
    int hue;
    int saturation;
    int lightness;
};
Hsl colourToHsl(uint32_t c);
uint32_t hslToColour(Hsl hsl);

// Writes into out (same size and bit count as in, a separate image) the 3x3
// convolution of in with kernel k (index: column offset + 3 x row offset,
// offsets 0 to 2 for -1 to +1). Outside neighbours count 255 in every channel.
//   1. The value is sum / K (K the kernel's sum, integer division) when K is
//      not 0, else sum, then clamped to 0 to 255 and written through
//      DibSetPixelColor. Sums are taken in 64 bits.
void DibConvolve3x3(const Dib& in, const Dib& out, const int64_t k[9]);

// Zeroes the given arrays (256 counters each, any may be NULL) and counts
// every pixel's red, green and blue values.
void DibHistogram(const Dib& d, uint32_t* red, uint32_t* green, uint32_t* blue);

// A new 24-bit image of in's size holding every pixel's palette colour:
// resolution copied, colours used and important 0. in has 1 or 8 bits (any
// palette image works). NULL when allocation fails. Caller owns the handle.
HGLOBAL DibConvertTo24(const Dib& in);

// The black-and-white image of an 8- or 24-bit image by Otsu's threshold
// over the grey (29 B + 150 G + 77 R) >> 8. NULL for other bit counts or
// when allocation fails. Caller owns the handle.
//   1. The result carries the 24-bit header with bit count 1, colours used 2,
//      colours important 2 and image size 0.
//   2. A uniform image keeps the threshold 0: all white unless it is black.
HGLOBAL DibUnicolor(const Dib& in);

// The Otsu threshold of a 256-bin histogram: the first t with the strictly
// greatest w0 w1 (m0 - m1)^2, 0 when none exceeds 0.
int otsuThreshold(const uint64_t histogram[256]);

}  // namespace zentu
