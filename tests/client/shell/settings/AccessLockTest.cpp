// The access lock of the User page: switching it on, switching it off with
// the stored password, a wrong one or none, and what OK stores.
#include "foundation/core/Base64.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// Adds the two things the lock tests share: an answer prepared for the password dialog, and the
// stored password decoded back to what was typed.
class AccessLockTest : public SettingsTest {
  protected:
    // The access password dialog answers with the text, or is cancelled.
    void answerAccessDialog(const char* typed) {
        // Only registers the answer. It has to be set before the click that opens the dialog,
        // because that click does not return until the modal dialog has closed. The pointer is
        // captured, not the text, so it must stay valid until then; the callers pass literals.
        driver->onModalDialog([this, typed](CWnd* dialog) {
            if (!typed) {
                driver->click(::GetDlgItem(dialog->m_hWnd, IDCANCEL));
                return;
            }
            driver->type(::GetDlgItem(dialog->m_hWnd, IDC_ACCESS_TYPED), typed);
            driver->click(::GetDlgItem(dialog->m_hWnd, IDOK));
        });
    }
    // The store keeps the password in Base64, so it is decoded before being compared with typed
    // text.
    static std::string storedAccess() {
        std::string base64;
        CAccountHelp::getInstance()->getAccessPassword(base64);
        return base64Decode(base64);
    }
};

TEST_F(AccessLockTest, SwitchingTheLockOnStoresThePasswordOnOk) {
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        EXPECT_FALSE(info(user, IDC_ACCESS_PASSWORD).enabled);
        driver->click(item(user, IDC_ENABLE_ACCESS));
        EXPECT_TRUE(info(user, IDC_ACCESS_PASSWORD).enabled);
        driver->type(item(user, IDC_ACCESS_PASSWORD), "Lock-42");
        driver->click(button(sheet, IDOK));
    });
    EXPECT_EQ(accountAttr("EnableAccess"), "1");
    EXPECT_EQ(storedAccess(), "Lock-42");
    // The digest is taken over the switch value 1 and the Base64 form of the password, not the
    // typed text.
    EXPECT_EQ(accountAttr("AccessKey"),
              settings::accessDigest(1, base64Encode(std::string("Lock-42"))));
}

// One answer to the password dialog and whether it switches the lock off.
struct UnlockCase {
    const char* name;
    const char* typed;  // nullptr: the dialog is cancelled
    bool unlocked;
};

class AccessUnlock : public AccessLockTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(AccessUnlock, SwitchingTheLockOffNeedsTheStoredPassword) {
    const UnlockCase& c = GetParam();
    writeAccount(accountWith(
        {{"EnableAccess", "1"}, {"AccessPassword", base64Encode(std::string("Lock-42"))}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        EXPECT_EQ(info(user, IDC_ENABLE_ACCESS).checked, 1);
        answerAccessDialog(c.typed);
        // Only a wrong password brings up the message; cancelling closes the dialog without one.
        if (c.typed && !c.unlocked)
            driver->answerMessageBox(IDOK, "密码错误！");
        driver->click(item(user, IDC_ENABLE_ACCESS));
        // The click alone would clear the box. After a refused or cancelled dialog the page has to
        // set the check again.
        EXPECT_EQ(info(user, IDC_ENABLE_ACCESS).checked, c.unlocked ? 0 : 1);
        // The field stays disabled in every case: a lock loaded from the account does not open it,
        // and neither does switching the lock off. Only switching the lock on by hand makes it
        // editable.
        EXPECT_FALSE(info(user, IDC_ACCESS_PASSWORD).enabled);
        driver->click(button(sheet, IDOK));
    });
    // OK is pressed after a refusal too, which shows that a failed attempt does not reach the
    // account as an unlocked state.
    EXPECT_EQ(accountAttr("EnableAccess"), c.unlocked ? "0" : "1");
    // The field's content is stored also with the lock off.
    EXPECT_EQ(storedAccess(), "Lock-42");
}

// "lock-42" differs from the stored password only in its first letter, so the comparison has to
// respect case.
INSTANTIATE_TEST_SUITE_P(Answers, AccessUnlock,
                         ::testing::Values(UnlockCase{"RightPassword", "Lock-42", true},
                                           UnlockCase{"OtherCase", "lock-42", false},
                                           UnlockCase{"WrongPassword", "nope", false},
                                           UnlockCase{"Cancelled", nullptr, false}),
                         [](const ::testing::TestParamInfo<UnlockCase>& info) {
                             return std::string(info.param.name);
                         });

// Switches the lock off and on again within one sheet. Cancel at the end leaves both clicks
// unstored.
TEST_F(AccessLockTest, WithoutAStoredPasswordAnEmptyTextUnlocks) {
    writeAccount(accountWith({{"EnableAccess", "1"}, {"AccessPassword", ""}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        answerAccessDialog("");
        driver->click(item(sheet.m_userPage, IDC_ENABLE_ACCESS));
        EXPECT_EQ(info(sheet.m_userPage, IDC_ENABLE_ACCESS).checked, 0);
        // On again: the field is editable.
        driver->click(item(sheet.m_userPage, IDC_ENABLE_ACCESS));
        EXPECT_TRUE(info(sheet.m_userPage, IDC_ACCESS_PASSWORD).enabled);
        driver->click(button(sheet, IDCANCEL));
    });
}

}  // namespace
}  // namespace settingstest
