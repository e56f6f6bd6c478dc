/*
 * Creates bitmaps and moves pixels between them and the program's memory. Pixels are 32-bit words
 * in a cairo surface, with red, green and blue in the low three bytes, whatever depth the bitmap
 * reports. The creators take a bitmap from newBitmap, fill or mark it if needed and return it
 * through handOut. Because the words are accessed directly, cairo_surface_flush comes before
 * reading what cairo may have drawn, and cairo_surface_mark_dirty follows direct writes.
 */
#include <cstring>

#include "platform/gdi/GdiClip.h"
#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win32/LastError.h"

using namespace vplat::gdi;

namespace {

// Common end of the creators, which pass on newBitmap's result unchecked: null becomes the error
// code here. The handle is the object's own address, registered before it is given out.
HBITMAP handOut(Bitmap* bm) {
    if (!bm) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    registerObject(bm);
    return reinterpret_cast<HBITMAP>(bm);
}

// Drops the top byte, which carries no colour. The caller flushes the surface first and keeps x
// and y inside the bitmap.
uint32_t pixelAt(const Bitmap& bm, int x, int y) {
    return bm.row(y)[x] & 0xFFFFFFu;
}

// Weighted brightness against a mid-grey threshold; the weights add up to 1000, so grey 128 gives
// exactly 128000 and is white, while grey 127 is black. Pure green (149685) is white, pure red
// (76245) black.
bool isWhite(uint32_t pixel) {
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r * 299 + g * 587 + b * 114 >= 128000;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    if (planes != 1 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) ||
        (bits && (bitCount == 4 || bitCount == 8))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Bitmap* bm = newBitmap(width, height, static_cast<int>(bitCount));
    if (bm && bits) {
        // Device-dependent rows: top-down, each padded to a 2-byte boundary.
        const auto* src = static_cast<const BYTE*>(bits);
        // Rounds the row up to whole 16-bit words: 17 pixels at 1 bit take 4 bytes, 3 pixels at 24
        // bits take 10 although 9 are used.
        const size_t stride = ((static_cast<size_t>(width) * bitCount + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const BYTE* s = src + stride * static_cast<size_t>(y);
            uint32_t* d = bm->row(y);
            for (int x = 0; x < width; ++x) {
                if (bitCount == 1) {
                    d[x] = (s[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFu : 0u;
                } else {
                    // Bytes come as blue, green, red; at 32 bits the fourth is skipped.
                    const BYTE* p = s + static_cast<size_t>(x) * (bitCount / 8);
                    d[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                }
            }
        }
        cairo_surface_mark_dirty(bm->surface);
    }
    return handOut(bm);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool mono = dc->bitmap && dc->bitmap->monochrome();
    // The selected bitmap decides the depth: 4 and 8 are kept, 24 becomes 32, and a context
    // without a bitmap counts as 32.
    const int depth = dc->bitmap ? dc->bitmap->bitsPixel : 32;
    Bitmap* bm = newBitmap(width, height, mono ? 1 : (depth == 4 || depth == 8 ? depth : 32));
    if (bm && dc->bitmap && !dc->bitmap->deviceColours.empty())
        bm->deviceColours = dc->bitmap->deviceColours;
    return handOut(bm);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    // Cleared before the checks, so a failed call leaves no stale pointer behind.
    if (bits)
        *bits = nullptr;
    const BITMAPINFOHEADER* h = bmi ? &bmi->bmiHeader : nullptr;
    // A top-down 32-bit DIB has the rows and words of the cairo surface.
    if (!h || !bits || section || offset || usage != DIB_RGB_COLORS ||
        h->biSize < sizeof(BITMAPINFOHEADER) || h->biPlanes != 1 || h->biBitCount != 32 ||
        h->biCompression != BI_RGB || h->biWidth <= 0 || h->biHeight >= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // biHeight is negative here, as the check above demands, so the sign is turned for newBitmap.
    Bitmap* bm = newBitmap(h->biWidth, -h->biHeight, 32);
    if (bm) {
        bm->section = true;
        *bits = cairo_image_surface_get_data(bm->surface);
    }
    return handOut(bm);
}

BOOL GdiFlush() {
    flushSections();
    return TRUE;
}

// Pixels outside the clip can be neither read nor set through the context.
COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* dc = dcFrom(hdc);
    // No other bounds check precedes the access to row(y)[x], so the clip must not contain points
    // off the bitmap.
    if (!dc || !dc->bitmap || !Clip(*dc).contains(x, y))
        return CLR_INVALID;
    // Finishes pending cairo drawing, which might otherwise be missing from the words read next.
    cairo_surface_flush(dc->bitmap->surface);
    return colorOfPixel(pixelAt(*dc->bitmap, x, y));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !Clip(*dc).contains(x, y))
        return CLR_INVALID;
    Bitmap& bm = *dc->bitmap;
    cairo_surface_flush(bm.surface);
    const uint32_t pixel = dcPixel(*dc, color);
    bm.row(y)[x] = pixel;
    cairo_surface_mark_dirty(bm.surface);
    // Derived from the stored word and not from color, so the caller sees any change dcPixel made.
    return colorOfPixel(pixel);
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi,
              UINT usage) {
    Bitmap* bm = bitmapFrom(hbm);
    if (!dcFrom(hdc) || !bm || !bmi || usage != DIB_RGB_COLORS ||
        bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    // Header query: describes the bitmap at its own depth, bottom-up, and returns 1 as a sign of
    // success, not as a row count.
    if (!bits && h.biBitCount == 0) {
        h.biWidth = bm->width;
        h.biHeight = bm->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bm->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage =
            static_cast<DWORD>(((bm->width * bm->bitsPixel + 31) / 32) * 4 * bm->height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    const int bitCount = h.biBitCount;
    if ((bitCount != 1 && bitCount != 24 && bitCount != 32) || h.biCompression != BI_RGB ||
        h.biWidth <= 0 || h.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool bottomUp = h.biHeight > 0;
    const int outHeight = bottomUp ? h.biHeight : -h.biHeight;
    const int outWidth = h.biWidth;
    // DIB rows are padded to 4 bytes, unlike the 2 of CreateBitmap: 33 pixels at 1 bit take 8
    // bytes.
    const size_t stride = ((static_cast<size_t>(outWidth) * bitCount + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(outHeight));
    // The order matches the bits written below, where white sets a bit. bmi needs room for two
    // colour entries.
    if (bitCount == 1) {
        bmi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        (&bmi->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
    }
    // Without a buffer the call ends once the image size and any colour table are filled in.
    if (!bits)
        return 1;
    cairo_surface_flush(bm->surface);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        // Scan line numbers count from the bottom of the picture.
        const int scan = static_cast<int>(start + i);
        if (scan >= outHeight)
            break;
        // With outHeight 10 and start 2 the first scan is 2 and y is 7. Counting from outHeight
        // keeps the tops of picture and bitmap aligned when their heights differ.
        const int y = outHeight - 1 - scan;  // picture row, top-down
        const size_t storedRow = bottomUp ? i : static_cast<size_t>(outHeight - 1 - scan);
        BYTE* d = static_cast<BYTE*>(bits) + stride * storedRow;
        // Taken when the bitmap covers the full output row. All of its bytes are then overwritten,
        // as 32-bit rows have no padding, so the clearing further down is not needed.
        if (bitCount == 32 && y < bm->height && outWidth <= bm->width) {
            // The surface's words are the DIB's blue, green, red and a zero.
            const uint32_t* row = bm->row(y);
            int x = 0;
            // Two pixels at a time, with the unused byte of both masked off; a width of 5 makes
            // two pairs and leaves one pixel for the step after the loop. memcpy spares the
            // caller's buffer any alignment demand.
            for (; x + 2 <= outWidth; x += 2) {
                uint64_t two;
                std::memcpy(&two, row + x, 8);
                two &= 0x00FFFFFF00FFFFFFu;
                std::memcpy(d + size_t(x) * 4, &two, 8);
            }
            if (x < outWidth) {
                const uint32_t p = row[x] & 0xFFFFFFu;
                std::memcpy(d + size_t(x) * 4, &p, 4);
            }
            ++copied;
            continue;
        }
        // Leaves padding and whatever lies beyond the bitmap zero, and lets the 1-bit branch set
        // white bits without clearing black ones.
        std::memset(d, 0, stride);
        if (y < bm->height) {
            const int w = std::min(outWidth, bm->width);
            const uint32_t* row = bm->row(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x] & 0xFFFFFFu;
                if (bitCount == 1) {
                    if (isWhite(p))
                        d[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
                } else {
                    BYTE* q = d + static_cast<size_t>(x) * (bitCount / 8);
                    q[0] = static_cast<BYTE>(p);
                    q[1] = static_cast<BYTE>(p >> 8);
                    q[2] = static_cast<BYTE>(p >> 16);
                }
            }
        }
        // Rows below the bitmap's last one count too, since they were filled with zeros.
        ++copied;
    }
    return copied;
}
