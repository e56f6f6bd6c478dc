#include "printer/TambletAboutDlg.h"

#include "printer/LorvaneSettings.h"
#include "printer/TambletResources.h"

IMPLEMENT_DYNAMIC(CTambletAboutDlg, CDialog)

CTambletAboutDlg::CTambletAboutDlg(CWnd* parent) : CDialog(IDD_TAMBLET_ABOUT, parent) {}

BOOL CTambletAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_TEXT, lorvane::aboutText().c_str());
    return TRUE;
}
