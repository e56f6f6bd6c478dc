// Packed-DIB transfers onto a context: SetDIBitsToDevice and StretchDIBits.
#include <vector>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiRecorder.h"

using namespace vplat::gdi;

namespace {

// A bottom-up or top-down BI_RGB DIB of 1, 4, 8 or 24 bits, its colours
// already turned into the destination's pixels.
struct DibSource {
    const BYTE* bits = nullptr;
    int width = 0;
    int height = 0;  // rows, positive
    bool bottomUp = true;
    int depth = 0;
    size_t stride = 0;
    UINT firstScan = 0;  // memory row of bits[0]
    UINT scans = 0;
    std::vector<uint32_t> table;

    // The destination pixel of column x of memory row m; false outside.
    bool pixel(const Dc& dc, int x, int m, uint32_t* out) const {
        if (x < 0 || x >= width || m < static_cast<int>(firstScan) ||
            m >= static_cast<int>(firstScan + scans) || m >= height)
            return false;
        const BYTE* row = bits + static_cast<size_t>(m - firstScan) * stride;
        switch (depth) {
            case 1:
                *out = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
                return true;
            case 4:
                *out = table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                return true;
            case 8:
                *out = table[row[x]];
                return true;
            default: {
                const BYTE* p = row + static_cast<size_t>(x) * 3;
                *out = dcPixel(dc, RGB(p[2], p[1], p[0])) & 0xFFFFFF;
                return true;
            }
        }
    }
};

bool readSource(const Dc& dc, const void* bits, const BITMAPINFO* bmi, UINT usage, UINT firstScan,
                UINT scans, DibSource* out) {
    if (!bits || !bmi || usage != DIB_RGB_COLORS || bmi->bmiHeader.biSize < 40 ||
        bmi->bmiHeader.biCompression != BI_RGB)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    const int depth = h.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return false;
    if (h.biWidth <= 0 || h.biHeight == 0)
        return false;
    out->bits = static_cast<const BYTE*>(bits);
    out->width = h.biWidth;
    out->height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
    out->bottomUp = h.biHeight > 0;
    out->depth = depth;
    out->stride = ((static_cast<size_t>(h.biWidth) * depth + 31) / 32) * 4;
    out->firstScan = firstScan;
    out->scans = scans;
    if (depth <= 8) {
        const size_t implied = size_t{1} << depth;
        const size_t used = h.biClrUsed ? h.biClrUsed : implied;
        const auto* colours =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + h.biSize);
        out->table.assign(implied, dcPixel(dc, RGB(0, 0, 0)) & 0xFFFFFF);
        for (size_t i = 0; i < used && i < implied; ++i)
            out->table[i] =
                dcPixel(dc, RGB(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue)) &
                0xFFFFFF;
    }
    return true;
}

// The memory row of a row counted from the top of the picture.
int memoryRow(const DibSource& s, int rowFromTop) {
    return s.bottomUp ? s.height - 1 - rowFromTop : rowFromTop;
}

// Sets destination pixels (x + i, y + j) for i < w, j < h from at(i, j),
// which gives the source column and the row from the top of the picture.
template <class At>
void paint(Dc& dc, const DibSource& s, int x, int y, int w, int h, At at) {
    Bitmap& d = *dc.bitmap;
    const Clip clip(dc);
    cairo_surface_flush(d.surface);
    for (int j = 0; j < h; ++j) {
        const int dy = y + j;
        if (dy < 0 || dy >= d.height)
            continue;
        clip.eachRun(dy, x, x + w, [&](int first, int last) {
            for (int dx = first; dx < last; ++dx) {
                int sx = 0, rowFromTop = 0;
                at(dx - x, j, &sx, &rowFromTop);
                uint32_t px = 0;
                if (rowFromTop >= 0 && s.pixel(dc, sx, memoryRow(s, rowFromTop), &px))
                    d.row(dy)[dx] = devicePixel(d, colorOfPixel(px));
            }
        });
    }
    cairo_surface_mark_dirty(d.surface);
}

}  // namespace

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* bmi,
                      UINT usage) {
    Dc* dc = dcFrom(hdc);
    DibSource s;
    if (!dc || !dc->bitmap || !readSource(*dc, bits, bmi, usage, startScan, lines, &s))
        return 0;
    if (dc->recorder) {
        // The bands of a banded transfer each come as a picture of their own.
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        const int top = s.bottomUp ? s.height - ySrc - h : ySrc;
        return recordDib(*dc, RECT{xDest, yDest, xDest + w, yDest + h},
                         RECT{xSrc, top, xSrc + w, top + h}, bits, bmi, usage, startScan, lines,
                         SRCCOPY)
                   ? static_cast<int>(lines)
                   : 0;
    }
    const POINT shift = originShift(*dc);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // ySrc counts from the bottom for a bottom-up picture, from the top else.
    const int topRow = s.bottomUp ? s.height - ySrc - h : ySrc;
    paint(*dc, s, xDest + shift.x, yDest + shift.y, w, h, [&](int i, int j, int* sx, int* sy) {
        *sx = xSrc + i;
        *sy = topRow + j;
    });
    return static_cast<int>(lines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT usage,
                  DWORD rop) {
    Dc* dc = dcFrom(hdc);
    DibSource s;
    if (!dc || !dc->bitmap || rop != SRCCOPY || destWidth <= 0 || destHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0)
        return 0;
    const UINT rows = static_cast<UINT>(
        bmi ? (bmi->bmiHeader.biHeight < 0 ? -bmi->bmiHeader.biHeight : bmi->bmiHeader.biHeight)
            : 0);
    if (!readSource(*dc, bits, bmi, usage, 0, rows, &s))
        return 0;
    if (dc->recorder) {
        const int top = s.bottomUp ? s.height - ySrc - srcHeight : ySrc;
        return recordDib(*dc, RECT{xDest, yDest, xDest + destWidth, yDest + destHeight},
                         RECT{xSrc, top, xSrc + srcWidth, top + srcHeight}, bits, bmi, usage, 0,
                         rows, rop)
                   ? destHeight
                   : 0;
    }
    const POINT shift = originShift(*dc);
    const int topRow = s.bottomUp ? s.height - ySrc - srcHeight : ySrc;
    paint(*dc, s, xDest + shift.x, yDest + shift.y, destWidth, destHeight,
          [&](int i, int j, int* sx, int* sy) {
              *sx = xSrc + static_cast<int>((2LL * i + 1) * srcWidth / (2LL * destWidth));
              *sy = topRow + static_cast<int>((2LL * j + 1) * srcHeight / (2LL * destHeight));
          });
    return destHeight;
}
