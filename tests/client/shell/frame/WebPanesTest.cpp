/*
 * Checks the two web panes of the main window: the browser pane, which turns a login success
 * address into the fax user, and the portal pane, which adds the user's identity to its address.
 * The tests open the frame through the fixture, finish navigations by hand with the testing hooks
 * and then read the result from CAccountHelp or from the pane. CAccountHelp and theApp are shared
 * between tests, so a test that changes them puts the old value back at its end.
 */
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/AdView.h"
#include "client/shell/frame/BrowserView.h"
#include "tests/client/shell/frame/FrameFixture.h"

namespace {

using frametest::Config;
using frametest::FrameFixture;

struct ParamCase {
    const char* name;
    const char* address;
    const char* key;
    const char* value;
};

class UrlParamTest : public FrameFixture, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(UrlParamTest, ReadsTheValueAfterTheKey) {
    ASSERT_NE(openFrame(), nullptr);
    // The browser view is fetched only after its pane has been shown.
    frame->ShowBrowserPane();
    CBrowserView* view = frame->GetBrowserView();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetUrlParam(GetParam().address, GetParam().key), GetParam().value);
}

// The cases fix the loose reading of addresses: equals signs inside a value are dropped, so "a=b"
// gives "ab", and a key is also found inside a longer word, so "UserId" finds the 9 of
// "MyUserIdX=9". A missing key gives an empty string, not a null pointer.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlParamTest,
    ::testing::Values(
        ParamCase{"Plain", "http://h/ok?UserId=7&x=1", "UserId", "7"},
        ParamCase{"EqualsDropped", "http://h/ok?UserAccount=a=b&x=1", "UserAccount", "ab"},
        ParamCase{"Missing", "http://h/ok?x=1", "BindPhone", ""},
        ParamCase{"PartOfAWord", "http://h/ok?MyUserIdX=9", "UserId", "9"},
        ParamCase{"LastWithoutAmpersand", "http://h/?a=1&CompanyID=AB12", "CompanyID", "AB12"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoginCase {
    const char* name;
    const char* query;
    const char* loginId;
};

class WebLoginTest : public FrameFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(WebLoginTest, TheSuccessAddressMakesTheFaxUser) {
    Config c;
    c.loginMode = "web";
    // The address built below contains both the check part and the success part.
    c.webLoginCheckUrl = "/check";
    c.webLoginSuccessUri = "/ok";
    ASSERT_NE(openFrame(c), nullptr);
    frame->ShowBrowserPane();
    CBrowserView* view = frame->GetBrowserView();
    ASSERT_NE(view, nullptr);
    const std::string address = std::string("http://portal/check/ok?") + GetParam().query;
    view->Navigate(address.c_str());
    ASSERT_TRUE(view->completeNavigationForTesting());
    EXPECT_EQ(view->GetLoginAddress(), address);
    // Handles the messages still waiting after the navigation, before the fax user is read.
    driver->pump();
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    EXPECT_EQ(user, GetParam().loginId);
    // Later tests expect "u1" as the fax user of this account.
    CAccountHelp::getInstance()->setAttr("Account[0]", "FaxUser", "u1");
}

// The login id is a four-digit area, the company number padded with zeros to ten digits, then the
// account. Phone 05711234567, company AB123 and account u give 0571, 0000000123 and u. A phone of
// only four digits gives area 0000, and with nothing given fourteen zeros remain.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebLoginTest,
    ::testing::Values(LoginCase{"AreaAndCompany",
                                "BindPhone=05711234567&CompanyID=AB123&UserAccount=u",
                                "05710000000123u"},
                      LoginCase{"ShortPhoneGivesAreaZero",
                                "BindPhone=0571&CompanyID=AB123&UserAccount=u", "00000000000123u"},
                      LoginCase{"NothingGiven", "x=1", "00000000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameFixture, WebLoginOutsideTheWebModeChangesNothing) {
    Config c;
    c.webLoginSuccessUri = "/ok";
    ASSERT_NE(openFrame(c), nullptr);
    frame->ShowBrowserPane();
    // Calls the parser directly with an address that matches the success part, so only the login
    // mode can keep "zz" from becoming the user.
    frame->GetBrowserView()->ParseLoginUrl("http://p/ok?UserAccount=zz");
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    EXPECT_EQ(user, "u1");
}

TEST_F(FrameFixture, PortalPaneCarriesTheIdentityAndReloadsOnlyOnceLoaded) {
    Config c;
    c.adUrl = "http://ad/portal";
    ASSERT_NE(openFrame(c), nullptr);
    auto* portal = DYNAMIC_DOWNCAST(CAdView, frame->GetPortalPane());
    ASSERT_NE(portal, nullptr);
    // Nothing has been loaded yet, so this refresh must be ignored; the same message counts once
    // the navigation is complete.
    portal->SendMessage(WM_REFRESHADVIEW, 0, 0);
    EXPECT_EQ(portal->refreshCountForTesting(), 0);
    theApp.setNetFaxNo("80");
    portal->SendMessage(WM_ADVIEWNAVIGATE, 0, 0);
    EXPECT_EQ(portal->pendingForTesting(), "http://ad/portal?sysid=7&netfaxno=80&userid=u1");
    ASSERT_TRUE(portal->completeNavigationForTesting());
    portal->SendMessage(WM_REFRESHADVIEW, 0, 0);
    EXPECT_EQ(portal->refreshCountForTesting(), 1);
    EXPECT_EQ(portal->lastRefreshLevelForTesting(), 2);
    // Clears the number in the shared application object for the tests that follow.
    theApp.setNetFaxNo("");
}

TEST_F(FrameFixture, PortalPaneStaysEmptyWithoutAnAddress) {
    // The default configuration has no portal address, so the navigate message must leave nothing
    // pending.
    ASSERT_NE(openFrame(), nullptr);
    auto* portal = DYNAMIC_DOWNCAST(CAdView, frame->GetPortalPane());
    portal->SendMessage(WM_ADVIEWNAVIGATE, 0, 0);
    EXPECT_TRUE(portal->pendingForTesting().empty());
    EXPECT_FALSE(portal->IsNavigated());
}

}  // namespace
