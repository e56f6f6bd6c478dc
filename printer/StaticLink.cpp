/*
 * Turns a dialog's static control into a hyperlink. Attach subclasses the control,
 * PreSubclassWindow makes it report clicks, OnPaint draws its window text underlined, and
 * OnLButtonDown passes the target to the shell and changes the colour. m_link holds what is opened
 * while the window text is what is shown, so the two can differ.
 */
#include "printer/StaticLink.h"

#include "platform/mfc/Resources.h"
#include "platform/shell/Shell.h"
#include "printer/TambletResources.h"

IMPLEMENT_DYNAMIC(CStaticLink, CStatic)

BEGIN_MESSAGE_MAP(CStaticLink, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// Loaded once; none when the resource is missing.
HCURSOR handCursor() {
    // The first call fixes the result for the process, so the cursor must be registered before the
    // mouse first moves over a link.
    static const HCURSOR cursor = vplat::mfc::loadCursorResource(IDC_TAMBLET_HAND);
    return cursor;
}

}  // namespace

HINSTANCE LinkTarget::Navigate() const {
    if (m_text.IsEmpty())
        return nullptr;
    return ::ShellExecuteA(nullptr, "open", m_text.str().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

CStaticLink::CStaticLink(LPCSTR target, bool deleteOnDestroy) : m_deleteOnDestroy(deleteOnDestroy) {
    m_link.m_text = target ? target : "";
}

CStaticLink* CStaticLink::Attach(CWnd* parent, int id, const std::string& target) {
    auto* link = new CStaticLink(target.c_str(), true);
    if (!link->SubclassDlgItem(static_cast<UINT>(id), parent)) {
        // No window was attached, so PostNcDestroy will not run and the object has to be freed
        // here; after success its window's end frees it.
        delete link;
        return nullptr;
    }
    link->SetWindowText(target.c_str());
    return link;
}

void CStaticLink::PreSubclassWindow() {
    // Clicks reach a static only with SS_NOTIFY.
    ModifyStyle(0, SS_NOTIFY);
    CStatic::PreSubclassWindow();
}

void CStaticLink::PostNcDestroy() {
    if (m_deleteOnDestroy)
        delete this;
}

void CStaticLink::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    if (!m_font.m_hObject) {
        LOGFONTA lf{};
        if (CFont* font = GetFont(); font && font->m_hObject)
            font->GetLogFont(&lf);
        lf.lfUnderline = TRUE;
        m_font.CreateFontIndirect(&lf);
    }
    CRect rc;
    GetClientRect(&rc);
    // The background is the parent's: the link draws only its text.
    if (CWnd* parent = GetParent())
        if (auto brush = reinterpret_cast<HBRUSH>(
                parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                    reinterpret_cast<LPARAM>(m_hWnd))))
            ::FillRect(dc, &rc, brush);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_color);
    CFont* old = dc.SelectObject(&m_font);
    CString text;
    GetWindowText(text);
    dc.TextOut(0, 0, text);
    if (old)
        dc.SelectObject(old);
}

void CStaticLink::OnLButtonDown(UINT, CPoint) {
    // With no target set, the string resource numbered like the control is tried, then the window
    // text; the result is kept for later clicks.
    if (m_link.m_text.IsEmpty()) {
        const char* resource = vplat::mfc::findString(static_cast<UINT>(GetDlgCtrlID()));
        if (resource)
            m_link.m_text = resource;
        else
            GetWindowText(m_link.m_text);
    }
    const auto result = reinterpret_cast<intptr_t>(m_link.Navigate());
    // ShellExecute reports success above 32: a 2 (file not found) beeps and keeps the colour, as
    // does the null of an empty target.
    if (result <= 32) {
        MessageBeep(0);
        return;
    }
    m_color = kVisited;
    Invalidate();
}

BOOL CStaticLink::OnSetCursor(CWnd*, UINT, UINT) {
    if (HCURSOR cursor = handCursor()) {
        ::SetCursor(cursor);
        return TRUE;
    }
    return FALSE;
}
