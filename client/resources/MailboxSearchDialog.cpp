// The fax search window's template (dialog 285).
#include "client/resources/MailboxViewIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Resources.h"
#include "platform/user/User.h"

namespace resources {

namespace {

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// BS_AUTOCHECKBOX flips its own mark on a click, so no handler is needed just to keep the mark
// right.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// An item row gives the window class, control id, text and style, then x, y, width and height. Tab
// walks the WS_TABSTOP rows in list order, so moving a row changes the keyboard order.
vplat::mfc::DialogTemplate searchDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_FAX_SEARCH;
    t.caption = "查询";
    // WS_MINIMIZEBOX takes effect only together with WS_SYSMENU, which in turn needs WS_CAPTION.
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    t.cx = 468;
    t.cy = 318;
    // The combo box's height of 80 includes its dropped list, not just the closed field.
    // IDC_SEARCH_REPORT fills the space below the inputs with a margin of 7: 7 + 454 = 461 = 468 -
    // 7 and 62 + 249 = 311 = 318 - 7.
    t.items = {
        {"Static", IDC_STATIC, "查询范围", SS_LEFT, 7, 9, 40, 9},
        {"ComboBox", IDC_SEARCH_FOLDER, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 50, 7, 80, 80},
        {"Static", IDC_STATIC, "传真号：", SS_LEFT, 140, 9, 36, 9},
        {"Edit", IDC_SEARCH_NUMBER, "", kEdit, 178, 7, 80, 12},
        {"Static", IDC_STATIC, "收件人名字：", SS_LEFT, 268, 9, 50, 9},
        {"Edit", IDC_SEARCH_NAME, "", kEdit, 320, 7, 80, 12},
        {"Static", IDC_STATIC, "公司名称：", SS_LEFT, 7, 27, 40, 9},
        {"Edit", IDC_SEARCH_COMPANY, "", kEdit, 50, 25, 80, 12},
        {"Static", IDC_STATIC, "主题：", SS_LEFT, 140, 27, 36, 9},
        {"Edit", IDC_SEARCH_TOPIC, "", kEdit, 178, 25, 222, 12},
        {"Static", IDC_STATIC, "发生时间晚于：", SS_LEFT, 7, 45, 60, 9},
        {DATETIMEPICK_CLASSA, IDC_SEARCH_AFTER, "", WS_TABSTOP, 68, 43, 90, 12},
        {"Button", IDC_SEARCH_AFTER_ON, "启用", kCheck, 162, 44, 30, 10},
        {"Static", IDC_STATIC, "发生时间早于：", SS_LEFT, 200, 45, 60, 9},
        {DATETIMEPICK_CLASSA, IDC_SEARCH_BEFORE, "", WS_TABSTOP, 262, 43, 90, 12},
        {"Button", IDC_SEARCH_BEFORE_ON, "启用", kCheck, 356, 44, 30, 10},
        {"Button", IDOK, "开始查询(&S)", BS_DEFPUSHBUTTON | WS_TABSTOP, 408, 6, 53, 14},
        {"Button", IDCANCEL, "退出(&Q)", BS_PUSHBUTTON | WS_TABSTOP, 408, 24, 53, 14},
        {"Static", IDC_SEARCH_REPORT, "", SS_LEFT, 7, 62, 454, 249},
    };
    return t;
}

}  // namespace

void registerMailboxSearchDialog() {
    vplat::mfc::registerDialog(searchDialog());
}

}  // namespace resources
