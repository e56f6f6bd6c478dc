/*
 * Paints its own text and underline, and changes their look from mouse messages. The first move
 * over the label switches to the hover look and captures the mouse; a later move outside the
 * client area switches back and releases it. The setters store state that OnPaint reads, and those
 * that repaint do so only once a window exists.
 */
#include "client/shell/LabelEx.h"

#include "client/resources/ResourceIds.h"
#include "platform/gdi/GdiColour.h"

IMPLEMENT_DYNAMIC(CLabelEx, CStatic)

BEGIN_MESSAGE_MAP(CLabelEx, CStatic)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CLabelEx::CLabelEx() {
    if (CWinApp* app = AfxGetApp())
        m_hHandCursor = app->LoadCursor(IDC_HAND_CURSOR);
    else
        m_hHandCursor = vplat::mfc::loadCursorResource(IDC_HAND_CURSOR);
}

void CLabelEx::SetTextColor(COLORREF colour) {
    m_crText = colour;
    if (m_hWnd)
        Redraw();
}

void CLabelEx::SetUnderline(BOOL underline, COLORREF colour) {
    m_bUnderline = underline;
    m_crUnderline = colour;
    if (m_hWnd)
        Redraw();
}

void CLabelEx::SetHoverUnderline(BOOL hoverUnderline) {
    m_bHoverUnderline = hoverUnderline;
    if (hoverUnderline) {
        m_bSavedUnderline = m_bUnderline;
        m_bUnderline = FALSE;
    }
}

void CLabelEx::SetHoverColor(BOOL hoverColour) {
    m_bHoverColor = hoverColour;
}

void CLabelEx::SetBkColor(COLORREF colour) {
    m_crBk = colour;
    m_bBkSet = TRUE;
    if (m_hWnd)
        Redraw();
}

BOOL CLabelEx::SetBitmap(int slot, UINT bitmapId) {
    if (slot < 0 || slot >= 6)
        return FALSE;
    // LoadBitmap attaches a new handle to the object, so the slot's old bitmap has to be deleted
    // first.
    m_bitmaps[slot].DeleteObject();
    return m_bitmaps[slot].LoadBitmap(bitmapId);
}

// Without SS_NOTIFY a static control is transparent to the mouse, and neither the hover nor the
// click handler would run.
void CLabelEx::PreSubclassWindow() {
    // A click must reach the parent, in the parent's font.
    ModifyStyle(0, SS_NOTIFY);
    if (CWnd* parent = GetParent())
        SetFont(parent->GetFont(), FALSE);
    CStatic::PreSubclassWindow();
}

void CLabelEx::Redraw() {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CLabelEx::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The background is the parent's (or the colour set): the label itself
    // draws only its text.
    if (m_bBkSet) {
        CBrush brush(m_crBk);
        ::FillRect(dc, &rc, brush);
    } else if (CWnd* parent = GetParent()) {
        // The brush stays the parent's property, so it is not deleted here.
        if (auto brush = reinterpret_cast<HBRUSH>(
                parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                    reinterpret_cast<LPARAM>(m_hWnd))))
            ::FillRect(dc, &rc, brush);
    }
    // Set after the parent has answered, since a WM_CTLCOLORSTATIC handler may change the mode and
    // text colour of this same dc.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    CFont* font = GetFont();
    CFont* old = font && font->m_hObject ? dc.SelectObject(font) : nullptr;
    CString text;
    GetWindowText(text);
    const CSize size = dc.GetTextExtent(text);
    // Centres the text: in a height of 20, text 12 high starts at 4, and the underline below is
    // drawn at 4 + 12 + 1 = 17.
    const int top = rc.top + (rc.Height() - size.cy) / 2;
    if (!text.IsEmpty())
        dc.TextOut(0, top, text);
    if (m_bUnderline) {
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        CPen pen(PS_SOLID, 1, m_crUnderline);
        CPen* oldPen = dc.SelectObject(&pen);
        const int y = top + size.cy + 1;
        ::MoveToEx(dc, -2, y, nullptr);
        ::LineTo(dc, -2 + tm.tmAveCharWidth * text.GetLength(), y);
        // The pen must leave the dc before its destructor deletes it.
        dc.SelectObject(oldPen);
    }
    if (old)
        dc.SelectObject(old);
}

void CLabelEx::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bHovering) {
        m_bHovering = TRUE;
        if (m_bHoverUnderline) {
            m_bUnderline = TRUE;
            m_crUnderline = kBlue;
        }
        if (m_bHoverColor) {
            m_crSaved = m_crText;
            m_crText = kBlue;
        }
        Redraw();
        // With the capture held, moves outside the label still arrive here; without it the label
        // would not learn that the pointer left.
        SetCapture();
        ::SetCursor(m_hHandCursor);
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    // The right and bottom edges count as outside: at a width of 100, x = 99 still hovers and x =
    // 100 ends it.
    if (!rc.PtInRect(point)) {
        m_bHovering = FALSE;
        if (m_bHoverUnderline)
            m_bUnderline = FALSE;
        if (m_bHoverColor)
            m_crText = m_crSaved;
        Redraw();
        ::ReleaseCapture();
        return;
    }
    CStatic::OnMouseMove(flags, point);
}

void CLabelEx::OnLButtonDown(UINT flags, CPoint point) {
    // A toggle, not a latch: a second press makes IsClicked() FALSE again.
    m_bClicked = !m_bClicked;
    Redraw();
    CStatic::OnLButtonDown(flags, point);
}
