// Asks for the access password that locks the account's mailboxes. It only
// collects the typed text; the caller compares it with the stored one.
#pragma once

#include "client/resources/SettingsIds.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CAccessPasswordDlg : public CXTResizeDialog {
    DECLARE_DYNAMIC(CAccessPasswordDlg)
  public:
    explicit CAccessPasswordDlg(CWnd* parent = nullptr);
    ~CAccessPasswordDlg() override;
    enum { IDD = IDD_ACCESS_PASSWORD };

    CButton m_btnOk;
    CButton m_btnCancel;
    CEdit m_editPassword;
    // After OK: the typed text.
    CString m_strTypedPassword;

  protected:
    void DoDataExchange(CDataExchange* dx) override;

    DECLARE_MESSAGE_MAP()
};
