/*
 * Starts with "Sheet1" in the edit box and moves the text between box and member without checking
 * it.
 */
#include "client/addressbook/sheet/InputSheetNameDlg.h"

IMPLEMENT_DYNAMIC(CInputSheetNameDlg, CXTResizeDialog)

CInputSheetNameDlg::CInputSheetNameDlg(CWnd* parent)
    : CXTResizeDialog(IDD_INPUT_SHEETNAME, parent), m_strSheetName("Sheet1") {}

void CInputSheetNameDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SHEETNAME, m_strSheetName);
}
