/*
 * Signs configuration files with the key tool, run as a child process, and judges the result in
 * this process through SysConfig, whose checkIntegrity gives 1 when key and content agree and 0
 * when they do not. The two sides meet only in the files of a temporary folder and in the digest
 * words, which must be the same for a check to pass. The tests write a file, sign it and check it,
 * then change the content or the words and expect the check to fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/KeySettings.h"
#include "client/shell/SysConfig.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

// Has no Key element, so it fails the check until it is signed. The caption bytes are written as
// hex escapes, which keeps them GB2312 whatever the encoding of this source file.
const char* const kConfig =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
    "<Config>\n"
    "  <System>\n"
    "    <UIManager><Logo>\xcd\xf8\xc2\xe7\xb4\xab\xd5\xe6</Logo></UIManager>\n"
    "    <SoapServiceUrl>http://soap.example/</SoapServiceUrl>\n"
    "    <LoginMode>soap</LoginMode>\n"
    "    <FaxServers Current=\"1\">\n"
    "      <FaxServer Address=\"fax1.example\" Port=\"9001\" Caption=\"One\"/>\n"
    "      <FaxServer Address=\"fax2.example\" Port=\"9002\" Caption=\"Two\"/>\n"
    "    </FaxServers>\n"
    "  </System>\n"
    "</Config>\n";

class KeyToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's own checks use the built-in words, like the tool beside
        // a build without keys.ini.
        KeySettings::setFile(vplat::systemPath(m_dir.file("none.ini")));
    }
    // The file is set through a static call and would outlast the fixture, so every test puts it
    // back.
    void TearDown() override { KeySettings::setFile(""); }

    // Runs the tool; its standard output goes to out.txt.
    int runTool(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {KEYTOOL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        // raw points into the strings of argv, which must therefore not change or go away before
        // the spawn.
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 is opened with O_TRUNC, so nothing from an earlier run in the same test
        // stays in out.txt.
        posix_spawn_file_actions_addopen(&actions, 1, m_dir.file("out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        // -1 stands for a tool that did not start or was ended by a signal; no real exit code can
        // be negative.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Loads the file afresh on each call, so it sees what the tool or the test last wrote. -1
    // means that it did not load, which differs from 0, a loaded file that fails the check.
    int check(const std::string& name) const {
        SysConfig config;
        if (!config.loadFile(vplat::systemPath(m_dir.file(name)).c_str()))
            return -1;
        return config.checkIntegrity();
    }

    testsupport::TempFolder m_dir;
};

TEST_F(KeyToolTest, SignedConfigurationPassesTheCheck) {
    m_dir.write("config.xml", kConfig);
    EXPECT_EQ(check("config.xml"), 0);
    ASSERT_EQ(runTool({m_dir.file("config.xml")}), 0);
    EXPECT_EQ(check("config.xml"), 1);
    const std::string digest = m_dir.read("out.txt");
    // 32 digest characters and one more after them, which the substr below cuts off.
    ASSERT_EQ(digest.size(), 33u);
    const std::string file = m_dir.read("config.xml");
    EXPECT_NE(file.find("<Key>" + digest.substr(0, 32) + "</Key>"), std::string::npos);
    // The file keeps its encoding and its other values.
    EXPECT_NE(file.find("\xcd\xf8\xc2\xe7\xb4\xab\xd5\xe6"), std::string::npos);
    EXPECT_NE(file.find("Current=\"1\""), std::string::npos);
}

TEST_F(KeyToolTest, ChangingOneDigitOfAPortFails) {
    m_dir.write("config.xml", kConfig);
    ASSERT_EQ(runTool({m_dir.file("config.xml")}), 0);
    std::string file = m_dir.read("config.xml");
    const size_t at = file.find("9002");
    ASSERT_NE(at, std::string::npos);
    // 9002 becomes 9003: the file is still well formed and as long as before, so only the digest
    // can notice.
    file[at + 3] = '3';
    m_dir.write("config.xml", file);
    EXPECT_EQ(check("config.xml"), 0);
}

TEST_F(KeyToolTest, SigningAgainReplacesTheKey) {
    m_dir.write("config.xml", kConfig);
    ASSERT_EQ(runTool({m_dir.file("config.xml")}), 0);
    std::string file = m_dir.read("config.xml");
    const size_t at = file.find("fax2.example");
    file.replace(at, 4, "fax9");
    m_dir.write("config.xml", file);
    // The old key is still in the file but no longer fits the changed address.
    EXPECT_EQ(check("config.xml"), 0);
    ASSERT_EQ(runTool({m_dir.file("config.xml")}), 0);
    EXPECT_EQ(check("config.xml"), 1);
    file = m_dir.read("config.xml");
    // Equal first and last positions mean that there is no second key. A file with no key at all
    // would have failed the check above.
    EXPECT_EQ(file.find("<Key>"), file.rfind("<Key>"));
}

TEST_F(KeyToolTest, KeysFileNamesTheDigestWords) {
    m_dir.write("keys.ini", "[keys]\nConfigDigestPrefix=OTHER\nConfigDigestSuffix=WORDS\n");
    m_dir.write("config.xml", kConfig);
    ASSERT_EQ(runTool({"--keys", m_dir.file("keys.ini"), m_dir.file("config.xml")}), 0);
    EXPECT_EQ(check("config.xml"), 0);  // not with the built-in words
    // The signed file is untouched; only the words used by the test change, and the same key now
    // passes.
    KeySettings::setFile(vplat::systemPath(m_dir.file("keys.ini")));
    EXPECT_EQ(check("config.xml"), 1);
}

// The tool exits with 1 when the file cannot be signed and with 2 when the command line is wrong.
TEST_F(KeyToolTest, RefusesWhatItCannotSign) {
    EXPECT_EQ(runTool({m_dir.file("missing.xml")}), 1);
    EXPECT_EQ(m_dir.read("out.txt"), "");  // nothing but a digest goes to the output
    m_dir.write("broken.xml", "<Config><System>");
    EXPECT_EQ(runTool({m_dir.file("broken.xml")}), 1);
    m_dir.write("nosystem.xml", "<Config/>");
    EXPECT_EQ(runTool({m_dir.file("nosystem.xml")}), 1);
    EXPECT_EQ(runTool({}), 2);
    // config.xml was not written in this test. A 2 instead of a 1 shows that the unknown option is
    // rejected before the file matters.
    EXPECT_EQ(runTool({"--bogus", m_dir.file("config.xml")}), 2);
}

}  // namespace
