// The page editor's text annotation dialog (153).
#include "client/resources/EditorIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

// Lays out the dialog in which the user types a text annotation and registers it as a template.
// The edit takes the text, and the row of buttons under it sends commands that the dialog's code
// must handle.
vplat::mfc::DialogTemplate wordDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_WORD_DIALOG;
    t.caption = "文字批注";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 250;
    t.cy = 96;
    // The edit is a single line despite its height, as it lacks ES_MULTILINE; long text scrolls
    // sideways and Enter presses OK. The four buttons are spaced 44 units apart.
    t.items = {
        {"Edit", IDC_WORD_TEXT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 236, 40},
        {"Button", IDC_WORD_FONT, "字体", BS_PUSHBUTTON | WS_TABSTOP, 7, 54, 40, 14},
        {"Button", IDC_WORD_DATE, "日期", BS_PUSHBUTTON | WS_TABSTOP, 51, 54, 40, 14},
        {"Button", IDC_WORD_TIME, "时间", BS_PUSHBUTTON | WS_TABSTOP, 95, 54, 40, 14},
        {"Button", IDC_WORD_HEADER, "页眉", BS_PUSHBUTTON | WS_TABSTOP, 139, 54, 40, 14},
        {"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 139, 75, 50, 14},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 193, 75, 50, 14},
    };
    return t;
}

}  // namespace

// Called from registerEditorResources after the cursors, so callers need not call it themselves.
void registerEditorDialogs() {
    vplat::mfc::registerDialog(wordDialog());
}

}  // namespace resources
