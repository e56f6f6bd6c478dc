// A password typed in any page or dialog never reaches the log and never
// lies in clear on disk.
#include <filesystem>

#include "client/shell/settings/ChangePasswordDlg.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// Four different texts, so that a failure names the password that leaked. They are long and odd
// enough not to turn up in a log or a file by chance.
constexpr const char* kFaxPassword = "FaxPwd-7391";
constexpr const char* kAccessPassword = "Access-5518";
constexpr const char* kProxyPassword = "Proxy-2264";
constexpr const char* kNewPassword = "NewPwd-8842";

// Every file under the folder whose bytes hold the text.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    // Goes through subfolders too and compares raw bytes, so the kind of file does not matter.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() &&
            testsupport::readBytes(entry.path().string()).find(text) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// Types three passwords into the sheet and saves them, then sends a fourth through the change
// dialog, all with stderr captured. Only after that are the log and the whole temp folder searched
// for each of them.
TEST_F(SettingsTest, TypedPasswordsStayOutOfTheLogAndTheFiles) {
    cpLogSetPriority(LAST_PRIORITY);
    ::testing::internal::CaptureStderr();
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        driver->type(item(user, IDC_PASSWORD), kFaxPassword);
        driver->click(item(user, IDC_ENABLE_ACCESS));
        driver->type(item(user, IDC_ACCESS_PASSWORD), kAccessPassword);
        driver->switchTab(sheet.m_hWnd, 3);
        driver->click(item(sheet.m_proxyPage, IDC_PRX_USE));
        driver->type(item(sheet.m_proxyPage, IDC_PRX_HOST), "proxy.example");
        driver->type(item(sheet.m_proxyPage, IDC_PRX_PORT), "8080");
        driver->type(item(sheet.m_proxyPage, IDC_PRX_PASS), kProxyPassword);
        driver->click(button(sheet, IDOK));
    });
    // The server's answer echoes the passwords: the link's log masks them.
    CChangePasswordDlg dialog;
    dialog.m_strCommand = "changepassword-z";
    dialog.m_strFaxUser = "0025000000001288886666";
    dialog.m_strOldPassword = kFaxPassword;
    // Answers at once and repeats both passwords, so they pass through the link in each direction.
    server().setCommandHandler([](faxsrv::FaxServer& s, const faxsrv::Command& c) {
        s.sendAnswer("event=changepassword-z|result=success|oldpassword=" + c.get("oldpassword") +
                     "|newpassword=" + c.get("newpassword") + "|invokeid=" + c.get("invokeid") +
                     "|");
    });
    driver->onModalDialog([&](CWnd*) {
        driver->type(::GetDlgItem(dialog.m_hWnd, IDC_PWD_NEW), kNewPassword);
        driver->type(::GetDlgItem(dialog.m_hWnd, IDC_PWD_CONFIRM), kNewPassword);
        driver->click(::GetDlgItem(dialog.m_hWnd, IDOK));
        // Keeps the steps running until the answer is in; the success then closes the dialog.
        EXPECT_TRUE(waitForAnswers(1));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const std::string log = ::testing::internal::GetCapturedStderr();
    cpLogResetForTesting();
    // Proves that the answer really was logged. Without this check an empty log would pass all the
    // searches below.
    EXPECT_NE(log.find("Ans Data=<event=changepassword-z"), std::string::npos);
    // The Base64 search finds a password encoded on its own, not one encoded as part of a longer
    // text.
    for (const char* secret : {kFaxPassword, kAccessPassword, kProxyPassword, kNewPassword}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(filesHolding(Environment::temp->path(), secret), std::vector<std::string>{})
            << secret;
        // Nor in the Base64 form of older files.
        EXPECT_EQ(filesHolding(Environment::temp->path(), base64Encode(std::string(secret))),
                  std::vector<std::string>{})
            << secret;
    }
    // And the store still gives them back.
    std::string base64;
    // Without this, a sheet that stored no password at all would pass. The getter hands out
    // Base64, hence the decoding, and the value is the one typed in the sheet: the change dialog
    // did not replace it.
    CAccountHelp::getInstance()->getFaxPassword(base64);
    EXPECT_EQ(base64Decode(base64), kFaxPassword);
}

}  // namespace
}  // namespace settingstest
