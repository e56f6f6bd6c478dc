// The toolkit's caption bar.
#include "platform/mfc/Caption.h"

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/GdiClasses.h"

IMPLEMENT_DYNAMIC(CXTCaption, CWnd)

BEGIN_MESSAGE_MAP(CXTCaption, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

CXTCaption::CXTCaption()
    : m_border(::GetSysColor(COLOR_3DFACE)),
      m_face(::GetSysColor(COLOR_3DFACE)),
      m_textColour(::GetSysColor(COLOR_BTNTEXT)) {}

BOOL CXTCaption::Create(CWnd* parent, LPCSTR text, DWORD style, const RECT& rect, UINT id) {
    // An object stands for one window at a time, so a second Create is refused while the first
    // window exists.
    if (!parent || m_hWnd)
        return FALSE;
    m_text = text ? text : "";
    return CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), text,
                          style | WS_CHILD, rect, parent, id);
}

void CXTCaption::SetCaptionColors(COLORREF border, COLORREF face, COLORREF text) {
    m_border = border;
    m_face = face;
    m_textColour = text;
    if (m_hWnd)
        Invalidate();
}

void CXTCaption::ModifyCaptionStyle(int borderSize, CFont* font, LPCSTR text, HICON icon) {
    m_borderSize = borderSize;
    // The font is rebuilt from its description, so the caller may destroy its own afterwards. The
    // description is read before the old font is deleted.
    if (font && font->m_hObject) {
        LOGFONTA lf{};
        font->GetLogFont(&lf);
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
    }
    if (text)
        m_text = text;
    // Unlike font and text, the icon is replaced unconditionally; a call that leaves it out
    // removes the current one.
    m_icon = icon;
    if (m_hWnd)
        Invalidate();
}

void CXTCaption::UpdateCaption(LPCSTR text, HICON icon) {
    m_text = text ? text : "";
    m_icon = icon;
    if (m_hWnd) {
        ::SetWindowTextA(m_hWnd, m_text.c_str());
        Invalidate();
    }
}

void CXTCaption::SetTheme(int themeStyle) {
    m_theme = themeStyle;
    if (m_hWnd)
        Invalidate();
}

// Claims the erase as done, because OnPaint fills the whole client area itself; erasing first
// would add flicker.
BOOL CXTCaption::OnEraseBkgnd(CDC*) {
    return TRUE;
}

LRESULT CXTCaption::OnSetText(WPARAM, LPARAM lParam) {
    m_text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    Invalidate();
    // The default handling still has to run so that the window's own stored text changes along
    // with m_text.
    return Default();
}

void CXTCaption::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    namespace ctl = vplat::mfc::ctl;
    CRect rc;
    GetClientRect(&rc);
    ctl::fillSolid(dc, rc, m_border);
    CRect face = rc;
    // For a 100 by 20 client area and border 2, the face spans 2 to 98 across and 2 to 18 down,
    // and text starts at 4.
    face.DeflateRect(m_borderSize, m_borderSize);
    ctl::fillSolid(dc, face, m_face);
    if (m_theme == 0 && face.Width() > 1 && face.Height() > 1) {
        // The classic look: a raised edge around the face.
        RECT edge = face;
        ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    }
    int left = face.left + 2;
    if (m_icon) {
        int w = 0;
        int h = 0;
        const uint32_t* pixels = nullptr;
        if (vplat::iconInfo(m_icon, &w, &h, &pixels)) {
            // Centred on the face's height. With a 16-pixel icon in that example the top is 2, and
            // the text moves from 4 to 4 + 16 + 4 = 24.
            ctl::drawIcon(dc, left, face.top + (face.Height() - h) / 2, m_icon);
            left += w + 4;
        }
    }
    if (m_text.empty())
        return;
    // The previous font is kept to be selected back at the end, so that m_font is not left
    // selected in the device context.
    HGDIOBJ oldFont = m_font.m_hObject ? ::SelectObject(dc, m_font.m_hObject)
                                       : ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    const DWORD style = GetStyle();
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    format |= (style & SS_CENTER) ? DT_CENTER : DT_LEFT;
    format |= (style & SS_CENTERIMAGE) ? DT_VCENTER : DT_TOP;
    RECT text{left, face.top, face.right - 2, face.bottom};
    ::SetTextColor(dc, m_textColour);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, m_text.c_str(), -1, &text, format);
    ::SelectObject(dc, oldFont);
}
