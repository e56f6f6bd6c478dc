// Dialog templates of the client. Positions are in dialog units.
#include "client/resources/ResourceIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

// Describes the client's general dialogs as templates, one function for each, and registers them
// in a single pass. A template holds layout and fixed text; controls with an empty text are there
// to be filled by the dialog's code through their id. All of the dialogs share the captioned modal
// frame defined here. Registration must come before a dialog is opened by its id.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

vplat::mfc::DialogTemplate aboutBox() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.caption = "关于 Velmora";
    t.style = kModal | WS_THICKFRAME;
    t.cx = 260;
    t.cy = 196;
    // For an SS_ICON static the text names the icon to show and is not displayed. SS_NOTIFY makes
    // the picture report clicks, and SS_NOPREFIX prints an ampersand as it is instead of
    // underlining the next letter.
    t.items = {
        {"Static", IDC_ABOUT_PICTURE, "128", SS_ICON | SS_NOTIFY, 10, 10, 21, 20},
        {"Static", IDC_ABOUT_EDITION, "Lumivex之网络传真　Version 3.8", SS_LEFT | SS_NOPREFIX, 42,
         10, 208, 10},
        {"Static", IDC_STATIC, "版权所有 (C) 2008 Lumivex，保留所有权利。", SS_LEFT, 42, 24, 208,
         10},
        {"Static", IDC_STATIC, "附加信息：", SS_LEFT, 10, 40, 60, 10},
        {"Edit", IDC_ABOUT_TEXT, "",
         ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 10, 52, 240, 88},
        {"Static", IDC_ABOUT_LOGO, "", SS_LEFT | SS_NOPREFIX, 10, 146, 240, 10},
        {"Static", IDC_STATIC, "客户服务热线：800-000-0000", SS_LEFT, 10, 158, 240, 10},
        {"Static", IDC_STATIC, "服务论坛：http://bbs.lumivex.example/", SS_LEFT | SS_NOPREFIX, 10,
         170, 240, 10},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 200, 178, 50, 14},
    };
    return t;
}

// OK is the single button, but Escape and the caption's close box still send IDCANCEL, so the
// dialog can end with either result.
vplat::mfc::DialogTemplate noticeBox() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_GDNOTIFY;
    t.caption = "业务调整公告";
    t.style = kModal;
    t.cx = 260;
    t.cy = 196;
    t.items = {
        {"Edit", IDC_NOTICE_TEXT, "",
         ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 7,
         246, 118},
        {"Static", IDC_NOTICE_REMARK, "", SS_LEFT, 7, 130, 246, 30},
        {"Static", IDC_NOTICE_LINK, "点击查看详细信息", SS_LEFT, 7, 166, 80, 10},
        {"Button", IDOK, "确定(&O)", BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 175, 50, 14},
    };
    return t;
}

// Dialogs that the client has but never shows.
vplat::mfc::DialogTemplate userAttr() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_USERATTR;
    t.caption = "Dialog";
    t.style = kModal;
    t.cx = 320;
    t.cy = 240;
    t.items = {
        {WC_TABCONTROLA, IDC_USERATTR_TAB, "", WS_TABSTOP, 7, 7, 306, 208},
        {"Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 209, 220, 50, 14},
        {"Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 263, 220, 50, 14},
    };
    return t;
}

// With no controls there is nothing to press, yet the system menu in kModal still offers a close
// box.
vplat::mfc::DialogTemplate waitBox() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_WAIT;
    t.caption = "请稍后";
    t.style = kModal;
    t.cx = 160;
    t.cy = 40;
    return t;
}

vplat::mfc::DialogTemplate loginBox() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_LOGIN;
    t.caption = "客户登入信息";
    t.style = kModal;
    t.cx = 200;
    t.cy = 100;
    t.items = {
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 144, 80, 50, 14},
    };
    return t;
}

}  // namespace

void registerDialogs() {
    // The list copies the templates and holds them until the loop ends; a template left out of it
    // cannot be found by id.
    for (const vplat::mfc::DialogTemplate& t :
         {aboutBox(), noticeBox(), userAttr(), waitBox(), loginBox()})
        vplat::mfc::registerDialog(t);
}

}  // namespace resources
