// Sealed passwords that do not open, and keys that are refused, in
// account.xml and proxy.cfg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "client/shell/ProxyConfig.h"
#include "client/shell/SealedPassword.h"
#include "foundation/core/Base64.h"
#include "tests/client/shell/AccountHelpFixture.h"

namespace {

class SealedPasswordTest : public AccountStoreTest {
  protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        setPasswordNotice([this](const char* text) { m_notices.push_back(text); });
    }
    void TearDown() override {
        setPasswordNotice(nullptr);
        AccountStoreTest::TearDown();
    }
    // Another user's key, or a new key file, in place of the one that sealed.
    void changeKey() { vplat::setCryptKeyFolder(m_dir.file("new-key")); }
    // A key file that is there but is not taken.
    void refuseKey() {
        ASSERT_EQ(mkdir(m_dir.file("bad-key").c_str(), 0700), 0);
        m_dir.write("bad-key/user.key", "short");
        chmod(m_dir.file("bad-key/user.key").c_str(), 0600);
        vplat::setCryptKeyFolder(m_dir.file("bad-key"));
    }

    std::vector<std::string> m_notices;
};

TEST_F(SealedPasswordTest, AccountPasswordThatDoesNotOpenIsNoPassword) {
    writeAccountFile(accountFile(defaultAccount("FaxPassword=\"\""), kAllFolders));
    {
        auto store = openStore();
        ASSERT_EQ(store->setAttr("Account[0]", "FaxPassword", base64Encode("fax").c_str()), 1);
        ASSERT_EQ(store->setAccessPassword(base64Encode("lock").c_str()), 1);
        ASSERT_EQ(store->save(), 1);
    }
    const std::string sealedFile = m_dir.read("account.xml");
    changeKey();
    auto store = openStore();
    EXPECT_STREQ(store->getFaxPassword(), "");
    EXPECT_STREQ(store->getAccessPassword(), "");
    EXPECT_STREQ(store->getAttr("Account[0]", "FaxPassword"), "");
    EXPECT_EQ(m_notices.size(), 1u);  // told once for the file
    // Saved again and again, the value is not sealed a second time.
    ASSERT_EQ(store->save(), 1);
    ASSERT_EQ(store->reload(), 1);
    ASSERT_EQ(store->save(), 1);
    EXPECT_EQ(m_dir.read("account.xml").size(), sealedFile.size());
    EXPECT_EQ(m_notices.size(), 1u);
    // A password entered again is kept.
    ASSERT_EQ(store->setAccessPassword(base64Encode("again").c_str()), 1);
    EXPECT_STREQ(store->getAccessPassword(), base64Encode("again").c_str());
}

TEST_F(SealedPasswordTest, ProxyPasswordThatDoesNotOpenIsNoPassword) {
    CProxyConfig page;
    page.getSettings()->setInt("use_proxy", 1);
    page.getSettings()->setString("proxy_pass", "secret");
    page.write();
    changeKey();
    CProxyConfig config;
    config.read();
    EXPECT_STREQ(config.getSettings()->getString("proxy_pass"), "");
    EXPECT_EQ(m_notices.size(), 1u);
}

TEST_F(SealedPasswordTest, RefusedKeyIsToldWhenAPasswordIsSet) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    refuseKey();
    auto store = openStore();
    EXPECT_EQ(store->setAccessPassword(base64Encode("lock").c_str()), 0);
    EXPECT_EQ(m_notices.size(), 1u);

    CProxyConfig page;
    page.getSettings()->setString("proxy_pass", "secret");
    page.write();
    EXPECT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_dir.read("proxy.cfg").find("secret"), std::string::npos);
}

}  // namespace
