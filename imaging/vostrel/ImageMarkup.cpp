// ImageMarkup: shapes and text rendered white on black into monochrome
// bitmaps, read back as 1-bit DIBs and pasted into the page bit by bit.
#include <cstring>

#include "imaging/vostrel/MonoImage.h"
#include "imaging/vostrel/Notice.h"
#include "platform/imagekit/PackedDib.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/win32/GlobalMemory.h"

namespace vostrel {

namespace {

// A monochrome bitmap and the memory context it is drawn in; either may be
// missing when the platform could not make it.
class MonoSurface {
  public:
    MonoSurface(HDC reference, int width, int height) {
        dc_ = CreateCompatibleDC(reference);
        if (dc_ && width > 0 && height > 0)
            bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        if (bitmap_)
            oldBitmap_ = SelectObject(dc_, bitmap_);
    }
    ~MonoSurface() {
        release();
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    MonoSurface(const MonoSurface&) = delete;
    MonoSurface& operator=(const MonoSurface&) = delete;

    bool ready() const { return bitmap_ && oldBitmap_; }
    HDC dc() const { return dc_; }

    // BitmapToDib: the bitmap as a 1-bit DIB, palette black and white; the
    // bitmap leaves the context first, as the bits query requires. NULL when
    // the bits cannot be had.
    DibHandle toDib(int width, int height) {
        if (!ready())
            return nullptr;
        release();
        DibHandle dib = imagekit::dibAllocate(width, height, 1);
        if (!dib)
            return nullptr;
        auto* info = static_cast<BITMAPINFO*>(GlobalLock(dib));
        BYTE* bits = reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
        const int rows =
            GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS);
        GlobalUnlock(dib);
        if (rows != height) {
            GlobalFree(dib);
            return nullptr;
        }
        return dib;
    }

  private:
    void release() {
        if (oldBitmap_) {
            SelectObject(dc_, oldBitmap_);
            oldBitmap_ = nullptr;
        }
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

struct DibDeleter {
    void operator()(void* h) const {
        if (h)
            GlobalFree(h);
    }
};
using OwnedDib = std::unique_ptr<void, DibDeleter>;

// RenderShapeBitmap: kind 1 ellipse, 2 rectangle, drawn with a white pen of
// width 1 over the whole box; the brush is white when fill is 1. Any other
// kind leaves the bitmap black.
OwnedDib RenderShapeBitmap(int width, int height, int kind, int fill) {
    MonoSurface s(nullptr, width, height);
    if (!s.ready())
        return nullptr;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HBRUSH brush = CreateSolidBrush(fill == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (pen && brush) {
        HGDIOBJ oldPen = SelectObject(s.dc(), pen);
        HGDIOBJ oldBrush = SelectObject(s.dc(), brush);
        if (kind == 1)
            Ellipse(s.dc(), 0, 0, width, height);
        else if (kind == 2)
            Rectangle(s.dc(), 0, 0, width, height);
        SelectObject(s.dc(), oldPen);
        SelectObject(s.dc(), oldBrush);
    }
    if (pen)
        DeleteObject(pen);
    if (brush)
        DeleteObject(brush);
    return OwnedDib(s.toDib(width, height));
}

// RenderTextBitmap: white glyphs on black in a copy of the font turned by the
// escapement 0 or -900. The turned text is drawn at (cy, 0) so that it runs
// from the top of the right edge downwards.
OwnedDib RenderTextBitmap(const std::string& text, HFONT font, int vertical, int& width,
                          int& height) {
    width = height = 0;
    LOGFONTA lf{};
    if (GetObjectA(font, sizeof lf, &lf) != static_cast<int>(sizeof lf))
        return nullptr;
    lf.lfEscapement = vertical == 1 ? -900 : 0;
    HFONT turned = CreateFontIndirectA(&lf);
    HDC screen = CreateCompatibleDC(nullptr);
    if (!turned || !screen) {
        if (turned)
            DeleteObject(turned);
        if (screen)
            DeleteDC(screen);
        return nullptr;
    }
    HGDIOBJ oldFont = SelectObject(screen, turned);
    SIZE extent{};
    GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, oldFont);
    const bool down = vertical == 1;
    width = down ? extent.cy : extent.cx;
    height = down ? extent.cx : extent.cy;
    OwnedDib dib;
    {
        MonoSurface s(screen, width, height);
        if (s.ready()) {
            HGDIOBJ old = SelectObject(s.dc(), turned);
            SetTextColor(s.dc(), RGB(255, 255, 255));
            SetBkMode(s.dc(), TRANSPARENT);
            TextOutA(s.dc(), down ? extent.cy : 0, 0, text.c_str(), static_cast<int>(text.size()));
            SelectObject(s.dc(), old);
            dib.reset(s.toDib(width, height));
        }
    }
    DeleteDC(screen);
    DeleteObject(turned);
    if (!dib)
        width = height = 0;
    return dib;
}

// Calls paint(imageX, imageStoredRow, maskBitSet) for every mask pixel that
// lands inside the image: mask column c at left + c, mask row i (from its
// top) one row below top + i.
template <class Paint>
void forEachMaskPixel(const LockedDib& image, DibHandle mask, int left, int top, Paint paint) {
    LockedDib m(mask);
    if (!m.valid())
        return;
    for (int i = 0; i < m.height(); ++i) {
        const int y = top + 1 + i;
        if (y < 0 || y >= image.height())
            continue;
        const int imageRow = image.height() - 1 - y;
        const int maskRow = m.height() - 1 - i;
        for (int c = 0; c < m.width(); ++c) {
            const int x = left + c;
            if (x < 0 || x >= image.width())
                continue;
            paint(x, imageRow, !m.black(c, maskRow));
        }
    }
}

// Every image pixel under a set mask bit is set (white) or cleared.
void PasteMonoMask(const LockedDib& image, DibHandle mask, int left, int top, int set) {
    forEachMaskPixel(image, mask, left, top, [&](int x, int r, bool on) {
        if (!on)
            return;
        set == 1 ? image.setWhite(x, r) : image.setBlack(x, r);
    });
}

// Glyph pixels black; the rest of the mask's box white unless transparent.
void PasteMonoText(const LockedDib& image, DibHandle mask, int left, int top, int transparent) {
    forEachMaskPixel(image, mask, left, top, [&](int x, int r, bool on) {
        if (on)
            image.setBlack(x, r);
        else if (transparent == 0)
            image.setWhite(x, r);
    });
}

}  // namespace

}  // namespace vostrel

extern "C" int ImageMarkup(DibHandle image, int x, int y, std::string text, CFont* font,
                           int centreX, int centreY, int shapeWidth, int shapeHeight, int shapeKind,
                           int shapeTransparent, int textTransparent, int centred, int vertical) {
    vostrel::LockedDib page(image);
    if (!page.valid() || !font || !font->m_hObject)
        return -1;
    const int hw = shapeWidth / 2, hh = shapeHeight / 2;
    if (centreX < hw || centreY < hh)
        return -1;
    const int shapeLeft = centreX - hw, shapeTop = centreY - hh;
    if (shapeTransparent == 0) {
        auto filled = vostrel::RenderShapeBitmap(shapeWidth, shapeHeight, shapeKind, 1);
        if (filled)
            vostrel::PasteMonoMask(page, filled.get(), shapeLeft, shapeTop, 1);
    }
    if (auto outline = vostrel::RenderShapeBitmap(shapeWidth, shapeHeight, shapeKind, 0))
        vostrel::PasteMonoMask(page, outline.get(), shapeLeft, shapeTop, 0);

    int tw = 0, th = 0;
    auto glyphs = vostrel::RenderTextBitmap(text, static_cast<HFONT>(*font), vertical, tw, th);
    int left = x, top = y;
    if (centred) {
        left = centreX - tw / 2;
        top = centreY - th / 2;
        if (left < 0) {
            vostrel::showNotice("文字超出边界");
            return -1;
        }
    }
    if (glyphs)
        vostrel::PasteMonoText(page, glyphs.get(), left, top, textTransparent);
    return 0;
}
