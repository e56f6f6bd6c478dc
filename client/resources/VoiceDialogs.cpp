// The voice prompt dialog's template. Positions are in dialog units.
#include "client/resources/Resources.h"
#include "client/resources/VoiceIds.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

using vplat::mfc::DialogTemplate;

// Without WS_THICKFRAME the dialog has a fixed size, so the positions below need no resizing
// rules.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

DialogTemplate recordPrompt() {
    DialogTemplate t;
    t.id = IDD_RECORD_PROMPT;
    t.caption = "传真彩铃";
    t.style = kModal;
    t.cx = 260;
    t.cy = 170;
    t.pointSize = 9;
    // Everything keeps a margin of 7 in a width of 260: the list ends at 7 + 246 = 253, as do the
    // "..." button (234 + 19) and the exit button (203 + 50). The four action buttons are 44 wide
    // and start 50 apart, which leaves gaps of 6. No button is BS_DEFPUSHBUTTON, and the exit
    // button uses IDCANCEL, so Esc and the close box take the same path as a click on it.
    t.items = {
        {"Static", IDC_REC_PATH_LABEL, "语音文件", SS_LEFT, 7, 9, 36, 9},
        {"Edit", IDC_REC_PATH, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 45, 7, 186, 12},
        {"Button", IDC_REC_CHOOSE, "...", kPush, 234, 7, 19, 12},
        {"Button", IDC_REC_RECORD, "录音", kPush, 7, 25, 44, 14},
        {"Button", IDC_REC_STOP, "停止", kPush, 57, 25, 44, 14},
        {"Button", IDC_REC_LISTEN, "试听", kPush, 107, 25, 44, 14},
        {"Button", IDC_REC_UPLOAD, "上传", kPush, 157, 25, 44, 14},
        {"ListBox", IDC_REC_LINES, "", WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 45, 246, 60},
        {"Static", IDC_REC_HELP, "", SS_LEFT, 7, 110, 246, 34},
        {"Button", IDCANCEL, "退出", kPush, 203, 149, 50, 14},
    };
    return t;
}

}  // namespace

void registerVoiceResources() {
    vplat::mfc::registerDialog(recordPrompt());
}

}  // namespace resources
