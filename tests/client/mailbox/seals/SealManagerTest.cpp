// The seal manager and its add dialog, played by the test driver over the
// seal store of the program folder.
#include "client/mailbox/seals/ZManagerDlg1.h"
#include "client/resources/SettingsIds.h"
#include "tests/client/mailbox/seals/SealFixture.h"

namespace settingstest {
namespace {

// Adds nothing to the fixture; it gives these tests their own suite name. Each test starts with an
// empty seal store and an "in" folder for source images.
class SealManagerTest : public SealManagerFixture {};

// IDOK alone does not mean that a seal was chosen: with an empty list the path is empty too, so
// callers have to check the path.
TEST_F(SealManagerTest, ChooserWithAnEmptyListReturnsNothing) {
    CZManagerDlg1 manager;
    manager.SetOkCaption("选择");
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_EQ(text(d, IDOK), "选择");
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(manager.SelectedSealPath(), "");
}

TEST_F(SealManagerTest, AddedSealsAreChosenByOkAndByDoubleClick) {
    const std::string one = input("one.bmp", bmp(396, 396, 1));
    const std::string two = input("two.bmp", bmp(40, 20, 1));
    CZManagerDlg1 manager;
    manager.SetOkCaption("选择");
    driver->onModalDialog([&](CWnd* d) {
        addSeal(d, "甲", one);
        addSeal(d, "乙", two);
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 2);
        // Nothing was picked after adding the two seals, yet OK returns the first one, so the list
        // has a selection without the user's help.
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(manager.SelectedSealPath(), sealPath("甲"));

    // The second manager adds nothing. It finds both seals because the first one saved them to the
    // store.
    CZManagerDlg1 again;
    driver->onModalDialog([&](CWnd* d) {
        // The pick comes first because a double-click notification names the list but not the
        // entry; the manager has to take the current selection.
        driver->pick(item(d, IDC_SEAL_LIST), 1);
        // The list's notification of a double click on the picked entry.
        ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_SEAL_LIST, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(item(d, IDC_SEAL_LIST)));
    });
    // No button was clicked: the double click by itself closes the manager as OK does.
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.SelectedSealPath(), sealPath("乙"));
}

TEST_F(SealManagerTest, PreviewShowsTheSizeAndLeavesTheStoredFile) {
    const std::string one = input("one.bmp", bmp(396, 396, 1));
    CZManagerDlg1 manager;
    // In this mode the OK button carries the close caption, as the first check in the step shows.
    manager.SetCloseCaption("退出");
    std::string stored;
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_EQ(text(d, IDOK), "退出");
        addSeal(d, "公章", one);
        // Read before the preview and compared after closing, so a preview that wrote to the
        // stored seal would show up.
        stored = testsupport::readBytes(vplat::osPath(sealPath("公章")));
        driver->pick(item(d, IDC_SEAL_LIST), 0);
        // The size is given in pixels and in whole millimetres, at about 8 pixels to the
        // millimetre: 396 pixels are shown as 50.
        EXPECT_EQ(text(d, IDC_SEAL_SIZE), "规格:396X396(像数) 输出:50X50(毫米)");
        driver->click(item(d, IDCANCEL));
    });
    EXPECT_EQ(manager.DoModal(), IDCANCEL);
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(sealPath("公章"))), stored);
    // The store does not keep the image as it was: the stored bytes differ from the BMP that was
    // added.
    EXPECT_NE(stored, bmp(396, 396, 1));
}

TEST_F(SealManagerTest, BrowseRefusesWrongNamesAndDepths) {
    // The content is a 1-bit BMP like those accepted in the other tests; the file name is what
    // gets this one refused. The next file has a good name but 24 bits per pixel.
    const std::string capitals = input("seal.TIF", bmp(8, 8, 1));
    const std::string deep = input("deep.bmp", bmp(8, 8, 24));
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        driver->onModalDialog([&](CWnd* add) {
            for (const std::string& path : {capitals, deep}) {
                // Both replies are prepared before the click, because the file dialog and the
                // message box open and close inside it.
                driver->answerMessageBox(IDOK, "该格式的章，该版本不支持！");
                driver->answerFileDialog({path});
                driver->click(item(add, IDC_SEAL_BROWSE));
                EXPECT_EQ(text(add, IDC_SEAL_FILE), "");
            }
            // A typed name names no file.
            driver->type(item(add, IDC_SEAL_CAPTION), "typed");
            // Text typed into the file field does not count as a browsed file: OK shows the same
            // message and the add dialog stays open.
            driver->type(item(add, IDC_SEAL_FILE), "typed.bmp");
            driver->answerMessageBox(IDOK, "该格式的章，该版本不支持！");
            driver->click(item(add, IDOK));
            EXPECT_TRUE(::IsWindowVisible(add->m_hWnd));
            driver->click(item(add, IDCANCEL));
        });
        driver->click(item(d, IDC_SEAL_ADD));
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 0);
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    // Two refused files and one refused OK make three messages.
    EXPECT_EQ(driver->messageBoxes().size(), 3u);
}

TEST_F(SealManagerTest, DeleteRemovesTheSealAndARepeatedCaptionIsRefused) {
    const std::string one = input("one.bmp", bmp(8, 8, 1));
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        addSeal(d, "甲", one);
        // The reply is for the second add. The repeated caption leaves the list at one entry.
        driver->answerMessageBox(IDOK, "电子章名称无效或已存在！");
        addSeal(d, "甲", one);
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 1);
        driver->pick(item(d, IDC_SEAL_LIST), 0);
        driver->click(item(d, IDC_SEAL_DELETE));
        EXPECT_EQ(::SendMessageA(item(d, IDC_SEAL_LIST), LB_GETCOUNT, 0, 0), 0);
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    // The seal's file must be gone as well as its list entry.
    EXPECT_FALSE(std::filesystem::exists(programFile("Seal/甲")));
}

TEST_F(SealManagerTest, UnloadableListDisablesAddAndDelete) {
    testsupport::writeBytes(programFile("seal.xml"), "<broken");
    // The backup is broken too, so the list cannot be recovered from it.
    testsupport::writeBytes(programFile("seal-bak.xml"), "<broken");
    CZManagerDlg1 manager;
    // Registered before DoModal because the message comes up while the manager opens, ahead of any
    // user step.
    driver->answerMessageBox(IDOK, "该格式的章，该版本不支持！");
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_FALSE(::IsWindowEnabled(item(d, IDC_SEAL_ADD)));
        EXPECT_FALSE(::IsWindowEnabled(item(d, IDC_SEAL_DELETE)));
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(manager.DoModal(), IDOK);
    EXPECT_EQ(manager.SelectedSealPath(), "");
}

TEST_F(SealManagerTest, PasswordChangeNeedsAnAccountAndAFaxUser) {
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        // The account is changed while the manager is open, so it must be looked up at each click.
        // Without an account the message is "11"; with an account but an empty FaxUser it is the
        // wrong-password text. Neither click opens the change dialog.
        theApp.setCurAccountPath("");
        driver->answerMessageBox(IDOK, "11");
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        theApp.setCurAccountPath("Account[0]");
        writeAccount(accountWith({{"FaxUser", ""}}));
        driver->answerMessageBox(IDOK, "密码错误");
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_EQ(driver->messageBoxes().size(), 2u);
}

TEST_F(SealManagerTest, ConfirmedPasswordChangeIsReported) {
    theApp.setCurAccountPath("Account[0]");
    CZManagerDlg1 manager;
    driver->onModalDialog([&](CWnd* d) {
        // Nested steps are registered before the click that needs them, since the click does not
        // return until the change dialog has closed.
        driver->onModalDialog([&](CWnd* change) {
            // The old password is filled in from the account, so the user types just the new one
            // and its confirmation.
            EXPECT_EQ(text(change, IDC_PWD_OLD), "pass123");
            driver->type(item(change, IDC_PWD_NEW), "n3w");
            driver->type(item(change, IDC_PWD_CONFIRM), "n3w");
            driver->click(item(change, IDOK));
            // Keeps the step running until the server's answer has arrived; the success message
            // depends on it.
            EXPECT_TRUE(waitForAnswers(1));
        });
        driver->answerMessageBox(IDOK, "修改密码成功！");
        driver->click(item(d, IDC_SEAL_CHANGE_PASSWORD));
        driver->click(item(d, IDCANCEL));
    });
    manager.DoModal();
    EXPECT_EQ(driver->messageBoxes().size(), 1u);
    const std::vector<faxsrv::Command> sent = server().commands();
    // Stops the test if nothing was sent, as back() on an empty vector is undefined. The last
    // command must be the password change.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().get("command"), "changepassword-z");
    EXPECT_EQ(sent.back().get("oldpassword"), "pass123");
    EXPECT_EQ(sent.back().get("newpassword"), "n3w");
}

}  // namespace
}  // namespace settingstest
