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
    auto spread = [&](int x, int y, int e, int part) {
        uint8_t& v = grey[size_t(y) * stride + size_t(x)];
        const int sum = v + e * part / 16;
        v = uint8_t(e < 0 ? std::max(sum, 0) : std::min(sum, 255));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t& v = grey[size_t(y) * stride + size_t(x)];
            const int now = v >= 128 ? 255 : 0;
            const int e = v - now;
            v = uint8_t(now);
            if (y == height - 1 || x == width - 1)
                continue;
            spread(x + 1, y, e, 7);
            spread(x, y + 1, e, 5);
            spread(x + 1, y + 1, e, 1);
            if (x > 0)
                spread(x - 1, y + 1, e, 3);
        }
}

void PackMonochromeDib(const std::vector<uint8_t>& grey, int width, int height,
                       std::vector<uint8_t>* info, std::vector<uint8_t>* out) {
    const size_t stride = (size_t(width) + 3) & ~size_t{3};
    const uint32_t outStride = DibImageSize(width, 1, 1);
    out->assign(size_t(outStride) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * stride + size_t(x)] == 255)
                (*out)[size_t(y) * outStride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    BITMAPINFOHEADER h{40, width, height, 1, 1, BI_RGB, outStride * uint32_t(height), 0, 0, 2, 0};
    info->assign(48, 0);
    std::memcpy(info->data(), &h, 40);
    std::memset(info->data() + 44, 255, 4);
}

bool RGB21HiQuality(const BITMAPINFOHEADER& in, const uint8_t* rows24, std::vector<uint8_t>* info,
                    std::vector<uint8_t>* out) {
    if (in.biBitCount != 24 || !rows24 || in.biWidth <= 0 || in.biHeight <= 0)
        return false;
    const int w = in.biWidth, h = in.biHeight;
    const size_t inStride = DibImageSize(w, 1, 24), stride = (size_t(w) + 3) & ~size_t{3};
    std::vector<uint8_t> grey(stride * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = rows24 + size_t(y) * inStride + size_t(x) * 3;
            grey[size_t(y) * stride + size_t(x)] =
                uint8_t(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]);
        }
    DitherFloydSteinberg(grey, w, h);
    PackMonochromeDib(grey, w, h, info, out);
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
