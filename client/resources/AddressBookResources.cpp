// The address book window's resources: its strings, menu and tool bar, the
// book and folder icons, and the templates of the find dialog, the folder
// name dialog, the card sheet's four pages and the recipient picker.
#include <cstdint>
#include <vector>

#include "client/resources/AddressBookIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Resources.h"
#include "platform/user/Menu.h"

namespace resources {

namespace {

using vplat::mfc::DialogItem;
using vplat::mfc::DialogTemplate;

// Builds the address book's resources as plain data in memory and hands them to the platform layer
// under the ids by which the window code asks for them. The tables of strings and menu items are
// constant, while pictures and dialog templates are made by small functions as registration runs.
// registerAddressBookResources is the way in and calls all of these builders once. Nothing is
// looked up while registering, so the rule to keep is agreement between the parts: image counts,
// bitmap sizes and button lists must match, and control ids must be those that the dialog code
// uses.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Pages sit inside another window, hence a child style with no caption or frame. DS_CONTROL lets
// the Tab key move between the page's controls and those of the window around it.
constexpr DWORD kPage = WS_CHILD | DS_CONTROL;
// ES_AUTOHSCROLL lets the user type past the visible width; without it an edit stops taking
// characters when its box is full.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP;

// The entries with ID_ command ids hold two texts split by a newline: MFC shows the first part in
// the status bar and the second as the button's tooltip. A label with (*) marks a field that must
// be filled in, which IDS_ADDR_REQUIRED explains to the user.
const vplat::mfc::StringEntry kStrings[] = {
    {IDS_ADDR_TITLE, "地址薄"},
    {IDS_ADDR_TAB_BASIC, "基本信息"},
    {IDS_ADDR_TAB_PERSONAL, "个人信息"},
    {IDS_ADDR_TAB_HOME, "家庭信息"},
    {IDS_ADDR_TAB_COMPANY, "公司信息"},
    {IDS_ADDR_NEW_CAPTION, "新建地址"},
    {IDS_ADDR_NO_NUMBER, "传真号码没有填写，要保存吗?"},
    {IDS_ADDR_INFO_CAPTION, "地址信息"},
    {IDS_ADDR_TREE_CAPTION, "地址薄文件夹"},
    {IDS_ADDR_REQUIRED, "*:必须填写"},
    {IDS_ADDR_LIKE, "爱好:"},
    {IDS_ADDR_SELECT_CARD, "请选择地址"},
    {IDS_ADDR_NUMBER_EXISTS, "该号码已经存在！"},
    {IDS_ADDR_IMPORT_OK, "导入成功！"},
    {IDS_ADDR_BAD_NUMBER, "无效的网络传真号码，需要保存吗?"},
    {IDS_ADDR_L_EMAIL, "邮件地址:"},
    {IDS_ADDR_L_FAXNUM, "传真号码(*):"},
    {IDS_ADDR_L_FIRSTNAME, "姓:"},
    {IDS_ADDR_L_NAME, "名字(*):"},
    {IDS_ADDR_L_NICKNAME, "昵称:"},
    {IDS_ADDR_L_SURNAME, "名:"},
    {IDS_ADDR_L_COMPANYNAME, "公司名称:"},
    {IDS_ADDR_L_COMPANYADDRESS, "公司地址:"},
    {IDS_ADDR_L_AREA, "省份:"},
    {IDS_ADDR_L_CITY, "城市:"},
    {IDS_ADDR_L_COUNTRY, "国家:"},
    {IDS_ADDR_L_JOB, "职位:"},
    {IDS_ADDR_L_POSTCODE, "邮政编码:"},
    {IDS_ADDR_L_TEL1, "电话号码1:"},
    {IDS_ADDR_L_TEL2, "电话号码2:"},
    {IDS_ADDR_L_COMPANYWWW, "公司主页:"},
    {IDS_ADDR_L_DEPT, "部门:"},
    {IDS_ADDR_L_ADDRESS, "地址:"},
    {IDS_ADDR_L_BIRTHDAY, "生日:"},
    {IDS_ADDR_L_ICQ, "ICQ:"},
    {IDS_ADDR_L_MOBILE, "移动电话:"},
    {IDS_ADDR_L_QQ, "QQ号码:"},
    {IDS_ADDR_L_WWW, "个人主页:"},
    {IDS_ADDR_L_SEX, "性别:"},
    {IDS_ADDR_SEX_MALE, "男"},
    {IDS_ADDR_SEX_FEMALE, "女"},
    {ID_ADDR_NEWCARD, "新建\n新建"},
    {ID_ADDR_NEWGROUP, "新建组\n新建组"},
    {ID_ADDR_NEWFOLDER, "新建文件夹\n新建文件夹"},
    {ID_ADDR_PROPERTIES, "属性\n属性"},
    {ID_ADDR_DELETE, "删除\n删除"},
    {ID_ADDR_FIND, "查找\n查找"},
    {ID_ADDR_SYNC, "地址同步\n地址同步"},
};

using Item = vplat::MenuTemplateItem;

// The first number is the depth, and order gives the nesting: a popup owns the deeper items that
// follow it, up to the next item at its own depth or above. The import popup at depth 1 thus takes
// the four items at depth 2 and ends where the export popup begins. Popups and separators carry id
// 0, as they send no command.
const Item kMenu[] = {
    {0, MF_POPUP, 0, "文件(&F)"},
    {1, MF_STRING, ID_ADDR_NEWCARD, "新建地址卡"},
    {1, MF_STRING, ID_ADDR_NEWGROUP, "新建组"},
    {1, MF_STRING, ID_ADDR_NEWFOLDER, "新建文件夹"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ADDR_PROPERTIES, "属性"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ADDR_DELETE, "删除"},
    {1, MF_STRING, ID_ADDR_FIND, "查找"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ADDR_CLOSE, "关闭(&C)"},
    {0, MF_POPUP, 0, "查看(&V)"},
    {1, MF_STRING, 59392, "工具栏(&T)"},
    {1, MF_STRING, 59393, "状态栏(&S)"},
    {0, MF_POPUP, 0, "工具(&T)"},
    {1, MF_POPUP, 0, "导入(&I)"},
    {2, MF_STRING, ID_ADDR_IMPORT_TEXT, "来自Text文件"},
    {2, MF_STRING, ID_ADDR_IMPORT_NUMBERNAME, "固定格式Text文件(号码 姓名)"},
    {2, MF_STRING, ID_ADDR_IMPORT_XML, "Velmora地址簿"},
    {2, MF_STRING, ID_ADDR_IMPORT_EXCEL, "Excel文件"},
    {1, MF_POPUP, 0, "导出(&E)"},
    {2, MF_STRING, ID_ADDR_EXPORT_XML, "Velmora地址薄"},
    {2, MF_STRING, ID_ADDR_EXPORT_EXCEL, "Excel文件"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, ID_ADDR_SYNC, "地址同步(&S)"},
};

// A 16 x 16 picture on a transparent field: a closed book or an open folder.
std::vector<uint32_t> bookIcon(bool folder) {
    constexpr int n = 16;
    // Pixels start as 0, whose top byte, the alpha, is 0 and therefore transparent; the colours
    // below need 0xFF there to be seen.
    std::vector<uint32_t> px(n * n, 0);
    const uint32_t body = folder ? 0xFFE0B040 : 0xFF3050A0;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            // Leaves out rows 2 to 4 from column 8 on, so that a tab of columns 2 to 7 stands
            // above the folder's body.
            if (folder && y < 5 && x > 7)
                continue;
            px[y * n + x] = body;
        }
    // The dark line goes on after the body, which would otherwise paint over it. It is the
    // folder's left edge at column 2, or the book's spine at column 4.
    for (int y = 2; y < 14; ++y) px[y * n + (folder ? 2 : 4)] = 0xFF202020;
    return px;
}

// Draws count button images in one row, each a 10 x 9 square inside its 16 x 15 cell. The caller
// must pass the same count here and in the bitmap's width, since the vector does not carry its
// shape.
std::vector<uint32_t> toolBarStrip(int count) {
    constexpr int w = 16, h = 15;
    std::vector<uint32_t> px(static_cast<size_t>(w * count * h), 0xC0C0C0);
    // The images lie side by side, so one pixel row is w * count long and image i starts i * w
    // into it. The shade grows by 0x001810 per image; with seven, the last is 0x305080 + 6 *
    // 0x001810 = 0x30E0E0, still without a carry into red. A longer strip would overflow the green
    // byte.
    for (int i = 0; i < count; ++i)
        for (int y = 3; y < h - 3; ++y)
            for (int x = 3; x < w - 3; ++x)
                px[static_cast<size_t>(y * w * count + i * w + x)] =
                    0x305080 + static_cast<uint32_t>(i) * 0x001810;
    return px;
}

// Fills in what the dialogs here have in common and leaves the items to the caller.
DialogTemplate dialog(UINT id, const char* caption, DWORD style, int cx, int cy) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    return t;
}

DialogTemplate findDialog() {
    DialogTemplate t = dialog(IDD_ADDR_SEARCH, "地址查询", kModal | WS_THICKFRAME, 200, 70);
    // Labels use id -1 as no code needs to address them. They sit 2 units below the top of their
    // edit, 9 against 7, to line up with the text inside its border.
    t.items = {
        {"Static", -1, "传真号码", SS_LEFT, 7, 9, 40, 9},
        {"Edit", IDC_ADDR_SEARCH_NUMBER, "", kEdit, 50, 7, 140, 12},
        {"Static", -1, "名称", SS_LEFT, 7, 27, 40, 9},
        {"Edit", IDC_ADDR_SEARCH_NAME, "", kEdit, 50, 25, 140, 12},
        {"Button", IDOK, "查询", kDefault, 80, 48, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 140, 48, 50, 14},
    };
    return t;
}

// The prompt has an id of its own, unlike the find dialog's labels, so code can reach it and
// change its text.
DialogTemplate folderDialog() {
    DialogTemplate t = dialog(IDD_ADD_DIR, "添加文件夹", kModal | WS_THICKFRAME, 190, 62);
    t.items = {
        {"Static", IDC_ADD_DIR_LABEL, "请输入文件夹名称：", SS_LEFT, 7, 7, 170, 9},
        {"Edit", IDC_ADD_DIR_NAME, "", kEdit, 7, 20, 176, 12},
        {"Button", IDOK, "确定", kDefault, 72, 41, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 133, 41, 50, 14},
    };
    return t;
}

// A page of labelled edits in two columns: rows of (label id, edit id).
DialogTemplate pageOf(UINT id, const std::vector<std::pair<int, int>>& rows) {
    DialogTemplate t = dialog(id, "", kPage, 260, 170);
    int row = 0;
    for (const auto& [label, edit] : rows) {
        // Even rows go to the left column and odd ones to the right, and two share a line. Row 3
        // gives x = 1 * 128 + 7 = 135 and y = 1 * 20 + 9 = 29, so its edit spans 187 to 257 on a
        // page 260 wide.
        const int x = (row % 2) * 128 + 7;
        const int y = (row / 2) * 20 + 9;
        // Label and edit are added as a pair because the order of the items is also the Tab order.
        // The label's text is empty here and has to be set at run time through its id.
        t.items.push_back({"Static", label, "", SS_LEFT, x, y + 2, 50, 9});
        t.items.push_back({"Edit", edit, "", kEdit, x + 52, y, 70, 12});
        ++row;
    }
    return t;
}

DialogTemplate basicPage() {
    DialogTemplate t = pageOf(
        IDD_ADDR_BASIC,
        {{1059, 1060}, {1061, 1062}, {1048, 1056}, {1058, 1049}, {1050, 1051}, {1055, 1053}});
    // Six pairs fill three lines and end at y = 61, which leaves y = 80 free for this extra line
    // of text.
    t.items.push_back({"Static", 1200, "", SS_LEFT, 7, 80, 120, 9});
    return t;
}

// Five pairs come from pageOf and the remaining controls are placed by hand, because they are not
// plain edits. Their positions continue the same grid: y = 69 is what row 6 would get, and 59 and
// 187 are the columns of the edits. A change to the spacing in pageOf must be repeated here.
DialogTemplate personalPage() {
    DialogTemplate t = pageOf(
        IDD_ADDR_PERSONAL, {{1066, 1067}, {1070, 1071}, {1115, 1074}, {1116, 1075}, {1104, 1076}});
    t.items.push_back({"Static", 1068, "", SS_LEFT, 7, 71, 50, 9});
    // A combo box's height includes its open list, so 60 is the room for the choices and not the
    // height of the closed box.
    t.items.push_back({"ComboBox", 1069, "", CBS_DROPDOWN | CBS_SORT | WS_TABSTOP, 59, 69, 70, 60});
    t.items.push_back({"Static", 1072, "", SS_LEFT, 135, 71, 50, 9});
    // DTS_SHOWNONE adds a check box with which the date can be left unset, so reading this control
    // can yield no date. DTS_UPDOWN gives arrows in place of a drop-down calendar.
    t.items.push_back({DATETIMEPICK_CLASSA, 1073, "",
                       DTS_UPDOWN | DTS_RIGHTALIGN | DTS_SHOWNONE | WS_TABSTOP, 187, 69, 70, 12});
    t.items.push_back({"Static", 1077, "", SS_LEFT, 7, 91, 50, 9});
    t.items.push_back(
        {RICHEDIT_CLASSA, 1078, "", ES_MULTILINE | WS_BORDER | WS_TABSTOP, 59, 89, 198, 40});
    return t;
}

// Ids such as 1050 and 1051 also occur on other pages. That works because a control id has to be
// unique just within its own dialog, so look controls up through their page.
DialogTemplate homePage() {
    return pageOf(IDD_ADDR_HOME, {{1089, 1079},
                                  {1114, 1082},
                                  {1113, 1085},
                                  {1112, 1087},
                                  {1111, 1088},
                                  {1108, 1080},
                                  {1109, 1083},
                                  {1050, 1051}});
}

// Twelve pairs make six lines, the last at y = 5 * 20 + 9 = 109, well inside the page's height of
// 170.
DialogTemplate companyPage() {
    return pageOf(IDD_ADDR_COMPANY, {{1089, 1090},
                                     {1107, 1102},
                                     {1081, 1094},
                                     {1084, 1096},
                                     {1106, 1098},
                                     {1105, 1100},
                                     {1104, 1103},
                                     {1091, 1092},
                                     {1145, 1093},
                                     {1108, 1095},
                                     {1109, 1097},
                                     {1050, 1110}});
}

// The source of addresses is on the left, and the recipients are on the right with the arrow
// buttons between. The copy group repeats the recipient group 100 units lower, so move both
// together.
DialogTemplate pickerDialog() {
    DialogTemplate t = dialog(IDD_ADDR_SELECT, "地址选择", kModal | WS_THICKFRAME, 380, 260);
    constexpr DWORD kCombo = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
    // LBS_SORT orders entries by text, so an entry's index is not the order in which it was added.
    // LBS_NOTIFY reports double clicks to the dialog.
    constexpr DWORD kList = LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    // The search button is the default one and OK is not, so Enter in the number or name box
    // searches instead of closing the picker. LVS_SHOWSELALWAYS keeps the list's selection visible
    // when the focus moves to an arrow button. The counts are statics apart from their captions,
    // so that code can replace the number alone.
    t.items = {
        {"Static", -1, "本地地址薄", SS_LEFT, 7, 9, 45, 9},
        {"ComboBox", IDC_SEL_BOOKS, "", kCombo, 54, 7, 100, 120},
        {"Static", -1, "网络地址薄", SS_LEFT, 7, 27, 45, 9},
        {"ComboBox", IDC_SEL_GROUPS, "", kCombo | CBS_SORT, 54, 25, 100, 120},
        {"Static", -1, "传真号码", SS_LEFT, 7, 45, 45, 9},
        {"Edit", IDC_SEL_NUMBER, "", kEdit, 54, 43, 60, 12},
        {"Static", -1, "名称", SS_LEFT, 7, 61, 45, 9},
        {"Edit", IDC_SEL_NAME, "", kEdit, 54, 59, 60, 12},
        {"Button", IDC_SEL_SEARCH, "查找", kDefault, 118, 50, 36, 14},
        {"Static", -1, "列表", SS_LEFT, 7, 79, 20, 9},
        {"Static", IDC_SEL_LIST_COUNT, "", SS_LEFT, 30, 79, 40, 9},
        {WC_LISTVIEWA, IDC_SEL_LIST, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7,
         90, 150, 130},
        {"Button", IDC_SEL_ADD_SENDTO, "->", kPush, 165, 20, 30, 14},
        {"Button", IDC_SEL_ADDALL_SENDTO, "->>", kPush, 165, 38, 30, 14},
        {"Button", IDC_SEL_REMOVE_SENDTO, "<-", kPush, 165, 56, 30, 14},
        {"Static", -1, "收件人", SS_LEFT, 203, 9, 30, 9},
        {"Static", IDC_SEL_SENDTO_COUNT, "", SS_LEFT, 235, 9, 40, 9},
        {"ListBox", IDC_SEL_SENDTO, "", kList, 203, 20, 170, 80},
        {"Button", IDC_SEL_ADD_COPYTO, "->", kPush, 165, 120, 30, 14},
        {"Button", IDC_SEL_ADDALL_COPYTO, "->>", kPush, 165, 138, 30, 14},
        {"Button", IDC_SEL_REMOVE_COPYTO, "<-", kPush, 165, 156, 30, 14},
        {"Static", -1, "抄送", SS_LEFT, 203, 109, 30, 9},
        {"Static", IDC_SEL_COPYTO_COUNT, "", SS_LEFT, 235, 109, 40, 9},
        {"ListBox", IDC_SEL_COPYTO, "", kList, 203, 120, 170, 80},
        {"Static", -1, "从文件导入传真号码", SS_LEFT, 7, 226, 80, 9},
        {"Edit", IDC_SEL_FILE, "", kEdit, 90, 224, 180, 12},
        {"Button", IDC_SEL_BROWSE, "浏览", kPush, 275, 223, 40, 14},
        {"Button", IDOK, "确定", kPush, 260, 240, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 320, 240, 50, 14},
    };
    return t;
}

}  // namespace

// Must run before the address book window or its dialogs are created, since they find their
// resources by id. IDR_ADDRESSFRM serves for the menu, icon, bitmap and tool bar at once, as each
// kind of resource has ids of its own.
void registerAddressBookResources() {
    vplat::mfc::registerStrings(kStrings);
    vplat::registerMenuTemplate(IDR_ADDRESSFRM, kMenu);
    vplat::mfc::registerIcon(IDR_ADDRESSFRM, 16, 16, bookIcon(false));
    vplat::mfc::registerIcon(IDI_ADDR_BOOK, 16, 16, bookIcon(false));
    vplat::mfc::registerIcon(IDI_ADDR_FOLDER, 16, 16, bookIcon(true));
    // A 0 is a separator and takes no image. Nine entries less two separators leave the seven
    // images of the bitmap below; a new button needs both sevens raised.
    const std::vector<UINT> buttons = {ID_ADDR_NEWCARD,    ID_ADDR_NEWGROUP, ID_ADDR_NEWFOLDER, 0,
                                       ID_ADDR_PROPERTIES, ID_ADDR_DELETE,   ID_ADDR_FIND,      0,
                                       ID_ADDR_SYNC};
    vplat::mfc::registerBitmap(IDR_ADDRESSFRM, 16 * 7, 15, toolBarStrip(7));
    vplat::mfc::registerToolBar({IDR_ADDRESSFRM, 16, 15, buttons, IDR_ADDRESSFRM});
    // The braced list keeps the finished templates alive for the whole loop. A new dialog has to
    // be added here to be found.
    for (const DialogTemplate& t : {findDialog(), folderDialog(), basicPage(), personalPage(),
                                    homePage(), companyPage(), pickerDialog()})
        vplat::mfc::registerDialog(t);
}

}  // namespace resources
