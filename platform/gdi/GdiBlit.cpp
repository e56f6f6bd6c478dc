// Pixel transfers between contexts: the raster operations the system uses,
// and scaling by the nearest source pixel.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiRecorder.h"

using namespace vplat::gdi;

namespace {

bool needsSource(DWORD rop) {
    return rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
}

// The colour a source pixel stands for in the destination: a monochrome
// source paints black in the text colour and white in the background colour
// of the destination; a colour source going to a monochrome destination
// gives white where it has the source's background colour.
COLORREF sourceColour(const Dc& src, const Dc& dest, uint32_t pixel) {
    const COLORREF c = colorOfPixel(pixel & 0xFFFFFF);
    if (src.bitmap->monochrome() && !dest.bitmap->monochrome())
        return c ? dest.bkColor : dest.textColor;
    if (!src.bitmap->monochrome() && dest.bitmap->monochrome())
        return c == (src.bkColor & 0xFFFFFF) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return c;
}

uint32_t combine(DWORD rop, uint32_t s, uint32_t d, uint32_t pattern) {
    switch (rop) {
        case SRCCOPY:
            return s;
        case SRCPAINT:
            return s | d;
        case SRCAND:
            return s & d;
        case SRCINVERT:
            return s ^ d;
        case NOTSRCCOPY:
            return ~s & 0xFFFFFF;
        case DSTINVERT:
            return ~d & 0xFFFFFF;
        case PATCOPY:
            return pattern;
        case BLACKNESS:
            return 0;
        case WHITENESS:
            return 0xFFFFFF;
        default:
            return d;
    }
}

bool knownRop(DWORD rop) {
    switch (rop) {
        case SRCCOPY:
        case SRCPAINT:
        case SRCAND:
        case SRCINVERT:
        case NOTSRCCOPY:
        case DSTINVERT:
        case PATCOPY:
        case BLACKNESS:
        case WHITENESS:
            return true;
        default:
            return false;
    }
}

// A source coordinate worked out in 64 bits: one past int's range lies
// outside every bitmap (a scrolled-away origin can be near INT_MAX).
int sourceIndex(long long v) {
    return v < 0 || v > INT_MAX ? -1 : static_cast<int>(v);
}

// Maps destination pixel (x, y) of the width x height area to a source
// pixel; the whole source is read first, so a context may copy onto itself.
template <class SourceAt>
BOOL transfer(HDC hdest, int x, int y, int width, int height, HDC hsrc, DWORD rop, SourceAt at) {
    Dc* dest = dcFrom(hdest);
    if (!dest || !dest->bitmap || !knownRop(rop) || width <= 0 || height <= 0)
        return FALSE;
    Dc* src = needsSource(rop) ? dcFrom(hsrc) : nullptr;
    if (needsSource(rop) && (!src || !src->bitmap))
        return FALSE;
    Bitmap& d = *dest->bitmap;
    std::vector<uint32_t> result(static_cast<size_t>(width) * height);
    std::vector<bool> inside(result.size(), false);
    cairo_surface_flush(d.surface);
    if (src)
        cairo_surface_flush(src->bitmap->surface);
    const uint32_t pattern = rop == PATCOPY && dest->brush && dest->brush->style == BS_SOLID
                                 ? (dcPixel(*dest, dest->brush->color) & 0xFFFFFF)
                                 : 0;
    // Only the pixels of the destination's clip change.
    const Clip clip(*dest);
    for (int j = 0; j < height; ++j) {
        const int dy = y + j;
        clip.eachRun(dy, x, x + width, [&](int first, int last) {
            for (int dx = first; dx < last; ++dx) {
                const int i = dx - x;
                uint32_t s = 0;
                if (src) {
                    int sx = -1, sy = -1;
                    at(i, j, &sx, &sy);
                    const Bitmap& sb = *src->bitmap;
                    if (sx < 0 || sy < 0 || sx >= sb.width || sy >= sb.height)
                        continue;
                    s = dcPixel(*dest, sourceColour(*src, *dest, sb.row(sy)[sx])) & 0xFFFFFF;
                }
                const uint32_t old = d.row(dy)[dx] & 0xFFFFFF;
                const uint32_t v = combine(rop, s, old, pattern);
                result[static_cast<size_t>(j) * width + i] = devicePixel(d, colorOfPixel(v));
                inside[static_cast<size_t>(j) * width + i] = true;
            }
        });
    }
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (inside[static_cast<size_t>(j) * width + i])
                d.row(y + j)[x + i] = result[static_cast<size_t>(j) * width + i];
    cairo_surface_mark_dirty(d.surface);
    return TRUE;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    if (Dc* dc = dcFrom(hdc); dc && dc->recorder)
        return knownRop(rop) && !needsSource(rop)
                   ? (dc->recorder->fill(*dc, RECT{x, y, x + width, y + height}, nullptr, rop),
                      TRUE)
                   : FALSE;
    if (rop == PATCOPY) {
        Dc* dc = dcFrom(hdc);
        if (!dc || !dc->bitmap || !dc->brush)
            return FALSE;
        fillWithBrush(*dc, RECT{x, y, x + width, y + height}, *dc->brush);
        return TRUE;
    }
    if (needsSource(rop))
        return FALSE;
    return transfer(hdc, x, y, width, height, nullptr, rop, [](int, int, int*, int*) {});
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    if (recorderOf(dest) && needsSource(rop))
        return recordBlit(dest, RECT{x, y, x + width, y + height}, src,
                          RECT{srcX, srcY, srcX + width, srcY + height}, rop);
    if (rop == PATCOPY)
        return PatBlt(dest, x, y, width, height, rop);
    return transfer(dest, x, y, width, height, src, rop, [&](int i, int j, int* sx, int* sy) {
        *sx = sourceIndex(static_cast<long long>(srcX) + i);
        *sy = sourceIndex(static_cast<long long>(srcY) + j);
    });
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return FALSE;
    if (recorderOf(dest))
        return needsSource(rop)
                   ? recordBlit(dest, RECT{x, y, x + width, y + height}, src,
                                RECT{srcX, srcY, srcX + srcWidth, srcY + srcHeight}, rop)
                   : PatBlt(dest, x, y, width, height, rop);
    // A negative size on one side only mirrors the picture.
    const bool flipX = (width < 0) != (srcWidth < 0);
    const bool flipY = (height < 0) != (srcHeight < 0);
    if (width < 0) {
        x += width + 1;
        width = -width;
    }
    if (height < 0) {
        y += height + 1;
        height = -height;
    }
    if (srcWidth < 0) {
        srcX += srcWidth + 1;
        srcWidth = -srcWidth;
    }
    if (srcHeight < 0) {
        srcY += srcHeight + 1;
        srcHeight = -srcHeight;
    }
    return transfer(dest, x, y, width, height, src, rop, [&](int i, int j, int* sx, int* sy) {
        const int ii = flipX ? width - 1 - i : i;
        const int jj = flipY ? height - 1 - j : j;
        // The source pixel under the centre of the destination pixel.
        *sx = sourceIndex(srcX + (2LL * ii + 1) * srcWidth / (2LL * width));
        *sy = sourceIndex(srcY + (2LL * jj + 1) * srcHeight / (2LL * height));
    });
}
