/*
 * Creates a child window sized from a dialog template, hands it to the parent frame for layout,
 * and sends commands routed to the bar on to that parent.
 */
#include "platform/mfc/DialogBar.h"

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/Resources.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
    const vplat::mfc::DialogTemplate* tmpl = vplat::mfc::findDialog(templateId);
    if (!parent || !tmpl || m_hWnd)
        return FALSE;
    // Just the top and bottom bits of the style survive; a style with neither, such as CBRS_LEFT,
    // gives a top bar.
    m_dwStyle = style & (CBRS_TOP | CBRS_BOTTOM) ? style & (CBRS_TOP | CBRS_BOTTOM) : CBRS_TOP;
    m_height = tmpl->cy;
    RECT rc{0, 0, tmpl->cx, tmpl->cy};
    // A dialog's face behind the controls, as a dialog template gives.
    LPCSTR barClass =
        AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_3DFACE));
    if (!CWnd::CreateEx(0, barClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, parent,
                        id))
        return FALSE;
    // CalcHeight answers from m_height, so the height is set before this layout. A parent that is
    // no frame lays nothing out.
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, parent)) {
        frame->AddControlBar(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

BOOL CDialogBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd* parent = GetParent())
        return parent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return CControlBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
