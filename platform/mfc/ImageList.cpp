#include "platform/mfc/ImageList.h"

#include "platform/gdi/Gdi.h"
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
    for (int y = 0; y < m_cy; ++y)
        for (int x = 0; x < m_cx; ++x) {
            const uint32_t c = px[static_cast<size_t>(y * m_cx + x)];
            if (c >> 24)
                ::SetPixel(dc, left + x, top + y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    return TRUE;
}

uint32_t CImageList::PixelForTesting(int image, int x, int y) const {
    if (image < 0 || image >= GetImageCount() || x < 0 || y < 0 || x >= m_cx || y >= m_cy)
        return 0;
    return m_images[static_cast<size_t>(image)][static_cast<size_t>(y * m_cx + x)];
}
