// Start-up of the client program in a program folder of its own: each early
// end shows its message and leaves with exit code 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Registry.h"
#include "tests/client/velmora/ProgramFolder.h"

namespace {

using velmoratest::ConfigOptions;
using velmoratest::ProgramFolder;

// The terminal's form of a text of the system.
std::string utf8(const char* gbk) {
    // The literals are in GBK and the log is in UTF-8, so a text must be converted before it is
    // searched for.
    return vplat::gbkToUtf8(gbk);
}

// The message spans three lines, and a match in the log needs the line breaks too.
const char* const kConfigInvalid =
    "Config.xml配置文件无效：\n可能文件被认为修改。\n联系Quillane客户服务中心";

// One set of files in the program folder and the messages it must lead to. When config is false no
// config.xml is written and signedConfig has no effect.
struct EarlyEnd {
    const char* name;
    bool config;
    bool signedConfig;
    const char* account;  // nullptr: none
    const char* backup;   // nullptr: none
    // Expected in the log in this order.
    std::vector<const char*> shown;
};

class StartupEarlyEndTest : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(StartupEarlyEndTest, ShowsItsMessageAndExitsWithZero) {
    const EarlyEnd& c = GetParam();
    ProgramFolder prog;
    if (c.config) {
        ConfigOptions o;
        o.sign = c.signedConfig;
        prog.writeConfig(o);
    }
    if (c.account)
        prog.dir().write("account.xml", c.account);
    if (c.backup)
        prog.dir().write("account-bak.xml", c.backup);
    // A program still running after 20 s is killed and gives -1, so zero also shows that it ended
    // by itself.
    EXPECT_EQ(prog.run({}), 0);
    const std::string log = prog.log();
    // Each search starts at the previous hit, which checks the order as well: in
    // BrokenAccountNoBackup the second text must not stand before the first. A text that is
    // missing leaves the position as it was, so the remaining ones are still looked for.
    size_t at = 0;
    for (const char* text : c.shown) {
        const size_t found = log.find(utf8(text), at);
        EXPECT_NE(found, std::string::npos) << text << "\n" << log;
        at = found == std::string::npos ? at : found;
    }
    // The log gets this line when the main window is about to show; its absence proves that
    // start-up stopped earlier.
    EXPECT_EQ(log.find("begin ShowWindow"), std::string::npos);
}

// The table below keeps bare pointers into these two strings, so they must live as long as the
// program. Temporaries would be gone when the cases run.
const std::string kGoodAccount = ProgramFolder::accountXml("demo", true);
const std::string kNoDefault = ProgramFolder::accountXml("demo", false);

// Both config cases have a good account, so their message can only come from config.xml. A
// readable account file without a default gives one message; a broken or absent one without a
// backup gives the loss message first and then the same one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupEarlyEndTest,
    ::testing::Values(
        EarlyEnd{"ConfigMissing", false, false, kGoodAccount.c_str(), nullptr, {kConfigInvalid}},
        EarlyEnd{"ConfigDigestWrong", true, false, kGoodAccount.c_str(), nullptr, {kConfigInvalid}},
        EarlyEnd{"NoDefaultAccount", true, true, kNoDefault.c_str(), nullptr, {"配置文件错误"}},
        EarlyEnd{"BrokenAccountNoBackup",
                 true,
                 true,
                 "<Accounts><Account",
                 nullptr,
                 {"系统异常－配置文件丢失", "配置文件错误"}},
        EarlyEnd{"NoAccountFiles",
                 true,
                 true,
                 nullptr,
                 nullptr,
                 {"系统异常－配置文件丢失", "配置文件错误"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(StartupTest, BrokenAccountWithAGoodBackupOpensTheMainWindow) {
    velmoratest::ProgramFolder prog;
    prog.writeConfig();
    prog.dir().write("account.xml", "<Accounts><Account");
    prog.dir().write("account-bak.xml", velmoratest::ProgramFolder::accountXml("demo", true));
    // With this variable the client opens its main window and still ends by itself with 0, so the
    // test need not close it.
    EXPECT_EQ(prog.run({}, "run.log", {"VELMORA_DEMO_SECONDS=1"}), 0);
    const std::string log = prog.log();
    EXPECT_NE(log.find("begin ShowWindow"), std::string::npos) << log;
    EXPECT_EQ(log.find(vplat::gbkToUtf8("配置文件错误")), std::string::npos);
    // The folder is named only in the backup's account, as the broken account.xml holds no
    // attributes.
    EXPECT_TRUE(prog.dir().exists("data"));
}

// A password sealed on another machine: the user is asked, in a message box,
// to type it again; the client starts.
TEST(StartupTest, APasswordThatDoesNotOpenHereIsShownToTheUser) {
    velmoratest::ProgramFolder prog;
    prog.writeConfig();
    std::string account = velmoratest::ProgramFolder::accountXml("demo", true);
    // "VPR1" and 32 bytes of nonce and tag no key of this user made.
    const std::string sealedElsewhere = "VlBSMQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const size_t at = account.find("FaxPassword=\"\"");
    // replace() throws when given npos, so a changed account template must stop the test here.
    ASSERT_NE(at, std::string::npos);
    account.replace(at, std::strlen("FaxPassword=\"\""), "FaxPassword=\"" + sealedElsewhere + "\"");
    prog.dir().write("account.xml", account);
    EXPECT_EQ(prog.run({}, "run.log", {"VELMORA_DEMO_SECONDS=1"}), 0);
    const std::string log = prog.log();
    const size_t text = log.find(utf8("账户中保存的密码无法在本机打开，请重新输入密码。"));
    ASSERT_NE(text, std::string::npos) << log;
    // Finds the start of the line that holds the text. On the first line rfind gives npos, and
    // adding 1 wraps it to 0, the start of the log.
    const size_t line = log.rfind('\n', text) + 1;
    // 27 is the length of the prefix, so only the start of the line is compared. It shows that the
    // text went to a message box and was not merely logged.
    EXPECT_EQ(log.compare(line, 27, "message box without a user:"), 0) << log.substr(line, 200);
    EXPECT_NE(log.find("begin ShowWindow"), std::string::npos);
}

TEST(StartupTest, AFirstInstanceWritesTheBrowserButtonKey) {
    velmoratest::ProgramFolder prog;
    prog.writeConfig();
    prog.writeAccount();
    EXPECT_EQ(prog.run({}, "run.log", {"VELMORA_DEMO_SECONDS=1"}), 0);
    // The child's registry, read as the child's user data.
    vplat::setDataFolder(prog.file("xdg/velmora"));
    // The registry is kept in memory once loaded, so the change of folder takes effect only with a
    // reload.
    vplat::reloadRegistryForTesting();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "Software\\Microsoft\\Internet Explorer\\Extensions\\"
                            "{5A1C7E42-9B3D-4c8e-A2F6-81D04B7E93C5}",
                            0, KEY_READ, &key),
              ERROR_SUCCESS)
        << prog.log();
    char value[1024] = {};
    // The size goes in as the room in the buffer and comes back as the bytes stored, which is why
    // it is set again before the second query.
    DWORD size = sizeof value;
    ASSERT_EQ(
        RegQueryValueExA(key, "Icon", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
        ERROR_SUCCESS);
    // The value must name the program in this test's own folder, in the backslash form the client
    // uses.
    EXPECT_EQ(std::string(value), prog.systemFolder() + "\\velmora,128");
    size = sizeof value;
    // The result needs no check: after a failure the buffer would still hold the icon text and the
    // comparison would fail.
    RegQueryValueExA(key, "ButtonText", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    EXPECT_STREQ(value, "网络传真");
    RegCloseKey(key);
    // Puts this process back on its own registry for the tests that follow; the folder is set
    // first because the reload reads from it.
    vplat::setDataFolder("");
    vplat::reloadRegistryForTesting();
}

}  // namespace

namespace {

TEST(StartupTest, AWaitingUpdaterReplacesTheOldOneAndAFailedStartGoesOn) {
    velmoratest::ProgramFolder prog;
    prog.writeConfig();
    std::string account = velmoratest::ProgramFolder::accountXml("demo", true);
    // 14 is the length of UpdateFlag="0", so exactly the attribute is exchanged and the rest of
    // the account stays as it was.
    account.replace(account.find("UpdateFlag=\"0\""), 14, "UpdateFlag=\"1\"");
    prog.dir().write("account.xml", account);
    // Plain text cannot be executed, so starting the updater is bound to fail after it has been
    // put in place.
    prog.dir().write("Vormick_new.exe", "not a program");
    EXPECT_EQ(prog.run({}, "run.log", {"VELMORA_DEMO_SECONDS=1"}), 0);
    const std::string log = prog.log();
    EXPECT_NE(log.find("start vormick...."), std::string::npos) << log;
    // The folder had no Vormick.exe before the run, so this content can only have come from
    // Vormick_new.exe, which must then be gone.
    EXPECT_EQ(prog.dir().read("Vormick.exe"), "not a program");
    EXPECT_FALSE(prog.dir().exists("Vormick_new.exe"));
    EXPECT_NE(log.find("begin ShowWindow"), std::string::npos) << log;
}

}  // namespace
