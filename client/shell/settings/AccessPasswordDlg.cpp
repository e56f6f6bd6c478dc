/*
 * Ties the dialog's buttons and password field to members and adds no handlers, so MFC's own OK
 * handling copies the typed text into m_strTypedPassword before DoModal returns.
 */
#include "client/shell/settings/AccessPasswordDlg.h"

IMPLEMENT_DYNAMIC(CAccessPasswordDlg, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CAccessPasswordDlg, CXTResizeDialog)
END_MESSAGE_MAP()

CAccessPasswordDlg::CAccessPasswordDlg(CWnd* parent) : CXTResizeDialog(IDD, parent) {}

CAccessPasswordDlg::~CAccessPasswordDlg() = default;

void CAccessPasswordDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOk);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_ACCESS_TYPED, m_editPassword);
    DDX_Text(dx, IDC_ACCESS_TYPED, m_strTypedPassword);
}
