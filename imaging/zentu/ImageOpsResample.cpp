// Resampling a page to a new size: box averaging when a 24-bit page shrinks
// in both directions, bilinear otherwise in mode 0 (by table for 1-bit
// pages), nearest pixel in every other mode. Scale steps are single precision, as callers' pages
// were made.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

// (int) of a scaled resolution, held within the field's range.
LONG scaledResolution(int32_t newSize, int32_t oldSize, LONG value) {
    const double v = static_cast<double>(newSize) / oldSize * value;
    return static_cast<LONG>(
        std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Output pixel (X, Y) averages the source columns [X xs, (X + 1) xs) and
// memory rows [Y ys, (Y + 1) ys), weighted in thousandths. A source line that
// straddles a boundary b gives (int)((i - (b - 1)) x 1000) of itself to the
// next output line and the rest to the current one.
void boxAverage(const Dib& src, const Dib& out, float xs, float ys) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    const int32_t nw = out.width;
    const int32_t nh = out.height;
    const int64_t divisor = static_cast<int64_t>(ys * xs * 1000);

    // Per source column: its output column and its weights there and in the
    // next one. The same for every row, so worked out once.
    std::vector<int32_t> columnOf(w);
    std::vector<int32_t> weightHere(w);
    std::vector<int32_t> weightNext(w);
    {
        int32_t x = 0;
        float end = static_cast<float>(x + 1) * xs - 1;
        for (int32_t i = 0; i < w; ++i) {
            columnOf[i] = std::min(x, nw);
            if (static_cast<float>(i) < end) {
                weightHere[i] = 1000;
                weightNext[i] = 0;
            } else {
                const int32_t f = static_cast<int32_t>((static_cast<float>(i) - end) * 1000);
                weightHere[i] = 1000 - f;
                weightNext[i] = f;
                ++x;
                end = static_cast<float>(x + 1) * xs - 1;
            }
        }
    }

    // Sums of the current and the next output row; one spare column takes
    // what falls beyond the last one.
    const size_t rowSums = (static_cast<size_t>(nw) + 2) * 3;
    std::vector<int64_t> current(rowSums, 0);
    std::vector<int64_t> next(rowSums, 0);
    auto writeRow = [&](int32_t y) {
        if (y >= nh)
            return;
        uint8_t* d = out.row(y);
        for (size_t k = 0; k < static_cast<size_t>(nw) * 3; ++k)
            d[k] = static_cast<uint8_t>(std::min<int64_t>(current[k] / divisor, 255));
    };
    auto add = [](int64_t* sums, const uint8_t* p, int64_t wx, int64_t wy) {
        for (int ch = 0; ch < 3; ++ch) sums[ch] += p[ch] * wx * wy / 1000;
    };

    int32_t y = 0;
    float end = static_cast<float>(y + 1) * ys - 1;
    for (int32_t j = 0; j < h; ++j) {
        int64_t wyHere = 1000;
        int64_t wyNext = 0;
        const bool crosses = !(static_cast<float>(j) < end);
        if (crosses) {
            wyNext = static_cast<int32_t>((static_cast<float>(j) - end) * 1000);
            wyHere = 1000 - wyNext;
        }
        const uint8_t* p = src.row(j);
        for (int32_t i = 0; i < w; ++i, p += 3) {
            int64_t* here = current.data() + static_cast<size_t>(columnOf[i]) * 3;
            const int64_t wxHere = weightHere[i];
            const int64_t wxNext = weightNext[i];
            add(here, p, wxHere, wyHere);
            if (wxNext)
                add(here + 3, p, wxNext, wyHere);
            if (wyNext) {
                int64_t* below = next.data() + static_cast<size_t>(columnOf[i]) * 3;
                add(below, p, wxHere, wyNext);
                if (wxNext)
                    add(below + 3, p, wxNext, wyNext);
            }
        }
        if (crosses) {
            writeRow(y);
            std::swap(current, next);
            std::fill(next.begin(), next.end(), 0);
            ++y;
            end = static_cast<float>(y + 1) * ys - 1;
        }
    }
    writeRow(y);
}

// One channel of the bilinear blend of four corner values, truncated, in
// single precision and in this order of operations.
inline unsigned blendChannel(float p00, float p01, float p10, float p11, float fx, float fy) {
    return static_cast<unsigned>(static_cast<int>((p00 * (1 - fy) + p01 * fy) * (1 - fx) +
                                                  (p10 * (1 - fy) + p11 * fy) * fx));
}

inline float channelOf(uint32_t c, int ch) {
    return static_cast<float>((c >> (8 * ch)) & 0xFF);
}

// The blend of four colours, as the palette image's nearest entry.
unsigned blendIndex(const Dib& out, uint32_t c00, uint32_t c01, uint32_t c10, uint32_t c11,
                    float fx, float fy) {
    unsigned v[3];
    for (int ch = 0; ch < 3; ++ch)
        v[ch] = blendChannel(channelOf(c00, ch), channelOf(c01, ch), channelOf(c10, ch),
                             channelOf(c11, ch), fx, fy);
    return NearestPaletteIndex(out, colourValue(v[0], v[1], v[2]));
}

// True when the row's one table gives every column's result by its
// top-left corner alone.
bool onlyTopLeft(const std::vector<uint8_t>& table, size_t fractions, bool everyColumnTabled) {
    if (fractions != 1 || !everyColumnTabled)
        return false;
    for (unsigned b = 0; b < 16; ++b)
        if (table[b] != table[b & 1])
            return false;
    return true;
}

// Bilinear for 1-bit pages, with the pixels of the general rule. Over two
// entries a result depends only on the four corner bits and the two
// fractions, so each output row looks its pixels up in a 16-entry table per
// distinct column fraction (one for whole-number scales), built by that rule.
void bilinearMono(const Dib& src, const Dib& out, float xs, float ys) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    const int32_t nw = out.width;
    const uint32_t colour[2] = {DibGetPaletteColor(src, 0), DibGetPaletteColor(src, 1)};
    std::vector<int32_t> x0(nw), x1(nw), fxId(nw);
    std::vector<float> fractions;
    for (int32_t x = 0; x < nw; ++x) {
        const float sx = static_cast<float>(x) * xs;
        x0[x] = static_cast<int32_t>(sx);
        x1[x] = std::min(x0[x] + 1, w - 1);
        const float fx = sx - static_cast<float>(x0[x]);
        auto at = std::find(fractions.begin(), fractions.end(), fx);
        if (at == fractions.end() && fractions.size() * 16 < static_cast<size_t>(nw))
            at = fractions.insert(fractions.end(), fx);
        fxId[x] = at == fractions.end() ? -1 : static_cast<int32_t>(at - fractions.begin());
    }
    const bool everyColumnTabled = std::find(fxId.begin(), fxId.end(), -1) == fxId.end();
    // Corner bits: 1 the top-left (x0, y0), 2 (x0, y1), 4 (x1, y0), 8 (x1, y1).
    const auto indexOf = [&](unsigned bits, float fx, float fy) {
        return static_cast<uint8_t>(blendIndex(out, colour[bits & 1], colour[(bits >> 1) & 1],
                                               colour[(bits >> 2) & 1], colour[(bits >> 3) & 1], fx,
                                               fy));
    };
    std::vector<uint8_t> table(fractions.size() * 16);
    float tableFy = -1;
    const auto bit = [](const uint8_t* row, int32_t x) {
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    };
    for (int32_t y = 0; y < out.height; ++y) {
        const float sy = static_cast<float>(y) * ys;
        const int32_t y0 = static_cast<int32_t>(sy);
        const int32_t y1 = std::min(y0 + 1, h - 1);
        const float fy = sy - static_cast<float>(y0);
        if (fy != tableFy) {
            for (size_t f = 0; f < fractions.size(); ++f)
                for (unsigned b = 0; b < 16; ++b) table[f * 16 + b] = indexOf(b, fractions[f], fy);
            tableFy = fy;
        }
        const uint8_t* r0 = src.row(y0);
        const uint8_t* r1 = src.row(y1);
        uint8_t* d = out.row(y);
        if (onlyTopLeft(table, fractions.size(), everyColumnTabled)) {
            // Whole-number scales: the other corners weigh nothing.
            const uint8_t ofZero = table[0], ofOne = table[1];
            for (int32_t x = 0; x < nw; ++x)
                if (bit(r0, x0[x]) ? ofOne : ofZero)
                    d[x >> 3] = static_cast<uint8_t>(d[x >> 3] | (0x80u >> (x & 7)));
            continue;
        }
        for (int32_t x = 0; x < nw; ++x) {
            const unsigned bits =
                bit(r0, x0[x]) | bit(r1, x0[x]) << 1 | bit(r0, x1[x]) << 2 | bit(r1, x1[x]) << 3;
            const unsigned index =
                fxId[x] >= 0
                    ? table[static_cast<size_t>(fxId[x]) * 16 + bits]
                    : indexOf(bits, static_cast<float>(x) * xs - static_cast<float>(x0[x]), fy);
            if (index)
                d[x >> 3] = static_cast<uint8_t>(d[x >> 3] | (0x80u >> (x & 7)));
        }
    }
}

void bilinear(const Dib& src, const Dib& out, float xs, float ys) {
    const int32_t w = src.width;
    const int32_t h = src.height;
    PaletteMatcher matcher(out);
    for (int32_t y = 0; y < out.height; ++y) {
        const float sy = static_cast<float>(y) * ys;
        const int32_t y0 = static_cast<int32_t>(sy);
        const int32_t y1 = std::min(y0 + 1, h - 1);
        const float fy = sy - static_cast<float>(y0);
        for (int32_t x = 0; x < out.width; ++x) {
            const float sx = static_cast<float>(x) * xs;
            const int32_t x0 = static_cast<int32_t>(sx);
            const int32_t x1 = std::min(x0 + 1, w - 1);
            const float fx = sx - static_cast<float>(x0);
            const uint32_t c00 = DibGetPixelColor(src, x0, y0);
            const uint32_t c01 = DibGetPixelColor(src, x0, y1);
            const uint32_t c10 = DibGetPixelColor(src, x1, y0);
            const uint32_t c11 = DibGetPixelColor(src, x1, y1);
            unsigned v[3];
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = blendChannel(channelOf(c00, ch), channelOf(c01, ch), channelOf(c10, ch),
                                     channelOf(c11, ch), fx, fy);
            matcher.setPixelColor(x, y, colourValue(v[0], v[1], v[2]));
        }
    }
}

void nearest(const Dib& src, const Dib& out, float xs, float ys) {
    PaletteMatcher matcher(out);
    for (int32_t y = 0; y < out.height; ++y) {
        const int32_t sy = static_cast<int32_t>(static_cast<float>(y) * ys);
        for (int32_t x = 0; x < out.width; ++x) {
            const int32_t sx = static_cast<int32_t>(static_cast<float>(x) * xs);
            matcher.setPixelColor(x, y, DibGetPixelColor(src, sx, sy));
        }
    }
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// newWidth, newHeight: the result's size, at least 1. mode 0 averages or
// interpolates, any other mode takes the nearest pixel. Returns the new
// handle, or NULL. Leaves the error text as it was.
//   1. The resolution scales with the size: (int)(newWidth / W x source).
//   2. Resampling to the same size copies the bits.
//   3. Palette images take the nearest palette colour of each result, so a
//      1-bit page becomes black wherever the blend is nearer black.
extern "C" ZENTU_API DibHandle ZTUImgResample(DibHandle image, int newWidth, int newHeight,
                                              uint8_t mode) {
    if (!image || newWidth <= 0 || newHeight <= 0)
        return nullptr;
    LockedDib src(image);
    if (!src.ok())
        return nullptr;
    const Dib& s = src.dib();
    HGLOBAL result = newImageLike(s, newWidth, newHeight);
    if (!result)
        return nullptr;
    LockedDib outLock(result);
    const Dib& out = outLock.dib();
    if (s.width > 0)
        out.header->biXPelsPerMeter =
            scaledResolution(newWidth, s.width, s.header->biXPelsPerMeter);
    if (s.height > 0)
        out.header->biYPelsPerMeter =
            scaledResolution(newHeight, s.height, s.header->biYPelsPerMeter);
    const float xs = static_cast<float>(s.width) / static_cast<float>(newWidth);
    const float ys = static_cast<float>(s.height) / static_cast<float>(newHeight);
    if (newWidth == s.width && newHeight == s.height)
        std::memcpy(out.bits, s.bits, s.bitsSize());
    else if (mode == 0 && s.bitCount == 24 && s.width > newWidth && s.height > newHeight)
        boxAverage(s, out, xs, ys);
    else if (mode == 0 && s.bitCount == 1 && s.entries == 2)
        bilinearMono(s, out, xs, ys);
    else if (mode == 0)
        bilinear(s, out, xs, ys);
    else
        nearest(s, out, xs, ys);
    return result;
}
