// Dialog data exchange: DoDataExchange lists, control by control, which
// member a control shows (UpdateData(FALSE)) and takes back
// (UpdateData(TRUE)). A value the control cannot give (text that is no
// integer, a number out of range, too long a text) shows the platform's
// refusal message, puts the focus back on the control and stops the
// exchange; UpdateData then returns FALSE. Hidden controls take part like
// the others.
#pragma once

#include "platform/mfc/String.h"
#include "platform/win32/Types.h"

class CWnd;

class CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    // Set by Fail; the exchange functions do nothing once it is set.
    BOOL m_bFailed = FALSE;

    // The control of the dialog with the id, noted as the one to return to
    // on failure; nullptr when the dialog has none (the exchange fails).
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Focus back to the last control (its text selected for an edit) and
    // the exchange stopped.
    void Fail();
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* dx, int id, int& value);
// id is the first button of a group; value the index of the checked one in
// the group, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Loading selects the first entry that begins with the text (a combo box
// with an edit part shows the text itself when none does); saving takes the
// text shown.
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
// Attaches the control object to the control the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Loading limits the edit control to the count; saving refuses a longer text.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);

namespace vplat::mfc {

// The platform's refusal texts (GBK); %1 and %2 stand for the bounds.
inline constexpr const char* kParseIntText = "请输入一个整数。";
inline constexpr const char* kParseUIntText = "请输入一个正整数。";
inline constexpr const char* kParseRealText = "请输入一个数字。";
inline constexpr const char* kRangeIntText = "请输入一个在 %1 和 %2 之间的整数。";
inline constexpr const char* kMaxCharsText = "请输入不超过 %1 个字符。";

}  // namespace vplat::mfc
