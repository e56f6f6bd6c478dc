/*
 * Builds the templates of the send and receive dialogs, the caption string and the attachment
 * bitmap in code and hands them to the resource layer. The builder functions only return values;
 * registerTransferResources passes these on and is the single entry point. It must have run before
 * one of these resources is looked up by its id, and calling it again does nothing.
 */
#include "client/mailbox/transfer/TransferResources.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "client/mailbox/transfer/TransferIds.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Resources.h"

namespace transfer {

namespace {

constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

vplat::mfc::DialogTemplate sendFaxDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_SENDFAX;
    t.caption = "发送传真";
    t.style = kModal;
    t.cx = 240;
    t.cy = 96;
    t.items = {
        {"Static", IDC_SEND_ICON, "", SS_ICON, 7, 7, 32, 32},
        {"Static", IDC_SEND_LINE, "", SS_LEFT | SS_NOPREFIX, 56, 8, 177, 10},
        {"Static", IDC_SEND_STATUS, "", SS_LEFT | SS_NOPREFIX, 56, 22, 177, 10},
        {"Static", IDC_SEND_FILE, "", SS_LEFT | SS_NOPREFIX, 56, 36, 177, 10},
        {"msctls_progress32", IDC_SEND_PROGRESS, "", WS_BORDER, 7, 52, 226, 10},
        {"Button", IDC_SEND_CANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 183, 72, 50, 14},
    };
    return t;
}

// Same layout as the send dialog, but the ids are placed differently: 1040 is the status line here
// and the file line there. The button uses the standard IDCANCEL instead of an id of its own.
vplat::mfc::DialogTemplate rcvFaxDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_RCVFAX;
    t.caption = "接收传真";
    t.style = kModal;
    t.cx = 240;
    t.cy = 96;
    t.items = {
        {"Static", IDC_RCV_ICON, "", SS_ICON, 7, 7, 32, 32},
        {"Static", IDC_RCV_LINE, "", SS_LEFT | SS_NOPREFIX, 56, 8, 177, 10},
        {"Static", IDC_RCV_STATUS, "", SS_LEFT | SS_NOPREFIX, 56, 22, 177, 10},
        {"Static", IDC_RCV_SPARE, "", SS_LEFT | SS_NOPREFIX, 56, 36, 177, 10},
        {"msctls_progress32", IDC_RCV_PROGRESS, "", WS_BORDER, 7, 52, 226, 10},
        {"Button", IDCANCEL, "取消", BS_PUSHBUTTON | WS_TABSTOP, 183, 72, 50, 14},
    };
    return t;
}

// Bitmap 158, the attachment pane's one picture: a page with a folded corner
// and three lines, on white (the mask colour of the pane's normal list).
std::vector<uint32_t> attachmentPicture() {
    // Must agree with the 16 by 16 given to registerBitmap, which receives the pixels row by row.
    constexpr int kSide = 16;
    constexpr uint32_t kWhite = 0xFFFFFFFF, kEdge = 0xFF606060, kPaper = 0xFFFFF8DC,
                       kInk = 0xFF3060C0;
    std::vector<uint32_t> px(kSide * kSide, kWhite);
    const auto at = [&](int x, int y) -> uint32_t& {
        return px[static_cast<size_t>(y * kSide + x)];
    };
    for (int y = 1; y <= 14; ++y)
        for (int x = 3; x <= 12; ++x) {
            // Zero on the fold's diagonal, positive to its right: in row 1, x = 8 is edge and 9 to
            // 12 stay white; in row 5 the diagonal meets the right border at x = 12.
            const int corner = x - 8 - (y - 1);  // above the fold's diagonal
            if (corner > 0)
                continue;
            const bool border = x == 3 || x == 12 || y == 1 || y == 14 || corner == 0;
            at(x, y) = border ? kEdge : kPaper;
        }
    for (int y : {6, 9, 12})
        for (int x = 5; x <= 10; ++x) at(x, y) = kInk;
    return px;
}

const vplat::mfc::StringEntry kStrings[] = {
    {IDS_SENDFAX_TITLE, "发送传真"},
};

}  // namespace

void registerTransferResources() {
    static std::once_flag once;
    // call_once makes concurrent first callers wait until the registration is complete.
    std::call_once(once, [] {
        vplat::mfc::registerDialog(sendFaxDialog());
        vplat::mfc::registerDialog(rcvFaxDialog());
        vplat::mfc::registerStrings(kStrings);
        vplat::mfc::registerBitmap(IDB_ATTACH_ICONS, 16, 16, attachmentPicture());
    });
}

}  // namespace transfer
