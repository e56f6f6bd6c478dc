// Property sheets and pages. A page's window, and its initialisation with
// its data exchange, are made the first time its tab is shown. Leaving a
// page (another tab, OK, Apply) takes its controls back (OnKillActive) and
// a refused value keeps the page. OK applies every page that was made and
// closes; Apply does the same and stays open; Cancel applies none.
#pragma once

#include <vector>

#include "platform/mfc/Dialog.h"

class CPropertySheet;
class CTabCtrl;

#define ID_APPLY_NOW 0x3021
#define PSBTN_OK 1
#define PSBTN_APPLYNOW 2
#define PSBTN_CANCEL 3
#define PSH_NOAPPLYNOW 0x00000080
#define PSP_USETITLE 0x00000008

struct PROPSHEETPAGEA {
    DWORD dwSize;
    DWORD dwFlags;
    LPCSTR pszTitle;  // with PSP_USETITLE, the tab's text
};
struct PROPSHEETHEADERA {
    DWORD dwSize;
    DWORD dwFlags;
    LPCSTR pszCaption;
    UINT nStartPage;
};

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
  public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    // The page becomes the one shown; FALSE keeps the one before.
    virtual BOOL OnSetActive();
    // The page stops being the one shown: its controls are taken back;
    // FALSE (a refused value) keeps it.
    virtual BOOL OnKillActive();
    // OK or Apply: the page takes its values (OnOK); FALSE keeps the sheet
    // open on this page.
    virtual BOOL OnApply();
    // Cancel: the page is told (OnCancel).
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    void OnOK() override {}
    void OnCancel() override {}
    // A changed page turns the sheet's Apply button on.
    void SetModified(BOOL changed = TRUE);
    CPropertySheet* GetSheet() const { return m_pSheet; }
    // The text of the page's tab.
    CString GetCaption() const;

    PROPSHEETPAGEA m_psp{};
    CString m_strCaption;

  protected:
    CPropertySheet* m_pSheet = nullptr;
    BOOL m_bModified = FALSE;
    friend class CPropertySheet;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
  public:
    explicit CPropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr, UINT startPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    int GetPageIndex(CPropertyPage* page) const;
    // Shows the page (making it the first time); FALSE when the page now
    // shown refuses to be left or the new one refuses to be shown.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    CTabCtrl* GetTabControl() const;
    void SetTitle(LPCSTR title, UINT style = 0);
    BOOL PressButton(int button);
    // Whether the page's window was ever made in this run of the sheet.
    bool WasPageMade(const CPropertyPage* page) const;

    PROPSHEETHEADERA m_psh{};

  protected:
    const vplat::mfc::DialogTemplate* GetTemplate() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow();
    void OnTabChanging(NMHDR* hdr, LRESULT* result);
    void OnTabChanged(NMHDR* hdr, LRESULT* result);
    // Every page that was made applies; FALSE when one refuses (it is shown).
    BOOL ApplyAll();
    BOOL ShowPage(int index);
    void PageModified(CPropertyPage* page, BOOL changed);

    std::vector<CPropertyPage*> m_pages;
    std::vector<bool> m_made;
    int m_active = -1;
    CString m_caption;
    mutable vplat::mfc::DialogTemplate m_template;
    friend class CPropertyPage;

    DECLARE_MESSAGE_MAP()
};
