/*
 * Writes proxy settings to proxy.cfg and reads them back through a fresh CProxyConfig. The file is
 * one line of key=value pairs, each closed by a bar, in the order the keys were first set. The
 * password is sealed on writing with a key from the crypt key folder and opened on reading, while
 * the settings in memory hold it in clear. Application directory and key folder both point into
 * the test's temporary folder, so each test starts without a file or a key.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "client/shell/Drelo1App.h"
#include "client/shell/ProxyConfig.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

class ProxyConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        theApp.setAppDirectory(vplat::systemPath(m_dir.path()).c_str());
        vplat::setCryptKeyFolder(m_dir.file("key"));
    }
    // Both values are process-wide and must not go on pointing at a folder of a finished test.
    void TearDown() override {
        vplat::setCryptKeyFolder("");
        theApp.setAppDirectory("");
    }
    // A fresh object that reads the file, as start-up does.
    static std::unique_ptr<CProxyConfig> readBack() {
        auto config = std::make_unique<CProxyConfig>();
        EXPECT_EQ(config->read(), 1);
        return config;
    }
    testsupport::TempFolder m_dir;
};

// Returns the keys in file order, each being the text before the first equals sign. The closing
// bar adds no empty key, because getline finds nothing after it.
std::vector<std::string> keysOf(const std::string& line) {
    std::vector<std::string> keys;
    std::stringstream pairs(line);
    std::string pair;
    while (std::getline(pairs, pair, '|')) keys.push_back(pair.substr(0, pair.find('=')));
    return keys;
}

TEST_F(ProxyConfigTest, RoundTripsTheTenKeysInOrderWithoutTheClearPassword) {
    CProxyConfig page;
    MCP::Event* s = page.getSettings();
    // The proxy page's order of setting them.
    s->setInt("use_velmora_proxy", 0);
    s->setInt("use_proxy", 1);
    s->setInt("velmora_proxy_port", 8443);
    s->setString("velmora_proxy_server", "relay.example.net");
    s->setInt("proxy_type_flag", 2);
    s->setString("proxy_type", "SOCKS5");
    s->setString("proxy_host", "10.0.0.7");
    s->setInt("proxy_port", 1080);
    s->setString("proxy_user", "\xd5\xc5\xc8\xfd");  // GBK bytes kept as they are
    // The equals sign inside the password checks that a pair is divided at its first one only.
    s->setString("proxy_pass", "Pa55=w0rd");
    EXPECT_EQ(page.write(), 1);

    const std::string file = m_dir.read("proxy.cfg");
    EXPECT_EQ(file.find('\n'), std::string::npos);
    EXPECT_EQ(file.find('\r'), std::string::npos);
    EXPECT_EQ(file.back(), '|');
    // The password's opening letters must not show up anywhere in the file.
    EXPECT_EQ(file.find("Pa55"), std::string::npos);
    const std::vector<std::string> expected = {
        "use_velmora_proxy", "use_proxy",  "velmora_proxy_port", "velmora_proxy_server",
        "proxy_type_flag",   "proxy_type", "proxy_host",         "proxy_port",
        "proxy_user",        "proxy_pass"};
    EXPECT_EQ(keysOf(file), expected);
    // Sealing applies to the file alone; the object written from still holds the clear password.
    EXPECT_STREQ(page.getSettings()->getString("proxy_pass"), "Pa55=w0rd");

    auto config = readBack();
    MCP::Event* r = config->getSettings();
    EXPECT_EQ(r->getLong("use_velmora_proxy"), 0);
    EXPECT_EQ(r->getLong("use_proxy"), 1);
    EXPECT_EQ(r->getLong("velmora_proxy_port"), 8443);
    EXPECT_STREQ(r->getString("velmora_proxy_server"), "relay.example.net");
    EXPECT_EQ(r->getLong("proxy_type_flag"), 2);
    EXPECT_STREQ(r->getString("proxy_type"), "SOCKS5");
    EXPECT_STREQ(r->getString("proxy_host"), "10.0.0.7");
    EXPECT_EQ(r->getLong("proxy_port"), 1080);
    EXPECT_STREQ(r->getString("proxy_user"), "\xd5\xc5\xc8\xfd");
    EXPECT_STREQ(r->getString("proxy_pass"), "Pa55=w0rd");
    // Writing again from what was read gives the same pairs.
    EXPECT_EQ(config->write(), 1);
    EXPECT_EQ(keysOf(m_dir.read("proxy.cfg")), expected);
    EXPECT_STREQ(readBack()->getSettings()->getString("proxy_pass"), "Pa55=w0rd");
}

TEST_F(ProxyConfigTest, OlderFileWithAClearPasswordStillReads) {
    // A stored password that is not in sealed form is taken as it stands, so files with a clear
    // one remain usable.
    m_dir.write("proxy.cfg",
                "use_proxy=1|proxy_type_flag=0|proxy_host=proxy.lan|proxy_port=3128|"
                "proxy_user=bob|proxy_pass=hunter2|");
    auto config = readBack();
    EXPECT_STREQ(config->getSettings()->getString("proxy_pass"), "hunter2");
    EXPECT_STREQ(config->getSettings()->getString("proxy_user"), "bob");
    // The next save seals it.
    config->write();
    EXPECT_EQ(m_dir.read("proxy.cfg").find("hunter2"), std::string::npos);
    EXPECT_STREQ(readBack()->getSettings()->getString("proxy_pass"), "hunter2");
}

TEST_F(ProxyConfigTest, PasswordSealedForAnotherUserDoesNotOpen) {
    CProxyConfig page;
    page.getSettings()->setInt("use_proxy", 1);
    page.getSettings()->setString("proxy_pass", "secret");
    page.write();
    // A different key folder stands for a different user, whose key cannot open what the first one
    // sealed.
    vplat::setCryptKeyFolder(m_dir.file("other-user-key"));
    const std::string value = readBack()->getSettings()->getString("proxy_pass");
    EXPECT_EQ(value, "");  // no password, never the stored text
}

// Tries the ways in which a line can end: with a bar, without one, and with line breaks after
// either.
TEST_F(ProxyConfigTest, LinesAreCutOnlyAtTheirEnd) {
    struct Case {
        const char* line;
        const char* key;
        bool present;
        const char* value;
    };
    // A single trailing bar and line breaks are cut off, but never a character of the value:
    // use_proxy=1 keeps its 1. An empty value counts when another pair follows it, whereas at the
    // end of the line its key is absent. A 9-character line is ignored whole, while the 11
    // characters of use_proxy=1 are enough.
    const Case cases[] = {
        {"use_proxy=0|", "use_proxy", true, "0"},            // 12 characters
        {"use_proxy=1", "use_proxy", true, "1"},             // no closing bar: the value stays
        {"use_proxy=1\r\n", "use_proxy", true, "1"},         // edited by hand
        {"proxy_port=3128|\n", "proxy_port", true, "3128"},  //
        {"a=1|b=2|c", "a", false, ""},                       // 9 characters: ignored
        {"use_proxy=1|proxy_user=|", "proxy_user", false, ""},
        {"proxy_host=h|proxy_user=|proxy_port=8|", "proxy_user", true, ""},
        {"", "use_proxy", false, ""},
    };
    for (const Case& c : cases) {
        m_dir.write("proxy.cfg", c.line);
        auto config = readBack();
        // getString gives an empty text both for an absent key and for an empty value, so presence
        // has to be checked separately.
        EXPECT_EQ(config->getSettings()->hasKey(c.key), c.present) << c.line;
        EXPECT_STREQ(config->getSettings()->getString(c.key), c.value) << c.line;
    }
}

TEST_F(ProxyConfigTest, MissingFileMeansADirectConnection) {
    auto config = readBack();
    // Absent numbers read as 0 and absent texts as empty, which leaves both kinds of proxy
    // switched off.
    EXPECT_EQ(config->getSettings()->getLong("use_proxy"), 0);
    EXPECT_EQ(config->getSettings()->getLong("use_velmora_proxy"), 0);
    EXPECT_STREQ(config->getSettings()->getString("proxy_host"), "");
}

// Pairs from the file go behind those already held, and a lookup finds the first match. The value
// in memory therefore wins for proxy_host, while use_proxy comes from the file; reading the file's
// values needs a fresh object.
TEST_F(ProxyConfigTest, ReadAppendsAfterPairsAlreadyHeld) {
    m_dir.write("proxy.cfg", "use_proxy=1|proxy_host=file.lan|");
    CProxyConfig config;
    config.getSettings()->setString("proxy_host", "memory.lan");
    config.read();
    EXPECT_STREQ(config.getSettings()->getString("proxy_host"), "memory.lan");
    EXPECT_EQ(config.getSettings()->getLong("use_proxy"), 1);
}

TEST_F(ProxyConfigTest, WriteReplacesTheWholeFile) {
    // Far longer than the new content, so any remainder of the old file would show behind it.
    m_dir.write("proxy.cfg", std::string(2000, 'x'));
    CProxyConfig config;
    config.getSettings()->setInt("use_proxy", 0);
    config.write();
    EXPECT_EQ(m_dir.read("proxy.cfg"), "use_proxy=0|");
}

}  // namespace
