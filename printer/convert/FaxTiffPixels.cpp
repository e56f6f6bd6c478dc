// The fax page's pixels: turning landscape pages, the dither and the row
// order of the strip.
#include <algorithm>
#include <cstring>

#include "printer/convert/FaxTiff.h"
#include "printer/convert/PageRender.h"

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

void DitherFloydSteinberg(std::vector<uint8_t>& grey, int width, int height) {
    const size_t stride = (size_t(width) + 3) & ~size_t{3};
    // Quotients truncate toward zero; a sum is clamped on the side the error
    // pushes it.
    auto add = [](uint8_t& v, int e, int part) {
        const int sum = v + e * part / 16;
        v = uint8_t(e < 0 ? std::max(sum, 0) : std::min(sum, 255));
    };
    for (int y = 0; y < height; ++y) {
        uint8_t* row = grey.data() + size_t(y) * stride;
        uint8_t* next = y + 1 < height ? row + stride : nullptr;
        for (int x = 0; x < width; ++x) {
            const int v = row[x];
            const int now = v >= 128 ? 255 : 0;
            row[x] = uint8_t(now);
            const int e = v - now;
            if (!next || x == width - 1 || e == 0)
                continue;
            add(row[x + 1], e, 7);
            add(next[x], e, 5);
            add(next[x + 1], e, 1);
            if (x > 0)
                add(next[x - 1], e, 3);
        }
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
        for (int x = 0; x < width; ++x)
            if (in[x] == 255)
                o[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    BITMAPINFOHEADER h{40, width, height, 1, 1, BI_RGB, outStride * uint32_t(height), 0, 0, 2, 0};
    info->assign(48, 0);
    std::memcpy(info->data(), &h, 40);
    std::memset(info->data() + 44, 255, 4);
}

void GreyPlane(const uint8_t* rows24, int width, int height, bool inverted,
               std::vector<uint8_t>* grey) {
    // The weights' products of every byte value, so each grey is the sum
    // of the same three doubles the formula gives.
    static const struct Products {
        double r[256], g[256], b[256];
        Products() {
            for (int v = 0; v < 256; ++v) {
                r[v] = 0.299 * v;
                g[v] = 0.587 * v;
                b[v] = 0.114 * v;
            }
        }
    } k;
    const size_t inStride = DibImageSize(width, 1, 24), stride = (size_t(width) + 3) & ~size_t{3};
    grey->assign(stride * size_t(height), 0);
    const uint8_t flip = inverted ? 0xFF : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rows24 + size_t(y) * inStride;
        uint8_t* g = grey->data() + size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3)
            g[x] = uint8_t(k.r[p[2] ^ flip] + k.g[p[1] ^ flip] + k.b[p[0] ^ flip]);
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
    for (size_t i = 0; i < rowCount / 2; ++i)
        std::swap_ranges(rows + i * rowBytes, rows + (i + 1) * rowBytes,
                         rows + (rowCount - 1 - i) * rowBytes);
    return true;
}
