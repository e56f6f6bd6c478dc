// The compose window's pop-up menu of the attachment list and its command
// bars' customize sheet.
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/resources/ComposeIds.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/frame/CustomizeBars.h"
#include "platform/mfc/Menu.h"

namespace {

// The attachment list's pop-up among the mailbox pop-ups.
constexpr int kAttachPopup = 2;

}  // namespace

void CSendFaxFrm::OnRClickAttachList(NMHDR*, LRESULT* result) {
    *result = 0;
    CMenu menu;
    if (!GetCommandBars() || !menu.LoadMenu(IDR_MAILBOX_POPUPS))
        return;
    if (CMenu* popup = menu.GetSubMenu(kAttachPopup)) {
        popup->SetDefaultItem(0, TRUE);
        POINT pt{};
        ::GetCursorPos(&pt);
        SetForegroundWindow();
        GetCommandBars()->TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, this);
        PostMessage(WM_NULL, 0, 0);
    }
    menu.DestroyMenu();
}

void CSendFaxFrm::OnCustomize() {
    showCustomizeSheet(*this, IDR_SENDFAX);
}
