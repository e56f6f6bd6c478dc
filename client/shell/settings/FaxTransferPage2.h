// The fax forwarding page of the account settings sheet: the fax numbers to
// which the server forwards the account's received faxes. The list lives on
// the server; every Add and Delete sends the whole new list with one
// "updatefaxuser" and changes the page only when the server confirms. One
// command waits at a time, with both buttons disabled.
#pragma once

#include <string>
#include <vector>

#include "client/resources/SettingsIds.h"
#include "client/shell/settings/ServerWait.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CFaxTransferPage2 : public CXTResizePropertyPage, public ClientEventListener {
    DECLARE_DYNCREATE(CFaxTransferPage2)
  public:
    CFaxTransferPage2();
    ~CFaxTransferPage2() override;
    enum { IDD = IDD_FAX_TRANSFER_PAGE };
    // An Add is refused once the list holds more than this many numbers.
    static constexpr int kMaxNumbers = 50;

    // Digits, or digits, one hyphen and digits (the second part may be
    // empty).
    static bool IsValidNumber(const char* text);

    int onDisconnect() override { return 1; }
    // Link thread.
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event*) override { return -1; }

    // The numbers as last confirmed, joined by ",".
    std::string m_strConfirmedList;
    CString m_strNumber;
    int m_nSelection = -1;
    CString m_strLabel = "转发传真号码：";
    CString m_strHelp;

  protected:
    enum Operation { kDelete = 0, kAdd = 1 };

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnAdd();
    void OnDelete();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void Report(const settings::ServerWait::Result& result);
    void EnableButtons(BOOL enable);
    std::vector<std::string> Entries() const;
    void ShowEntries(const std::vector<std::string>& entries);

    settings::ServerWait m_wait;
    CBrush m_helpBrush;
    CStatic m_stcHelp;
    CEdit m_editNumber;
    CButton m_btnDelete;
    CButton m_btnAdd;
    CListBox m_lstNumbers;

    DECLARE_MESSAGE_MAP()
};
