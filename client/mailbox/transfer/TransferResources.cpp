#include "client/mailbox/transfer/TransferResources.h"

#include <mutex>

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

const vplat::mfc::StringEntry kStrings[] = {
    {IDS_SENDFAX_TITLE, "发送传真"},
};

}  // namespace

void registerTransferResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        vplat::mfc::registerDialog(sendFaxDialog());
        vplat::mfc::registerDialog(rcvFaxDialog());
        vplat::mfc::registerStrings(kStrings);
    });
}

}  // namespace transfer
