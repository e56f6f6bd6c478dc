// The web fax service page after a login in "webfax" mode, and the pages
// opened in the user's browser.
#include "client/resources/FrameIds.h"
#include "client/shell/session/WebLinks.h"
#include "foundation/core/Md5.h"
#include "platform/mfc/HtmlView.h"
#include "platform/shell/Shell.h"
#include "tests/client/shell/session/SessionFixture.h"

namespace {

using sessiontest::SessionTest;

class SessionWebLinks : public SessionTest {
  protected:
    void TearDown() override {
        vplat::setShellSpawnerForTesting(nullptr);
        SessionTest::TearDown();
    }
    CHtmlView* webPane() {
        return frame->GetBrowserView() ? dynamic_cast<CHtmlView*>(frame->GetPreviewPlace())
                                       : nullptr;
    }
};

TEST_F(SessionWebLinks, WebFaxModeOpensTheSignedServicePage) {
    writeConfig(
        "<Name>quillane</Name><Version>3300</Version><LoginMode>webfax</LoginMode>"
        "<WebLoginUrl>http://web.example/fax</WebLoginUrl>");
    account.setLoginPairs("netfaxno=075512345678|phone=13900001111|");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    runFor(50);
    CHtmlView* pane = webPane();
    ASSERT_NE(pane, nullptr);
    // The hashcode over the values and the time of the login, as the
    // service checks it.
    const long now = static_cast<long>(clock.wallMs() / 1000);
    const std::string text =
        "075512345678"
        "13900001111" +
        std::to_string(now) + "8260751394";
    const std::string expected =
        "http://web.example/fax?netfaxno=075512345678&phone=13900001111"
        "&timestamp=" +
        std::to_string(now) + "&hashcode=" + md5Hex(text);
    std::string loading = pane->pendingForTesting();
    // The page may have asked within the last second of the clock.
    if (loading != expected) {
        const std::string before =
            "075512345678"
            "13900001111" +
            std::to_string(now - 1) + "8260751394";
        EXPECT_EQ(loading,
                  "http://web.example/fax?netfaxno=075512345678&phone=13900001111"
                  "&timestamp=" +
                      std::to_string(now - 1) + "&hashcode=" + md5Hex(before));
    }
    // The log holds the address with its hashcode masked.
    EXPECT_EQ(logged("showWebFaxService=<http://web.example/fax?netfaxno=075512345678"), 1);
    EXPECT_EQ(logText().find(md5Hex(text)), std::string::npos);
    EXPECT_EQ(logged("&hashcode=***>"), 1);
}

TEST_F(SessionWebLinks, SelfServiceAndForumGoToTheBrowserWithEncodedValues) {
    std::vector<std::vector<std::string>> started;
    vplat::setShellSpawnerForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    writeConfig(std::string(kSoapConfig) +
                "<UIManager><AdminUrl>http://admin.example/self</AdminUrl>"
                "<BBSUrl>javascript:alert(1)</BBSUrl></UIManager>");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    frame->SendMessage(WM_COMMAND, ID_SELF_SERVICE, 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), "http://admin.example/self?userid=0755123456&userflag=" +
                                     session::percentEncode(theApp.getNetFaxFlag()));
    // A configured address that is no web page is not handed to the shell.
    driver->answerMessageBox(IDOK, "BBS论坛错误！");
    frame->SendMessage(WM_COMMAND, ID_FORUM, 0);
    EXPECT_EQ(started.size(), 1u);
}

}  // namespace
