// The access password dialog and the password change dialog against the
// fax server on loopback.
#include "client/shell/settings/AccessPasswordDlg.h"
#include "client/shell/settings/ChangePasswordDlg.h"
#include "client/shell/settings/SettingsText.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// Puts the test in charge of the server's timing: commands pile up in m_held, and nothing comes
// back until a test calls sendAnswer. That makes the waiting state of the dialog visible and lets
// answers come wrong, late or not at all.
class PasswordDialogsTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The server keeps each command and answers only when told.
        server().setCommandHandler([this](faxsrv::FaxServer&, const faxsrv::Command& command) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held.push_back(command);
        });
    }
    // Gives a copy taken under the lock, because the handler can add to the list while the test
    // reads it.
    std::vector<faxsrv::Command> held() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }
    bool waitForHeld(size_t n) {
        return stepUntil([&] { return held().size() >= n; });
    }
    // Sets what the dialog expects from its caller; it has to happen before DoModal.
    static void prepare(CChangePasswordDlg& dialog) {
        dialog.m_strCommand = "changepassword-z";
        dialog.m_strFaxUser = "0025000000001288886666";
        dialog.m_strOldPassword = "old-secret";
    }
    // Types both entries and presses OK, so the checks after a call see the dialog just after the
    // press.
    void fill(CChangePasswordDlg& dialog, const char* next, const char* confirm) {
        driver->type(::GetDlgItem(dialog.m_hWnd, IDC_PWD_NEW), next);
        driver->type(::GetDlgItem(dialog.m_hWnd, IDC_PWD_CONFIRM), confirm);
        driver->click(::GetDlgItem(dialog.m_hWnd, IDOK));
    }
    // Builds an answer addressed to this dialog. The invoke id is taken from the window handle, so
    // this works only while the dialog is open.
    static std::string answer(CChangePasswordDlg& dialog, const char* event, const char* result) {
        return std::string("event=") + event + "|result=" + result +
               "|invokeid=" + std::to_string(settings::invokeIdOf(dialog.m_hWnd)) + "|";
    }

    std::mutex m_lock;
    std::vector<faxsrv::Command> m_held;
};

TEST_F(PasswordDialogsTest, AccessPasswordDialogGivesTheTypedTextOnOk) {
    CAccessPasswordDlg dialog;
    // The steps are registered before DoModal, which does not return until they have closed the
    // dialog.
    driver->onModalDialog([&](CWnd* d) {
        driver->type(::GetDlgItem(d->m_hWnd, IDC_ACCESS_TYPED), "lock it");
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strTypedPassword.str(), "lock it");
    CAccessPasswordDlg cancelled;
    driver->onModalDialog([&](CWnd* d) { driver->click(::GetDlgItem(d->m_hWnd, IDCANCEL)); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(PasswordDialogsTest, MismatchedEntriesSendNothing) {
    CChangePasswordDlg dialog;
    prepare(dialog);
    driver->answerMessageBox(IDOK, "两次输入的密码不正确");
    driver->onModalDialog([&](CWnd*) {
        fill(dialog, "abc", "abd");
        // A refused entry must leave OK usable, unlike a sent one, which disables it until the
        // outcome is known.
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
        driver->click(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The condition is never true, so this runs to its limit and gives a wrongly sent command time
    // to reach the server before the check.
    stepUntil([] { return false; }, 20);
    EXPECT_TRUE(held().empty());
}

TEST_F(PasswordDialogsTest, ConfirmedChangeClosesWithOk) {
    CChangePasswordDlg dialog;
    prepare(dialog);
    driver->onModalDialog([&](CWnd*) {
        fill(dialog, "n3w", "n3w");
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(dialog.m_hWnd, IDC_PWD_STATUS)).text,
                  "请稍后...");
        // With OK disabled, the same change cannot be sent twice while the first is pending.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
        ASSERT_TRUE(waitForHeld(1));
        EXPECT_EQ(held()[0].text,
                  "command=changepassword-z|faxuser=0025000000001288886666|"
                  "oldpassword=old-secret|newpassword=n3w|invokeid=" +
                      std::to_string(settings::invokeIdOf(dialog.m_hWnd)) + "|");
        // Event and result come in capitals here and in small letters in the other tests; the
        // dialog has to take both.
        server().sendAnswer(answer(dialog, "CHANGEPASSWORD-Z", "SUCCESS"));
        EXPECT_TRUE(waitForAnswers(1));
    });
    // No step presses a button after the answer: the success answer itself closes the dialog with
    // IDOK.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strNewPassword.str(), "n3w");
}

TEST_F(PasswordDialogsTest, FailureAnswersAndAnswersOfOtherKindsLetTheUserTryAgain) {
    CChangePasswordDlg dialog;
    prepare(dialog);
    HWND ok = nullptr;
    driver->onModalDialog([&](CWnd*) {
        ok = ::GetDlgItem(dialog.m_hWnd, IDOK);
        fill(dialog, "n3w", "n3w");
        ASSERT_TRUE(waitForHeld(1));
        driver->answerMessageBox(IDOK, "修改密码失败！");
        server().sendAnswer(answer(dialog, "changepassword-z", "fail"));
        // The answer arrives asynchronously; OK becoming enabled again is the sign that the dialog
        // has dealt with it.
        EXPECT_TRUE(stepUntil([&] { return ::IsWindowEnabled(ok) != FALSE; }));
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        // The entries are not typed again, so this also shows that a failure keeps them.
        driver->click(ok);
        ASSERT_TRUE(waitForHeld(2));
        driver->answerMessageBox(IDOK, "修改密码失败！");
        // Carries this dialog's invoke id but the event of another command. The dialog counts it
        // as a failure instead of waiting on, even though the result says success.
        server().sendAnswer(answer(dialog, "login", "success"));
        EXPECT_TRUE(stepUntil([&] { return ::IsWindowEnabled(ok) != FALSE; }));
        driver->click(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(driver->messageBoxes().size(), 2u);
}

TEST_F(PasswordDialogsTest, NoAnswerFailsOnceAfterThirtySecondsAndALateAnswerIsIgnored) {
    CChangePasswordDlg dialog;
    prepare(dialog);
    driver->onModalDialog([&](CWnd*) {
        fill(dialog, "n3w", "n3w");
        ASSERT_TRUE(waitForHeld(1));
        // Another window's answer changes nothing.
        server().sendAnswer("event=changepassword-z|result=success|invokeid=1|");
        stepUntil([] { return false; }, 50);
        EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
        driver->answerMessageBox(IDOK, "修改密码失败！");
        // Moves the test clock by the whole time limit instead of really waiting for it.
        driver->advance(30000);
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
        // Twice the limit again without a second message shows that the time-out does not repeat.
        driver->advance(60000);
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        // This answer is right in every part and would have closed the dialog in time; after the
        // time-out it must not.
        server().sendAnswer(answer(dialog, "changepassword-z", "success"));
        stepUntil([] { return false; }, 50);
        EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
        driver->click(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
}  // namespace settingstest
