// Image lists: images of one size taken from icon resources or cut from a
// bitmap resource, with a mask colour that stays transparent when drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Geometry.h"

#ifndef ILC_MASK
#define ILC_MASK 0x0001
#define ILC_COLOR24 0x0018
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define TVSIL_NORMAL 0
#endif

class CImageList {
  public:
    // An empty list of images cx by cy.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // The bitmap resource cut into images cx wide (its height); the mask
    // colour is transparent. FALSE when the resource is missing.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // The icon resource's pixels as a new image; its index, -1 when none.
    int Add(HICON icon);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    BOOL GetSafeHandle() const { return m_created; }
    // Draws image i at the point; transparent pixels are left alone.
    BOOL Draw(CDC* dc, int image, POINT at, UINT style) const;
    // The same on a device context handle (the control models paint so).
    BOOL Draw(HDC dc, int image, int x, int y) const;
    int ImageWidth() const { return m_cx; }
    int ImageHeight() const { return m_cy; }
    // The colour of a pixel of an image (0xAARRGGBB, alpha 0 transparent).
    uint32_t PixelForTesting(int image, int x, int y) const;

  private:
    bool drawMasked(HDC dc, const std::vector<uint32_t>& px, int left, int top) const;

    int m_cx = 0;
    int m_cy = 0;
    bool m_created = false;
    std::vector<std::vector<uint32_t>> m_images;
};
