// Test pages: 1-bit DibHandles built from pictures of text rows ('#' black,
// '.' white, top row first) or drawn with the drawing layer, and read back the
// same way.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "imaging/vostrel/Vostrel.h"
#include "platform/gdi/Gdi.h"
#include "platform/win32/GlobalMemory.h"

namespace vostrel_test {

inline size_t strideOf(int w) {
    return ((static_cast<size_t>(w) + 31) / 32) * 4;
}

// A white page of w x h at 200 dpi; the caller frees it with GlobalFree.
inline DibHandle newPage(int w, int h, bool white = true) {
    const size_t bits = strideOf(w) * static_cast<size_t>(h);
    DibHandle d = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + bits);
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(d));
    hdr->biSize = 40;
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = 1;
    hdr->biSizeImage = static_cast<DWORD>(bits);
    hdr->biXPelsPerMeter = hdr->biYPelsPerMeter = 7874;
    hdr->biClrUsed = 2;
    auto* pal = reinterpret_cast<RGBQUAD*>(hdr + 1);
    pal[1] = RGBQUAD{255, 255, 255, 0};
    std::memset(reinterpret_cast<BYTE*>(hdr) + 48, white ? 0xFF : 0x00, bits);
    GlobalUnlock(d);
    return d;
}

// Pixel access in top-down coordinates for the life of the object.
class PageView {
  public:
    explicit PageView(DibHandle d) : d_(d) {
        hdr_ = static_cast<BITMAPINFOHEADER*>(GlobalLock(d));
        bits_ = reinterpret_cast<BYTE*>(hdr_) + hdr_->biSize + 8;
    }
    ~PageView() { GlobalUnlock(d_); }
    int width() const { return hdr_->biWidth; }
    int height() const { return hdr_->biHeight; }
    BITMAPINFOHEADER& header() const { return *hdr_; }
    BYTE* rowTop(int y) const {
        return bits_ + strideOf(width()) * static_cast<size_t>(height() - 1 - y);
    }
    bool black(int x, int y) const { return !(rowTop(y)[x >> 3] & (0x80 >> (x & 7))); }
    void set(int x, int y, bool black) const {
        if (x < 0 || y < 0 || x >= width() || y >= height())
            return;
        if (black)
            rowTop(y)[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
        else
            rowTop(y)[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
    void fill(int x0, int y0, int x1, int y1, bool black) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, black);
    }
    int countBlack(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width()); ++x) n += black(x, y);
        return n;
    }
    int countBlack() const { return countBlack(0, 0, width(), height()); }

  private:
    DibHandle d_;
    BITMAPINFOHEADER* hdr_;
    BYTE* bits_;
};

inline DibHandle pageFromPicture(const std::vector<std::string>& rows) {
    DibHandle d = newPage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    PageView v(d);
    for (int y = 0; y < v.height(); ++y)
        for (int x = 0; x < v.width(); ++x) v.set(x, y, rows[y][x] == '#');
    return d;
}

inline std::vector<std::string> pictureOf(DibHandle d) {
    PageView v(d);
    std::vector<std::string> rows;
    for (int y = 0; y < v.height(); ++y) {
        std::string r;
        for (int x = 0; x < v.width(); ++x) r += v.black(x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

// Count of pixels black in a and white in b, over the same area.
inline int blackLost(DibHandle before, DibHandle after, int x0, int y0, int x1, int y1) {
    PageView a(before), b(after);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += a.black(x, y) && !b.black(x, y);
    return n;
}

// Draws black text with its cell's top left at (x, y), through the drawing
// layer: white glyphs on a monochrome bitmap, copied in as black.
inline void drawText(DibHandle page, int x, int y, const char* text, const char* face, LONG height,
                     LONG weight) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    HBITMAP bm = CreateCompatibleBitmap(dc, size.cx, size.cy);
    HGDIOBJ oldBm = SelectObject(dc, bm);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    PageView v(page);
    for (int ty = 0; ty < size.cy; ++ty)
        for (int tx = 0; tx < size.cx; ++tx)
            if (GetPixel(dc, tx, ty) == RGB(255, 255, 255))
                v.set(x + tx, y + ty, true);
    SelectObject(dc, oldBm);
    SelectObject(dc, oldFont);
    DeleteObject(bm);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace vostrel_test
