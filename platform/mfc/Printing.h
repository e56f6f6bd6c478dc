// The class library's print loop: the print dialog (its user is the print
// dialog hook, Hooks.h), the page range and current page of a job, and
// CView::OnFilePrint running OnPreparePrinting, OnBeginPrinting, OnPrint for
// every page and OnEndPrinting onto the chosen printer's context of the
// print system, one spool job a print; the direct print command takes the
// default printer without the dialog. Window thread only.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Geometry.h"

#define PD_ALLPAGES 0x00000000
#define PD_PAGENUMS 0x00000002
#define PD_RETURNDC 0x00000100
#define PD_USEDEVMODECOPIES 0x00040000

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};

class CPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CPrintDialog)
  public:
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES,
                          CWnd* parent = nullptr);
    ~CPrintDialog() override;
    // IDOK with the chosen printer and pages (m_pd.hDC made when
    // PD_RETURNDC is set), IDCANCEL.
    int DoModal() override;
    // The default printer chosen without showing the dialog, all pages;
    // FALSE when there is none.
    BOOL GetDefaults();
    CString GetDeviceName() const { return m_device; }
    // The chosen printer's context (made on first use; the dialog frees it).
    HDC GetPrinterDC();
    int GetFromPage() const;
    int GetToPage() const;
    BOOL PrintAll() const { return !(m_pd.Flags & PD_PAGENUMS); }

    PRINTDLGA m_pd{};

  private:
    CString m_device;
};

class CPrintInfo {
  public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = static_cast<WORD>(page); }
    void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(page); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const;
    UINT GetToPage() const;

    CPrintDialog* m_pPD;
    BOOL m_bPreview = FALSE;
    // Printing without the print dialog (ID_FILE_PRINT_DIRECT).
    BOOL m_bDirect = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    CRect m_rectDraw;
};
