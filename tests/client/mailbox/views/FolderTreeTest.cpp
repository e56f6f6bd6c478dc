/*
 * Works the folder tree with clicks and picks and checks what follows from them: the labels with
 * their fax counts, the current account and folder paths, the fax list, the password prompt and
 * the context menus. The tree holds one top item per account with its folders below. Answers to
 * dialogs and menus are given to the driver before the click that opens them, so that order has to
 * be kept.
 */
#include "client/resources/MailboxViewIds.h"
#include "client/resources/SettingsIds.h"
#include "foundation/core/Base64.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

class FolderTree : public ViewsFixture {};

std::string text(CTreeCtrl& tree, HTREEITEM item) {
    return static_cast<const char*>(tree.GetItemText(item));
}

TEST_F(FolderTree, ShowsEveryAccountWithItsFoldersAndCounts) {
    openMailbox();
    HTREEITEM first = tree().GetRootItem();
    HTREEITEM second = tree().GetNextSiblingItem(first);
    EXPECT_EQ(text(tree(), first), "测试");
    EXPECT_EQ(text(tree(), second), "第二");
    EXPECT_EQ(tree().GetNextSiblingItem(second), nullptr);
    const char* expected[] = {"收件箱(3)", "回执箱(2)", "发件箱(1)", "已发件箱(2)",
                              "失败箱(3)", "垃圾箱(1)", "废件箱(0)", "草稿箱(1)"};
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(text(tree(), folderItem(0, j)), expected[j]);
        int image = -1, selected = -1;
        tree().GetItemImage(folderItem(0, j), image, selected);
        // Folder images start at 1, so position j shows image j + 1.
        EXPECT_EQ(image, j + 1);
    }
    EXPECT_EQ(text(tree(), folderItem(1, 0)), "收件箱(1)");
    EXPECT_TRUE(tree().GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_STREQ(left()->GetCurAccountPath(), "Account[0]");
    // An account is current from the start, but no folder is until one is picked.
    EXPECT_STREQ(left()->GetCurFolderPath(), "");
}

TEST_F(FolderTree, CountRefreshAddsTheFaxNumberAndFollowsTheStore) {
    openMailbox();
    theApp.setNetFaxNo("075512345");
    // The store changes without the tree being told. UpdateAccountItems then counts again, so the
    // first inbox drops from 3 to 2 while the second account's stays at 1.
    CAccountHelp::getInstance()->removeNode("Account[0]/Folder[0]/Fax[0]");
    left()->UpdateAccountItems();
    EXPECT_EQ(text(tree(), tree().GetRootItem()), "测试(075512345)");
    EXPECT_EQ(text(tree(), folderItem(0, 0)), "收件箱(2)");
    EXPECT_EQ(text(tree(), folderItem(1, 0)), "收件箱(1)");
}

TEST_F(FolderTree, AFolderSetsTheAccountAndRefillsTheListAnAccountItemDoesNot) {
    openMailbox();
    ASSERT_TRUE(driver->pickTreeItem(tree().GetSafeHwnd(), folderItem(1, 0)));
    driver->pump();
    EXPECT_STREQ(left()->GetCurAccountPath(), "Account[1]");
    EXPECT_STREQ(left()->GetCurFolderPath(), "Account[1]/Folder[0]");
    EXPECT_EQ(rows().GetItemCount(), 1);
    char app[256] = {};
    ASSERT_TRUE(theApp.getCurAccountPath(app));
    EXPECT_STREQ(app, "Account[1]");

    selectFolder(4);
    EXPECT_EQ(rows().GetItemCount(), 3);
    EXPECT_TRUE(left()->IsCurFolderType("FAILEDBOX"));
    // Picking an account item changes the account path only. The folder path still names
    // Folder[4], and its three rows stay listed.
    ASSERT_TRUE(driver->pickTreeItem(tree().GetSafeHwnd(), tree().GetRootItem()));
    driver->pump();
    EXPECT_STREQ(left()->GetCurAccountPath(), "Account[0]");
    EXPECT_STREQ(left()->GetCurFolderPath(), "Account[0]/Folder[4]");
    EXPECT_FALSE(left()->IsCurFolderType("failedbox"));
    EXPECT_EQ(rows().GetItemCount(), 3);
}

TEST_F(FolderTree, AnEmptyFolderPathListsNothing) {
    openMailbox();
    // No folder has been picked, so the folder path is still empty when the refresh arrives.
    list()->SendMessage(WM_REFRESHFAXLIST, 0, 0);
    EXPECT_EQ(rows().GetItemCount(), 0);
}

TEST_F(FolderTree, TheAccessPasswordGuardsALockedAccount) {
    // AccessPassword holds the Base64 form of the password, while the dialog takes the plain text.
    openMailbox(defaultRecords(),
                "EnableAccess=\"1\" AccessPassword=\"" + base64Encode("秘密") + "\"");
    HTREEITEM account = tree().GetRootItem();
    EXPECT_FALSE(tree().GetItemState(account, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(left()->IsUnlocked());

    driver->onModalDialog([](CWnd* dlg) {
        dlg->SetDlgItemText(IDC_ACCESS_TYPED, "wrong");
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    driver->answerMessageBox(IDOK, "密码错误！");
    ASSERT_TRUE(driver->clickAt(tree().GetSafeHwnd(), POINT{20, 5}));
    driver->pump();
    EXPECT_FALSE(left()->IsUnlocked());
    EXPECT_FALSE(tree().GetItemState(account, TVIS_EXPANDED) & TVIS_EXPANDED);

    // The wrong password left the account locked and folded, so the next click asks again.
    driver->onModalDialog([](CWnd* dlg) {
        dlg->SetDlgItemText(IDC_ACCESS_TYPED, "秘密");
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(driver->clickAt(tree().GetSafeHwnd(), POINT{20, 5}));
    driver->pump();
    EXPECT_TRUE(left()->IsUnlocked());
    EXPECT_TRUE(tree().GetItemState(account, TVIS_EXPANDED) & TVIS_EXPANDED);
    // No further prompt: an unanswered dialog would fail the test.
    ASSERT_TRUE(driver->clickAt(tree().GetSafeHwnd(), POINT{20, 5}));
    driver->pump();
}

TEST_F(FolderTree, TheContextMenusReachThePackCommands) {
    openMailbox();
    selectFolder(0);
    driver->choosePopupMenuItem(ID_FOLDER_EXPORT);
    // An empty answer is enough, since only the opening of the file dialog is checked.
    driver->answerFileDialog({});
    ASSERT_TRUE(driver->rightClickAt(tree().GetSafeHwnd(), POINT{40, 5}));
    driver->pump();
    ASSERT_EQ(driver->fileDialogs().size(), 1u);

    ASSERT_TRUE(driver->pickTreeItem(tree().GetSafeHwnd(), tree().GetRootItem()));
    driver->pump();
    driver->choosePopupMenuItem(ID_ACCOUNT_BACKUP);
    driver->answerFileDialog({});
    // The same point as before: the menu follows from the item picked, which was a folder the
    // first time and is an account now.
    ASSERT_TRUE(driver->rightClickAt(tree().GetSafeHwnd(), POINT{40, 5}));
    driver->pump();
    EXPECT_EQ(driver->fileDialogs().size(), 2u);
    EXPECT_EQ(driver->popupMenusShown(), 2);
}

}  // namespace
}  // namespace viewstest
