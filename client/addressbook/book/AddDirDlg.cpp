/*
 * Binds edit fields to public string members through DDX, which copies both ways: callers can
 * preset the texts before DoModal and read them after the dialog closes with OK.
 */
#include "client/addressbook/book/AddDirDlg.h"

#include "client/resources/AddressBookIds.h"

CAddDirDlg::CAddDirDlg(CWnd* parent) : CXTResizeDialog(IDD_ADD_DIR, parent) {}

void CAddDirDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ADD_DIR_NAME, m_name);
}

CAddressSearchDlg::CAddressSearchDlg(CWnd* parent) : CXTResizeDialog(IDD_ADDR_SEARCH, parent) {}

void CAddressSearchDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ADDR_SEARCH_NUMBER, m_faxNum);
    DDX_Text(dx, IDC_ADDR_SEARCH_NAME, m_name);
}
