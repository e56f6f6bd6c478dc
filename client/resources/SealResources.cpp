// Dialog templates and strings of the seal password gate, the seal manager
// and its add dialog. Positions are in dialog units.
#include "client/resources/Resources.h"
#include "client/resources/SealIds.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

using vplat::mfc::DialogTemplate;

// WS_SYSMENU gives the close box and needs WS_CAPTION beside it.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP;

// Sets what the three dialogs share and leaves the item list empty, so each caller must fill in
// its own rows before returning the template.
DialogTemplate modal(UINT id, const char* caption, int cx, int cy) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = kModal;
    t.cx = cx;
    t.cy = cy;
    return t;
}

DialogTemplate sealPassword() {
    DialogTemplate t = modal(IDD_SEAL_PASSWORD, "请输入密码", 187, 50);
    // ES_PASSWORD is added to the common edit style so that typed characters are masked on screen.
    t.items = {
        {"Static", IDC_STATIC, "帐户密码：", SS_LEFT, 7, 10, 44, 9},
        {"Edit", IDC_SEAL_PASSWORD, "", kEdit | ES_PASSWORD, 53, 8, 127, 12},
        {"Button", IDOK, "确定", kDefault, 38, 29, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 100, 29, 50, 14},
    };
    return t;
}

DialogTemplate sealManager() {
    DialogTemplate t = modal(IDD_SEAL_MANAGER, "电子章管理", 342, 213);
    // LBS_NOINTEGRALHEIGHT keeps the list at exactly 180 units; without it the box shrinks to a
    // whole number of rows. The frame and the size line below it share x 124 and width 211, ending
    // at 335, a margin of 7 inside the width of 342. IDCANCEL stands before IDOK, so Tab reaches
    // it first, while Enter still goes to IDOK as the default button.
    t.items = {
        {"ListBox", IDC_SEAL_LIST, "",
         LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 110, 180},
        {"Static", IDC_SEAL_FRAME, "", SS_BLACKFRAME, 124, 7, 211, 168},
        {"Static", IDC_SEAL_SIZE, "Static", SS_LEFT, 124, 179, 211, 9},
        {"Button", IDC_SEAL_ADD, "添加", kPush, 7, 192, 40, 14},
        {"Button", IDC_SEAL_DELETE, "删除", kPush, 52, 192, 40, 14},
        {"Button", IDC_SEAL_CHANGE_PASSWORD, "改密", kPush, 97, 192, 40, 14},
        {"Button", IDCANCEL, "取消", kPush, 240, 192, 45, 14},
        {"Button", IDOK, "确定", kDefault, 290, 192, 45, 14},
    };
    return t;
}

DialogTemplate sealAdd() {
    DialogTemplate t = modal(IDD_SEAL_ADD, "添加电子章", 231, 66);
    // The browse button ends at 205 + 19 = 224, level with the caption field's 50 + 174 = 224;
    // widen one and the other must follow.
    t.items = {
        {"Static", IDC_STATIC, "标题：", SS_LEFT, 7, 9, 40, 9},
        {"Edit", IDC_SEAL_CAPTION, "", kEdit, 50, 7, 174, 12},
        {"Static", IDC_STATIC, "加载文件：", SS_LEFT, 7, 27, 40, 9},
        {"Edit", IDC_SEAL_FILE, "", kEdit, 50, 25, 152, 12},
        {"Button", IDC_SEAL_BROWSE, "...", kPush, 205, 25, 19, 12},
        {"Button", IDOK, "确定", kDefault, 60, 45, 50, 14},
        {"Button", IDCANCEL, "取消", kPush, 121, 45, 50, 14},
    };
    return t;
}

// IDS_SEAL_SIZE takes four ints in this order: two for the size in pixels, then two for the output
// size in millimetres. A translation must keep the number and types of its placeholders.
constexpr vplat::mfc::StringEntry kStrings[] = {
    {IDS_SEAL_WRONG_PASSWORD, "密码错误"},
    {IDS_SEAL_UNSUPPORTED, "该格式的章，该版本不支持！"},
    {IDS_SEAL_SIZE, "规格:%dX%d(像数) 输出:%dX%d(毫米)"},
    {IDS_SEAL_PASSWORD_CHANGED, "修改密码成功！"},
    {IDS_SEAL_BAD_CAPTION, "电子章名称无效或已存在！"},
    {IDS_SEAL_FULL, "电子章数量已达上限！"},
    {IDS_SEAL_NO_ACCOUNTS, "该版本不支持印章功能!"},
    {IDS_SEAL_COPY_FAILED, "电子章文件复制失败！"},
    {IDS_SEAL_SAVE_FAILED, "电子章列表保存失败！"},
};

}  // namespace

void registerSealResources() {
    // The braced list holds the templates in a temporary array that lives until the loop ends, and
    // t refers straight into it.
    for (const DialogTemplate& t : {sealPassword(), sealManager(), sealAdd()})
        vplat::mfc::registerDialog(t);
    vplat::mfc::registerStrings(kStrings);
}

}  // namespace resources
