/*
 * Checks how SysConfig reads config.xml, verifies its digest and draws a fax server from it. A
 * test fills a ConfigValues, configXml() turns it into XML, and loaded() writes that to a
 * temporary folder and loads it into a new SysConfig. Tests that draw a server call
 * loadFaxServers() first, which fills the shared faxServerTable(); pickCurrentServer() then puts
 * the drawn index into the Current attribute. The application folder, key file, table and random
 * source are global state, so the fixture sets them up before a test and resets them after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/Drelo1App.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/KeySettings.h"
#include "client/shell/SysConfig.h"
#include "foundation/core/Md5.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

struct Server {
    std::string address;
    std::string port;
    std::string caption;
    // False leaves the Port attribute out of the element altogether; the digest then takes nothing
    // between address and caption.
    bool hasPort = true;
};

// The defaults describe a complete file with three servers and no signature. A test changes just
// the fields it is about, and sets key last because the digest depends on the others.
struct ConfigValues {
    std::string logo = "\xbf\xec\xb4\xab";  // GBK
    std::string title = "Title";
    std::string loginMode = "webfax";
    std::string webLoginUrl = "http://login.example/";
    std::string soapServiceUrl = "http://soap.example/service";
    std::string webLoginCheckUrl = "http://login.example/check";
    std::string webLoginSuccessUri = "http://login.example/ok";
    std::vector<Server> servers = {{"fax1.example", "9001", "North"},
                                   {"10.1.2.3", "9002", "South"},
                                   {"fax3.example", "9003", "East"}};
    std::string current;  // "" : no Current attribute
    std::string key;      // "" : no Key element
};

std::string serverXml(const Server& s) {
    std::string xml = "      <FaxServer Address=\"" + s.address + "\"";
    if (s.hasPort)
        xml += " Port=\"" + s.port + "\"";
    return xml + " Caption=\"" + s.caption + "\"/>\n";
}

// Title, Current and the fixed texts such as SysId can change without touching the digest;
// expectedDigest() leaves them out. BBSUrl and Version are written as empty elements and
// PrinterName is not written, which gives the tests both kinds of absent value.
std::string configXml(const ConfigValues& v) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Config>\n  <System>\n";
    xml += "    <UIManager>\n      <AdUrl>http://ad.example/</AdUrl>\n";
    xml += "      <AdminUrl>http://admin.example/</AdminUrl>\n";
    xml += "      <Logo>" + v.logo + "</Logo>\n      <Title>" + v.title + "</Title>\n";
    xml += "      <BBSUrl></BBSUrl>\n    </UIManager>\n";
    xml += "    <SoapServiceUrl>" + v.soapServiceUrl + "</SoapServiceUrl>\n";
    xml += "    <SysId>77</SysId>\n    <Name>Corvel</Name>\n    <ApId>ap-1</ApId>\n";
    xml += "    <LoginMode>" + v.loginMode + "</LoginMode>\n";
    xml += "    <WebLoginUrl>" + v.webLoginUrl + "</WebLoginUrl>\n";
    xml += "    <WebLoginCheckUrl>" + v.webLoginCheckUrl + "</WebLoginCheckUrl>\n";
    xml += "    <WebLoginSuccessUri>" + v.webLoginSuccessUri + "</WebLoginSuccessUri>\n";
    xml += "    <Version></Version>\n";
    if (!v.key.empty())
        xml += "    <Key>" + v.key + "</Key>\n";
    xml += v.current.empty() ? "    <FaxServers>\n"
                             : "    <FaxServers Current=\"" + v.current + "\">\n";
    for (const Server& s : v.servers) xml += serverXml(s);
    xml += "    </FaxServers>\n  </System>\n</Config>\n";
    return xml;
}

// The digest as the rules define it, computed apart from the code under test.
std::string expectedDigest(const ConfigValues& v) {
    // The order of the parts matters, and no separator stands between the values. With the default
    // servers the joined text ends in
    // "fax1.example9001North10.1.2.39002Southfax3.example9003East".
    std::string joined = "VELCONF" + v.logo + "FAXSIGN" + v.loginMode + v.webLoginUrl +
                         v.soapServiceUrl + v.webLoginCheckUrl + v.webLoginSuccessUri;
    for (const Server& s : v.servers) joined += s.address + (s.hasPort ? s.port : "") + s.caption;
    return md5Hex(joined);
}

// Address, port and caption all carry the index, so an entry that lands in the wrong place shows
// up. Server 3, for example, is "fax3.example", port "7003", caption "Server 3".
std::vector<Server> manyServers(int n) {
    std::vector<Server> servers;
    for (int i = 0; i < n; ++i)
        servers.push_back({"fax" + std::to_string(i) + ".example", std::to_string(7000 + i),
                           "Server " + std::to_string(i)});
    return servers;
}

// The number the next draw returns. The index follows from it modulo the number of servers, so a
// test can choose the server.
int g_drawValue = 0;
unsigned g_lastSeed = 0;
// Takes the place of the random source. It ignores the seed for its result but records it, so that
// a test can check what the draw was seeded with.
int fixedDraw(unsigned seed) {
    g_lastSeed = seed;
    return g_drawValue;
}

class SysConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SysConfig finds config.xml through the application folder, so this has to be set before
        // load() is called.
        theApp.setAppDirectory(vplat::systemPath(m_dir.path()).c_str());
        KeySettings::setFile(vplat::systemPath(m_dir.file("keys.ini")));
        resetFaxServerTableForTesting();
        SysConfig::setRandomSourceForTesting(fixedDraw);
        g_drawValue = 0;
    }
    // Undoes the global settings, so that the next test starts without this test's server table,
    // draw function or temporary paths.
    void TearDown() override {
        SysConfig::setRandomSourceForTesting(nullptr);
        KeySettings::setFile("");
        resetFaxServerTableForTesting();
        theApp.setAppDirectory("");
    }
    // Replaces config.xml on every call, so a test can load several variants in turn, each into a
    // new object. The result is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::unique_ptr<SysConfig> loaded(const ConfigValues& v) {
        m_dir.write("config.xml", configXml(v));
        auto config = std::make_unique<SysConfig>();
        EXPECT_EQ(config->load(), 1);
        return config;
    }
    // The Current attribute as saved in the file.
    std::string storedCurrent() {
        const std::string file = m_dir.read("config.xml");
        const size_t at = file.find("Current=\"");
        if (at == std::string::npos)
            return "";
        // The nine skipped characters are Current=" with its opening quote. For Current="3" the
        // closing quote is at at + 10, which leaves a length of 1 and the text "3".
        return file.substr(at + 9, file.find('"', at + 9) - at - 9);
    }

    // Holds the wall clock still, so the seed taken from it changes just when a test moves the
    // time.
    vplat::ScopedManualClock m_clock;
    testsupport::TempFolder m_dir;
};

TEST_F(SysConfigTest, MissingFileGivesTheDefaultsAndFailsTheCheck) {
    SysConfig config;
    EXPECT_EQ(config.load(), 0);
    EXPECT_EQ(config.getLogo(), "网络传真");
    EXPECT_EQ(config.getTitle(), "Quillane网络传真Velmora");
    EXPECT_EQ(config.getLoginMode(), "soap");
    EXPECT_EQ(config.getVersion(), "3200");
    EXPECT_EQ(config.getPrinterName(), "Lorvane");
    for (const std::string& value :
         {config.getAdUrl(), config.getAdminUrl(), config.getBBSUrl(), config.getSoapServiceUrl(),
          config.getSysId(), config.getName(), config.getApId(), config.getWebLoginUrl(),
          config.getWebLoginCheckUrl(), config.getWebLoginSuccessUri()})
        EXPECT_EQ(value, "");
    config.loadFaxServers();
    EXPECT_EQ(faxServerTable().count, 0);
    // A draw that is not zero shows that the 0 from the pick comes from the empty table and not
    // from the random source.
    g_drawValue = 5;
    EXPECT_EQ(config.pickCurrentServer(), 0);
    EXPECT_FALSE(m_dir.exists("config.xml"));
    EXPECT_EQ(config.checkIntegrity(), 0);
    // Without a loaded document there is nothing to sign, so the digest is empty and not the
    // digest of the default values.
    EXPECT_EQ(config.computeDigest(), "");
}

TEST_F(SysConfigTest, ReadsTheValuesAndDefaultsOnlyWhereTheRulesSay) {
    ConfigValues v;
    auto config = loaded(v);
    EXPECT_EQ(config->getAdUrl(), "http://ad.example/");
    EXPECT_EQ(config->getAdminUrl(), "http://admin.example/");
    EXPECT_EQ(config->getLogo(), v.logo);
    EXPECT_EQ(config->getTitle(), "Title");
    EXPECT_EQ(config->getBBSUrl(), "");  // empty, no default
    EXPECT_EQ(config->getSoapServiceUrl(), v.soapServiceUrl);
    EXPECT_EQ(theApp.getSoapServiceUrl(), "");  // the process's object has not loaded
    EXPECT_EQ(config->getSysId(), "77");
    EXPECT_EQ(config->getName(), "Corvel");
    EXPECT_EQ(config->getApId(), "ap-1");
    EXPECT_EQ(config->getLoginMode(), "webfax");
    EXPECT_EQ(config->getWebLoginUrl(), v.webLoginUrl);
    EXPECT_EQ(config->getWebLoginCheckUrl(), v.webLoginCheckUrl);
    EXPECT_EQ(config->getWebLoginSuccessUri(), v.webLoginSuccessUri);
    EXPECT_EQ(config->getVersion(), "3200");         // empty element
    EXPECT_EQ(config->getPrinterName(), "Lorvane");  // missing element
    EXPECT_EQ(config->load(), 1);                    // already loaded
}

TEST_F(SysConfigTest, DigestFollowsTheRulesAndIgnoresTheCaseOfTheKey) {
    ConfigValues v;
    // expectedDigest() does not read the key, so the value can be worked out first and then stored
    // in the same structure.
    v.key = expectedDigest(v);
    EXPECT_EQ(loaded(v)->checkIntegrity(), 1);
    std::transform(v.key.begin(), v.key.end(), v.key.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(loaded(v)->checkIntegrity(), 1);
    // An empty key leaves out the Key element. The check then fails, but the digest can still be
    // computed.
    v.key.clear();
    auto unsigned_ = loaded(v);
    EXPECT_EQ(unsigned_->checkIntegrity(), 0);
    EXPECT_EQ(unsigned_->computeDigest(), expectedDigest(v));
}

TEST_F(SysConfigTest, EmptyLogoIsSignedAsItsDefault) {
    ConfigValues v;
    v.logo = "";
    auto config = loaded(v);
    ConfigValues withDefault = v;
    // The file holds an empty logo, while the digest is taken over the text getLogo() returns. The
    // expected digest therefore needs the default in its place.
    withDefault.logo = "网络传真";
    EXPECT_EQ(config->getLogo(), "网络传真");
    EXPECT_EQ(config->computeDigest(), expectedDigest(withDefault));
}

TEST_F(SysConfigTest, ChangedValuesFailTheCheck) {
    ConfigValues signedValues;
    signedValues.key = expectedDigest(signedValues);
    struct Change {
        const char* what;
        void (*apply)(ConfigValues&);
    };
    // Each entry alters one signed value and leaves the old key in place. The entries cover single
    // values and also the length of the server list.
    const Change changes[] = {
        {"a port digit", [](ConfigValues& v) { v.servers[1].port = "9012"; }},
        {"an address", [](ConfigValues& v) { v.servers[0].address = "evil.example"; }},
        {"a caption", [](ConfigValues& v) { v.servers[2].caption = "West"; }},
        {"the service address", [](ConfigValues& v) { v.soapServiceUrl += "x"; }},
        {"the login mode", [](ConfigValues& v) { v.loginMode = "soap"; }},
        {"a server more",
         [](ConfigValues& v) {
             v.servers.push_back({"a", "1", "b"});
         }},
    };
    for (const Change& change : changes) {
        // A fresh copy for each change, so that one alteration does not hide the effect of the
        // next.
        ConfigValues v = signedValues;
        change.apply(v);
        EXPECT_EQ(loaded(v)->checkIntegrity(), 0) << change.what;
    }
    // The unchanged values pass, which shows that the failures above come from the changes and not
    // from a wrong key.
    EXPECT_EQ(loaded(signedValues)->checkIntegrity(), 1);
}

TEST_F(SysConfigTest, ThirteenServersFillTwelveEntriesAndAllAreSigned) {
    ConfigValues v;
    v.servers = manyServers(13);
    v.key = expectedDigest(v);
    auto config = loaded(v);
    config->loadFaxServers();
    FaxServerTable& table = faxServerTable();
    // Loading stops at the size of the table: the servers with index 0 to 11 are copied and index
    // 12 is left out.
    ASSERT_EQ(table.count, MaxFaxServers);
    for (int i = 0; i < MaxFaxServers; ++i) {
        EXPECT_EQ(std::string(table.address[i]), v.servers[i].address);
        EXPECT_EQ(std::string(table.port[i]), v.servers[i].port);
        EXPECT_EQ(std::string(table.caption[i]), v.servers[i].caption);
    }
    EXPECT_EQ(config->checkIntegrity(), 1);
    // The thirteenth is outside the table but inside the digest.
    v.servers[12].port = "7013";
    // Port 7012 became 7013 while the key stayed the same, so the check has to read the servers
    // from the document and not from the table.
    EXPECT_EQ(loaded(v)->checkIntegrity(), 0);
}

TEST_F(SysConfigTest, ServerWithoutPortGivesAnEmptyEntryAndLongTextsAreCut) {
    ConfigValues v;
    v.servers[1].hasPort = false;
    v.servers[2].caption = std::string(300, 'c');
    auto config = loaded(v);
    config->loadFaxServers();
    EXPECT_EQ(faxServerTable().count, 3);
    // The entry keeps its place with an empty port, so the servers after it do not move up.
    EXPECT_STREQ(faxServerTable().port[1], "");
    // 300 characters are cut to 255.
    EXPECT_EQ(std::string(faxServerTable().caption[2]), std::string(255, 'c'));
}

TEST_F(SysConfigTest, DrawnServerIsWrittenBack) {
    ConfigValues v;
    v.servers = manyServers(5);
    v.key = expectedDigest(v);
    auto config = loaded(v);
    config->loadFaxServers();
    // The seed is the time in whole seconds: 1700000000123 ms gives 1700000000.
    m_clock->setWallMs(1700000000123);
    g_drawValue = 13;  // 13 mod 5
    EXPECT_EQ(config->pickCurrentServer(), 3);
    EXPECT_EQ(g_lastSeed, 1700000000u);
    EXPECT_EQ(storedCurrent(), "3");
    // The attribute is not part of the digest.
    EXPECT_EQ(config->checkIntegrity(), 1);
    // A second draw replaces the stored attribute: 4 mod 5 is 4.
    g_drawValue = 4;
    EXPECT_EQ(config->pickCurrentServer(), 4);
    EXPECT_EQ(storedCurrent(), "4");
}

TEST_F(SysConfigTest, WithoutServersThePickStoresZero) {
    ConfigValues v;
    v.servers.clear();
    // An index left from an earlier draw, to show that the pick overwrites it even when there is
    // nothing to choose from.
    v.current = "7";
    auto config = loaded(v);
    config->loadFaxServers();
    g_drawValue = 9;
    EXPECT_EQ(config->pickCurrentServer(), 0);
    EXPECT_EQ(storedCurrent(), "0");
}

TEST_F(SysConfigTest, DrawsWithinOneSecondAgree) {
    // Passing null brings back the built-in source, whose result depends on the seed.
    SysConfig::setRandomSourceForTesting(nullptr);
    ConfigValues v;
    v.servers = manyServers(12);
    auto config = loaded(v);
    config->loadFaxServers();
    const int first = config->pickCurrentServer();
    // Moves to the last millisecond of the same second. At a time ending in 123 it advances by
    // 876, to 999, so the seed stays the same and the draw has to repeat.
    m_clock->advance(999 - m_clock->wallMs() % 1000);
    EXPECT_EQ(config->pickCurrentServer(), first);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 12);
}

TEST_F(SysConfigTest, FailedSaveIsSurvived) {
    ConfigValues v;
    auto config = loaded(v);
    config->loadFaxServers();
    const std::string before = m_dir.read("config.xml");
    // Read-only, so writing the drawn index back to the file fails.
    ASSERT_EQ(chmod(m_dir.file("config.xml").c_str(), 0444), 0);
    g_drawValue = 2;
    EXPECT_EQ(config->pickCurrentServer(), 2);  // held in memory
    // The result is 1 although the file could not be written, so it does not tell a caller whether
    // the index was stored on disk.
    EXPECT_EQ(config->save(), 1);
    chmod(m_dir.file("config.xml").c_str(), 0644);
    EXPECT_EQ(m_dir.read("config.xml"), before);
}

// The one test that uses the process's configuration object: it loads once.
TEST_F(SysConfigTest, ServerAddressAndPortFollowTheLastDraw) {
    ConfigValues v;
    v.servers = manyServers(4);
    m_dir.write("config.xml", configXml(v));
    SysConfig* config = SysConfig::getInstance();
    ASSERT_EQ(config->load(), 1);
    config->loadFaxServers();
    EXPECT_EQ(theApp.getSoapServiceUrl(), v.soapServiceUrl);
    // getServerAddress() makes the draw and getServerPort() follows it, so the address is asked
    // for first. The order 2, 0, 3 moves the index both down and up.
    for (int draw : {2, 0, 3}) {
        g_drawValue = draw;
        EXPECT_STREQ(theApp.getServerAddress(), v.servers[draw].address.c_str());
        EXPECT_EQ(theApp.getServerPort(), 7000 + draw);
        EXPECT_EQ(faxServerTable().currentIndex, draw);
        EXPECT_EQ(storedCurrent(), std::to_string(draw));
    }
    // An index that names no loaded server gives the service's main server.
    faxServerTable().count = 0;
    EXPECT_STREQ(theApp.getServerAddress(), "netfax.quillane.com");
    EXPECT_EQ(theApp.getServerPort(), 80);
    faxServerTable().count = 2;
    // Entry 3 was filled by the load above, but with a count of 2 the valid indexes are 0 and 1,
    // so the default port is returned.
    faxServerTable().currentIndex = 3;
    EXPECT_EQ(theApp.getServerPort(), 80);
}

}  // namespace
