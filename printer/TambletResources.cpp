/*
 * Builds the tool's dialogs, icon, menu string and hand cursor in memory and registers them under
 * their ids. Each dialog function fills a template with its style, size and a list of controls,
 * while the two picture functions compute 32-bit pixels. registerTambletResources hands all of
 * them over, which has to happen before a dialog is opened or the icon or cursor is loaded.
 */
#include "printer/TambletResources.h"

#include <cstdint>
#include <vector>

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/Resources.h"

namespace {

constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The controls with empty text are filled by CTambletAboutDlg::OnInitDialog, so their ids must
// match the ones used there. SS_NOPREFIX shows an ampersand in such a text as it is instead of
// underlining the next letter. The icon control's text "128" is the number of IDI_TAMBLET and has
// to change with it.
vplat::mfc::DialogTemplate aboutBox() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_TAMBLET_ABOUT;
    t.caption = "关于 Tamblet";
    t.style = kModal;
    t.cx = 220;
    t.cy = 96;
    t.items = {
        {"Static", -1, "128", SS_ICON, 10, 10, 21, 20},
        {"Static", IDC_ABOUT_TEXT, "", SS_LEFT | SS_NOPREFIX, 40, 10, 170, 10},
        {"Static", IDC_ABOUT_PRODUCT, "VELMORA", SS_LEFT, 40, 22, 170, 10},
        {"Static", IDC_ABOUT_RIGHTS, "", SS_LEFT | SS_NOPREFIX, 40, 34, 170, 10},
        {"Static", IDC_ABOUT_WEB_LINK, "", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 40, 48, 170, 10},
        {"Static", IDC_ABOUT_MAIL_LINK, "", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 40, 60, 170, 10},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 160, 76, 50, 14},
    };
    return t;
}

// A child without a frame or caption, made to sit inside another dialog. IDC_SAVE_WEB_LINK has the
// same number as the console's IDC_PRODUCT_TEXT; a control id has to be unique only within its own
// dialog.
vplat::mfc::DialogTemplate saveTemplate() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_SAVE_TEMPLATE;
    t.style = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
    t.cx = 280;
    t.cy = 34;
    t.items = {
        {"Button", IDC_SAVE_PROPERTIES, "打印机属性", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 54, 14},
        {"Static", IDC_SAVE_WEB_LINK, "", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 7, 20, 130, 10},
        {"Static", IDC_SAVE_MAIL_LINK, "", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 143, 20, 130, 10},
    };
    return t;
}

// The two link texts start empty and get their addresses from CStaticLink::Attach. The bottom
// texts' positions here are only the starting ones: LayoutBottomTexts saves them and then moves
// the texts.
vplat::mfc::DialogTemplate console() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_TAMBLET_CONSOLE;
    t.caption = "Tamblet";
    t.style = kModal | WS_MINIMIZEBOX;
    t.cx = 250;
    t.cy = 180;
    t.items = {
        {"Static", -1, "128", SS_ICON, 10, 10, 21, 20},
        {"Button", IDC_INSTALL_PRINTER, "安装打印机", BS_PUSHBUTTON | WS_TABSTOP, 45, 10, 60, 14},
        {"Button", IDC_UNINSTALL_PRINTER, "卸载打印机", BS_PUSHBUTTON | WS_TABSTOP, 110, 10, 60,
         14},
        {"Button", IDC_TEST_PRINTER, "测试打印机", BS_PUSHBUTTON | WS_TABSTOP, 45, 28, 60, 14},
        {"Button", IDC_PRINTER_PROPERTIES, "打印机属性", BS_PUSHBUTTON | WS_TABSTOP, 110, 28, 60,
         14},
        {"Button", IDC_HELP_BUTTON, "帮助", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 180, 28, 60,
         14, 0, true},
        {"Button", IDOK, "关闭", BS_DEFPUSHBUTTON | WS_TABSTOP, 180, 10, 60, 14},
        {"Static", IDC_STATUS_TEXT, "", SS_LEFT | SS_NOPREFIX, 10, 50, 230, 10},
        {PROGRESS_CLASSA, IDC_INSTALL_PROGRESS, "", WS_BORDER, 10, 64, 230, 10, 0, true},
        {"Static", IDC_PRODUCT_TEXT, "VELMORA", SS_LEFT, 10, 84, 230, 10},
        {"Static", IDC_RIGHTS_TEXT, "本软件受著作权法保护，保留所有权利。", SS_LEFT, 10, 98, 230,
         10},
        {"Static", IDC_WEB_LINK, "", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 10, 112, 230, 10},
        {"Static", IDC_MAIL_LINK, "", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 10, 126, 230, 10},
    };
    return t;
}

// WS_GROUP on the first button of each pair splits the four radio buttons into two sets. Without
// it on IDC_PORTRAIT, choosing a direction would clear the chosen paper. WS_GROUP on the OK button
// ends the second set.
vplat::mfc::DialogTemplate preferences() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_PRINTER_PREFERENCES;
    t.caption = "Lorvane 打印首选项";
    t.style = kModal;
    t.cx = 180;
    t.cy = 96;
    t.items = {
        {"Button", -1, "纸张", BS_GROUPBOX, 7, 7, 80, 60},
        {"Button", IDC_PAPER_A4, "A4", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 22, 60, 12},
        {"Button", IDC_PAPER_LETTER, "Letter", BS_AUTORADIOBUTTON, 15, 40, 60, 12},
        {"Button", -1, "方向", BS_GROUPBOX, 93, 7, 80, 60},
        {"Button", IDC_PORTRAIT, "纵向", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 101, 22, 60,
         12},
        {"Button", IDC_LANDSCAPE, "横向", BS_AUTORADIOBUTTON, 101, 40, 60, 12},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 69, 75, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 123, 75, 50, 14},
    };
    return t;
}

// The program icon: a printer, a sheet coming out of it.
std::vector<uint32_t> printerIcon(int n) {
    std::vector<uint32_t> px(size_t(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // For n = 32 the body covers columns 4 to 27 and rows 12 to 23. The sheet covers
            // columns 8 to 23 above and below it, cut to rows 2 to 29, with grey lines in rows 2,
            // 6, 10 and 26 from column 10 on. Pixels in neither stay 0, fully transparent.
            const bool body = y >= n * 3 / 8 && y < n * 3 / 4 && x >= n / 8 && x < n * 7 / 8;
            const bool sheet = x >= n / 4 && x < n * 3 / 4 && (y < n * 3 / 8 || y >= n * 3 / 4);
            if (body)
                px[size_t(y) * n + x] = 0xFF30507Au;
            else if (sheet && y >= n / 16 && y < n * 15 / 16)
                px[size_t(y) * n + x] = (y % 4 == 2 && x > n / 4 + 1) ? 0xFF808080u : 0xFFFFFFFFu;
        }
    return px;
}

// A pointing hand: a raised finger over a fist, outlined.
std::vector<uint32_t> handCursor() {
    constexpr int n = 32;
    std::vector<uint32_t> px(n * n, 0);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The right and bottom bounds are exclusive, so the last column is x1 - 1 and the
                // last row y1 - 1.
                const bool edge = x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1;
                uint32_t& p = px[size_t(y) * n + x];
                // White is not painted over, which joins overlapping boxes: the fist's top edge in
                // row 11 leaves the finger's white columns 7 to 9 open, and the finger's black
                // edges inside the fist turn white.
                if (p != 0xFFFFFFFFu)
                    p = edge ? 0xFF000000u : 0xFFFFFFFFu;
            }
    };
    fill(6, 0, 11, 16);
    fill(6, 11, 22, 26);
    return px;
}

}  // namespace

void registerTambletResources() {
    vplat::mfc::registerDialog(aboutBox());
    vplat::mfc::registerDialog(saveTemplate());
    vplat::mfc::registerDialog(console());
    vplat::mfc::registerDialog(preferences());
    vplat::mfc::registerIcon(IDI_TAMBLET, 32, 32, printerIcon(32));
    static const vplat::mfc::StringEntry kStrings[] = {
        {IDS_ABOUTBOX, "关于 Tamblet(&A)..."},
    };
    vplat::mfc::registerStrings(kStrings);
    vplat::mfc::registerCursor(IDC_TAMBLET_HAND, 32, 32, handCursor());
}
