// The folder name dialog (new folders and new names of folders) and the
// find dialog of the address book window.
#pragma once

#include "platform/mfc/Mfc.h"

class CAddDirDlg : public CXTResizeDialog {
  public:
    explicit CAddDirDlg(CWnd* parent = nullptr);
    CString m_name;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CAddressSearchDlg : public CXTResizeDialog {
  public:
    explicit CAddressSearchDlg(CWnd* parent = nullptr);
    CString m_faxNum;
    CString m_name;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};
