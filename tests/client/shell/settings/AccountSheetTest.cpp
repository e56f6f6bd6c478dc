// The account properties command and its sheet: what OK, Apply and Cancel
// store, the refusals before the sheet opens, and the files the pages write
// beside account.xml.
#include <cstring>

#include "foundation/core/Base64.h"
#include "platform/win32/Profile.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

// Positions for switchTab, counted from 0. They have to follow the order in which the sheet adds
// its pages, which the first test below pins through the captions.
constexpr int kUserTab = 0;
constexpr int kHeaderTab = 1;
constexpr int kReplyTab = 2;
constexpr int kProxyTab = 3;
constexpr int kForwardTab = 4;

class AccountSheetTest : public SettingsTest {};

TEST_F(AccountSheetTest, TabsCarryTheirCaptionsInTheOrderOfThePages) {
    runSheet([&](CAccountAttrSheet& sheet) {
        EXPECT_EQ(
            vplat::TestDriver::info(vplat::TestDriver::tabControlOf(sheet.m_hWnd)).items,
            (std::vector<std::string>{"帐户设置", "页眉设置", "邮件转发", "代理", "传真转发"}));
        char caption[64] = {};
        ::GetWindowTextA(sheet.m_hWnd, caption, sizeof caption);
        EXPECT_STREQ(caption, "帐户属性");
        driver->click(button(sheet, IDCANCEL));
    });
}

// Edits two pages and confirms with a single OK, then checks three groups of values: those edited,
// those shown but left alone, and those that no edit here touches.
TEST_F(AccountSheetTest, OkStoresTheEditedFieldsOfSeveralPages) {
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        driver->type(item(user, IDC_PASSWORD), "newpass");
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        CAccountFaxInfoPage& header = sheet.m_headerPage;
        driver->type(item(header, IDC_HDR_FROMNAME), "Support");
        // A click toggles the box, so the "1" expected for IsToName depends on the test account
        // having it switched off.
        driver->click(item(header, IDC_HDR_TONAME));
        driver->click(item(header, IDC_HDR_CUSTOMPROMPT));
        driver->type(item(header, IDC_HDR_PROMPTTEXT), "press start");
        driver->click(button(sheet, IDOK));
    });
    // The login is stored in its composed form. The last eight digits, 88886666, are the user
    // number; a later test types 99990000 and only these digits change.
    EXPECT_EQ(accountAttr("FaxUser"), "0025000000001288886666");
    std::string password;
    CAccountHelp::getInstance()->getFaxPassword(password);
    EXPECT_EQ(base64Decode(password), "newpass");
    EXPECT_EQ(accountAttr("FromName"), "Support");
    EXPECT_EQ(accountAttr("FromFaxNum"), "02588886666");
    EXPECT_EQ(accountAttr("IsToName"), "1");
    EXPECT_EQ(accountAttr("IsToFaxNum"), "1");
    EXPECT_EQ(accountAttr("IsUse"), "1");
    // The three prompt choices are stored as one number in Tag; choosing the custom prompt gives
    // 3.
    EXPECT_EQ(accountAttr("Tag"), "3");
    EXPECT_EQ(accountAttr("TagContent"), "press start");
    // Saving must carry over the attributes that were not edited, not just write the fields of the
    // pages.
    EXPECT_EQ(accountAttr("Directory"), "data");
    EXPECT_EQ(accountAttr("Name"), "Office");
    EXPECT_EQ(accountAttr("Default"), "yes");
    // The key is written with the lock off as well, then over the switch value 0 and an empty
    // password.
    EXPECT_EQ(accountAttr("AccessKey"), settings::accessDigest(0, ""));
    // The file holds what memory holds: the store saved it.
    writeAccount(onDisk("account.xml"));
    EXPECT_EQ(accountAttr("TagContent"), "press start");
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "RefreshBoxViews"),
              frame.calls.end());
    // Only the password changed in the login: the session stays up.
    EXPECT_TRUE(frame.loggedIn);
}

TEST_F(AccountSheetTest, CancelLeavesAccountXmlByteIdenticalAndKeepsTheFaxPageMode) {
    // The whole file is compared and not single attributes, so even a save that changed no value
    // but laid out the text differently would be noticed.
    const std::string before = onDisk("account.xml");
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        driver->type(item(user, IDC_USER), "someoneelse");
        // This choice is written to Lorvane.ini at the click, not at OK. Cancel therefore does not
        // take it back, and the 0 of normal mode is read below.
        driver->click(item(user, IDC_NORMAL_MODE));
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        driver->type(item(sheet.m_headerPage, IDC_HDR_FROMNAME), "Other");
        driver->switchTab(sheet.m_hWnd, kProxyTab);
        driver->click(item(sheet.m_proxyPage, IDC_PRX_USE));
        driver->click(button(sheet, IDCANCEL));
    });
    EXPECT_EQ(onDisk("account.xml"), before);
    EXPECT_FALSE(std::filesystem::exists(programFile("proxy.cfg")));
    // The default of 7 is a value that neither mode stores, so a missing key cannot pass for a
    // stored one.
    EXPECT_EQ(GetPrivateProfileIntA("format", "tiffresolution", 7, "Lorvane.ini"), 0u);
    // Cancel must not refresh the views or touch the session, although the login field was edited.
    EXPECT_TRUE(frame.calls.empty());
}

// A page gets its window only when its tab is first shown. Until then it has no controls to read,
// so OK has to keep the account's values; storing blank fields would wipe Tag and TagContent. For
// the same reason the unopened proxy page writes no proxy.cfg.
TEST_F(AccountSheetTest, APageNeverShownStoresWhatTheAccountHeld) {
    writeAccount(accountWith({{"Tag", "3"}, {"TagContent", "kept text"}, {"IsUse", "0"}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        EXPECT_FALSE(sheet.WasPageMade(&sheet.m_headerPage));
        driver->click(button(sheet, IDOK));
    });
    EXPECT_EQ(accountAttr("Tag"), "3");
    EXPECT_EQ(accountAttr("TagContent"), "kept text");
    EXPECT_EQ(accountAttr("IsUse"), "0");
    EXPECT_EQ(accountAttr("FromName"), "Sales");
    EXPECT_FALSE(std::filesystem::exists(programFile("proxy.cfg")));
}

TEST_F(AccountSheetTest, MissingHeaderAttributesAreCreatedOnOk) {
    std::string xml = fixture("account.xml");
    // The leading space and the quoted value make each text match one whole attribute, so " Tag="
    // does not hit TagContent. A text missing from the fixture makes erase throw, which stops the
    // test instead of letting it run on unchanged data.
    for (const char* name : {" FromName=\"Sales\"", " Tag=\"2\"", " TagContent=\"welcome\""})
        xml.erase(xml.find(name), std::strlen(name));
    writeAccount(xml);
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        // No Tag: no prompt chosen, the text disabled, the button usable.
        CAccountFaxInfoPage& header = sheet.m_headerPage;
        EXPECT_EQ(info(header, IDC_HDR_NOPROMPT).checked, 0);
        EXPECT_EQ(info(header, IDC_HDR_STDPROMPT).checked, 0);
        EXPECT_EQ(info(header, IDC_HDR_CUSTOMPROMPT).checked, 0);
        EXPECT_FALSE(info(header, IDC_HDR_PROMPTTEXT).enabled);
        EXPECT_TRUE(info(header, IDC_HDR_RECORD).enabled);
        driver->click(button(sheet, IDOK));
    });
    // Asks for the attribute itself, since its value alone says less about whether it was created.
    EXPECT_TRUE(CAccountHelp::getInstance()->hasAttr("Account[0]", "FromName"));
    // With none of the three prompts chosen, 0 is stored.
    EXPECT_EQ(accountAttr("Tag"), "0");
    EXPECT_EQ(accountAttr("TagContent"), "");
}

TEST_F(AccountSheetTest, AFileThatNoLongerLoadsOpensNoSheet) {
    // The file is replaced behind the loaded store. The command reads it again before opening the
    // sheet, and when that fails it has to keep the account in memory and leave the file as it
    // found it.
    testsupport::writeBytes(programFile("account.xml"), "not xml");
    // The answer is queued before the command runs, because the message box is modal and would
    // otherwise have nobody to close it.
    driver->answerMessageBox(IDOK, "读取帐户配置文件失败");
    settings::runAccountProperties(frame);
    EXPECT_TRUE(CAccountHelp::getInstance()->isLoaded());
    EXPECT_EQ(accountAttr("FaxUser"), "0025000000001288886666");
    EXPECT_EQ(onDisk("account.xml"), "not xml");
}

TEST_F(AccountSheetTest, WithoutASelectedAccountTheUserIsAskedToChooseOne) {
    frame.treePath.clear();
    driver->answerMessageBox(IDOK, "请选择帐户");
    settings::runAccountProperties(frame);
    // The application's current account stands in for the tree's.
    theApp.setCurAccountPath("Account[0]");
    // The tree still has no selection here, so the sheet can open only through the application's
    // current account.
    runSheet([&](CAccountAttrSheet& sheet) { driver->click(button(sheet, IDCANCEL)); });
}

TEST_F(AccountSheetTest, WithoutAFolderTreeNothingOpens) {
    // Without a tree the command ends silently, unlike the empty selection above, which shows a
    // message.
    frame.tree = false;
    settings::runAccountProperties(frame);
    EXPECT_TRUE(driver->messageBoxes().empty());
}

TEST_F(AccountSheetTest, AChangedLoginIdRestartsTheSessionInOrder) {
    runSheet([&](CAccountAttrSheet& sheet) {
        // Changing the login itself, unlike changing just the password, makes the running session
        // invalid and forces it to restart.
        driver->type(item(sheet.m_userPage, IDC_USER), "99990000");
        driver->click(button(sheet, IDOK));
    });
    EXPECT_EQ(accountAttr("FaxUser"), "0025000000001299990000");
    EXPECT_EQ(frame.addressPane, "未知");
    // The pane shows the fax number and not the login, so the new 99990000 does not appear in it.
    EXPECT_EQ(frame.accountPane, "02588886666");
    // The whole list is compared, so order counts: the state goes offline first, and the logout is
    // sent before the connection is closed, since it could not go out afterwards.
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"RefreshBoxViews", "SetOnlineState 0", "keepEnabled",
                                        "SendLogout", "closeFaxServer"}));
    EXPECT_FALSE(frame.connected);
    EXPECT_FALSE(frame.loggedIn);
    EXPECT_EQ(theApp.isOnline(), 0);
}

TEST_F(AccountSheetTest, TheFaxPageModeFollowsLorvaneIni) {
    // A null stored value means that the key is absent; fine and normal are the expected states of
    // the two buttons.
    struct Case {
        const char* stored;
        int fine;
        int normal;
    };
    // No key selects fine mode, "0" selects normal, and a value that belongs to neither, here "2",
    // leaves both buttons off.
    for (const Case& c : {Case{nullptr, 1, 0}, Case{"0", 0, 1}, Case{"2", 0, 0}}) {
        // Each round ends by writing 1, so the file is removed to give the next round a clean
        // start; without this the round would not see its own stored value.
        std::filesystem::remove(windowsFile("Lorvane.ini"));
        if (c.stored)
            WritePrivateProfileStringA("format", "tiffresolution", c.stored, "Lorvane.ini");
        runSheet([&](CAccountAttrSheet& sheet) {
            EXPECT_EQ(info(sheet.m_userPage, IDC_FINE_MODE).checked, c.fine) << c.stored;
            EXPECT_EQ(info(sheet.m_userPage, IDC_NORMAL_MODE).checked, c.normal) << c.stored;
            driver->click(item(sheet.m_userPage, IDC_FINE_MODE));
            driver->click(button(sheet, IDCANCEL));
        });
        // The click stored fine mode at once, and the Cancel after it did not undo that.
        EXPECT_EQ(GetPrivateProfileIntA("format", "tiffresolution", 7, "Lorvane.ini"), 1u);
    }
}

TEST_F(AccountSheetTest, TheArrowKeysPickTheFaxPageModeToo) {
    runSheet([&](CAccountAttrSheet& sheet) {
        HWND fine = item(sheet.m_userPage, IDC_FINE_MODE);
        driver->click(fine);
        // An arrow key moves the choice within a radio group without a mouse click. The page has
        // to store the mode on this path as well.
        driver->pressKey(fine, VK_RIGHT);
        EXPECT_EQ(info(sheet.m_userPage, IDC_NORMAL_MODE).checked, 1);
        EXPECT_EQ(GetPrivateProfileIntA("format", "tiffresolution", 7, "Lorvane.ini"), 0u);
        driver->click(button(sheet, IDCANCEL));
    });
}

TEST_F(AccountSheetTest, EachOpeningDrawsAndStoresTheCurrentServer) {
    // Fixes the draw at 1, so the sheet has to pick the second server, "South".
    SysConfig::setRandomSourceForTesting([](unsigned) { return 1; });
    runSheet([&](CAccountAttrSheet& sheet) {
        EXPECT_EQ(sheet.m_userPage.m_nServerIndex, 1);
        EXPECT_EQ(info(sheet.m_userPage, IDC_SERVER_LIST).text, "South");
        driver->click(button(sheet, IDCANCEL));
    });
    // The source is shared by the whole program; left in place, it would fix the draw for later
    // tests too.
    SysConfig::setRandomSourceForTesting(nullptr);
    // The drawn server is saved when the sheet opens, so it is in config.xml even though the sheet
    // was cancelled.
    EXPECT_NE(onDisk("config.xml").find("Current=\"1\""), std::string::npos);
    EXPECT_EQ(faxServerTable().currentIndex, 1);
}

TEST_F(AccountSheetTest, ProxyPageStoresItsKeysOnOkAndApply) {
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kProxyTab);
        CProxyPage& proxy = sheet.m_proxyPage;
        // Opening is no change: Apply stays off until the user changes a value.
        EXPECT_FALSE(::IsWindowEnabled(button(sheet, ID_APPLY_NOW)));
        EXPECT_FALSE(info(proxy, IDC_PRX_HOST).enabled);
        driver->click(item(proxy, IDC_PRX_USE));
        EXPECT_TRUE(info(proxy, IDC_PRX_HOST).enabled);
        EXPECT_EQ(info(proxy, IDC_PRX_TYPE).items,
                  (std::vector<std::string>{"HTTP", "SOCKS4", "SOCKS5"}));
        driver->pick(item(proxy, IDC_PRX_TYPE), "SOCKS4");
        // SOCKS4 has no password login, so the user field is disabled; SOCKS5 opens the login
        // fields again. The type is therefore picked before the login is typed.
        EXPECT_FALSE(info(proxy, IDC_PRX_USER).enabled);
        driver->pick(item(proxy, IDC_PRX_TYPE), "SOCKS5");
        EXPECT_TRUE(info(proxy, IDC_PRX_PASS).enabled);
        driver->type(item(proxy, IDC_PRX_HOST), "proxy.example");
        driver->type(item(proxy, IDC_PRX_PORT), "1080");
        driver->type(item(proxy, IDC_PRX_USER), "bob");
        driver->type(item(proxy, IDC_PRX_PASS), "Pr0xyPass");
        driver->click(button(sheet, ID_APPLY_NOW));
        // Read while the sheet is still open, which proves that Apply wrote the file and not the
        // later OK.
        const std::string applied = onDisk("proxy.cfg");
        // The flag is the position of the type in the list above, counted from 0: HTTP 0, SOCKS4
        // 1, SOCKS5 2.
        EXPECT_NE(applied.find("proxy_type_flag=2|"), std::string::npos) << applied;
        driver->click(button(sheet, IDOK));
    });
    const std::string cfg = onDisk("proxy.cfg");
    // The closing bar belongs to each text, so that a longer value does not match:
    // "proxy_port=1080|" is not found in "proxy_port=10800|".
    for (const char* pair :
         {"use_velmora_proxy=0|", "use_proxy=1|", "proxy_type_flag=2|", "proxy_type=SOCKS5|",
          "proxy_host=proxy.example|", "proxy_port=1080|", "proxy_user=bob|"})
        EXPECT_NE(cfg.find(pair), std::string::npos) << pair << " in " << cfg;
    // The password must not stand in the file as typed, yet the settings in memory still return it
    // in plain form.
    EXPECT_EQ(cfg.find("Pr0xyPass"), std::string::npos);
    EXPECT_STREQ(CProxyConfig::getInstance()->getSettings()->getString("proxy_pass"), "Pr0xyPass");
}

TEST_F(AccountSheetTest, LabelsAndFieldsFollowTheEditionAndUserType) {
    // The edition is set before each sheet opens, since the page arranges its labels and fields
    // for it on opening.
    useEdition("vesk");
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        for (int id : {IDC_AREA_LABEL, IDC_AREA, IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE})
            EXPECT_FALSE(info(user, id).visible) << id;
        driver->click(button(sheet, IDCANCEL));
    });
    useEdition("corvel");
    writeAccount(accountWith({{"ExternType", "1"}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        CAccountAttrPage& user = sheet.m_userPage;
        EXPECT_EQ(info(user, IDC_ENTERPRISE_LABEL).text, "帐号");
        EXPECT_TRUE(info(user, IDC_ENTERPRISE).enabled);
        // The click switches the extern type off, which changes the label and disables the number
        // field.
        driver->click(item(user, IDC_EXTERN_TYPE));
        EXPECT_EQ(info(user, IDC_ENTERPRISE_LABEL).text, "合同号");
        EXPECT_FALSE(info(user, IDC_ENTERPRISE).enabled);
        // The second user type logs in with a mobile number, so the area, extern type and
        // enterprise fields are disabled together.
        driver->pick(item(user, IDC_USERTYPE), 1);
        EXPECT_EQ(info(user, IDC_USER_LABEL).text, "手机号码");
        for (int id : {IDC_AREA, IDC_EXTERN_TYPE, IDC_ENTERPRISE})
            EXPECT_FALSE(info(user, id).enabled) << id;
        driver->click(button(sheet, IDCANCEL));
    });
    useEdition("dantry");
    runSheet([&](CAccountAttrSheet& sheet) {
        // The account still holds ExternType 1 from the step before; here the edition decides, and
        // the box is disabled regardless.
        EXPECT_FALSE(info(sheet.m_userPage, IDC_EXTERN_TYPE).enabled);
        EXPECT_EQ(info(sheet.m_userPage, IDC_ENTERPRISE_LABEL).text, "企业号");
        driver->click(button(sheet, IDCANCEL));
    });
}

TEST_F(AccountSheetTest, HeaderPageFollowsUseHeaderAndElbrin) {
    writeAccount(accountWith({{"IsUse", "0"}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        CAccountFaxInfoPage& header = sheet.m_headerPage;
        // IsUse governs the sender's fields only; the recipient's name stays usable with the
        // header switched off.
        EXPECT_FALSE(info(header, IDC_HDR_FROMNAME).enabled);
        EXPECT_TRUE(info(header, IDC_HDR_TONAME).enabled);
        driver->click(item(header, IDC_HDR_USE));
        EXPECT_TRUE(info(header, IDC_HDR_FROMNAME).enabled);
        driver->click(button(sheet, IDCANCEL));
    });
    useEdition("Elbrin");
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        CAccountFaxInfoPage& header = sheet.m_headerPage;
        // IsUse is still "0" in the account because the sheet before was cancelled, so the check
        // comes from the edition and not from the stored value.
        EXPECT_EQ(info(header, IDC_HDR_USE).checked, 1);
        EXPECT_FALSE(info(header, IDC_HDR_FROMFAXNUM).enabled);
        driver->click(button(sheet, IDCANCEL));
    });
}

TEST_F(AccountSheetTest, ThePromptTextIsCutAtItsLimitNeverInsideACharacter) {
    // The text field is enabled only for the custom prompt, so Tag has to be 3 before anything can
    // be typed.
    writeAccount(accountWith({{"Tag", "3"}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        HWND text = item(sheet.m_headerPage, IDC_HDR_PROMPTTEXT);
        const std::string exact(100, 'a');
        driver->type(text, exact);
        EXPECT_EQ(vplat::TestDriver::info(text).text, exact);
        // The field is full at 100 bytes, so one more letter is dropped and the text stays as it
        // was.
        driver->typeMore(text, "b");
        EXPECT_EQ(vplat::TestDriver::info(text).text, exact);
        // 99 bytes, then a double-byte character that would end at byte 101.
        driver->type(text, std::string(99, 'a') + "页");
        EXPECT_EQ(vplat::TestDriver::info(text).text, std::string(99, 'a'));
        driver->click(button(sheet, IDOK));
    });
    EXPECT_EQ(accountAttr("TagContent"), std::string(99, 'a'));
}

TEST_F(AccountSheetTest, ThePromptButtonRunsTheVoicePromptDialog) {
    int runs = 0;
    // Takes the place of the real dialog and counts its runs. It refers to the local counter, so
    // it has to be removed before the test returns.
    CAccountFaxInfoPage::setPromptRecorder([&] { ++runs; });
    writeAccount(accountWith({{"Tag", "3"}}));
    runSheet([&](CAccountAttrSheet& sheet) {
        driver->switchTab(sheet.m_hWnd, kHeaderTab);
        // The order matters: once no prompt is chosen the button is disabled, and a click on it
        // would not count.
        driver->click(item(sheet.m_headerPage, IDC_HDR_RECORD));
        driver->click(item(sheet.m_headerPage, IDC_HDR_NOPROMPT));
        EXPECT_FALSE(info(sheet.m_headerPage, IDC_HDR_RECORD).enabled);
        driver->click(button(sheet, IDOK));
    });
    CAccountFaxInfoPage::setPromptRecorder(nullptr);
    EXPECT_EQ(runs, 1);
    // Only the custom mode replaces the stored text.
    EXPECT_EQ(accountAttr("Tag"), "1");
    EXPECT_EQ(accountAttr("TagContent"), "welcome");
}

}  // namespace
}  // namespace settingstest
