// Colour models that change colours one by one: negative, channel shift
// (brightness), hue and saturation, and the histogram.
#include <algorithm>
#include <cstring>

#include "imaging/zentu/PixelWorkers.h"

namespace zentu {

namespace {

// The 64-bit argument leaves room for a wide shift to be added to a channel before the clamp: 200
// + 100 gives 255, and 10 - 30 gives 0.
uint8_t clampByte(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// Applies map to every colour of the image: its palette entries, or every
// pixel of a 24-bit image. Other bit counts hold no colours.
template <typename Map>
void mapColours(const Dib& d, Map map) {
    // Changing an entry recolours every pixel that names it, so the pixel rows stay untouched
    // here.
    if (d.entries) {
        for (unsigned i = 0; i < d.entries; ++i)
            DibSetPaletteColor(d, i, map(DibGetPaletteColor(d, i)));
        return;
    }
    if (d.bitCount != 24)
        return;
    // Pixels lie in memory as blue, green, red, while colourValue takes red first; hence the
    // reversed subscripts. The loop stops at the width, so row padding is not touched.
    for (int32_t y = 0; y < d.height; ++y) {
        uint8_t* p = d.row(y);
        for (int32_t x = 0; x < d.width; ++x, p += 3) {
            const uint32_t c = map(colourValue(p[2], p[1], p[0]));
            p[0] = static_cast<uint8_t>(colourBlue(c));
            p[1] = static_cast<uint8_t>(colourGreen(c));
            p[2] = static_cast<uint8_t>(colourRed(c));
        }
    }
}

// Gives one channel for the angle x in degrees. It climbs from m1 to m2 over 0 to 60, holds m2 up
// to 180, falls back by 240 and stays at m1 for the rest. With m1 = 0 and m2 = 1, both x = 30 and
// x = 210 give 0.5. The wrap is applied once, so x may lie at most one turn outside the circle.
float hueToChannel(float m1, float m2, float x) {
    if (x < 0)
        x += 360.0f;
    else if (x > 360.0f)
        x -= 360.0f;
    if (x < 60.0f)
        return m1 + (m2 - m1) * x / 60.0f;
    if (x < 180.0f)
        return m2;
    if (x < 240.0f)
        return m1 + (m2 - m1) * (240.0f - x) / 60.0f;
    return m1;
}

}  // namespace

void DibNegative(const Dib& d) {
    if (d.bitCount == 24 && !d.entries) {
        // Inverting treats all three channels alike, so the bytes of a row need no split into
        // pixels. Padding lies beyond this count and keeps its value.
        const size_t used = static_cast<size_t>(d.width) * 3;
        for (int32_t y = 0; y < d.height; ++y) {
            uint8_t* p = d.row(y);
            for (size_t i = 0; i < used; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
        }
        return;
    }
    if (!d.entries)
        return;
    // In a grey ramp the inverted index names the inverted grey, so the pixels are changed and the
    // palette stays a ramp. With 8 bits, index 10 becomes 245.
    if (IsGrayRampPalette(d)) {
        // Whole bytes at once; the inverted padding is cleared again after.
        for (int32_t y = 0; y < d.height; ++y) {
            uint8_t* p = d.row(y);
            for (size_t i = 0; i < d.stride; ++i) p[i] = static_cast<uint8_t>(~p[i]);
        }
        DibClearRowPadding(d);
        return;
    }
    // Any other palette is inverted in its entries and the pixels keep their indexes.
    for (unsigned i = 0; i < d.entries; ++i) {
        RGBQUAD& q = d.palette[i];
        q.rgbBlue = static_cast<BYTE>(255 - q.rgbBlue);
        q.rgbGreen = static_cast<BYTE>(255 - q.rgbGreen);
        q.rgbRed = static_cast<BYTE>(255 - q.rgbRed);
    }
}

// Adds a signed shift to each channel through tables built once, so the sum and clamp are not
// repeated for each colour. The channels clamp separately: a red shift of 40 turns 200 into 240
// but 230 into 255. The parameters run blue, green, red, as the table rows do.
void DibShiftChannels(const Dib& d, int64_t blue, int64_t green, int64_t red) {
    uint8_t table[3][256];
    for (int v = 0; v < 256; ++v) {
        table[0][v] = clampByte(v + blue);
        table[1][v] = clampByte(v + green);
        table[2][v] = clampByte(v + red);
    }
    mapColours(d, [&](uint32_t c) {
        return colourValue(table[2][colourRed(c)], table[1][colourGreen(c)],
                           table[0][colourBlue(c)]);
    });
}

// Works in whole numbers, with hue, saturation and lightness all in 0 to 255. Pure red (255, 0, 0)
// gives lightness 65280 / 510 = 128, saturation 255 and hue 0; pure green gives hue 85.
Hsl colourToHsl(uint32_t c) {
    const int r = static_cast<int>(colourRed(c));
    const int g = static_cast<int>(colourGreen(c));
    const int b = static_cast<int>(colourBlue(c));
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    Hsl out{};
    out.lightness = ((max + min) * 255 + 255) / 510;
    // A grey has no span, and the divisions below would divide by zero. Its hue is a fixed filler,
    // which hslToColour ignores when the saturation is 0.
    if (max == min) {
        out.saturation = 0;
        out.hue = 170;
        return out;
    }
    const int span = max - min;
    // The divisor cannot be 0 here: max is above min, so both max + min and 510 - max - min are at
    // least 1.
    const int d = out.lightness <= 127 ? max + min : 510 - max - min;
    out.saturation = (span * 255 + d / 2) / d;
    // Each value is the channel's distance from the largest one, scaled to 0 to 42 and rounded by
    // adding half the span.
    const int rd = ((max - r) * 42 + span / 2) / span;
    const int gd = ((max - g) * 42 + span / 2) / span;
    const int bd = ((max - b) * 42 + span / 2) / span;
    int h;
    if (r == max)
        h = bd - gd;
    else if (g == max)
        h = 85 + rd - bd;
    else
        h = 170 + gd - rd;
    // For (255, 0, 100), bd is 26 and gd is 42, so h is -16 and the hue becomes 240.
    out.hue = h & 0xFF;  // modulo 256, also for a negative difference
    return out;
}

// Hue is spread over 255 steps, so 85 becomes 120 degrees, where green peaks. Channels are cut to
// whole numbers, not rounded, so a trip through colourToHsl and back can alter a colour slightly.
uint32_t hslToColour(Hsl hsl) {
    const float hue = static_cast<float>(hsl.hue) * 360.0f / 255.0f;
    const float s = static_cast<float>(hsl.saturation) / 255.0f;
    const float l = static_cast<float>(hsl.lightness) / 255.0f;
    if (s == 0.0f) {
        const unsigned v = static_cast<unsigned>(static_cast<int>(l * 255.0f));
        return colourValue(v, v, v);
    }
    // m2 is the highest channel value and m1 the lowest, placed evenly around the lightness: l =
    // 0.25 with s = 1 gives 0.5 and 0.
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    const int r = static_cast<int>(hueToChannel(m1, m2, hue + 120.0f) * 255.0f);
    const int g = static_cast<int>(hueToChannel(m1, m2, hue) * 255.0f);
    const int b = static_cast<int>(hueToChannel(m1, m2, hue - 120.0f) * 255.0f);
    return colourValue(static_cast<unsigned>(r), static_cast<unsigned>(g),
                       static_cast<unsigned>(b));
}

void DibSetHueSaturation(const Dib& d, uint8_t hue, uint8_t saturation) {
    // Only the lightness of a colour survives, so one answer per lightness.
    uint32_t byLightness[256];
    // colourToHsl yields a lightness of 0 to 255, so it can index this table without a check.
    for (int l = 0; l < 256; ++l) byLightness[l] = hslToColour(Hsl{hue, saturation, l});
    mapColours(d, [&](uint32_t c) { return byLightness[colourToHsl(c).lightness]; });
}

// Each array that is passed must hold 256 counters; a null one is skipped. The counters are
// cleared first, so results do not add up over several calls.
void DibHistogram(const Dib& d, uint32_t* red, uint32_t* green, uint32_t* blue) {
    for (uint32_t* a : {red, green, blue}) {
        if (a)
            std::memset(a, 0, 256 * sizeof(uint32_t));
    }
    auto count = [&](uint32_t c, uint32_t n) {
        if (red)
            red[colourRed(c)] += n;
        if (green)
            green[colourGreen(c)] += n;
        if (blue)
            blue[colourBlue(c)] += n;
    };
    if (d.entries) {
        // Count indexes first, then give each index its entry's colour.
        uint32_t perIndex[256] = {};
        for (int32_t y = 0; y < d.height; ++y)
            for (int32_t x = 0; x < d.width; ++x) ++perIndex[DibGetPixelIndex(d, x, y)];
        // Entries that share a channel value add to the same counter, and an entry no pixel uses
        // adds 0.
        for (unsigned i = 0; i < d.entries; ++i) count(DibGetPaletteColor(d, i), perIndex[i]);
        return;
    }
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x) count(DibGetPixelColor(d, x, y), 1);
}

}  // namespace zentu
