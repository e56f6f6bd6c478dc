// The fax page's pixels: turning landscape pages, the dither and the row
// order of the strip.
#include <algorithm>
#include <cstring>
#include <functional>

#include "printer/convert/FaxTiff.h"
#include "printer/convert/PageRender.h"

// Turns page pixels by a quarter and reduces them to packed one-bit rows, by one of two routes
// that share ditherRow and so set the same bits. RGB21HiQuality holds the whole plane: GreyPlane
// weighs the colours, DitherFloydSteinberg reduces the pixels to 0 or 255, and PackMonochromeDib
// packs them, with the rows still bottom-up for FlipRows to reverse. DitherToFaxStrip pulls grey
// rows through a callback instead and writes its strip top-down. Both start at the first stored
// row, because error spreads only to the right and to the next stored row.
int RotatePage90(int width, int height, std::vector<uint8_t>& rows, int bitsPerPixel) {
    if (bitsPerPixel < 8 || width <= 0 || height <= 0)
        return -1;
    const size_t bytes = size_t(bitsPerPixel / 8);
    const size_t inStride = DibImageSize(width, 1, bitsPerPixel);
    const size_t outStride = DibImageSize(height, 1, bitsPerPixel);
    if (rows.size() < inStride * size_t(height))
        return -1;
    std::vector<uint8_t> out(outStride * size_t(width), 0);
    // Storage row m holds the picture's row height - 1 - m.
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rows.data() + size_t(height - 1 - y) * inStride;
        const int nx = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const int ny = x;  // new row from the top; the new picture is width rows high
            uint8_t* o = out.data() + size_t(width - 1 - ny) * outStride + size_t(nx) * bytes;
            std::memcpy(o, in + size_t(x) * bytes, bytes);
        }
    }
    rows = std::move(out);
    return 0;
}

namespace {

// The weights' products of every byte value, so each grey is the sum of the
// same three doubles the formula gives.
struct GreyProducts {
    double r[256], g[256], b[256];
    GreyProducts() {
        for (int v = 0; v < 256; ++v) {
            r[v] = 0.299 * v;
            g[v] = 0.587 * v;
            b[v] = 0.114 * v;
        }
    }
    uint8_t grey(unsigned red, unsigned green, unsigned blue) const {
        // The sum is cut, not rounded: pure red gives 76.245 and is stored as 76.
        return uint8_t(r[red] + g[green] + b[blue]);
    }
};

const GreyProducts& greyProducts() {
    static const GreyProducts k;
    return k;
}

// One stored row dithered into row, spreading into next (null for the last
// stored row); its bits packed into out unless out is null. Pixels already at
// 0 or 255 carry no error, so whole groups of eight of them only set their
// byte.
void ditherRow(uint8_t* row, uint8_t* next, int width, uint8_t* out) {
    // The share is cut towards zero, then clamped on the one side it can overrun. A grey of 100
    // becomes 0 and leaves e = 100, so the right neighbour gains 700 / 16 = 43 and the three in
    // the next row 18, 31 and 6.
    auto add = [](uint8_t& v, int e, int part) {
        const int sum = v + e * part / 16;
        v = uint8_t(e < 0 ? std::max(sum, 0) : std::min(sum, 255));
    };
    for (int x0 = 0; x0 < width; x0 += 8) {
        const int x1 = std::min(width, x0 + 8);
        if (x1 - x0 == 8) {
            uint64_t group;
            std::memcpy(&group, row + x0, 8);
            // Errors from the group before are already in these bytes, since each pixel updates
            // its right neighbour before the next group is read. The row keeps its 0 or 255 bytes,
            // which PackMonochromeDib relies on.
            if (group == 0 || group == ~uint64_t{0}) {
                if (out)
                    out[x0 >> 3] = group ? 0xFF : 0;
                continue;
            }
        }
        uint8_t bits = 0;
        for (int x = x0; x < x1; ++x) {
            const int v = row[x];
            const int now = v >= 128 ? 255 : 0;
            row[x] = uint8_t(now);
            if (now)
                bits |= uint8_t(0x80 >> (x & 7));
            const int e = v - now;
            // The last column drops its whole error, which also keeps x + 1 inside the row; the
            // last stored row drops all its errors, even the share for the right.
            if (!next || x == width - 1 || e == 0)
                continue;
            add(row[x + 1], e, 7);
            add(next[x], e, 5);
            add(next[x + 1], e, 1);
            if (x > 0)
                add(next[x - 1], e, 3);
        }
        if (out)
            out[x0 >> 3] = bits;
    }
}

}  // namespace

void DitherFloydSteinberg(std::vector<uint8_t>& grey, int width, int height) {
    const size_t stride = (size_t(width) + 3) & ~size_t{3};
    // Row y has to be finished before y + 1 starts, as it is still adding error to it.
    for (int y = 0; y < height; ++y) {
        uint8_t* row = grey.data() + size_t(y) * stride;
        ditherRow(row, y + 1 < height ? row + stride : nullptr, width, nullptr);
    }
}

void PackMonochromeDib(const std::vector<uint8_t>& grey, int width, int height,
                       std::vector<uint8_t>* info, std::vector<uint8_t>* out) {
    const size_t stride = (size_t(width) + 3) & ~size_t{3};
    const uint32_t outStride = DibImageSize(width, 1, 1);
    out->assign(size_t(outStride) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = grey.data() + size_t(y) * stride;
        uint8_t* o = out->data() + size_t(y) * outStride;
        // Only an exact 255 sets a bit, so the plane has to be dithered first; a grey of 254 would
        // come out black.
        for (int x = 0; x < width; ++x)
            if (in[x] == 255)
                o[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    BITMAPINFOHEADER h{40, width, height, 1, 1, BI_RGB, outStride * uint32_t(height), 0, 0, 2, 0};
    // 40 bytes of header and two 4-byte colours: the zero fill makes entry 0 black, and the bytes
    // from 44 make entry 1 white.
    info->assign(48, 0);
    std::memcpy(info->data(), &h, 40);
    std::memset(info->data() + 44, 255, 4);
}

void GreyPlane(const uint8_t* rows24, int width, int height, bool inverted,
               std::vector<uint8_t>* grey) {
    const GreyProducts& k = greyProducts();
    const size_t inStride = DibImageSize(width, 1, 24), stride = (size_t(width) + 3) & ~size_t{3};
    grey->assign(stride * size_t(height), 0);
    // XOR with 0xFF equals 255 - v for a byte, so one loop serves both cases.
    const uint8_t flip = inverted ? 0xFF : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rows24 + size_t(y) * inStride;
        uint8_t* g = grey->data() + size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3)
            g[x] = k.grey(p[2] ^ flip, p[1] ^ flip, p[0] ^ flip);
    }
}

void GreyRowOfInverted(const uint32_t* pixels, int width, uint8_t* grey) {
    const GreyProducts& k = greyProducts();
    // The cache starts with a true pair, white and its inverted grey 0. Red, 0xFF0000, inverts to
    // (0, 255, 255) and gives 178.
    uint32_t last = 0xFFFFFF;
    uint8_t lastGrey = 0;
    auto one = [&](int x) {
        const uint32_t p = pixels[x] & 0xFFFFFF;
        if (p != last) {
            last = p;
            lastGrey = k.grey(255 - (p >> 16), 255 - ((p >> 8) & 0xFF), 255 - (p & 0xFF));
        }
        grey[x] = lastGrey;
    };
    // Paper is white, its grey 0: four white pixels at a time.
    constexpr uint64_t kTwoWhite = 0x00FFFFFF00FFFFFF;
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        uint64_t a, b;
        std::memcpy(&a, pixels + x, 8);
        std::memcpy(&b, pixels + x + 2, 8);
        // The mask ignores the top byte of each word. Skipping leaves last and lastGrey alone, and
        // they still belong together.
        if ((a & kTwoWhite) == kTwoWhite && (b & kTwoWhite) == kTwoWhite) {
            std::memset(grey + x, 0, 4);
            continue;
        }
        for (int i = 0; i < 4; ++i) one(x + i);
    }
    for (; x < width; ++x) one(x);
}

void DitherToFaxStrip(int width, int height,
                      const std::function<void(int storedRow, uint8_t* grey)>& greyRow,
                      std::vector<uint8_t>* strip) {
    const size_t outStride = DibImageSize(width, 1, 1);
    strip->resize(outStride * size_t(std::max(height, 0)));
    std::vector<uint8_t> a(size_t(width) + 8), b(size_t(width) + 8);
    uint8_t* row = a.data();
    uint8_t* next = b.data();
    if (height > 0)
        greyRow(0, row);
    for (int y = 0; y < height; ++y) {
        const bool last = y + 1 == height;
        // The next row has to be loaded before this one is dithered, because this one's errors are
        // added to it; loading it later would wipe them out.
        if (!last)
            greyRow(y + 1, next);
        uint8_t* out = strip->data() + size_t(height - 1 - y) * outStride;
        // ditherRow writes only the bytes that hold pixels; padding after them could otherwise
        // keep what an earlier use of strip left there.
        std::memset(out, 0, outStride);
        ditherRow(row, last ? nullptr : next, width, out);
        std::swap(row, next);
    }
}

bool RGB21HiQuality(const BITMAPINFOHEADER& in, const uint8_t* rows24, std::vector<uint8_t>* info,
                    std::vector<uint8_t>* out) {
    if (in.biBitCount != 24 || !rows24 || in.biWidth <= 0 || in.biHeight <= 0)
        return false;
    std::vector<uint8_t> grey;
    GreyPlane(rows24, in.biWidth, in.biHeight, false, &grey);
    DitherFloydSteinberg(grey, in.biWidth, in.biHeight);
    PackMonochromeDib(grey, in.biWidth, in.biHeight, info, out);
    return true;
}

bool JpegFile::FlipRows(uint8_t* rows, size_t rowBytes, size_t rowCount) {
    if (!rows)
        return false;
    // An odd count leaves the middle row in place: of 5 rows, 0 and 4 swap, then 1 and 3.
    for (size_t i = 0; i < rowCount / 2; ++i)
        std::swap_ranges(rows + i * rowBytes, rows + (i + 1) * rowBytes,
                         rows + (rowCount - 1 - i) * rowBytes);
    return true;
}
