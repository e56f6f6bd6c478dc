/*
 * Shows a bitmap file through a memory DC that keeps the bitmap selected between paints.
 * CreateScrollBars has to run before SetBitmapFile, because it makes that DC. Scrolling changes
 * only the source origin and asks for a repaint; OnPaint then stretches the picture from that
 * origin into the client area. The bitmap is released on replacement, on window destruction or in
 * the destructor, whichever comes first.
 */
#include "client/mailbox/seals/ScrollBitmap.h"

#include <climits>

#include "platform/mfc/LoadImage.h"
#include "platform/mfc/ScrollBar.h"

IMPLEMENT_DYNAMIC(CScrollBitmap, CWnd)

BEGIN_MESSAGE_MAP(CScrollBitmap, CWnd)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CScrollBitmap::~CScrollBitmap() {
    releaseBitmap();
}

namespace {

constexpr UINT kHorizontalBarId = 100;
constexpr UINT kVerticalBarId = 101;

}  // namespace

void CScrollBitmap::CreateScrollBars() {
    CClientDC dc(this);
    m_memDC.CreateCompatibleDC(&dc);
    const CRect none(0, 0, 0, 0);
    m_hBar.Create(WS_CHILD | SBS_HORZ, none, this, kHorizontalBarId);
    m_vBar.Create(WS_CHILD | SBS_VERT, none, this, kVerticalBarId);
}

void CScrollBitmap::releaseBitmap() {
    if (!m_bitmap)
        return;
    // GDI does not delete a bitmap that is selected into a DC, so the DC's former bitmap goes back
    // in first.
    if (m_memDC.GetSafeHdc())
        m_memDC.SelectObject(m_previous);
    ::DeleteObject(m_bitmap);
    // Cleared so that a second call, such as the destructor's after OnDestroy, does nothing.
    m_bitmap = nullptr;
    m_previous = nullptr;
}

int CScrollBitmap::SetBitmapFile(const char* path) {
    // The old picture goes before the new file is tried. After a failed load OnPaint draws just
    // the grey area, while width and height keep their former values.
    releaseBitmap();
    m_bitmap =
        static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    m_loaded = m_bitmap != nullptr;
    if (m_loaded) {
        GetClientRect(&m_client);
        BITMAP bm{};
        ::GetObjectA(m_bitmap, sizeof bm, &bm);
        m_width = bm.bmWidth;
        m_height = bm.bmHeight;
        // What was selected before is kept for releaseBitmap to put back.
        m_previous = m_memDC.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
    }
    Invalidate();
    UpdateWindow();
    return m_loaded ? 1 : 0;
}

void CScrollBitmap::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CGdiObject* oldBrush = dc.SelectStockObject(GRAY_BRUSH);
    // Fills the whole client area, so nothing old shows through when the erase was skipped.
    dc.Rectangle(&client);
    dc.SelectObject(static_cast<HGDIOBJ>(oldBrush->m_hObject));
    if (m_loaded) {
        // A client area of 200 by 150 leaves 194 by 144 for the picture, starting at (3, 3).
        client.DeflateRect(3, 3);
        dc.StretchBlt(client.left, client.top, client.Width(), client.Height(), &m_memDC, m_hPos,
                      m_vPos, m_width, m_height, SRCCOPY);
    }
    // The skip holds for one repaint; later ones erase again.
    m_skipErase = false;
}

// Dragging takes the thumb's position and line or page steps change nothing: from 40,
// SB_THUMBTRACK with pos 75 gives 75, SB_LINEDOWN leaves 40.
int CScrollBitmap::scrolledPosition(UINT code, UINT pos, int current) {
    switch (code) {
        case SB_THUMBTRACK:
            return static_cast<int>(pos);
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return INT_MAX;
        default:
            return current;
    }
}

void CScrollBitmap::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    m_hPos = scrolledPosition(code, pos, m_hPos);
    m_hBar.SetScrollPos(m_hPos);
    // OnPaint covers the whole area anyway; erasing before it would only flicker.
    m_skipErase = true;
    Invalidate();
}

void CScrollBitmap::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    m_vPos = scrolledPosition(code, pos, m_vPos);
    m_vBar.SetScrollPos(m_vPos);
    m_skipErase = true;
    Invalidate();
}

BOOL CScrollBitmap::OnEraseBkgnd(CDC* dc) {
    if (m_skipErase)
        return TRUE;
    return CWnd::OnEraseBkgnd(dc);
}

void CScrollBitmap::OnDestroy() {
    releaseBitmap();
    CWnd::OnDestroy();
}
