// Dialog templates and strings of the account settings sheet, its pages and
// the two password dialogs. Positions are in dialog units.
#include "client/resources/Resources.h"
#include "client/resources/SettingsIds.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

using vplat::mfc::DialogItem;
using vplat::mfc::DialogTemplate;

// Frame style of the two password dialogs, which are windows of their own.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// The pages are children inside another window, so they have no frame or caption bar. DS_CONTROL
// lets the dialog manager carry Tab and shortcut keys between the page's controls and those of its
// parent.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;
// Without ES_AUTOHSCROLL a single-line field stops taking characters once its visible width is
// full.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPasswordEdit = kEdit | ES_PASSWORD;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
// Group boxes get no WS_TABSTOP, because they only draw a frame and a title and have nothing to
// focus.
constexpr DWORD kGroup = BS_GROUPBOX;

// Takes the row by value, marks that copy and returns it, so a hidden control can be written in
// place in an item list. Its id, style and position are left as given; visibility is a flag of its
// own and not a missing WS_VISIBLE bit.
DialogItem hiddenItem(DialogItem item) {
    item.hidden = true;
    return item;
}

// Sets the parts common to the sheet's pages and leaves the item list to the caller. The point
// size is a parameter because the pages differ: 8 for the user, header and reply pages, 9 for the
// proxy and forwarding pages. Dialog units scale with the font, so another point size resizes the
// whole page, not just its text.
DialogTemplate page(UINT id, const char* caption, int cx, int cy, int pointSize) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = kPage;
    t.cx = cx;
    t.cy = cy;
    t.pointSize = pointSize;
    return t;
}

DialogTemplate accessPassword() {
    // No point size is set here, so the template's own default stays in force, unlike in
    // changePassword.
    DialogTemplate t;
    t.id = IDD_ACCESS_PASSWORD;
    t.caption = "帐户存取密码";
    t.style = kModal;
    t.cx = 214;
    t.cy = 49;
    // The field ends at 93 + 114 = 207, which leaves the same margin of 7 on the right as the
    // label has on the left.
    t.items = {
        {"Static", IDC_STATIC, "请输入帐户访问密码：", SS_LEFT, 7, 9, 82, 9},
        {"Edit", IDC_ACCESS_TYPED, "", kPasswordEdit, 93, 7, 114, 12},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 38, 28, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 115, 28, 50, 14},
    };
    return t;
}

// Asks for the old password once and the new one twice. Comparing the two entries is left to the
// dialog's code; the template only provides the fields and a line for the result.
DialogTemplate changePassword() {
    DialogTemplate t;
    t.id = IDD_CHANGE_PASSWORD;
    t.caption = "修改帐户密码";
    t.style = kModal;
    t.cx = 176;
    t.cy = 88;
    t.pointSize = 10;
    // The fields stand 14 units apart, at y 11, 25 and 39. The status line starts out empty and
    // fits exactly between the last field, which ends at 39 + 12 = 51, and the buttons at 62, so a
    // message needing a second line has no room. The labels have ids of their own instead of
    // IDC_STATIC, which makes each one addressable at run time.
    t.items = {
        {"Static", IDC_PWD_OLD_LABEL, "老密码：", SS_LEFT, 8, 13, 48, 11},
        {"Edit", IDC_PWD_OLD, "", kPasswordEdit, 59, 11, 107, 12},
        {"Static", IDC_PWD_NEW_LABEL, "新密码：", SS_LEFT, 8, 28, 48, 10},
        {"Edit", IDC_PWD_NEW, "", kPasswordEdit, 59, 25, 107, 12},
        {"Static", IDC_PWD_CONFIRM_LABEL, "新密码确认：", SS_LEFT, 8, 42, 48, 10},
        {"Edit", IDC_PWD_CONFIRM, "", kPasswordEdit, 59, 39, 107, 12},
        {"Static", IDC_PWD_STATUS, "", SS_LEFT, 59, 51, 110, 11},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 25, 62, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 89, 62, 50, 14},
    };
    return t;
}

DialogTemplate userPage() {
    DialogTemplate t = page(IDD_ACCOUNT_USER_PAGE, "User", 350, 170, 8);
    // CBS_SORT orders the user types by their text, so an entry's index need not match the order
    // of insertion. WS_GROUP on IDC_FINE_MODE opens the radio group and WS_GROUP on
    // IDC_ENABLE_ACCESS closes it; without the second, the group would run on into the controls
    // after it. IDC_ACCESS_PASSWORD starts disabled. The hidden rows lie at or below the page
    // height of 170, except IDC_CHANGE_PASSWORD_BTN at y 60, which only its flag keeps out of
    // sight.
    t.items = {
        {"Static", IDC_USERTYPE_LABEL, "User Type", SS_LEFT, 7, 10, 66, 9},
        {"ComboBox", IDC_USERTYPE, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 73, 7,
         112, 95},
        {"Static", IDC_AREA_LABEL, "区号：", SS_LEFT, 7, 27, 62, 9},
        {"Edit", IDC_AREA, "", kEdit, 73, 25, 112, 12},
        {"Static", IDC_USER_LABEL, "用户名称：", SS_LEFT, 7, 46, 58, 11},
        {"Edit", IDC_USER, "", kEdit, 73, 43, 112, 12},
        {"Static", IDC_ENTERPRISE_LABEL, "企业代号：", SS_LEFT, 185, 46, 40, 9},
        {"Edit", IDC_ENTERPRISE, "", kEdit, 227, 43, 115, 12},
        {"Static", IDC_PASSWORD_LABEL, "用户密码：", SS_LEFT, 7, 63, 44, 10},
        {"Edit", IDC_PASSWORD, "", kPasswordEdit, 73, 60, 112, 12},
        {"Button", IDC_EXTERN_TYPE, "ExternType", kCheck, 73, 76, 102, 14},
        {"Button", IDC_FAXMODE_GROUP, "Fax Mode", kGroup, 7, 103, 334, 37},
        {"Button", IDC_FINE_MODE, "FaxMode1", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 31, 118,
         66, 14},
        {"Button", IDC_NORMAL_MODE, "FaxMode2", BS_AUTORADIOBUTTON, 161, 118, 72, 14},
        {"Button", IDC_ENABLE_ACCESS, "EnableAccess", kCheck | WS_GROUP, 7, 146, 84, 16},
        {"Static", IDC_ACCESS_LABEL, "Password", SS_LEFT, 95, 149, 64, 12},
        {"Edit", IDC_ACCESS_PASSWORD, "", kPasswordEdit | WS_DISABLED, 165, 148, 176, 12},
        // Mail, store, server and proxy controls nothing shows.
        hiddenItem({"Button", IDC_MAIL_GROUP, "SMTP", kGroup, 7, 170, 334, 80}),
        hiddenItem({"Static", IDC_MAIL_FAXEMAIL_LABEL, "传真邮箱：", SS_LEFT, 12, 180, 60, 9}),
        hiddenItem({"Edit", IDC_MAIL_FAXEMAIL, "", kEdit, 73, 180, 112, 12}),
        hiddenItem({"Static", IDC_MAIL_SMTPHOST_LABEL, "STMP服务器：", SS_LEFT, 12, 194, 60, 9}),
        hiddenItem({"Edit", IDC_MAIL_SMTPHOST, "", kEdit, 73, 194, 112, 12}),
        hiddenItem({"Static", IDC_MAIL_SMTPPORT_LABEL, "服务端口：", SS_LEFT, 190, 194, 40, 9}),
        hiddenItem({"Edit", IDC_MAIL_SMTPPORT, "", kEdit, 232, 194, 60, 12}),
        hiddenItem({"Static", IDC_MAIL_SMTPUSER_LABEL, "登入用户：", SS_LEFT, 12, 208, 60, 9}),
        hiddenItem({"Edit", IDC_MAIL_SMTPUSER, "", kEdit, 73, 208, 112, 12}),
        hiddenItem({"Static", IDC_MAIL_SMTPPASS_LABEL, "用户密码：", SS_LEFT, 190, 208, 40, 9}),
        hiddenItem({"Edit", IDC_MAIL_SMTPPASS, "", kPasswordEdit, 232, 208, 100, 12}),
        hiddenItem({"Static", IDC_MAIL_REPLY_LABEL, "回复邮箱地址：", SS_LEFT, 12, 222, 60, 9}),
        hiddenItem({"Edit", IDC_MAIL_REPLY, "", kEdit, 73, 222, 112, 12}),
        hiddenItem({"Button", IDC_STORE_GROUP, "Store", kGroup, 7, 252, 334, 30}),
        hiddenItem({"Static", IDC_DIRECTORY_LABEL, "存放路径：", SS_LEFT, 12, 264, 60, 9}),
        hiddenItem({"Edit", IDC_DIRECTORY, "", kEdit, 73, 264, 200, 12}),
        hiddenItem({"Button", IDC_DEFAULT_ACCOUNT, "默认帐户", kCheck, 280, 264, 60, 12}),
        hiddenItem({"Button", IDC_CHANGE_PASSWORD_BTN, "帐户密码修改", kPush, 190, 60, 60, 12}),
        hiddenItem({"ComboBox", IDC_SERVER_LIST, "",
                    CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED, 73, 286, 112, 60}),
        hiddenItem({"Static", IDC_SERVER_LABEL, "网络传真服务器：", SS_LEFT, 7, 288, 64, 9}),
        hiddenItem({"Button", IDC_USER_USEPROXY, "是否使用代理", kCheck, 7, 302, 80, 12}),
        hiddenItem({"Edit", IDC_USER_PROXYSERVER, "", kEdit | WS_DISABLED, 90, 302, 112, 12}),
        hiddenItem({"Edit", IDC_USER_PROXYPORT, "", kEdit | WS_DISABLED, 206, 302, 50, 12}),
        hiddenItem({"Button", IDC_USER_CHECK2, "Check2", kCheck, 260, 302, 50, 12}),
    };
    return t;
}

// The rows carry ids but no text, so the words have to be set at run time; the IDS_HDR_ entries in
// the table below hold texts for this page.
DialogTemplate headerPage() {
    DialogTemplate t = page(IDD_ACCOUNT_HEADER_PAGE, "", 333, 248, 8);
    // The three prompt choices form one radio group: it opens with WS_GROUP on IDC_HDR_NOPROMPT
    // and ends at IDC_HDR_RECORD, which has WS_GROUP too. The two recipient boxes are check boxes
    // and can be set independently. ES_WANTRETURN makes Enter start a new line in the prompt text;
    // without it the key would press the default button.
    t.items = {
        {"Button", IDC_HDR_GROUP, "", kGroup, 7, 7, 319, 113},
        {"Button", IDC_HDR_USE, "", kCheck, 12, 14, 316, 14},
        {"Button", IDC_HDR_SENDER_GROUP, "", kGroup, 12, 31, 302, 49},
        {"Static", IDC_HDR_FROMNAME_LABEL, "", SS_LEFT, 14, 41, 67, 13},
        {"Edit", IDC_HDR_FROMNAME, "", kEdit, 81, 41, 217, 12},
        {"Static", IDC_HDR_FROMFAXNUM_LABEL, "", SS_LEFT, 13, 60, 64, 13},
        {"Edit", IDC_HDR_FROMFAXNUM, "", kEdit, 81, 60, 217, 12},
        {"Button", IDC_HDR_RECIPIENT_GROUP, "", kGroup, 12, 80, 302, 29},
        {"Button", IDC_HDR_TONAME, "", kCheck, 33, 90, 96, 14},
        {"Button", IDC_HDR_TOFAXNUM, "", kCheck, 155, 90, 129, 15},
        {"Button", IDC_HDR_PROMPT_GROUP, "", kGroup, 7, 131, 319, 110},
        {"Button", IDC_HDR_NOPROMPT, "", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 11, 143, 307,
         12},
        {"Button", IDC_HDR_STDPROMPT, "", BS_AUTORADIOBUTTON, 11, 158, 308, 12},
        {"Button", IDC_HDR_CUSTOMPROMPT, "", BS_AUTORADIOBUTTON, 11, 171, 254, 12},
        {"Button", IDC_HDR_RECORD, "", kPush | WS_GROUP, 270, 171, 50, 13},
        {"Edit", IDC_HDR_PROMPTTEXT, "",
         ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7,
         190, 319, 51},
    };
    return t;
}

DialogTemplate replyPage() {
    DialogTemplate t = page(IDD_ACCOUNT_REPLY_PAGE, "", 310, 230, 8);
    // The list box lacks LBS_NOINTEGRALHEIGHT, so its height of 109 is an upper limit that Windows
    // may cut to whole rows. The two browse buttons share the x and width of the add and delete
    // buttons, 241 and 60, to keep one right-hand column. The hidden rows start at y 230, the
    // page's full height, so showing them would also need a taller page.
    t.items = {
        {"Static", IDC_RPL_EMAIL_LABEL, "", SS_LEFT, 7, 7, 73, 14},
        {"Edit", IDC_RPL_EMAIL, "", kEdit, 84, 7, 150, 12},
        {"ListBox", IDC_RPL_LIST, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 23, 227,
         109},
        {"Button", IDC_RPL_ADD, "", kPush, 241, 7, 60, 12},
        {"Button", IDC_RPL_DELETE, "", kPush, 241, 31, 60, 12},
        {"Static", IDC_RPL_HELP, "", SS_LEFT, 240, 51, 60, 82},
        {"Button", IDC_RPL_SOUND_GROUP, "", kGroup, 7, 137, 300, 57},
        {"Button", IDC_RPL_SOUND_CHECK, "", kCheck, 12, 147, 223, 10},
        {"Static", IDC_RPL_RCVSOUND_LABEL, "", SS_LEFT, 12, 161, 71, 11},
        {"Edit", IDC_RPL_RCVSOUND, "", kEdit, 84, 161, 150, 12},
        {"Button", IDC_RPL_RCVSOUND_BROWSE, "...", kPush, 241, 161, 60, 12},
        {"Static", IDC_RPL_REPLYSOUND_LABEL, "", SS_LEFT, 12, 179, 69, 11},
        {"Edit", IDC_RPL_REPLYSOUND, "", kEdit, 84, 179, 150, 12},
        {"Button", IDC_RPL_REPLYSOUND_BROWSE, "...", kPush, 241, 179, 60, 12},
        {"Button", IDC_RPL_SMS_GROUP, "", kGroup, 7, 196, 300, 30},
        {"Static", IDC_RPL_SMS_LABEL, "", SS_LEFT, 12, 208, 71, 11},
        {"Edit", IDC_RPL_SMS, "", kEdit, 84, 208, 150, 12},
        {"Button", IDC_RPL_SET, "", kPush, 240, 207, 60, 14},
        // The mail-receiving account nothing shows.
        hiddenItem({"Button", IDC_RPL_POP3_GROUP, "POP3", kGroup, 7, 230, 300, 60}),
        hiddenItem({"Static", IDC_RPL_POP3_HOST_LABEL, "POP3服务器：", SS_LEFT, 12, 240, 60, 9}),
        hiddenItem({"Edit", IDC_RPL_POP3_HOST, "", kEdit, 84, 240, 150, 12}),
        hiddenItem({"Static", IDC_RPL_POP3_PORT_LABEL, "服务端口：", SS_LEFT, 240, 240, 30, 9}),
        hiddenItem({"Edit", IDC_RPL_POP3_PORT, "", kEdit, 270, 240, 30, 12}),
        hiddenItem({"Static", IDC_RPL_POP3_USER_LABEL, "登入用户：", SS_LEFT, 12, 254, 60, 9}),
        hiddenItem({"Edit", IDC_RPL_POP3_USER, "", kEdit, 84, 254, 150, 12}),
        hiddenItem({"Static", IDC_RPL_POP3_PASS_LABEL, "用户密码：", SS_LEFT, 12, 268, 60, 9}),
        hiddenItem({"Edit", IDC_RPL_POP3_PASS, "", kPasswordEdit, 84, 268, 150, 12}),
        hiddenItem({"Static", IDC_RPL_POP3_EMAIL_LABEL, "接收邮箱：", SS_LEFT, 12, 282, 60, 9}),
        hiddenItem({"Edit", IDC_RPL_POP3_EMAIL, "", kEdit, 84, 282, 150, 12}),
    };
    return t;
}

DialogTemplate proxyPage() {
    DialogTemplate t = page(IDD_PROXY_PAGE, "", 310, 200, 9);
    // The hidden relay rows sit between y 150 and 190, inside the page height of 200, so the flag
    // alone hides them. Being first in the list does not disturb the keyboard order, since Tab
    // passes over hidden controls. CBS_DROPDOWNLIST limits the proxy type to the listed entries,
    // and CBS_SORT orders them by text, so a selection should not be read as an insertion index.
    // ES_NUMBER restricts typing in the port fields to digits but sets no range.
    t.items = {
        hiddenItem({"Button", IDC_PRX_RELAY_GROUP, "", kGroup, 7, 150, 296, 40}),
        hiddenItem({"Button", IDC_PRX_USE_RELAY, "", kCheck, 12, 160, 120, 10}),
        hiddenItem({"Static", IDC_PRX_RELAY_SERVER_LABEL, "", SS_LEFT, 12, 174, 50, 10}),
        hiddenItem({"Edit", IDC_PRX_RELAY_SERVER, "", kEdit, 64, 172, 120, 12}),
        hiddenItem({"Static", IDC_PRX_RELAY_PORT_LABEL, "", SS_LEFT, 190, 174, 20, 10}),
        hiddenItem({"Edit", IDC_PRX_RELAY_PORT, "", kEdit | ES_NUMBER, 212, 172, 50, 12}),
        {"Button", IDC_PRX_GROUP, "", kGroup, 7, 7, 200, 120},
        {"Button", IDC_PRX_USE, "", kCheck, 12, 17, 120, 10},
        {"Static", IDC_PRX_TYPE_LABEL, "", SS_LEFT, 12, 33, 40, 10},
        {"ComboBox", IDC_PRX_TYPE, "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 60,
         31, 120, 60},
        {"Static", IDC_PRX_HOST_LABEL, "", SS_LEFT, 12, 51, 40, 10},
        {"Edit", IDC_PRX_HOST, "", kEdit, 60, 49, 120, 12},
        {"Static", IDC_PRX_PORT_LABEL, "", SS_LEFT, 12, 69, 40, 10},
        {"Edit", IDC_PRX_PORT, "", kEdit | ES_NUMBER, 60, 67, 50, 12},
        {"Static", IDC_PRX_USER_LABEL, "", SS_LEFT, 12, 87, 40, 10},
        {"Edit", IDC_PRX_USER, "", kEdit, 60, 85, 120, 12},
        {"Static", IDC_PRX_PASS_LABEL, "", SS_LEFT, 12, 105, 40, 10},
        {"Edit", IDC_PRX_PASS, "", kPasswordEdit, 60, 103, 120, 12},
        {"Static", IDC_PRX_HELP, "", SS_LEFT, 214, 10, 90, 117},
    };
    return t;
}

DialogTemplate forwardingPage() {
    DialogTemplate t = page(IDD_FAX_TRANSFER_PAGE, "", 340, 205, 9);
    // Two edges are lined up by number. The list ends at 7 + 242 = 249, as does the number field
    // at 126 + 123, and its bottom at 34 + 164 = 198 matches the help text's 57 + 141.
    // LBS_NOINTEGRALHEIGHT is what holds the list to that bottom edge.
    t.items = {
        {"Static", IDC_FWD_LABEL, "Telephone Address", SS_LEFT, 9, 17, 95, 14},
        {"Edit", IDC_FWD_NUMBER, "", kEdit, 126, 17, 123, 12},
        {"ListBox", IDC_FWD_LIST, "",
         LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 34, 242, 164},
        {"Button", IDC_FWD_ADD, "Add", kPush, 261, 17, 60, 12},
        {"Button", IDC_FWD_DELETE, "Del", kPush, 261, 41, 60, 12},
        {"Static", IDC_FWD_HELP, "", SS_LEFT, 261, 57, 76, 141},
    };
    return t;
}

// There is one IDS_TAB_ entry for each of the five pages. IDS_UNKNOWN is also entered in the
// session's string table with the same text, so a change of wording has to be made in both places.
// Some labels include their colon and others do not, as with IDS_HDR_SENDER and
// IDS_HDR_SENDER_NAME, so the two are not interchangeable.
constexpr vplat::mfc::StringEntry kStrings[] = {
    {IDS_ACCOUNT_PROPS, "帐户属性"},
    {IDS_SELECT_ACCOUNT, "请选择帐户"},
    {IDS_TAB_USER, "帐户设置"},
    {IDS_USE_PROXY, "是否使用代理"},
    {IDS_DEFAULT_ACCOUNT, "默认帐户"},
    {IDS_CHANGE_ACCOUNT_PASSWORD, "修改帐户密码"},
    {IDS_USER, "用户"},
    {IDS_PASSWORD, "密码"},
    {IDS_TAB_HEADER, "页眉设置"},
    {IDS_FAX_SERVER, "网络传真服务器"},
    {IDS_HDR_RECIPIENT_NAME, "名字"},
    {IDS_HDR_RECIPIENT_NUMBER, "传真号码"},
    {IDS_HDR_USE, "添加页眉"},
    {IDS_HDR_RECIPIENT, "收件人信息"},
    {IDS_HDR_SENDER, "传真来自"},
    {IDS_HDR_SENDER_NAME, "传真来自:"},
    {IDS_HDR_SENDER_NUMBER, "来自传真号码："},
    {IDS_HDR_PROMPT, "发送传真提示"},
    {IDS_HDR_NOPROMPT, "没有提示音"},
    {IDS_HDR_STDPROMPT, "标准语音提示（您有一封传真，请按传真启动键。）"},
    {IDS_HDR_CUSTOMPROMPT, "自定义语音提示"},
    {IDS_PWD_MISMATCH, "两次输入的密码不正确"},
    {IDS_PWD_WAIT, "请稍后..."},
    {IDS_PWD_FAILED, "修改密码失败！"},
    {IDS_FAXMODE, "传真页面模式"},
    {IDS_FINE_MODE, "精细模式"},
    {IDS_NORMAL_MODE, "普通模式"},
    {IDS_ENTERPRISE_CODE, "企业代号"},
    {IDS_AREA_CODE, "用户区号"},
    {IDS_UNKNOWN, "未知"},
    {IDS_TAB_REPLY, "邮件转发"},
    {IDS_HDR_RECORD, "传真彩铃"},
    {IDS_ACCESS_LABEL, "访问口令："},
    {IDS_ENABLE_ACCESS, "是否设置帐户保护"},
    {IDS_WRONG_PASSWORD, "密码错误！"},
    {IDS_TAB_PROXY, "代理"},
    {IDS_TAB_FORWARD, "传真转发"},
};

}  // namespace

void registerSettingsResources() {
    // A template function takes effect only by being named in this list; a new page or dialog has
    // to be added here as well. The templates are built afresh on each call and their array is
    // gone once the loop ends.
    for (const DialogTemplate& t : {accessPassword(), changePassword(), userPage(), headerPage(),
                                    replyPage(), proxyPage(), forwardingPage()})
        vplat::mfc::registerDialog(t);
    vplat::mfc::registerStrings(kStrings);
}

}  // namespace resources
