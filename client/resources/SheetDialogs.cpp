// The templates of the spreadsheet import dialogs (272 and 273).
#include "client/resources/Resources.h"
#include "client/resources/SheetDialogIds.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Resources.h"
#include "platform/user/User.h"

namespace resources {

namespace {

// WS_THICKFRAME gives both dialogs a sizing border, so a user can drag them larger than the cx and
// cy of their templates.
constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
// CBS_DROPDOWN keeps an edit field, so the text may be one that is not in the list. CBS_SORT
// orders entries by text, so the index of an entry need not be the order in which it was added.
constexpr DWORD kColumnBox = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

vplat::mfc::DialogTemplate sheetNameDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_INPUT_SHEETNAME;
    t.caption = "请输入Sheet表名称";
    t.style = kStyle;
    t.cx = 200;
    t.cy = 70;
    // Items are listed in tab order: the edit box, then OK, then Cancel. The right edges line up
    // at 190, as 10 + 180 for the edit box and 140 + 50 for Cancel.
    t.items = {
        {"Static", IDC_SHEETNAME_PROMPT, "请输入工作表(Sheet)名称：", SS_LEFT, 10, 10, 180, 10},
        {"Edit", IDC_SHEETNAME, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 24, 180, 13},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 84, 48, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 140, 48, 50, 14},
    };
    return t;
}

vplat::mfc::DialogTemplate columnDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_IMPORT_ADDRESS_SEL;
    t.caption = "选择导入的对应列";
    t.style = kStyle;
    t.cx = 200;
    t.cy = 82;
    // The height of 100 given to a combo box covers its dropped list, not the closed box. That is
    // why the first one, starting at 10, may reach past the second at 30 and past the dialog's
    // height of 82.
    t.items = {
        {"Static", IDC_IMPORT_NAME_PROMPT, "名字：", SS_LEFT, 10, 12, 50, 10},
        {"ComboBox", IDC_IMPORT_NAME_COLUMN, "", kColumnBox, 64, 10, 126, 100},
        {"Static", IDC_IMPORT_FAX_PROMPT, "传真号码：", SS_LEFT, 10, 32, 50, 10},
        {"ComboBox", IDC_IMPORT_FAX_COLUMN, "", kColumnBox, 64, 30, 126, 100},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 84, 60, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 140, 60, 50, 14},
    };
    return t;
}

}  // namespace

void registerSheetDialogs() {
    vplat::mfc::registerDialog(sheetNameDialog());
    vplat::mfc::registerDialog(columnDialog());
}

}  // namespace resources
