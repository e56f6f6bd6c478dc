// The seal classes as the main window's seal command and the page view's
// e-seal find them: by run-time class name.
#include "client/mailbox/editor/SealDialogs.h"
#include "client/mailbox/seals/PasswordDlg1.h"
#include "client/mailbox/seals/ZManagerDlg1.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// Starts each test with an empty seal store: the list, its backup and the folder of images are
// removed. remove_all does not mind a missing name.
class SealCommandsTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        theApp.setCurAccountPath("Account[0]");
        for (const char* name : {"seal.xml", "seal-bak.xml", "Seal"})
            std::filesystem::remove_all(programFile(name));
    }
};

TEST_F(SealCommandsTest, ManagerIsMadeByNameWithBothCallersInterfaces) {
    ASSERT_NE(CRuntimeClass::FromName("CZManagerDlg1"), nullptr);
    ASSERT_NE(CRuntimeClass::FromName("CPasswordDlg1"), nullptr);
    // CreateObject hands over a heap object that the caller must delete. The callers know the
    // dialog by its interfaces alone, so both casts from CObject must succeed.
    CObject* object = CRuntimeClass::FromName("CZManagerDlg1")->CreateObject();
    EXPECT_NE(dynamic_cast<CloseCaptionHolder*>(object), nullptr);
    EXPECT_NE(dynamic_cast<SealChooserDialog*>(object), nullptr);
    delete object;
    object = CRuntimeClass::FromName("CPasswordDlg1")->CreateObject();
    EXPECT_NE(dynamic_cast<CDialog*>(object), nullptr);
    delete object;
}

TEST_F(SealCommandsTest, ESealGatePassesOnTheServersAnswerThenTheChooserOpensWithSelect) {
    // The check is on the difference, since the server may have counted such commands before.
    const int before = server().countCommands("checkpassword-z");
    driver->onModalDialog([&](CWnd* d) {
        driver->type(::GetDlgItem(d->m_hWnd, IDC_SEAL_PASSWORD), "pass123");
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
        EXPECT_TRUE(waitForAnswers(1));
    });
    EXPECT_TRUE(sealDialogs().PasswordAccepted(&frame.wnd));
    EXPECT_EQ(server().countCommands("checkpassword-z"), before + 1);

    driver->onModalDialog([&](CWnd* d) {
        // The caption passed to ChooseSeal below ends up on the OK button.
        EXPECT_EQ(vplat::TestDriver::info(::GetDlgItem(d->m_hWnd, IDOK)).text, "选择");
        driver->click(::GetDlgItem(d->m_hWnd, IDCANCEL));
    });
    // A cancelled chooser gives an empty path, which is how a caller learns that nothing was
    // chosen.
    EXPECT_EQ(sealDialogs().ChooseSeal(&frame.wnd, "选择"), "");
}

}  // namespace
}  // namespace settingstest
