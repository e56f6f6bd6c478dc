// Pictures handed to a recording context's recorder as packed DIBs.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiRecorder.h"

namespace vplat::gdi {

namespace {

// Lays out a packed DIB: a 40-byte header, the colour table, then zeroed rows for the caller to
// fill. The positive biHeight declares the rows bottom-up, so callers must store the lowest row
// first. colours is read only when entries is not zero.
std::vector<BYTE> dibHeader(int width, int rows, int depth, const RGBQUAD* colours, size_t entries,
                            size_t stride) {
    std::vector<BYTE> dib(40 + entries * 4 + stride * size_t(rows), 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = rows;
    h.biPlanes = 1;
    h.biBitCount = WORD(depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(stride * size_t(rows));
    h.biClrUsed = DWORD(entries);
    std::memcpy(dib.data(), &h, 40);
    if (entries)
        std::memcpy(dib.data() + 40, colours, entries * 4);
    return dib;
}

}  // namespace

bool recordDib(Dc& dc, const RECT& dest, const RECT& src, const void* bits, const BITMAPINFO* bmi,
               UINT usage, UINT firstScan, UINT scans, DWORD rop) {
    if (!dc.recorder || !bits || !bmi || usage != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    const int depth = h.biBitCount;
    // A negative biHeight marks a top-down picture; its size is the row count either way.
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biWidth <= 0 || height == 0 || scans == 0 || firstScan >= UINT(height))
        return false;
    // The band is cut to the picture: with height 100, firstScan 90 and scans 20, only 10 rows are
    // read.
    scans = std::min<UINT>(scans, UINT(height) - firstScan);
    // A biClrUsed of zero means a full table, so 4 bits give 16 entries; a larger count than the
    // depth can index is capped. Above 8 bits no table is copied.
    const size_t entries =
        depth <= 8 ? (h.biClrUsed ? std::min<size_t>(h.biClrUsed, 1u << depth) : size_t{1} << depth)
                   : 0;
    // DIB rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const size_t stride = ((size_t(h.biWidth) * depth + 31) / 32) * 4;
    const auto* colours =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + h.biSize);
    std::vector<BYTE> dib = dibHeader(h.biWidth, int(scans), depth, colours, entries, stride);
    BYTE* rows = dib.data() + 40 + entries * 4;
    const BYTE* in = static_cast<const BYTE*>(bits);
    const bool bottomUp = h.biHeight > 0;
    for (UINT m = 0; m < scans; ++m) {
        // Top-down rows are copied in reverse, since the header promises bottom-up ones: three
        // scans are read as 2, 1, 0.
        const UINT from = bottomUp ? m : scans - 1 - m;
        std::memcpy(rows + size_t(m) * stride, in + size_t(from) * stride, stride);
    }
    // The band's top row in the whole picture; a one-to-one transfer keeps
    // only the rows the band has.
    const int bandTop = bottomUp ? height - int(firstScan + scans) : int(firstScan);
    RECT s{src.left, src.top - bandTop, src.right, src.bottom - bandTop};
    RECT d = dest;
    if (d.bottom - d.top == s.bottom - s.top) {
        // With a bottom-up height of 100, firstScan 20 and scans 30, bandTop is 50, so source rows
        // 40 to 90 become -10 to 40. Ten rows are cut at each end, from source and destination
        // alike, leaving 0 to 30.
        const int cutTop = std::max<int>(0, -s.top),
                  cutBottom = std::max<int>(0, s.bottom - int(scans));
        s.top += cutTop;
        d.top += cutTop;
        s.bottom -= cutBottom;
        d.bottom -= cutBottom;
        // The source rectangle misses this band altogether; that counts as handled, with nothing
        // recorded.
        if (s.bottom <= s.top)
            return true;
    }
    dc.recorder->picture(d, s, dib, rop);
    return true;
}

BOOL recordBlit(HDC hdest, const RECT& destRect, HDC hsrc, const RECT& srcRect, DWORD rop) {
    Dc* dest = dcFrom(hdest);
    Dc* src = dcFrom(hsrc);
    if (!dest || !dest->recorder || !src || !src->bitmap)
        return FALSE;
    const Bitmap& bm = *src->bitmap;
    // The source corners may come in either order; the box is then kept inside the bitmap so that
    // the row reads below stay in bounds.
    const int left = std::max<int>(0, std::min(srcRect.left, srcRect.right));
    const int right = std::min<int>(bm.width, std::max(srcRect.left, srcRect.right));
    const int top = std::max<int>(0, std::min(srcRect.top, srcRect.bottom));
    const int bottom = std::min<int>(bm.height, std::max(srcRect.top, srcRect.bottom));
    if (left >= right || top >= bottom)
        return FALSE;
    const int w = right - left, rows = bottom - top;
    const size_t stride = ((size_t(w) * 24 + 31) / 32) * 4;
    std::vector<BYTE> dib = dibHeader(w, rows, 24, nullptr, 0, stride);
    BYTE* out = dib.data() + 40;
    cairo_surface_flush(bm.surface);
    for (int y = 0; y < rows; ++y) {
        // Starts at the lowest source row, as the bottom-up form needs.
        const uint32_t* row = bm.row(bottom - 1 - y);
        BYTE* o = out + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[left + x];
            // A 24-bit DIB pixel is stored blue, green, red, taken here from the low byte of the
            // pixel upwards.
            o[3 * x] = BYTE(p);
            o[3 * x + 1] = BYTE(p >> 8);
            o[3 * x + 2] = BYTE(p >> 16);
        }
    }
    dest->recorder->picture(destRect, RECT{0, 0, w, rows}, dib, rop);
    return TRUE;
}

}  // namespace vplat::gdi
