/*
 * Makes a property sheet sizable by adding a sizing frame to its template and tying its tab
 * control and buttons through a ResizeLayout. On a size change the layout moves those controls
 * first, then FitPages reads the tab's new rectangle and moves the created pages into it.
 */
#include "platform/mfc/ResizePropertySheet.h"

#include "platform/mfc/CommonControls.h"

IMPLEMENT_DYNAMIC(CXTResizePropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CXTResizePropertySheet, CPropertySheet)
ON_WM_SIZE()
END_MESSAGE_MAP()

CXTResizePropertySheet::CXTResizePropertySheet(LPCSTR caption, CWnd* parent, UINT startPage,
                                               UINT flags)
    : CPropertySheet(caption, parent, startPage), m_nFlags(flags) {}

CXTResizePropertySheet::CXTResizePropertySheet(UINT captionId, CWnd* parent, UINT startPage,
                                               UINT flags)
    : CPropertySheet(captionId, parent, startPage), m_nFlags(flags) {}

const vplat::mfc::DialogTemplate* CXTResizePropertySheet::GetTemplate() const {
    CPropertySheet::GetTemplate();
    m_template.style |= WS_THICKFRAME;
    return &m_template;
}

BOOL CXTResizePropertySheet::OnInitDialog() {
    const BOOL r = CPropertySheet::OnInitDialog();
    // The tab is tied by opposite corners and so stretches; the buttons have both corners tied to
    // the bottom right and so only move. If the sheet grows by 50 by 30, the tab grows by as much
    // and the buttons shift 50 right and 30 down.
    if (CTabCtrl* tab = GetTabControl())
        m_layout.SetResize(m_hWnd, tab->GetDlgCtrlID(), SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW})
        if (::GetDlgItem(m_hWnd, id))
            m_layout.SetResize(m_hWnd, id, SZ_BOTTOM_RIGHT, SZ_BOTTOM_RIGHT);
    m_layout.Start(m_hWnd);
    return r;
}

void CXTResizePropertySheet::OnSize(UINT type, int cx, int cy) {
    CPropertySheet::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        return;
    m_layout.Apply(m_hWnd);
    FitPages();
}

void CXTResizePropertySheet::FitPages() {
    CTabCtrl* tab = GetTabControl();
    if (!tab)
        return;
    CRect rc;
    tab->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // TCM_ADJUSTRECT with FALSE turns the tab's window rectangle into its display area. The
    // rectangle starts at 0,0 and is then shifted by the tab's place in the sheet.
    CRect display(0, 0, rc.Width(), rc.Height());
    ::SendMessageA(tab->m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    display.OffsetRect(rc.left, rc.top);
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page && page->m_hWnd)
            page->MoveWindow(&display, TRUE);
    }
}
