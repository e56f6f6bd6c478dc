/*
 * Fills the view's client area with one child rich edit control: creating the view makes it, each
 * resize stretches it, and focus given to the view is passed on to it.
 */
#include "platform/mfc/RichEditView.h"

#include "platform/mfc/DialogMessages.h"

IMPLEMENT_DYNAMIC(CRichEditView, CView)

// clang-format off
BEGIN_MESSAGE_MAP(CRichEditView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                             ES_WANTRETURN | ES_NOHIDESEL;

}  // namespace

int CRichEditView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // Returning -1 makes the window's creation fail, so no view stays open without its edit
    // control.
    return m_edit.Create(kEditStyle, client, this, AFX_IDW_RICHEDIT) ? 0 : -1;
}

void CRichEditView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_edit.GetSafeHwnd())
        m_edit.MoveWindow(0, 0, cx, cy, TRUE);
}

void CRichEditView::OnSetFocus(CWnd*) {
    if (m_edit.GetSafeHwnd())
        m_edit.SetFocus();
}
