/*
 * Checks how a finished fax file is passed to the client program and what happens when that fails.
 * HandOverToClient puts a copy with a scrambled head into the temp folder and starts the client
 * with one argument, "=" and then the text chosen by the run settings. Some tests let the stub
 * client really run and read what it recorded, which needs a wait; the others put a ShellStarts in
 * place first, so that the start is only noted. SetUp switches everything on, and each test
 * changes its settings before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/FileHeadScramble.h"
#include "platform/shell/Shell.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "printer/ClientHandOver.h"
#include "tests/printer/PrinterFixture.h"

namespace {

using printertest::PrinterFixture;

// The values run 3, 10, 17 and so on, wrapping at 256: index 36 gives 255 and index 37 gives 6. As
// 7 is odd, all 256 values occur before the pattern repeats, so changed or shifted bytes show up.
std::string pattern(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

// The shell's starts, recorded instead of made.
class ShellStarts {
  public:
    // The hook is in force from here to the destructor and captures this object, so one has to be
    // alive throughout the call under test. A start is noted before succeed is returned, so
    // refused starts are counted too.
    explicit ShellStarts(bool succeed = true) {
        m_old =
            vplat::setShellSpawnerForTesting([this, succeed](const std::vector<std::string>& a) {
                argv.push_back(a);
                return succeed;
            });
    }
    ~ShellStarts() { vplat::setShellSpawnerForTesting(m_old); }
    std::vector<std::vector<std::string>> argv;

  private:
    vplat::ShellSpawner m_old;
};

// No job is printed here: the files handed over are written by output(), so their exact bytes are
// known.
class HandOverTest : public PrinterFixture {
  protected:
    void SetUp() override {
        PrinterFixture::SetUp();
        installStubClient();
        setting("run", "enablerun", "1");
        setting("run", "PassParameter", "1");
        setting("run", "chech3", "1");
        std::filesystem::create_directories(root.file("out"));
    }
    // A plain file of the output folder; its system path.
    std::string output(const std::string& name, const std::string& bytes) {
        root.write("out/" + name, bytes);
        return vplat::systemPath(root.file("out/" + name));
    }
    // Scrambles with the function that also restores: applied once to plain bytes it gives the
    // scrambled form, applied again the plain one. It works on a file in place, hence the
    // temporary folder.
    static std::string scrambled(std::string bytes) {
        testsupport::TempFolder t;
        t.write("f", bytes);
        EXPECT_TRUE(unscrambleFileHead(vplat::systemPath(t.file("f")).c_str()));
        return testsupport::readBytes(t.file("f"));
    }
};

TEST_F(HandOverTest, TheClientGetsAScrambledCopyWithUnderscoresAndTheUserKeepsThePlainFile) {
    // 5000 bytes reach well past the 1024 that are scrambled, so both the changed head and the
    // untouched rest can be checked.
    const std::string plain = pattern(5000);
    const std::string path = output("Fax 1.tif", plain);
    ASSERT_TRUE(HandOverToClient("Report", 1, path));
    ASSERT_TRUE(waitForClientCalls(1));
    const auto calls = clientCalls();
    const std::string copy = vplat::tempFolder() + "Fax_1.tif";
    ASSERT_EQ(calls[0], std::vector<std::string>{"=" + copy});
    // As it arrived: the first 1024 bytes scrambled, the rest as written.
    const std::string given = testsupport::readBytes(os(clientFolder + "\\given-1"));
    EXPECT_EQ(given, scrambled(plain));
    EXPECT_NE(given.substr(0, 1024), plain.substr(0, 1024));
    EXPECT_EQ(given.substr(1024), plain.substr(1024));
    // The client's own start-up code restored it and listed its copy.
    EXPECT_EQ(testsupport::readBytes(os(copy)), plain);
    // The scrambling must touch only the temp copy, never the file the user keeps.
    EXPECT_EQ(testsupport::readBytes(os(path)), plain);
    const std::string list = testsupport::readBytes(os(clientFolder + "\\data\\addfile.temp"));
    ASSERT_FALSE(list.empty());
    const std::string listed = list.substr(0, list.find('\n'));
    // rfind with position 0 tests for a prefix, which leaves the client free to add to the name
    // after "Fax_1".
    EXPECT_EQ(listed.rfind(clientFolder + "\\temp\\Fax_1", 0), 0u) << listed;
    EXPECT_EQ(testsupport::readBytes(os(listed)), plain);
}

TEST_F(HandOverTest, AShortFileIsScrambledWhole) {
    const std::string plain = pattern(300);
    ASSERT_TRUE(HandOverToClient("d", 1, output("short.tif", plain)));
    ASSERT_TRUE(waitForClientCalls(1));
    const std::string given = testsupport::readBytes(os(clientFolder + "\\given-1"));
    // Has to stop the test on a wrong size, as the loop below indexes 300 bytes of it.
    ASSERT_EQ(given.size(), 300u);
    EXPECT_EQ(given, scrambled(plain));
    // Asks more than inequality of the whole: each single byte must have changed.
    for (size_t i = 0; i < 300; ++i) ASSERT_NE(given[i], plain[i]) << i;
}

TEST_F(HandOverTest, AFolderWithBlanksKeepsThemInTheArgument) {
    std::filesystem::create_directories(root.file("my out"));
    root.write("my out/a b.tif", "x");
    ShellStarts starts;
    ASSERT_TRUE(HandOverToClient("d", 1, vplat::systemPath(root.file("my out/a b.tif"))));
    ASSERT_EQ(starts.argv.size(), 1u);
    // The folder "my out" does not appear in the argument, which names the temp copy; the blank in
    // the file's own name has become an underscore. The shell is given UTF-8, so the GBK path is
    // converted for the comparison.
    EXPECT_EQ(starts.argv[0],
              (std::vector<std::string>{os(clientFolder + "\\velmora"),
                                        vplat::gbkToUtf8("=" + vplat::tempFolder() + "a_b.tif")}));
}

// With all three switches on, the argument is "=", the document name, the number and the path in a
// row. The quotes are dropped and the blanks stay: the name gives "a b -x c", then come 12 and
// "D:\\o u\\p q.tif". A quote left in could split the argument in two.
TEST_F(HandOverTest, QuotesAndBlanksInEveryPartStayInsideOneArgument) {
    setting("run", "chech1", "1");
    setting("run", "chech2", "1");
    ShellStarts starts;
    ASSERT_TRUE(HandOverToClient("a \"b\" -x \"c", 12, "D:\\o \"u\"\\p q.tif"));
    ASSERT_EQ(starts.argv.size(), 1u);
    ASSERT_EQ(starts.argv[0].size(), 2u);
    EXPECT_EQ(starts.argv[0][1], "=a b -x c12D:\\o u\\p q.tif");
}

// With chech3 off the path is not passed on, so there is no file to copy and only the document
// name follows the "=".
TEST_F(HandOverTest, TextThatNamesNoFileIsPassedUnscrambled) {
    setting("run", "chech1", "1");
    setting("run", "chech3", "0");
    ShellStarts starts;
    ASSERT_TRUE(HandOverToClient("Report", 1, "unused"));
    ASSERT_EQ(starts.argv.size(), 1u);
    EXPECT_EQ(starts.argv[0][1], "=Report");
}

TEST_F(HandOverTest, WithoutEnableRunNothingStartsAndNothingIsScrambled) {
    setting("run", "enablerun", "0");
    const std::string plain = pattern(100);
    const std::string path = output("f.tif", plain);
    ShellStarts starts;
    // Having nothing to do counts as success, so both entry points return true.
    EXPECT_TRUE(HandOverToClient("d", 1, path));
    EXPECT_TRUE(StartClientAtPrintStart());
    EXPECT_TRUE(starts.argv.empty());
    EXPECT_EQ(testsupport::readBytes(os(path)), plain);
    EXPECT_FALSE(std::filesystem::exists(os(vplat::tempFolder() + "f.tif")));
}

// At PrintTime 0 the start belongs to StartClientAtPrintStart, before a file exists, so the client
// gets no argument. The later hand-over must succeed without starting it a second time.
TEST_F(HandOverTest, PrintTimeZeroStartsOnceAtPrintStartWithoutAFile) {
    setting("run", "PrintTime", "0");
    const std::string path = output("f.tif", "plain");
    ShellStarts starts;
    EXPECT_TRUE(StartClientAtPrintStart());
    EXPECT_TRUE(HandOverToClient("d", 1, path));
    ASSERT_EQ(starts.argv.size(), 1u);
    EXPECT_EQ(starts.argv[0], std::vector<std::string>{os(clientFolder + "\\velmora")});
    EXPECT_EQ(testsupport::readBytes(os(path)), "plain");
}

// Both entry points are called, as each could start the client on its own.
TEST_F(HandOverTest, PrintTimeTwoNeverStarts) {
    setting("run", "PrintTime", "2");
    ShellStarts starts;
    EXPECT_TRUE(StartClientAtPrintStart());
    EXPECT_TRUE(HandOverToClient("d", 1, output("f.tif", "plain")));
    EXPECT_TRUE(starts.argv.empty());
}

TEST_F(HandOverTest, AMissingClientScramblesNothing) {
    // Points the client setting to a place where nothing lies. The call still returns true, and no
    // start is tried.
    setting("run", "exefilename", vplat::systemPath(root.file("nowhere")).c_str());
    const std::string path = output("f.tif", "plain");
    ShellStarts starts;
    EXPECT_TRUE(HandOverToClient("d", 1, path));
    EXPECT_TRUE(starts.argv.empty());
    EXPECT_EQ(testsupport::readBytes(os(path)), "plain");
}

TEST_F(HandOverTest, AFailedCopyIsShownAndNothingStarts) {
    const std::string path = output("f.tif", pattern(2000));
    ShellStarts starts;
    vplat::TestDriver driver;
    // The answer has to be in place before the call that shows the box.
    driver.answerMessageBox(IDOK, "文件未能交给客户端");
    // Armed after output() has written its file, so the first step to fail belongs to the
    // hand-over.
    vplat::failFileStepForTesting(1);
    EXPECT_FALSE(HandOverToClient("d", 1, path));
    vplat::failFileStepForTesting(0);
    EXPECT_TRUE(starts.argv.empty());
    EXPECT_FALSE(std::filesystem::exists(os(vplat::tempFolder() + "f.tif")));
}

TEST_F(HandOverTest, AFailedStartIsShownAndTheCopyGoes) {
    const std::string path = output("f.tif", pattern(2000));
    ShellStarts starts(false);
    vplat::TestDriver driver;
    driver.answerMessageBox(IDOK, "客户端程序启动失败");
    EXPECT_FALSE(HandOverToClient("d", 1, path));
    // One recorded start shows that it was tried and not repeated.
    EXPECT_EQ(starts.argv.size(), 1u);
    // No client will come to take the copy, so it must not stay in the temp folder.
    EXPECT_FALSE(std::filesystem::exists(os(vplat::tempFolder() + "f.tif")));
}

}  // namespace
