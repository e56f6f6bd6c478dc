/*
 * Lets the user match two columns of a sheet to names and fax numbers, working with entry texts
 * instead of list indexes. The caller sets the column count before the dialog opens, since both
 * boxes are filled from it and the answer is checked against it. ColumnNumber later turns a chosen
 * text back into a number.
 */
#include "client/addressbook/sheet/ImportAddressSelDlg.h"

#include <cstdlib>
#include <string>

IMPLEMENT_DYNAMIC(CImportAddressSelDlg, CXTResizeDialog)

CImportAddressSelDlg::CImportAddressSelDlg(CWnd* parent)
    : CXTResizeDialog(IDD_IMPORT_ADDRESS_SEL, parent) {}

CString CImportAddressSelDlg::EntryText(int column) {
    CString text;
    text.Format("导入第%03d列", column);
    return text;
}

// Undoes EntryText by position: "导入第012列" gives "012", which atoi reads as decimal 12. A text of
// six bytes or fewer, such as the empty entry, gives the fallback.
int CImportAddressSelDlg::ColumnNumber(const CString& entry, int fallback) {
    const std::string& text = entry.str();
    const std::string digits = text.size() > 6 ? text.substr(6, 3) : std::string();
    return digits.empty() ? fallback : std::atoi(digits.c_str());
}

void CImportAddressSelDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_CBString(dx, IDC_IMPORT_NAME_COLUMN, m_strNameColumn);
    DDX_CBString(dx, IDC_IMPORT_FAX_COLUMN, m_strFaxColumn);
}

// Sorted boxes: the three-digit numbers keep the entries in column order.
void CImportAddressSelDlg::FillColumns(int id) {
    SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    for (int n = 1; n <= m_nColumnCount; ++n) {
        const CString entry = EntryText(n);
        SendDlgItemMessage(id, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(static_cast<const char*>(entry)));
    }
}

BOOL CImportAddressSelDlg::OnInitDialog() {
    CXTResizeDialog::OnInitDialog();
    FillColumns(IDC_IMPORT_NAME_COLUMN);
    FillColumns(IDC_IMPORT_FAX_COLUMN);
    // The boxes must be filled before this transfer, so that a preset choice can be matched to an
    // entry in the list.
    UpdateData(FALSE);
    Invalidate();
    UpdateWindow();
    return TRUE;
}

bool CImportAddressSelDlg::Offered(const CString& text) const {
    if (text.IsEmpty())
        return true;
    for (int n = 1; n <= m_nColumnCount; ++n)
        if (text == EntryText(n))
            return true;
    return false;
}

void CImportAddressSelDlg::OnOK() {
    // The transfer comes first because Offered checks the member strings, not the boxes. A refused
    // text returns without EndDialog, so the dialog stays open for another choice.
    if (!UpdateData(TRUE))
        return;
    if (!Offered(m_strNameColumn) || !Offered(m_strFaxColumn)) {
        MessageBox("请从列表中选择要导入的列！", "选择导入的对应列", MB_OK | MB_ICONWARNING);
        return;
    }
    EndDialog(IDOK);
}
