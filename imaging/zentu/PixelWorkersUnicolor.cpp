// Black and white by Otsu's threshold, and the conversion of palette images
// to 24 bits that it and the stamp share.
#include <cstring>
#include <new>
#include <vector>

#include "imaging/zentu/PixelWorkers.h"

namespace zentu {

// Builds a new image and leaves the source as it was; the returned handle passes to the caller. Of
// the source's header only the resolution is carried over. Returns null when the allocation fails.
HGLOBAL DibConvertTo24(const Dib& in) {
    const BITMAPINFOHEADER header =
        plainHeader(in.header->biXPelsPerMeter, in.header->biYPelsPerMeter);
    HGLOBAL h = allocateDib(header, in.width, in.height, 24, nullptr, 0);
    if (!h)
        return nullptr;
    LockedDib outLock(h);
    const Dib& out = outLock.dib();
    for (int32_t y = 0; y < in.height; ++y) {
        uint8_t* p = out.row(y);
        for (int32_t x = 0; x < in.width; ++x, p += 3) {
            const uint32_t c = DibGetPixelColor(in, x, y);
            p[0] = static_cast<uint8_t>(colourBlue(c));
            p[1] = static_cast<uint8_t>(colourGreen(c));
            p[2] = static_cast<uint8_t>(colourRed(c));
        }
    }
    return h;
}

// Tries each t as a split between values below t and the rest, and keeps the one with the largest
// w0 * w1 * (difference of the means) squared. With ten pixels at 50 and ten at 200, t = 51 is the
// first to score 10 * 10 * 150 * 150. An empty histogram, or one with a single value, returns 0.
int otsuThreshold(const uint64_t histogram[256]) {
    uint64_t count = 0;
    uint64_t total = 0;
    for (int v = 0; v < 256; ++v) {
        count += histogram[v];
        total += histogram[v] * static_cast<uint64_t>(v);
    }
    int threshold = 0;
    double best = 0.0;
    uint64_t w0 = 0;  // values below t
    uint64_t s0 = 0;
    for (int t = 0; t < 256; ++t) {
        // Value t - 1 moves into the lower group at each step, so running sums replace a recount
        // for every t.
        if (t > 0) {
            w0 += histogram[t - 1];
            s0 += histogram[t - 1] * static_cast<uint64_t>(t - 1);
        }
        const uint64_t w1 = count - w0;
        const uint64_t s1 = total - s0;
        double value = 0.0;
        // Both groups need a member, or a mean would divide by zero.
        if (w0 >= 1 && w1 >= 1) {
            const double diff = static_cast<double>(s0) / static_cast<double>(w0) -
                                static_cast<double>(s1) / static_cast<double>(w1);
            value = static_cast<double>(w0) * static_cast<double>(w1) * (diff * diff);
        }
        // The strict comparison keeps the lowest t among equal scores.
        if (value > best) {
            best = value;
            threshold = t;
        }
    }
    return threshold;
}

// Takes 8-bit and 24-bit images only and returns null for others. The threshold is known only once
// every pixel is counted, so the greys are stored in a first pass and turned into bits in a
// second.
HGLOBAL DibUnicolor(const Dib& in) {
    if (in.bitCount != 8 && in.bitCount != 24)
        return nullptr;
    const size_t pixels = static_cast<size_t>(in.width) * static_cast<size_t>(in.height);
    std::vector<uint8_t> grey;
    try {
        grey.resize(pixels);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    uint8_t greyOfIndex[256] = {};
    // Each palette entry is converted once; pixels then only look up their grey.
    for (unsigned i = 0; i < in.entries; ++i) {
        const uint32_t c = DibGetPaletteColor(in, i);
        greyOfIndex[i] =
            static_cast<uint8_t>(unicolorGrey(colourRed(c), colourGreen(c), colourBlue(c)));
    }
    uint64_t histogram[256] = {};
    uint8_t* g = grey.data();
    for (int32_t y = 0; y < in.height; ++y) {
        const uint8_t* p = in.row(y);
        for (int32_t x = 0; x < in.width; ++x) {
            uint8_t v;
            if (in.bitCount == 24)
                v = static_cast<uint8_t>(unicolorGrey(p[3 * x + 2], p[3 * x + 1], p[3 * x]));
            else
                v = greyOfIndex[p[x]];
            *g++ = v;
            ++histogram[v];
        }
    }
    const int threshold = otsuThreshold(histogram);

    // The header of the 24-bit image the rule works on (the source's own,
    // or the plain one of the conversion), turned into the 1-bit image's.
    std::vector<uint8_t> headerBytes;
    // Copying biSize bytes keeps any fields a longer header has after the basic ones. The bytes
    // must outlive this branch, because outHeader points into them.
    if (in.bitCount == 24) {
        const auto* first = reinterpret_cast<const uint8_t*>(in.header);
        headerBytes.assign(first, first + in.header->biSize);
    } else {
        BITMAPINFOHEADER plain =
            plainHeader(in.header->biXPelsPerMeter, in.header->biYPelsPerMeter);
        plain.biBitCount = 24;
        const auto* first = reinterpret_cast<const uint8_t*>(&plain);
        headerBytes.assign(first, first + sizeof plain);
    }
    const auto* outHeader = reinterpret_cast<const BITMAPINFOHEADER*>(headerBytes.data());
    // Index 0 is black and index 1 white, so a set bit below means a white pixel.
    const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    HGLOBAL h = allocateDib(*outHeader, in.width, in.height, 1, blackWhite, 2);
    if (!h)
        return nullptr;
    LockedDib outLock(h);
    const Dib& out = outLock.dib();
    out.header->biClrImportant = 2;
    out.header->biSizeImage = 0;
    g = grey.data();
    for (int32_t y = 0; y < out.height; ++y) {
        uint8_t* r = out.row(y);
        for (int32_t x = 0; x < out.width; ++x) {
            // The leftmost pixel sits in the highest bit: x = 10 sets 0x20 in byte 1. Only set
            // bits are written, so this relies on rows that start out as zeros.
            if (*g++ > threshold)
                r[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
    }
    return h;
}

}  // namespace zentu
