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
    // Borrowed from the caller for the length of one transfer; nothing here copies or frees it.
    const BYTE* bits = nullptr;
    int width = 0;
    int height = 0;  // rows, positive
    bool bottomUp = true;
    int depth = 0;
    size_t stride = 0;
    UINT firstScan = 0;  // memory row of bits[0]
    UINT scans = 0;
    // Left empty at 24 bits. At the other depths it holds two to the power of depth entries, so
    // whatever index a pixel's bits can form lies inside it.
    std::vector<uint32_t> table;
};

// Checks the header and fills out, which is written only once the checks have passed. Table
// colours go through dcPixel, so the palette selected in the context at the time of the call
// decides them.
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
    // Rows are padded to whole groups of four bytes. A 24-bit row 3 pixels wide has 72 bits, (72 +
    // 31) / 32 gives 3 groups, so the stride is 12 bytes.
    out->stride = ((static_cast<size_t>(h.biWidth) * depth + 31) / 32) * 4;
    out->firstScan = firstScan;
    out->scans = scans;
    if (depth <= 8) {
        const size_t implied = size_t{1} << depth;
        // A zero biClrUsed stands for the full table of the depth, 16 colours at 4 bits.
        const size_t used = h.biClrUsed ? h.biClrUsed : implied;
        const auto* colours =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + h.biSize);
        // Every index starts as black, so a pixel whose index lies past a short colour table
        // paints black instead of reading beyond the table.
        out->table.assign(implied, dcPixel(dc, RGB(0, 0, 0)) & 0xFFFFFF);
        // Both limits matter: used may be below implied for a short table, or above it when the
        // header claims more colours than the depth can index.
        for (size_t i = 0; i < used && i < implied; ++i)
            out->table[i] =
                dcPixel(dc, RGB(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue)) &
                0xFFFFFF;
    }
    return true;
}

// The memory row of a row counted from the top of the picture.
int memoryRow(const DibSource& s, int rowFromTop) {
    // In a bottom-up picture of 10 rows, row 0 from the top is the last one in memory, row 9.
    return s.bottomUp ? s.height - 1 - rowFromTop : rowFromTop;
}

// Sets destination pixels (x + i, y + j) for i < w, j < h from source column
// columnOf(i) of the picture's row rowOf(j), counted from its top. Columns
// are worked out once and palette colours turned into device pixels once.
template <class ColumnOf, class RowOf>
void paint(Dc& dc, const DibSource& s, int x, int y, int w, int h, ColumnOf columnOf, RowOf rowOf) {
    // The caller must have checked that the context holds a bitmap, and must pass w and h that are
    // not negative. x and y are already device coordinates.
    Bitmap& d = *dc.bitmap;
    const Clip clip(dc);
    std::vector<int> columns(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) columns[static_cast<size_t>(i)] = columnOf(i);
    // The second conversion fits each table colour to this bitmap, whose own colours may be fewer
    // or just black and white.
    std::vector<uint32_t> device(s.table.size());
    for (size_t k = 0; k < s.table.size(); ++k)
        device[k] = devicePixel(d, colorOfPixel(s.table[k]));
    // The loop writes to the pixel memory behind cairo's back, so pending drawing has to land
    // first, and the surface is marked dirty afterwards so that cairo drops what it had cached.
    cairo_surface_flush(d.surface);
    for (int j = 0; j < h; ++j) {
        const int dy = y + j;
        const int rowFromTop = rowOf(j);
        // A row above the picture becomes -1, which fails the firstScan test below and is skipped.
        const int m = rowFromTop >= 0 ? memoryRow(s, rowFromTop) : -1;
        // Only rows held in this band are painted. With firstScan 8 and scans 4 those are memory
        // rows 8 to 11; the rest keep what the destination had.
        if (dy < 0 || dy >= d.height || m < static_cast<int>(s.firstScan) ||
            m >= static_cast<int>(s.firstScan + s.scans) || m >= s.height)
            continue;
        // bits starts at the band and not at the picture, so memory row 9 of a band from row 8 is
        // one stride in.
        const BYTE* row = s.bits + static_cast<size_t>(m - s.firstScan) * s.stride;
        uint32_t* out = d.row(dy);
        clip.eachRun(dy, x, x + w, [&](int first, int last) {
            for (int dx = first; dx < last; ++dx) {
                // dx counts surface columns, while columns is indexed from the left edge of the
                // destination.
                const int sx = columns[static_cast<size_t>(dx - x)];
                if (sx < 0 || sx >= s.width)
                    continue;
                switch (s.depth) {
                    case 1:
                        // The leftmost pixel sits in the highest bit. Column 10 is in byte 1,
                        // shifted right by 7 - 2 = 5.
                        out[dx] = device[(row[sx >> 3] >> (7 - (sx & 7))) & 1];
                        break;
                    case 4:
                        // Even columns take the high half of the byte, odd ones the low half:
                        // column 5 is the low half of byte 2.
                        out[dx] = device[(row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF];
                        break;
                    case 8:
                        out[dx] = device[row[sx]];
                        break;
                    default: {
                        // The three bytes are stored blue, green, red, so they are handed to RGB
                        // in reverse.
                        const BYTE* p = row + static_cast<size_t>(sx) * 3;
                        // With no table at this depth, both conversions run for each pixel
                        // painted.
                        out[dx] = devicePixel(
                            d, colorOfPixel(dcPixel(dc, RGB(p[2], p[1], p[0])) & 0xFFFFFF));
                    }
                }
            }
        });
    }
    cairo_surface_mark_dirty(d.surface);
}

}  // namespace

// The answer is the number of lines offered, not of rows painted, so a band that is wholly clipped
// away still counts as done.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* bmi,
                      UINT usage) {
    Dc* dc = dcFrom(hdc);
    DibSource s;
    // readSource comes last because it resolves colours through the context and so needs a valid
    // one.
    if (!dc || !dc->bitmap || !readSource(*dc, bits, bmi, usage, startScan, lines, &s))
        return 0;
    if (dc->recorder) {
        // The bands of a banded transfer each come as a picture of their own.
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        // Turns ySrc into a row from the top: with a height of 100, ySrc 10 and 20 rows, the part
        // begins at row 70.
        const int top = s.bottomUp ? s.height - ySrc - h : ySrc;
        return recordDib(*dc, RECT{xDest, yDest, xDest + w, yDest + h},
                         RECT{xSrc, top, xSrc + w, top + h}, bits, bmi, usage, startScan, lines,
                         SRCCOPY)
                   ? static_cast<int>(lines)
                   : 0;
    }
    // The origins are applied to direct painting only; the recorder above was given the
    // coordinates as the caller passed them.
    const POINT shift = originShift(*dc);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // ySrc counts from the bottom for a bottom-up picture, from the top else.
    const int topRow = s.bottomUp ? s.height - ySrc - h : ySrc;
    paint(
        *dc, s, xDest + shift.x, yDest + shift.y, w, h, [&](int i) { return xSrc + i; },
        [&](int j) { return topRow + j; });
    return static_cast<int>(lines);
}

// Copies only with SRCCOPY and only with positive sizes, so a mirrored transfer with a negative
// width or height returns 0.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT usage,
                  DWORD rop) {
    Dc* dc = dcFrom(hdc);
    DibSource s;
    if (!dc || !dc->bitmap || rop != SRCCOPY || destWidth <= 0 || destHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0)
        return 0;
    // The whole picture is passed as a single band starting at row 0. A null bmi gives 0 rows here
    // and is then refused by readSource.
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
    paint(
        *dc, s, xDest + shift.x, yDest + shift.y, destWidth, destHeight,
        [&](int i) {
            // The odd factor 2i + 1 aims at pixel centres. Stretching 2 columns to 4 gives 2/8,
            // 6/8, 10/8 and 14/8, so source columns 0, 0, 1, 1. The 64-bit products keep large
            // sizes from overflowing.
            return xSrc + static_cast<int>((2LL * i + 1) * srcWidth / (2LL * destWidth));
        },
        [&](int j) {
            return topRow + static_cast<int>((2LL * j + 1) * srcHeight / (2LL * destHeight));
        });
    return destHeight;
}
