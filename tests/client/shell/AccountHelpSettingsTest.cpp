/*
 * Exercises the account store's settings side against real files: loading with fallback to the
 * backup, typed getters and setters for the default account, password storage, and generic access
 * by path or by cursor. A test usually writes account.xml, opens a store on it, changes values,
 * and then reads them back through the file or a second store, since setters alter only the loaded
 * tree until save is called. Return values carry much of the contract: setters give 1 for done and
 * 0 for refused, while text getters give an empty string when there is nothing to return.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/core/Base64.h"
#include "tests/client/shell/AccountHelpFixture.h"

namespace {

using AccountSettingsTest = AccountStoreTest;

TEST_F(AccountSettingsTest, BrokenFileFallsBackToTheBackupAndTheFirstSaveRecreatesIt) {
    const std::string good = accountFile(defaultAccount("ProxyServer=\"10.1.1.1\""), kAllFolders);
    m_dir.write("account-bak.xml", good);
    // The XML breaks off inside the Account tag, so it cannot be parsed, and the store has to take
    // its values from account-bak.xml.
    writeAccountFile("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts><Account ");
    auto store = openStore();
    ASSERT_TRUE(store->isLoaded());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_STREQ(store->getProxyServer(), "10.1.1.1");
    // The backup was written back at once and still loads.
    EXPECT_STREQ(onDisk("account-bak.xml")->getAttributeText("Account[0]", "ProxyServer"),
                 "10.1.1.1");

    // Until this save account.xml is still the broken text. The save writes the tree loaded from
    // the backup, with its eight folders and their Chinese names intact.
    ASSERT_EQ(store->save(), 1);
    auto recreated = onDisk();
    EXPECT_STREQ(recreated->getAttributeText("Account[0]", "ProxyServer"), "10.1.1.1");
    EXPECT_EQ(recreated->getCount("Account[0]/Folder"), 8);
    EXPECT_STREQ(recreated->getAttributeText("Account[0]/Folder[0]", "Name"), "收件箱");
}

TEST_F(AccountSettingsTest, GoodStartLeavesABackupCopy) {
    writeAccountFile(accountFile(defaultAccount("UpdateData=\"v=7\""), kAllFolders));
    auto store = openStore();
    ASSERT_TRUE(store->isLoaded());
    EXPECT_STREQ(onDisk("account-bak.xml")->getAttributeText("Account[0]", "UpdateData"), "v=7");
}

TEST_F(AccountSettingsTest, NeitherFileLoadsShowsTheMessageAndStaysEmpty) {
    // Neither account.xml nor account-bak.xml was written, so the load has nothing to fall back
    // on.
    auto store = openStore();
    EXPECT_FALSE(store->isLoaded());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "系统异常－配置文件丢失");
    // An unloaded store answers -1 here, whereas a loaded store answers 0 for a missing attribute,
    // as SettersCreateMissingAttributesWhileSetAttrDoesNot shows.
    EXPECT_EQ(store->getIntAttr("Account[0]", "UserType"), -1);
    EXPECT_STREQ(store->getAttr("Account[0]", "Name"), "");
    EXPECT_STREQ(store->getDefaultAccountPath(), "");
    EXPECT_EQ(store->getProxyPort(), 9000);
    // A store that never loaded refuses to save, so it cannot put an empty account file in place.
    // The check at the end of the test confirms that no file appeared.
    EXPECT_EQ(store->save(), 0);
    EXPECT_EQ(store->reload(), 0);
    EXPECT_FALSE(store->setCurNode("Account[0]"));
    EXPECT_EQ(store->setUpdateFlag(1), 0);
    EXPECT_FALSE(m_dir.exists("account.xml"));
}

TEST_F(AccountSettingsTest, DefaultAccountIsTheFirstMarkedYesInAnyCase) {
    writeAccountFile(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>"
        "<Account Name=\"a\" Default=\"no\" FaxUser=\"u0\"/>"
        "<Account Name=\"b\" Default=\"YES\" FaxUser=\"u1\" ProxyPort=\"8000\"/>"
        "<Account Name=\"c\" Default=\"yes\" FaxUser=\"u2\"/></Accounts>");
    auto store = openStore();
    // Indexes count from 0. Account "a" is skipped for its "no", "b" matches despite the capitals,
    // and "c" is not reached although it is marked too.
    EXPECT_STREQ(store->getDefaultAccountPath(), "Account[1]");
    EXPECT_STREQ(store->getFaxUser(), "u1");
    EXPECT_STREQ(store->getCurrentFaxUser(), "u1");
    EXPECT_EQ(store->getProxyPort(), 8000);
}

// The rows cover set, malformed and missing attributes. "01" turns UpdateFlag on while "yes" does
// not, a ProxyFlag of "2" is off, a UserType of "x" reads as 0, and a missing ProxyPort gives
// 9000.
TEST_F(AccountSettingsTest, SwitchesNumbersAndTextsOfTheDefaultAccount) {
    struct Case {
        const char* attributes;
        bool update, proxy, extern_;
        int userType, enableAccess;
        long port;
    } cases[] = {
        {"UpdateFlag=\"01\" ProxyFlag=\"1\" ExternType=\"1\" UserType=\"2\" EnableAccess=\"1\" "
         "ProxyPort=\"3128\"",
         true, true, true, 2, 1, 3128},
        {"UpdateFlag=\"yes\" ProxyFlag=\"2\" ExternType=\"\" UserType=\"x\"", false, false, false,
         0, 0, 9000},
        {"", false, false, false, 0, 0, 9000},
    };
    for (const Case& c : cases) {
        // Every round overwrites account.xml and opens a new store, so no value carries over from
        // the row before.
        writeAccountFile(accountFile(defaultAccount(c.attributes), kAllFolders));
        auto store = openStore();
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(store->needUpdate(), c.update);
        EXPECT_EQ(store->getProxyFlag(), c.proxy);
        EXPECT_EQ(store->isExternType(), c.extern_);
        EXPECT_EQ(store->isMobileUser(), c.userType);
        EXPECT_EQ(store->getEnableAccess(), c.enableAccess);
        EXPECT_EQ(store->getProxyPort(), c.port);
        EXPECT_STREQ(store->getUpdateData(), "");
    }
}

TEST_F(AccountSettingsTest, SettersCreateMissingAttributesWhileSetAttrDoesNot) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    auto store = openStore();
    // setAttr changes existing attributes only: it returns 0 and leaves the tree as it was. The
    // named setters below create what is missing, so the two are not interchangeable.
    EXPECT_EQ(store->setAttr("Account[0]", "ProxyPort", "1"), 0);
    EXPECT_FALSE(store->hasAttr("Account[0]", "ProxyPort"));
    EXPECT_EQ(store->getIntAttr("Account[0]", "ProxyPort"), 0);

    EXPECT_EQ(store->setProxyPort(8080), 1);
    EXPECT_STREQ(store->getAttr("Account[0]", "ProxyPort"), "8080");
    EXPECT_EQ(store->setUpdateFlag(1), 1);
    EXPECT_EQ(store->setUpdateData("list=1"), 1);
    EXPECT_EQ(store->setProxyFlag(1), 1);
    EXPECT_EQ(store->setProxyServer("proxy.example"), 1);
    EXPECT_EQ(store->setExternType(1), 1);
    EXPECT_EQ(store->setUserType(1), 1);
    EXPECT_EQ(store->setEnableAccess(1), 1);
    EXPECT_EQ(store->setAccessKey("0123456789abcdef0123456789abcdef"), 1);
    EXPECT_EQ(store->setRcvFaxNotifyFile("C:\\rcv.wav"), 1);
    EXPECT_EQ(store->setFaxReplyNotifyFile("C:\\reply.wav"), 1);
    // Nothing is written until a caller saves.
    EXPECT_FALSE(onDisk()->hasAttribute("Account[0]", "ProxyPort"));
    ASSERT_EQ(store->save(), 1);

    // A second store reads the file anew, so these values have been through save and load and do
    // not come from the first store's memory.
    auto again = openStore();
    EXPECT_TRUE(again->needUpdate());
    EXPECT_STREQ(again->getUpdateData(), "list=1");
    EXPECT_TRUE(again->getProxyFlag());
    EXPECT_EQ(again->getProxyPort(), 8080);
    EXPECT_STREQ(again->getProxyServer(), "proxy.example");
    EXPECT_TRUE(again->isExternType());
    EXPECT_EQ(again->isMobileUser(), 1);
    EXPECT_EQ(again->getEnableAccess(), 1);
    EXPECT_STREQ(again->getAttr("Account[0]", "AccessKey"), "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(again->getRcvFaxNotifyFile(), "C:\\rcv.wav");
    EXPECT_STREQ(again->getFaxReplyNotifyFile(), "C:\\reply.wav");
}

TEST_F(AccountSettingsTest, WithoutADefaultAccountEveryDefaultOperationIsEmpty) {
    // The account does carry a FaxUser, so an empty result shows that the getters do not fall back
    // to the first account when none is marked as default.
    writeAccountFile(accountFile("Name=\"x\" Default=\"no\" FaxUser=\"u\"", kAllFolders));
    auto store = openStore();
    EXPECT_STREQ(store->getDefaultAccountPath(), "");
    EXPECT_STREQ(store->getFaxUser(), "");
    EXPECT_STREQ(store->getAccountDirectory(), "");
    EXPECT_EQ(store->getProxyPort(), 9000);
    EXPECT_EQ(store->setProxyPort(1), 0);
    EXPECT_EQ(store->setAccessPassword("eA=="), 0);
    EXPECT_EQ(store->setRcvFaxNotifyFile("a.wav"), 0);
    // The refused setProxyPort must not have written to the account that is there but not marked.
    EXPECT_FALSE(store->hasAttr("Account[0]", "ProxyPort"));
}

TEST_F(AccountSettingsTest, PasswordsAreNeverInTheClearAndOldBase64ValuesStillRead) {
    // The file starts with passwords in plain Base64, the old form. Reading must accept it, and
    // saving must replace it.
    const std::string oldFax = base64Encode("fax-pass");
    const std::string oldSmtp = base64Encode("smtp-pass");
    writeAccountFile(accountFile(
        defaultAccount("FaxPassword=\"" + oldFax + "\" SmtpPassword=\"" + oldSmtp +
                       "\" Pop3Password=\"\" AccessPassword=\"" + base64Encode("old-lock") + "\""),
        kAllFolders));
    auto store = openStore();
    // The store hands out the Base64 text of the clear password, as before.
    EXPECT_STREQ(store->getFaxPassword(), oldFax.c_str());
    EXPECT_STREQ(store->getAttr("Account[0]", "SmtpPassword"), oldSmtp.c_str());
    // An empty password stays empty when read.
    EXPECT_STREQ(store->getAttr("Account[0]", "Pop3Password"), "");

    // Both setters take the Base64 text of the password, not the password itself. The generic
    // setAttr must treat FaxPassword as a password too, or the search below would find its Base64
    // text in the file.
    EXPECT_EQ(store->setAccessPassword(base64Encode("new-lock").c_str()), 1);
    EXPECT_EQ(store->setAttr("Account[0]", "FaxPassword", base64Encode("fax-two").c_str()), 1);
    ASSERT_EQ(store->save(), 1);

    // The backup counts as much as the main file. Both the clear text and its Base64 form are
    // searched for, and smtp-pass must be gone as well, although no setter touched it: the save
    // converts old values it merely loaded.
    for (const char* name : {"account.xml", "account-bak.xml"}) {
        const std::string file = m_dir.read(name);
        SCOPED_TRACE(name);
        for (const char* secret : {"fax-pass", "smtp-pass", "old-lock", "new-lock", "fax-two"}) {
            EXPECT_EQ(file.find(secret), std::string::npos) << secret;
            EXPECT_EQ(file.find(base64Encode(secret)), std::string::npos) << secret;
        }
    }
    auto again = openStore();
    EXPECT_STREQ(again->getAccessPassword(), base64Encode("new-lock").c_str());
    EXPECT_STREQ(again->getFaxPassword(), base64Encode("fax-two").c_str());
    EXPECT_STREQ(again->getAttr("Account[0]", "SmtpPassword"), oldSmtp.c_str());
    char buffer[64];
    // The lower-case name finds FaxPassword. This read into a buffer and the cursor read below
    // must open the stored value just as the named getters do.
    EXPECT_TRUE(again->readAttr("Account[0]", "faxpassword", buffer));
    EXPECT_STREQ(buffer, base64Encode("fax-two").c_str());
    ASSERT_TRUE(again->setCurNode("Account[0]"));
    EXPECT_STREQ(again->getCurAttrText("AccessPassword"), base64Encode("new-lock").c_str());
}

TEST_F(AccountSettingsTest, AnotherUsersSealedPasswordDoesNotOpen) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    {
        // This store lives only inside the block, so it is gone before the key folder changes.
        auto store = openStore();
        ASSERT_EQ(store->setAccessPassword(base64Encode("mine").c_str()), 1);
        ASSERT_EQ(store->save(), 1);
    }
    // Another key folder stands for another user. The value saved above was sealed under the first
    // key, so the new store must not give it back.
    vplat::setCryptKeyFolder(m_dir.file("other-key"));
    auto other = openStore();
    EXPECT_STRNE(other->getAccessPassword(), base64Encode("mine").c_str());
}

TEST_F(AccountSettingsTest, ReadAttrCutsToTheCallersBuffer) {
    writeAccountFile(accountFile(defaultAccount("TagContent=\"一二三四五\""), kAllFolders));
    auto store = openStore();
    // Each of these characters takes two bytes in GBK. Six bytes leave room for five and the
    // terminator: two characters fill four, and the fifth byte would be the first half of the
    // third character, so it is dropped.
    char small[6];
    EXPECT_TRUE(store->readAttr("Account[0]", "TagContent", small));
    EXPECT_STREQ(small, "一二");  // never half a character
    EXPECT_FALSE(store->readAttr("Account[0]", "Missing", small));
    // A failed read empties the buffer, so the caller does not see the text left by the previous
    // call.
    EXPECT_STREQ(small, "");
    std::string whole;
    EXPECT_TRUE(store->readAttrString("Account[0]", "tagcontent", whole));
    EXPECT_EQ(whole, "一二三四五");
}

TEST_F(AccountSettingsTest, ReturnedTextsStayValidWhileAnotherThreadReads) {
    writeAccountFile(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>"
        "<Account Name=\"first\" Default=\"yes\"/><Account Name=\"second\"/></Accounts>");
    auto store = openStore();
    // The pointer is kept without copying while another thread makes 200 reads of its own. If all
    // threads shared one result buffer, it would end up reading "second".
    const char* mine = store->getAttr("Account[0]", "Name");
    std::thread other([&] {
        for (int i = 0; i < 200; ++i) store->getAttr("Account[1]", "Name");
    });
    other.join();
    EXPECT_STREQ(mine, "first");
}

TEST_F(AccountSettingsTest, CursorWalksTheTree) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    auto store = openStore();
    // A path that matches nothing is refused.
    EXPECT_FALSE(store->setCurNode("Account[0]/Folder[99]"));
    ASSERT_TRUE(store->setCurNode("Account[0]"));
    // Element names are compared without regard to case, and only direct children count.
    EXPECT_TRUE(store->hasChild("FOLDER"));
    EXPECT_FALSE(store->hasChild("Fax"));
    // Children count from 0, so this is the second folder. Its type is "inbox" although its name
    // is not the inbox's, so type alone does not identify a folder.
    ASSERT_TRUE(store->selectChild(1));
    char type[32];
    EXPECT_TRUE(store->getCurAttr("type", type));
    EXPECT_STREQ(type, "inbox");
    std::string name;
    EXPECT_TRUE(store->getCurAttrCString("Name", name));
    EXPECT_EQ(name, "回执箱");
    // The folder has no children. The failed move leaves the cursor on the folder, which is why
    // selectParent then arrives at the account and its FaxUser can be read.
    EXPECT_FALSE(store->selectChild(0));
    EXPECT_TRUE(store->selectParent());
    EXPECT_STREQ(store->getCurAttrText("FaxUser"), "0898123456789");
}

TEST_F(AccountSettingsTest, GenericOperationsBuildAndRemoveElements) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    auto store = openStore();
    const char* folder = "Account[0]/Folder[7]";
    // addChild also moves the cursor to the new Fax, and the setCurrent calls below write there.
    // appendSubChild adds beneath that element, and setSubAttribute writes to the child just
    // added, so the order of these calls decides where each attribute lands.
    ASSERT_EQ(store->addChild(folder, "Fax", ""), 1);
    EXPECT_EQ(store->setCurrentAttribute("Caller", "010-1"), 1);
    EXPECT_EQ(store->setCurrentIntAttribute("Pages", 3), 1);
    ASSERT_EQ(store->appendSubChild("AttachFile", ""), 1);
    EXPECT_EQ(store->setSubAttribute("File", "a.tif"), 1);
    EXPECT_EQ(store->getNodeCount("Account[0]/Folder[7]/Fax"), 1);
    // The query matches only if Caller sits on the Fax and File on its AttachFile, which proves
    // that the two kinds of setter kept their targets apart.
    EXPECT_TRUE(store->exists("//Fax[@Caller='010-1']/AttachFile[@File='a.tif']"));
    EXPECT_EQ(store->getIntAttr("Account[0]/Folder[7]/Fax[0]", "pages"), 3);
    EXPECT_EQ(store->addAttr("Account[0]/Folder[7]/Fax[0]", "Topic"), 1);
    EXPECT_TRUE(store->putAttribute("Account[0]/Folder[7]/Fax[0]", "Topic", "t"));
    EXPECT_EQ(store->setIntAttr("Account[0]/Folder[7]/Fax[0]", "Pages", 4), 1);
    EXPECT_EQ(store->getIntAttr("Account[0]/Folder[7]/Fax[0]", "Pages"), 4);
    EXPECT_EQ(store->removeNode("Account[0]/Folder[7]/Fax[0]"), 1);
    EXPECT_EQ(store->getNodeCount("Account[0]/Folder[7]/Fax"), 0);
}

TEST_F(AccountSettingsTest, ReloadReadsTheFileAgainAndAFailedReloadKeepsTheStore) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    auto store = openStore();
    // The file is replaced behind the store's back, and the new ProxyServer shows only after
    // reload.
    writeAccountFile(accountFile(defaultAccount("ProxyServer=\"restored\""), kAllFolders));
    EXPECT_EQ(store->reload(), 1);
    EXPECT_STREQ(store->getProxyServer(), "restored");
    writeAccountFile("not xml");
    // A reload that cannot parse the file returns 0 and keeps the tree it had, so the store stays
    // loaded with the last good values.
    EXPECT_EQ(store->reload(), 0);
    EXPECT_TRUE(store->isLoaded());
    EXPECT_STREQ(store->getProxyServer(), "restored");
    // The file is the one it came from: the next good one reloads.
    writeAccountFile(accountFile(defaultAccount("ProxyServer=\"again\""), kAllFolders));
    EXPECT_EQ(store->reload(), 1);
    EXPECT_STREQ(store->getProxyServer(), "again");
}

}  // namespace
