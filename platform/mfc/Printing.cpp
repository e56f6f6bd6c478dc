/*
 * Takes a print command through to a spooled document. OnFilePrint has the view prepare a
 * CPrintInfo, whose dialog object holds the printer, the page range and the printer context, then
 * prints page by page. The dialog owns the context for the whole job and the CDC only borrows it,
 * so it is detached on each way out once attached. CPrintInfo keeps no page range of its own: its
 * getters and setters go to the dialog's m_pd.
 */
#include "platform/mfc/Printing.h"

#include <vector>

#include "platform/mfc/App.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Hooks.h"
#include "platform/spool/PrinterDc.h"
#include "platform/spool/Spool.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

namespace {

std::string defaultPrinter() {
    char name[256] = {};
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

}  // namespace

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent) {
    m_pParentWnd = parent;
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = flags;
    m_pd.nMinPage = 1;
    // The largest WORD, which leaves the range open until the view sets a last page.
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
    if (m_pd.hDC)
        ::DeleteDC(m_pd.hDC);
}

int CPrintDialog::DoModal() {
    auto hook = vplat::mfc::printDialogHook();
    // With no hook installed there is nobody to answer, which counts as cancelling.
    if (!hook)
        return IDCANCEL;
    vplat::mfc::PrintDialogRequest req;
    req.printer = defaultPrinter();
    req.minPage = m_pd.nMinPage;
    req.maxPage = m_pd.nMaxPage;
    req.fromPage = m_pd.nMinPage;
    req.toPage = m_pd.nMaxPage;
    if (!hook(req) || req.printer.empty())
        return IDCANCEL;
    m_device = req.printer.c_str();
    if (req.allPages) {
        // PD_ALLPAGES is zero and cannot be tested, so all pages means that PD_PAGENUMS is clear.
        m_pd.Flags &= ~static_cast<DWORD>(PD_PAGENUMS);
    } else {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = static_cast<WORD>(req.fromPage);
        m_pd.nToPage = static_cast<WORD>(req.toPage);
    }
    if ((m_pd.Flags & PD_RETURNDC) && !GetPrinterDC())
        return IDCANCEL;
    return IDOK;
}

BOOL CPrintDialog::GetDefaults() {
    const std::string printer = defaultPrinter();
    if (printer.empty())
        return FALSE;
    m_device = printer.c_str();
    m_pd.Flags &= ~static_cast<DWORD>(PD_PAGENUMS);
    return TRUE;
}

HDC CPrintDialog::GetPrinterDC() {
    // Made once and then reused. After a failure m_pd.hDC stays null, and the next call tries
    // again.
    if (!m_pd.hDC && !m_device.IsEmpty())
        m_pd.hDC = ::CreateDCA(nullptr, m_device, nullptr, nullptr);
    return m_pd.hDC;
}

int CPrintDialog::GetFromPage() const {
    // The chosen pages count only with PD_PAGENUMS set. With limits of 1 to 9 and a choice of 2 to
    // 3, clearing the flag gives 1 to 9 again.
    return PrintAll() ? m_pd.nMinPage : m_pd.nFromPage;
}

int CPrintDialog::GetToPage() const {
    return PrintAll() ? m_pd.nMaxPage : m_pd.nToPage;
}

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_RETURNDC)) {}

CPrintInfo::~CPrintInfo() {
    // This also frees the printer context, so nothing may draw on it afterwards.
    delete m_pPD;
}

UINT CPrintInfo::GetFromPage() const {
    return static_cast<UINT>(m_pPD->GetFromPage());
}

UINT CPrintInfo::GetToPage() const {
    return static_cast<UINT>(m_pPD->GetToPage());
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

void CView::OnPrint(CDC* dc, CPrintInfo*) {
    OnDraw(dc);
}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    // A preview needs neither dialog nor printer context here; a null info fails.
    if (!info || info->m_bPreview)
        return info != nullptr;
    info->m_pPD->m_pParentWnd = this;
    // Without a default printer the direct print shows the dialog after all,
    // which tells the user that there is none.
    if (info->m_bDirect && info->m_pPD->GetDefaults())
        return info->m_pPD->GetPrinterDC() != nullptr;
    return info->m_pPD->DoModal() == IDOK && info->m_pPD->GetPrinterDC() != nullptr;
}

void CView::OnFilePrint() {
    CPrintInfo info;
    // The low word of wParam is the command id only in a WM_COMMAND, hence the check of the
    // message as well.
    info.m_bDirect = LOWORD(GetCurrentMessage()->wParam) == ID_FILE_PRINT_DIRECT &&
                     GetCurrentMessage()->message == WM_COMMAND;
    if (!OnPreparePrinting(&info))
        return;
    CDC dc;
    dc.Attach(info.m_pPD->GetPrinterDC());
    dc.m_bPrinting = TRUE;
    // Kept in a variable because DOCINFOA holds only a pointer to the text.
    const std::string title = GetDocument() ? GetDocument()->GetTitle().str() : std::string();
    DOCINFOA doc{sizeof(DOCINFOA), title.c_str(), nullptr, nullptr, 0};
    if (::StartDocA(dc.GetSafeHdc(), &doc) <= 0) {
        // Without this both the CDC and the dialog would delete the context.
        dc.Detach();
        return;
    }
    // Runs before the loop reads the page range, so the view can still set its last page here.
    OnBeginPrinting(&dc, &info);
    info.m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(dc.GetSafeHdc(), HORZRES),
                            ::GetDeviceCaps(dc.GetSafeHdc(), VERTRES));
    bool failed = false;
    // The end is read again for each page, so the view can move it while printing. Clearing
    // m_bContinuePrinting in OnPrint still finishes the current page and stops before the next.
    for (info.m_nCurPage = info.GetFromPage();
         info.m_nCurPage <= info.GetToPage() && info.m_bContinuePrinting; ++info.m_nCurPage) {
        if (::StartPage(dc.GetSafeHdc()) <= 0) {
            failed = true;
            break;
        }
        OnPrint(&dc, &info);
        if (::EndPage(dc.GetSafeHdc()) <= 0) {
            failed = true;
            break;
        }
    }
    // Called after a failed page too, so the view can release what it made in OnBeginPrinting, and
    // while the context is still valid.
    OnEndPrinting(&dc, &info);
    if (failed)
        ::AbortDoc(dc.GetSafeHdc());
    else
        ::EndDoc(dc.GetSafeHdc());
    dc.Detach();
}
