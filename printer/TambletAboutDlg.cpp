/*
 * Fills the about box once its controls exist: the texts and addresses come from the lorvane
 * functions, and two static controls become links that free themselves with their windows.
 */
#include "printer/TambletAboutDlg.h"

#include "printer/LorvaneSettings.h"
#include "printer/StaticLink.h"
#include "printer/TambletResources.h"

IMPLEMENT_DYNAMIC(CTambletAboutDlg, CDialog)

CTambletAboutDlg::CTambletAboutDlg(CWnd* parent) : CDialog(IDD_TAMBLET_ABOUT, parent) {}

BOOL CTambletAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_TEXT, lorvane::aboutText().c_str());
    SetDlgItemText(IDC_ABOUT_RIGHTS, lorvane::aboutRights().c_str());
    CStaticLink::Attach(this, IDC_ABOUT_WEB_LINK, lorvane::makerWebAddress());
    CStaticLink::Attach(this, IDC_ABOUT_MAIL_LINK, lorvane::makerMailAddress());
    return TRUE;
}
