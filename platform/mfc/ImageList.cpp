#include "platform/mfc/ImageList.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiRecorder.h"
#include "platform/mfc/LoadImage.h"
#include "platform/mfc/Resources.h"

namespace {

// Reads a w x h block of the bitmap selected into a memory context; pixels
// of the key colour become transparent.
std::vector<uint32_t> readBlock(HDC dc, int left, int w, int h, COLORREF key) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = ::GetPixel(dc, left + x, y);
            if (c != key)
                px[static_cast<size_t>(y * w + x)] =
                    0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return px;
}

// A context on which two transfers through a mask leave the pixels that
// painting the image pixel by pixel leaves: one that keeps pixels (not a
// printer's, which records) in 24 or 32 bits.
bool blitsExactly(HDC dc) {
    return !vplat::gdi::recorderOf(dc) && ::GetDeviceCaps(dc, BITSPIXEL) >= 24;
}

}  // namespace

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    m_cx = cx;
    m_cy = cy;
    m_images.clear();
    m_created = cx > 0 && cy > 0;
    return m_created;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int, COLORREF mask) {
    int w = 0, h = 0;
    if (cx <= 0 || !vplat::mfc::bitmapResourceSize(bitmapId, &w, &h))
        return FALSE;
    HBITMAP bitmap = vplat::mfc::loadBitmapResource(bitmapId);
    if (!bitmap)
        return FALSE;
    Create(cx, h, ILC_COLOR24 | ILC_MASK, 0, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int left = 0; left + cx <= w; left += cx)
        m_images.push_back(readBlock(dc, left, cx, h, mask));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return TRUE;
}

int CImageList::Add(HICON icon) {
    if (!m_created || !icon)
        return -1;
    // The icon is drawn over a key colour that no resource icon uses.
    constexpr COLORREF key = RGB(1, 2, 3);
    // A colour bitmap of its own: the layer has no screen context to be
    // compatible with.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateBitmap(m_cx, m_cy, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x) ::SetPixel(dc, x, y, key);
    ::DrawIconEx(dc, 0, 0, icon, m_cx, m_cy, 0, nullptr, DI_NORMAL);
    m_images.push_back(readBlock(dc, 0, m_cx, m_cy, key));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return GetImageCount() - 1;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT at, UINT) const {
    return dc ? Draw(dc->GetSafeHdc(), image, at.x, at.y) : FALSE;
}

BOOL CImageList::Draw(HDC dc, int image, int left, int top) const {
    if (!dc || image < 0 || image >= GetImageCount())
        return FALSE;
    const std::vector<uint32_t>& px = m_images[static_cast<size_t>(image)];
    if (blitsExactly(dc) && drawMasked(dc, px, left, top))
        return TRUE;
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x) {
            const uint32_t c = px[static_cast<size_t>(y * m_cx + x)];
            if (c >> 24)
                ::SetPixel(dc, left + x, top + y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    return TRUE;
}

// The context keeps its pixels where the mask is white (transparent) and
// takes the image's where it is black: two transfers instead of a call for
// each pixel of every row a list paints.
bool CImageList::drawMasked(HDC dc, const std::vector<uint32_t>& px, int left, int top) const {
    std::vector<uint32_t> maskBits(px.size()), colourBits(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const bool opaque = (px[i] >> 24) != 0;
        maskBits[i] = opaque ? 0u : 0xFFFFFFu;
        colourBits[i] = opaque ? px[i] & 0xFFFFFFu : 0u;
    }
    HBITMAP mask = ::CreateBitmap(m_cx, m_cy, 1, 32, maskBits.data());
    HBITMAP colour = ::CreateBitmap(m_cx, m_cy, 1, 32, colourBits.data());
    HDC source = ::CreateCompatibleDC(nullptr);
    bool drawn = false;
    if (mask && colour && source) {
        HGDIOBJ old = ::SelectObject(source, mask);
        drawn = ::BitBlt(dc, left, top, m_cx, m_cy, source, 0, 0, SRCAND) &&
                ::SelectObject(source, colour) &&
                ::BitBlt(dc, left, top, m_cx, m_cy, source, 0, 0, SRCPAINT);
        ::SelectObject(source, old);
    }
    if (source)
        ::DeleteDC(source);
    if (mask)
        ::DeleteObject(mask);
    if (colour)
        ::DeleteObject(colour);
    return drawn;
}

uint32_t CImageList::PixelForTesting(int image, int x, int y) const {
    if (image < 0 || image >= GetImageCount() || x < 0 || y < 0 || x >= m_cx || y >= m_cy)
        return 0;
    return m_images[static_cast<size_t>(image)][static_cast<size_t>(y * m_cx + x)];
}
