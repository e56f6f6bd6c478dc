/*
 * Follows a file from the command line of one program run to the list that another takes over. The
 * arguments become a source path, the copy gets a name made from the source name and the time, and
 * the copy's path is appended to a list file that is removed when taken. Tests cover these parts
 * singly and then together through takeOverFile, with a temporary folder as both program and data
 * folder and a manual clock to fix the copy's name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/FileHeadScramble.h"
#include "client/shell/HandOver.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// The hour stays 0, as copy names use just minute, second and millisecond.
SYSTEMTIME at(int minute, int second, int ms) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 1;
    t.wDay = 2;
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

struct SourceCase {
    const char* name;
    std::vector<std::string> args;
    std::string path;
    // Expected value of the flag that sourcePath sets for an argument starting with an equals
    // sign.
    bool printer;
};

class SourcePathTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourcePathTest, JoinsOrUnquotes) {
    bool printer = false;
    EXPECT_EQ(handover::sourcePath(GetParam().args, &printer), GetParam().path);
    EXPECT_EQ(printer, GetParam().printer);
}

// Plain arguments are joined with a blank, which repairs a path that was split at its blanks. An
// argument starting with = is taken alone: its quotes go and later arguments are ignored. A path
// with forward slashes becomes one on drive Z.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SourcePathTest,
    ::testing::Values(
        SourceCase{"PlainPath", {"C:\\in\\a.tif"}, "C:\\in\\a.tif", false},
        SourceCase{
            "BlankSplitPathJoinedAgain", {"C:\\my", "docs\\a.tif"}, "C:\\my docs\\a.tif", false},
        SourceCase{"PrinterFileQuotesRemoved",
                   {"=\"C:\\my docs\\p.tif\"", "ignored"},
                   "C:\\my docs\\p.tif",
                   true},
        SourceCase{"SystemPathOfOsPath", {"/tmp/x/a.tif"}, "Z:\\tmp\\x\\a.tif", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandOverTest, CopyNameKeepsTheNameUpToItsFirstDot) {
    // Everything from the first dot on is dropped, so scan.page.one.jpg gives scan. Minute 7,
    // second 5 and millisecond 42 are padded to 07, 05 and 042.
    EXPECT_EQ(handover::copyPath("C:\\prog", "D:\\in\\scan.page.one.jpg", at(7, 5, 42)),
              "C:\\prog\\temp\\scan0705042.tif");
    // With no backslash in the path, the name starts after the drive's colon.
    EXPECT_EQ(handover::copyPath("C:\\prog", "C:doc", at(59, 59, 999)),
              "C:\\prog\\temp\\doc5959999.tif");
}

TEST(HandOverTest, TwoAppendsKeepBothAndTakingRemovesTheList) {
    testsupport::TempFolder dir;
    const std::string data = vplat::systemPath(dir.path());
    ASSERT_TRUE(handover::appendToList(data, "C:\\a1.tif"));
    ASSERT_TRUE(handover::appendToList(data, "C:\\b2.tif"));
    EXPECT_EQ(handover::takeList(data), (std::vector<std::string>{"C:\\a1.tif", "C:\\b2.tif"}));
    EXPECT_FALSE(dir.exists("addfile.temp"));
    // Taking an absent list is no error; it gives an empty one.
    EXPECT_TRUE(handover::takeList(data).empty());
}

// Eight threads append 20 paths each, all different because of t * 100 + i. Lost updates would
// lower the count of 160, and interleaved writes would leave a line that does not end in its
// single .tif.
TEST(HandOverTest, AppendsFromManyThreadsAllArriveWhole) {
    testsupport::TempFolder dir;
    const std::string data = vplat::systemPath(dir.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                handover::appendToList(data, "C:\\f" + std::to_string(t * 100 + i) + ".tif");
        });
    for (auto& th : threads) th.join();
    const auto lines = handover::takeList(data);
    ASSERT_EQ(lines.size(), 160u);
    for (const auto& line : lines) EXPECT_EQ(line.rfind(".tif"), line.size() - 4) << line;
}

TEST(HandOverTest, TakeOverUnscramblesCopiesAndLists) {
    testsupport::TempFolder dir;
    vplat::ScopedManualClock clock;
    // Minute 12, second 34 and millisecond 567 give the 1234567 in the copy's name.
    clock->setLocal(2026, 3, 4, 10, 12, 34, 567);
    const std::string prog = vplat::systemPath(dir.path());
    std::filesystem::create_directories(dir.file("in dir"));
    const std::string original(3000, 'Q');
    dir.write("in dir/page.one.bmp", original);
    // The routine is its own inverse: run on a clear file it scrambles the head, and takeOverFile
    // must then bring the original back.
    ASSERT_TRUE(unscrambleFileHead(vplat::systemPath(dir.file("in dir/page.one.bmp")).c_str()));
    ASSERT_NE(dir.read("in dir/page.one.bmp"), original);

    std::string source;
    const auto result = handover::takeOverFile({"=\"" + dir.file("in dir/page.one.bmp") + "\""},
                                               prog, prog, &source);
    ASSERT_EQ(result, handover::TakeOver::Added);
    // The source is unscrambled in place, not just in the copy, so both files must equal the
    // original.
    EXPECT_EQ(dir.read("in dir/page.one.bmp"), original);
    EXPECT_EQ(dir.read("temp/page1234567.tif"), original);
    EXPECT_EQ(handover::takeList(prog), std::vector<std::string>{prog + "\\temp\\page1234567.tif"});
}

TEST(HandOverTest, AFileThatCannotBeCopiedIsNotListed) {
    testsupport::TempFolder dir;
    const std::string prog = vplat::systemPath(dir.path());
    EXPECT_EQ(handover::takeOverFile({dir.file("missing.tif")}, prog, prog, nullptr),
              handover::TakeOver::CopyFailed);
    // Had the path been listed before the copy was made, the list file would exist here.
    EXPECT_FALSE(dir.exists("addfile.temp"));
}

TEST(HandOverTest, PrinterFileBehindALinkIsNotUnscrambled) {
    testsupport::TempFolder dir;
    const std::string target(200, 'T');
    dir.write("target.tif", target);
    // The path given is a link to a regular file. The call must refuse it and leave the target's
    // bytes alone, because unscrambling writes to the file it opens.
    ASSERT_EQ(::symlink(dir.file("target.tif").c_str(), dir.file("link.tif").c_str()), 0);
    EXPECT_FALSE(unscrambleRegularFileHead(vplat::systemPath(dir.file("link.tif")).c_str()));
    EXPECT_EQ(dir.read("target.tif"), target);
}

}  // namespace
