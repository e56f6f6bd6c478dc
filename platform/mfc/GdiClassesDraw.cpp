// The drawing calls of CDC and the brushes made from patterns and hatches:
// thin wrappers over the drawing layer.
#include "platform/gdi/GdiColour.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/LoadImage.h"

// Works only on an empty brush: unlike CreateSolidBrush, it returns FALSE instead of replacing a
// handle already held. The bitmap object keeps its own handle.
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    if (m_hObject || !bitmap)
        return FALSE;
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

// Has the same rule as CreatePatternBrush: call DeleteObject first to reuse a brush that holds a
// handle.
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    if (m_hObject)
        return FALSE;
    return Attach(::CreateHatchBrush(hatch, color));
}

// A null brush draws nothing and gives 0, the same value as a failed fill.
int CDC::FillRect(LPCRECT rect, CBrush* brush) {
    return brush ? ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject)) : 0;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    // As the platform's does: through the background colour.
    const COLORREF old = ::SetBkColor(m_hDC, color);
    // This brush lives for one call and is passed straight to FillRect, so the brush selected in
    // the context is not disturbed.
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(brush);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // Turns a size into exclusive edges: x = 10 with cx = 5 gives right = 15 and fills columns 10
    // to 14.
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (brush)
        ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

// The rectangle is read without a null check, so it must be a real one.
void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

// For a frame at 0, 0 of 10 by 8, the top covers columns 0 to 8 of row 0 and the left covers rows
// 0 to 6 of column 0. The right edge then fills column 9 from row 0 to 7, and the bottom fills row
// 7 from column 0 to 9. Pixels (9, 0) and (0, 7) therefore take bottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The bottom and right edges own the far corners.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

// The rectangle is passed on writable, so the platform may adjust it; pass a copy if the original
// is still needed.
BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) {
    return ::DrawEdge(m_hDC, rect, edge, flags);
}

void CDC::DrawFocusRect(LPCRECT rect) {
    ::DrawFocusRect(m_hDC, rect);
}

CPoint CDC::MoveTo(int x, int y) {
    // The previous position is what the caller gets back; it reads as 0, 0 if the call fails to
    // fill it in.
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old.x, old.y);
}

BOOL CDC::LineTo(int x, int y) {
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::Polyline(const POINT* points, int count) {
    return ::Polyline(m_hDC, points, count);
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int cornerWidth, int cornerHeight) {
    return ::RoundRect(m_hDC, l, t, r, b, cornerWidth, cornerHeight);
}

// corner.x is the width and corner.y the height of the ellipse that rounds the corners. Unlike
// Rectangle(LPCRECT), this does not accept a null rectangle.
BOOL CDC::RoundRect(LPCRECT rect, POINT corner) {
    return ::RoundRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
}

int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

// Passes the string's own length, so the platform need not look for a terminator. Depending on
// format, rect may be written to.
int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text, text.GetLength(), rect, format);
}

// A null src is passed on as a null handle, which suits only raster operations that read no
// source.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY,
                        srcWidth, srcHeight, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

// Keep the returned number: RestoreDC takes it to bring back the saved state, including the
// clipping and the selected objects.
int CDC::SaveDC() {
    return ::SaveDC(m_hDC);
}

BOOL CDC::RestoreDC(int saved) {
    return ::RestoreDC(m_hDC, saved);
}

// Clipping can only shrink through this call. To widen it again, restore a saved state or select
// another region.
int CDC::IntersectClipRect(int l, int t, int r, int b) {
    return ::IntersectClipRect(m_hDC, l, t, r, b);
}

int CDC::IntersectClipRect(LPCRECT rect) {
    return ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::ExcludeClipRect(int l, int t, int r, int b) {
    return ::ExcludeClipRect(m_hDC, l, t, r, b);
}

int CDC::ExcludeClipRect(LPCRECT rect) {
    return ::ExcludeClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}

// A null region passes a null handle, which removes the clip region instead of clipping everything
// away.
int CDC::SelectClipRgn(CRgn* region) {
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

int CDC::GetClipBox(LPRECT rect) const {
    return ::GetClipBox(m_hDC, rect);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    return ::DrawIcon(m_hDC, x, y, icon);
}
