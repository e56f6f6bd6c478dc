/*
 * Runs a tabbed dialog whose pages are child dialogs, made when first shown. The sheet builds its
 * own template around the largest page, then OnInitDialog fills the tabs and ShowPage brings up
 * the start page. m_pages and m_made run in parallel by index, and m_active is the index of the
 * page shown, or -1 for none. A switch has two halves, OnKillActive on the old page and then
 * ShowPage for the new one: a tab click reaches them through two notifications, SetActivePage in
 * one call. OK, Apply and Cancel pass over pages not marked in m_made.
 */
#include "platform/mfc/PropertySheet.h"

#include <algorithm>

#include "platform/mfc/Controls.h"
#include "platform/mfc/DialogManager.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {

// The template item, the notification map and GetTabControl must all agree on this id, and it must
// differ from ID_APPLY_NOW.
constexpr int kTabId = 0x3020;

// Sheet geometry in dialog units.
constexpr int kMargin = 7;
constexpr int kTabHeader = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
// The vertical gap between the tab control and the button row; the buttons themselves stand 4
// units apart.
constexpr int kButtonGap = 6;

}  // namespace

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_NOTIFY(TCN_SELCHANGING, kTabId, OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, kTabId, OnTabChanged)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
    m_psp.dwSize = sizeof m_psp;
    // The flag is set while pszTitle stays null, so GetCaption falls through to m_strCaption. Id 0
    // loads nothing and leaves the template's caption to serve.
    if (captionId && m_strCaption.LoadString(captionId))
        m_psp.dwFlags |= PSP_USETITLE;
}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}

// The data exchange decides: a value it refuses returns FALSE, and the callers then stay on this
// page.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
    // Stored before the sheet is told, because PageModified reads the flags of all its pages.
    m_bModified = changed;
    if (m_pSheet)
        m_pSheet->PageModified(this, changed);
}

// The first source that has a text wins: an explicit title, the loaded string, the template's
// caption. With none of them the tab text is empty.
CString CPropertyPage::GetCaption() const {
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle)
        return CString(m_psp.pszTitle);
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    const vplat::mfc::DialogTemplate* t = GetTemplate();
    return t ? CString(t->caption) : CString();
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT startPage)
    : m_caption(caption ? caption : "") {
    m_pParentWnd = parent;
    m_psh.dwSize = sizeof m_psh;
    m_psh.nStartPage = startPage;
}

// Delegates with a null caption, then fills m_caption from the string resource.
CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT startPage)
    : CPropertySheet(static_cast<LPCSTR>(nullptr), parent, startPage) {
    m_caption.LoadString(captionId);
}

// Stores the pointer without taking ownership, so the page must outlive its stay in the sheet.
// Null is ignored.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    m_made.push_back(false);
    // With the sheet open the tab is added at once. The page is already in m_pages, so its index
    // is the count less one.
    if (m_hWnd) {
        GetTabControl()->InsertItem(GetPageCount() - 1, page->GetCaption());
    }
}

// Keeps the page list, the made flags and the tabs in step, so that one index still fits all
// three. A page that is not in the sheet is ignored.
void CPropertySheet::RemovePage(CPropertyPage* page) {
    const int i = GetPageIndex(page);
    if (i < 0)
        return;
    if (page->m_hWnd)
        page->DestroyWindow();
    m_pages.erase(m_pages.begin() + i);
    m_made.erase(m_made.begin() + i);
    if (m_hWnd)
        GetTabControl()->DeleteItem(i);
    // Removing the shown page leaves none active. Removing an earlier one shifts the index: with
    // page 3 active, taking out page 1 makes it 2.
    if (m_active == i)
        m_active = -1;
    else if (m_active > i)
        --m_active;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(m_active);
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

bool CPropertySheet::WasPageMade(const CPropertyPage* page) const {
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it != m_pages.end() && m_made[static_cast<size_t>(it - m_pages.begin())];
}

// Null until the sheet's window exists.
CTabCtrl* CPropertySheet::GetTabControl() const {
    CWnd* tab = m_hWnd ? GetDlgItem(kTabId) : nullptr;
    return static_cast<CTabCtrl*>(tab);
}

// Before the window exists the caption is only kept, and GetTemplate puts it into the dialog
// template.
void CPropertySheet::SetTitle(LPCSTR title, UINT) {
    m_caption = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_caption);
}

// Rebuilds m_template on each call, so an earlier result's contents are overwritten. For a largest
// page of 200 by 150 the tab control is 208 by 172 and the sheet 222 by 206.
const vplat::mfc::DialogTemplate* CPropertySheet::GetTemplate() const {
    // The sheet's own template: the tab control big enough for the largest
    // page, and the buttons below it.
    int w = 100, h = 60;
    for (CPropertyPage* p : m_pages)
        if (const vplat::mfc::DialogTemplate* t = p->GetTemplate()) {
            w = std::max(w, t->cx);
            h = std::max(h, t->cy);
        }
    const int tabW = w + 8, tabH = h + kTabHeader + 8;
    m_template = vplat::mfc::DialogTemplate{};
    m_template.caption = m_caption.str();
    m_template.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    m_template.cx = tabW + 2 * kMargin;
    m_template.cy = tabH + 2 * kMargin + kButtonHeight + kButtonGap;
    m_template.items.push_back(
        {WC_TABCONTROLA, kTabId, "", WS_TABSTOP | WS_CLIPSIBLINGS, kMargin, kMargin, tabW, tabH});
    std::vector<std::pair<int, const char*>> buttons{{IDOK, "确定"}, {IDCANCEL, "取消"}};
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW))
        buttons.push_back({ID_APPLY_NOW, "应用(&A)"});
    // Right-aligns the row. The final + 4 takes back the gap after the last button: with a sheet
    // 222 wide and three buttons x starts at 57, and the last button ends at 215, one margin from
    // the edge.
    int x = m_template.cx - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + 4) + 4;
    const int y = kMargin + tabH + kButtonGap;
    for (auto [id, text] : buttons) {
        // Apply starts disabled until a page reports a change through SetModified.
        const DWORD style = (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP |
                            (id == ID_APPLY_NOW ? WS_DISABLED : 0);
        m_template.items.push_back({"Button", id, text, style, x, y, kButtonWidth, kButtonHeight});
        x += kButtonWidth + 4;
    }
    return &m_template;
}

BOOL CPropertySheet::OnInitDialog() {
    // A sheet can be run again, so the state of an earlier run is dropped before any page is
    // shown.
    std::fill(m_made.begin(), m_made.end(), false);
    m_active = -1;
    CTabCtrl* tab = GetTabControl();
    for (int i = 0; i < GetPageCount(); ++i)
        tab->InsertItem(i, m_pages[static_cast<size_t>(i)]->GetCaption());
    // A start page past the end becomes the last one: 7 with three pages gives 2. The inner max
    // keeps the upper bound at 0 for an empty sheet, as clamp needs its bounds in order.
    const int start =
        std::clamp(static_cast<int>(m_psh.nStartPage), 0, std::max(GetPageCount() - 1, 0));
    if (GetPageCount() > 0)
        ShowPage(start);
    // The page has the focus now.
    return FALSE;
}

// Does not ask the old page whether it may be left; callers run OnKillActive first. FALSE leaves
// m_active and the visible page as they were.
BOOL CPropertySheet::ShowPage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page)
        return FALSE;
    if (!page->m_hWnd) {
        if (!page->CreateFromTemplate(m_hWnd, true))
            return FALSE;
        m_made[static_cast<size_t>(index)] = true;
        // Inside the tab's display area.
        CWnd* tab = GetTabControl();
        CRect rc;
        tab->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // TCM_ADJUSTRECT turns the tab control's own rectangle into its display area. The page is
        // a child of the sheet, not of the tab control, so the result is then shifted by the tab's
        // position and the page raised above its sibling.
        CRect display(0, 0, rc.Width(), rc.Height());
        ::SendMessageA(tab->m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        display.OffsetRect(rc.left, rc.top);
        page->MoveWindow(&display, FALSE);
        ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    // Asked before the old page is hidden, so a refusal leaves that page on screen.
    if (!page->OnSetActive())
        return FALSE;
    if (CPropertyPage* old = GetActivePage(); old && old != page && old->m_hWnd)
        old->ShowWindow(SW_HIDE);
    m_active = index;
    GetTabControl()->SetCurSel(index);
    page->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index) {
    // Without a window the index only becomes the start page for the next run. A negative index is
    // stored as 0 but still returns FALSE.
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(std::max(index, 0));
        return index >= 0 && index < GetPageCount();
    }
    if (index == m_active)
        return TRUE;
    if (CPropertyPage* old = GetActivePage(); old && !old->OnKillActive())
        return FALSE;
    return ShowPage(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    return SetActivePage(GetPageIndex(page));
}

void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result) {
    // A page that refuses to be left keeps its tab.
    CPropertyPage* old = GetActivePage();
    *result = old && !old->OnKillActive() ? TRUE : FALSE;
}

void CPropertySheet::OnTabChanged(NMHDR*, LRESULT* result) {
    const int index = GetTabControl()->GetCurSel();
    // The tab control has already moved its selection, so a failed ShowPage must put it back on
    // the page still shown.
    if (!ShowPage(index))
        GetTabControl()->SetCurSel(m_active);
    *result = 0;
}

// Takes back the active page's controls first, then applies the made pages in tab order. Pages
// before a refusing one have already applied and stay so.
BOOL CPropertySheet::ApplyAll() {
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
        return FALSE;
    for (int i = 0; i < GetPageCount(); ++i) {
        // A page whose tab was never shown has no edits to apply.
        if (!m_made[static_cast<size_t>(i)])
            continue;
        CPropertyPage* page = m_pages[static_cast<size_t>(i)];
        if (!page->OnApply()) {
            ShowPage(i);
            return FALSE;
        }
        page->m_bModified = FALSE;
    }
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(FALSE);
    return TRUE;
}

void CPropertySheet::OnOK() {
    if (ApplyAll())
        EndDialog(IDOK);
}

void CPropertySheet::OnApplyNow() {
    ApplyAll();
}

void CPropertySheet::OnCancel() {
    // Only the active page can veto the cancel; after that each made page is reset and the sheet
    // closes.
    if (CPropertyPage* active = GetActivePage(); active && !active->OnQueryCancel())
        return;
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_made[static_cast<size_t>(i)])
            m_pages[static_cast<size_t>(i)]->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::PageModified(CPropertyPage*, BOOL changed) {
    if (!m_hWnd)
        return;
    // Clearing one page's flag must not disable Apply while another page is still modified.
    bool any = changed != FALSE;
    for (CPropertyPage* p : m_pages) any = any || p->m_bModified;
    if (CWnd* apply = GetDlgItem(ID_APPLY_NOW))
        apply->EnableWindow(any);
}

// Posts the click rather than handling it, so the call returns before the command runs. A value
// other than OK or Cancel counts as Apply.
BOOL CPropertySheet::PressButton(int button) {
    const int id = button == PSBTN_OK ? IDOK : (button == PSBTN_CANCEL ? IDCANCEL : ID_APPLY_NOW);
    ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    return TRUE;
}
