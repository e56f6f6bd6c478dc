/*
 * Drives the mailbox list's reply, forward, open and resend through menu commands and
 * double-clicks, and checks which compose task comes out. Each table row selects a folder and a
 * list row, sets the online state, acts, and then takes the task from theApp. The task's type,
 * record path and recipients are compared, together with the notice and the number of compose
 * threads started. A second test opens the context menu through a hook and reads which commands
 * are grayed with and without the server.
 */
#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/FaxTask.h"
#include "client/resources/MailboxViewIds.h"
#include "platform/user/Menu.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

enum class Act { Reply, Forward, Open, Resend };

// folder and row say what is clicked, faxPath which record the task must name. These differ on
// purpose: the list puts newer faxes first, so row 1 of the received folder is Fax[0] and row 2 is
// Fax[1].
struct CommandCase {
    const char* name;
    int folder;  // position of the folder in the default account
    int row;
    Act act;
    bool online;
    // The task expected: its kind and the record it names; "" none.
    const char* kind;
    const char* faxPath;
    // Compared with callerOverride, and for edit tasks alone; reply and forward cases leave it
    // empty.
    const char* recipients;
    const char* notice;
};

// Receipts and failed faxes lead back to the sent fax in Folder[3], with the recipient passed
// along as 0898666, whereas a sent fax, a draft or a trashed fax is edited as it stands. Where no
// task is expected, kind is empty and the notice tells a reported failure from a silent one.
const CommandCase kCases[] = {
    {"ReplyInTheReceivedFolder", 0, 1, Act::Reply, true, "reply", "Account[0]/Folder[0]/Fax[0]", "",
     ""},
    {"ReplyToAReceipt", 1, 1, Act::Reply, true, "reply", "Account[0]/Folder[1]/Fax[0]", "", ""},
    {"Forward", 0, 2, Act::Forward, true, "forward", "Account[0]/Folder[0]/Fax[1]", "", ""},
    {"OpenADraft", 7, 0, Act::Open, true, "edit", "Account[0]/Folder[7]/Fax[0]", "", ""},
    {"OpenAReceiptWithItsSentFax", 1, 1, Act::Open, true, "edit", "Account[0]/Folder[3]/Fax[0]",
     "0898666", ""},
    {"OpenAReceiptWhoseSentFaxIsGone", 1, 0, Act::Open, true, "", "", "",
     "找不到相关的原始传真件，或者原始的传真件已经被删除！"},
    {"OpenInTheReceivedFolderDoesNothing", 0, 1, Act::Open, true, "", "", "", ""},
    {"OpenOffline", 7, 0, Act::Open, false, "", "", "", ""},
    {"ResendASentFax", 3, 0, Act::Resend, true, "edit", "Account[0]/Folder[3]/Fax[1]", "", ""},
    {"ResendAFailedFax", 4, 0, Act::Resend, true, "edit", "Account[0]/Folder[3]/Fax[0]", "0898666",
     ""},
    {"ResendFromTheTrashWithoutBody", 5, 0, Act::Resend, true, "edit",
     "Account[0]/Folder[5]/Fax[0]", "", ""},
    {"ResendADraft", 7, 0, Act::Resend, true, "edit", "Account[0]/Folder[7]/Fax[0]", "", ""},
    {"ResendInTheReceivedFolderDoesNothing", 0, 1, Act::Resend, true, "", "", "", ""},
    {"ResendOffline", 3, 0, Act::Resend, false, "", "", "", ""},
};

class FaxCommands : public ViewsFixture, public ::testing::WithParamInterface<CommandCase> {
  protected:
    void act(const CommandCase& c) {
        selectRows({c.row});
        switch (c.act) {
            case Act::Reply:
                command(ID_FAX_REPLY);
                break;
            case Act::Forward:
                command(ID_FAX_FORWARD);
                break;
            case Act::Resend:
                command(ID_FAX_SENDAGAIN);
                break;
            case Act::Open:
                // Rows start at y 20 and are 17 high, so row 1 is hit at 20 + 17 + 5 = 42, inside
                // its span of 37 to 53.
                rows().SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 20 + 17 * c.row + 5));
                driver->pump();
                break;
        }
    }
};

TEST_P(FaxCommands, PushesTheTaskAndStartsTheComposeWindow) {
    const CommandCase& c = GetParam();
    openMailbox();
    selectFolder(c.folder);
    // Set after the folder is shown, so the offline cases still have a filled list and a selected
    // row to act on.
    theApp.setOnline(c.online ? 1 : 0);
    act(c);
    // Popped before the checks, so the pointer owns the task and frees it even when one of them
    // ends the test.
    std::unique_ptr<CTask> task(popComposeTask(theApp));
    EXPECT_EQ(noticeText(), c.notice);
    if (!*c.kind) {
        EXPECT_EQ(task, nullptr);
        // Pending messages are run first; otherwise a thread start still waiting in the queue
        // would escape the count.
        driver->pump();
        EXPECT_EQ(RecordingComposeThread::starts, 0);
        return;
    }
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(driver->pumpUntil([] { return RecordingComposeThread::starts == 1; }));
    const std::string kind = c.kind;
    if (kind == "reply") {
        auto* t = dynamic_cast<CFaxReplyTask*>(task.get());
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->getFaxPath(), c.faxPath);
        EXPECT_EQ(t->fromReceivedFolder, c.folder == 0 ? 1 : 0);
    } else if (kind == "forward") {
        auto* t = dynamic_cast<CFaxTransferTask*>(task.get());
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->getFaxPath(), c.faxPath);
        EXPECT_STREQ(t->getFolderPath(), "Account[0]/Folder[0]");
        EXPECT_STREQ(t->getAccountPath(), "Account[0]");
    } else {
        auto* t = dynamic_cast<CFaxEditTask*>(task.get());
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->getFaxPath(), c.faxPath);
        // The folder follows the record, not the list on screen: opening the receipt in Folder[1]
        // gives a task for Folder[3].
        EXPECT_EQ(t->getFolderPath(), FaxRecords::folderOfRecord(c.faxPath));
        EXPECT_STREQ(t->getAccountPath(), "Account[0]");
        EXPECT_EQ(t->callerOverride, c.recipients);
    }
}

INSTANTIATE_TEST_SUITE_P(ByFolder, FaxCommands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FaxCommandState : public ViewsFixture {};

// The context menu's states as the command bars show them.
std::vector<UINT> grayedInMenu(vplat::TestDriver& driver, CListCtrl& list, UINT probe[], int n) {
    // Filled by the hook while the menu is up, in the order of probe, which is why the expected
    // lists keep that order. Returning 0 picks no command, so opening the menu changes nothing.
    std::vector<UINT> grayed;
    auto previous =
        vplat::setPopupMenuHookForTesting([&](HMENU menu, UINT, int, int, HWND) -> UINT {
            for (int i = 0; i < n; ++i)
                if (::GetMenuState(menu, probe[i], MF_BYCOMMAND) & MF_GRAYED)
                    grayed.push_back(probe[i]);
            return 0;
        });
    driver.rightClickAt(list.GetSafeHwnd(), POINT{300, 25});
    driver.pump();
    // The hook refers to this function's locals, so it has to be taken out before they go.
    vplat::setPopupMenuHookForTesting(previous);
    return grayed;
}

TEST_F(FaxCommandState, ReplyForwardAndDeleteNeedARowAndTheServer) {
    openMailbox();
    selectFolder(0);
    UINT probe[] = {ID_FAX_REPLY, ID_FAX_FORWARD, ID_FAX_DELETE, ID_FAX_SENDAGAIN,
                    ID_FAX_DELETE_ALL};
    selectRows({0});
    EXPECT_TRUE(grayedInMenu(*driver, rows(), probe, 5).empty());
    theApp.setOnline(0);
    // Selected again after the state change, so the menu is judged with a row chosen and the
    // server as the one difference. Resend and delete-all stay enabled.
    selectRows({0});
    EXPECT_EQ(grayedInMenu(*driver, rows(), probe, 5),
              (std::vector<UINT>{ID_FAX_REPLY, ID_FAX_FORWARD, ID_FAX_DELETE}));
}

}  // namespace
}  // namespace viewstest
