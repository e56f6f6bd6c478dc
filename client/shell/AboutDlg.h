// The about box: the lines of about.txt from the program folder, the
// configured logo line and the edition line, in a resizable dialog that
// comes back at its last size and position. Enough clicks on the picture
// (or right double clicks on the dialog) show the credits.
#pragma once

#include "client/resources/ResourceIds.h"
#include "platform/mfc/Mfc.h"

class CAboutDlg : public CXTResizeDialog {
    DECLARE_DYNAMIC(CAboutDlg)
  public:
    CAboutDlg();
    enum { IDD = IDD_ABOUTBOX };

    CButton m_btnOK;
    CEdit m_editText;
    CString m_strAbout;
    CString m_strLogo;
    CString m_strEdition;
    int m_nClickCount = 0;

    // The name the toolkit keeps the dialog's placement under.
    static constexpr const char* kPlacementName = "CAboutDlg";
    static constexpr const char* kDefaultEdition = "Lumivex之网络传真　Version 3.8";
    static constexpr const char* kVeskEdition = "Vesk网络传真＠AMBREL ";
    static const char* CreditsText();

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnPictureClicked();
    void OnRButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
