// The seal password gate against the fax server on loopback, and offline
// against the password stored in account.xml.
#include <filesystem>

#include "client/mailbox/seals/PasswordDlg1.h"
#include "client/shell/SealedPassword.h"
#include "client/shell/settings/SettingsText.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

constexpr const char* kUser = "0025000000001288886666";

// Fixture for the password gate. Its server handler stores each command and sends nothing back, so
// a test decides when an answer arrives, what it says and which request it names.
class PasswordGateTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        theApp.setCurAccountPath("Account[0]");
        server().setCommandHandler([this](faxsrv::FaxServer&, const faxsrv::Command& command) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held.push_back(command);
        });
    }
    // Returns a copy made under the lock. The handler can go on adding commands while the caller
    // looks at its own list.
    std::vector<faxsrv::Command> held() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_held;
    }
    bool waitForHeld(size_t n) {
        // Steps the program until the condition holds; a plain wait would keep the dialog from
        // sending its request.
        return stepUntil([&] { return held().size() >= n; });
    }
    void typeAndCheck(CWnd* dialog, const char* password) {
        driver->type(::GetDlgItem(dialog->m_hWnd, IDC_SEAL_PASSWORD), password);
        driver->click(::GetDlgItem(dialog->m_hWnd, IDOK));
    }
    // With invokeId 0 the answer carries the id of the dialog's own request. Any other value
    // builds an answer to someone else's request, which the gate must ignore.
    static std::string answer(CWnd* dialog, const char* result, int invokeId = 0) {
        const int id = invokeId ? invokeId : settings::invokeIdOf(dialog->m_hWnd);
        return std::string("event=checkpassword-z|result=") + result +
               "|invokeid=" + std::to_string(id) + "|";
    }
    // account.xml with the account's FaxUser and its password sealed.
    static void writeSealedAccount(const char* user, const char* password) {
        std::string sealed;
        ASSERT_TRUE(sealPassword(password, &sealed));
        writeAccount(accountWith({{"FaxUser", user}, {"FaxPassword", sealed}}));
    }
    void cancel(CWnd* dialog) { driver->click(::GetDlgItem(dialog->m_hWnd, IDCANCEL)); }

    std::mutex m_lock;
    std::vector<faxsrv::Command> m_held;
};

TEST_F(PasswordGateTest, ServerConfirmationPassesWithTheKeysInOrder) {
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        typeAndCheck(d, "typed");
        ASSERT_TRUE(waitForHeld(1));
        // oldpassword is the password stored in the account and password is what was typed. The
        // whole text is compared, so the order of the keys counts as well.
        EXPECT_EQ(held()[0].text, std::string("command=checkpassword-z|faxuser=") + kUser +
                                      "|oldpassword=pass123|password=typed|invokeid=" +
                                      std::to_string(settings::invokeIdOf(d->m_hWnd)) +
                                      "|devicename=fax:///" + kUser + "|");
        // The result is sent in capitals here and in small letters in the next test; both must
        // pass.
        server().sendAnswer(answer(d, "SUCCESS"));
        // The step does not close the gate itself. The server's answer does, and DoModal then
        // returns IDOK.
        EXPECT_TRUE(waitForAnswers(1));
    });
    EXPECT_EQ(gate.DoModal(), IDOK);
}

TEST_F(PasswordGateTest, FailureTimeOutAndForeignAnswersKeepItOpenALateSuccessCloses) {
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        typeAndCheck(d, "typed");
        ASSERT_TRUE(waitForHeld(1));
        // The reply to the message box is prepared before the answer is sent, because the box
        // opens while that answer is being handled.
        driver->answerMessageBox(IDOK, "密码错误");
        server().sendAnswer(answer(d, "fail"));
        EXPECT_TRUE(waitForAnswers(1));
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));

        typeAndCheck(d, "typed");
        ASSERT_TRUE(waitForHeld(2));
        // Id 1 belongs to no request of this dialog, so even a success leaves the gate open and
        // its own request waiting.
        server().sendAnswer(answer(d, "success", 1));
        EXPECT_TRUE(waitForAnswers(2));
        EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
        driver->answerMessageBox(IDOK, "密码错误");
        // After 15 seconds without a matching answer the failure message appears. The further 60
        // seconds below bring no second one, so the time-out fires once per request.
        driver->advance(15000);
        EXPECT_EQ(driver->messageBoxes().size(), 2u);
        driver->advance(60000);
        EXPECT_EQ(driver->messageBoxes().size(), 2u);
        // The time-out did not give up the request: a success with the right id still closes the
        // gate.
        server().sendAnswer(answer(d, "success"));
        EXPECT_TRUE(waitForAnswers(3));
    });
    EXPECT_EQ(gate.DoModal(), IDOK);
}

TEST_F(PasswordGateTest, WithoutFaxUserTheSealedStoredPasswordPassesInOtherCase) {
    // With no FaxUser no request can be sent, so the gate reports that and falls back on the
    // stored password. "Pass123" and "pASS123" differ in case alone and count as equal.
    writeSealedAccount("", "Pass123");
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        driver->answerMessageBox(IDOK, "密码错误");  // the request step
        typeAndCheck(d, "pASS123");
    });
    EXPECT_EQ(gate.DoModal(), IDOK);
    EXPECT_TRUE(held().empty());
}

TEST_F(PasswordGateTest, LocalComparisonRefusesAWrongPassword) {
    writeSealedAccount("", "Pass123");
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        driver->answerMessageBox(IDOK, "密码错误");
        // Two replies are needed: one for the request that cannot be sent, one for the local
        // comparison that fails.
        driver->answerMessageBox(IDOK, "密码错误");
        // "pass12" is the stored password without its last character, so a match on the beginning
        // is not enough.
        typeAndCheck(d, "pass12");
        EXPECT_EQ(driver->messageBoxes().size(), 2u);
        EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
        cancel(d);
    });
    EXPECT_EQ(gate.DoModal(), IDCANCEL);
}

TEST_F(PasswordGateTest, EmptyStoredPasswordPassesWithAnEmptyEntry) {
    writeAccount(accountWith({{"FaxUser", ""}, {"FaxPassword", ""}}));
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        // One message for the request step, none for the comparison: an empty entry equals an
        // empty stored password.
        driver->answerMessageBox(IDOK, "密码错误");
        typeAndCheck(d, "");
    });
    EXPECT_EQ(gate.DoModal(), IDOK);
}

TEST_F(PasswordGateTest, NoAccountShowsTheMessageTwice) {
    // Without a current account both the request and the local comparison fail, and each shows its
    // own message.
    theApp.setCurAccountPath("");
    CPasswordDlg1 gate;
    driver->onModalDialog([&](CWnd* d) {
        driver->answerMessageBox(IDOK, "密码错误");
        driver->answerMessageBox(IDOK, "密码错误");
        typeAndCheck(d, "pass123");
        EXPECT_EQ(driver->messageBoxes().size(), 2u);
        cancel(d);
    });
    EXPECT_EQ(gate.DoModal(), IDCANCEL);
    EXPECT_TRUE(held().empty());
}

TEST_F(PasswordGateTest, NeitherAccountFileRefusesTheGate) {
    // The backup is moved away too, so that no account data can be read from either file.
    for (const char* name : {"account.xml", "account-bak.xml"})
        std::filesystem::rename(programFile(name), programFile(std::string(name) + ".moved"));
    CPasswordDlg1 gate;
    driver->answerMessageBox(IDOK, "该版本不支持印章功能!");
    // No dialog step is registered: the gate shows its message and returns IDCANCEL by itself. The
    // files are moved back before the checks, so the fixture's later work finds them.
    const auto result = gate.DoModal();
    for (const char* name : {"account.xml", "account-bak.xml"})
        std::filesystem::rename(programFile(std::string(name) + ".moved"), programFile(name));
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(driver->messageBoxes().size(), 1u);
}

}  // namespace
}  // namespace settingstest
