/*
 * Tests the file steps around a download: cutting a name sent by the server to its last part,
 * finding a free name in the folder, and moving the finished ".download" file to that name. The
 * name cases run as a table through BareName; the other tests work on real files in a temporary
 * folder of their own.
 */
#include <gtest/gtest.h>

#include "client/shell/session/DownloadFiles.h"
#include "tests/support/TempFolder.h"

namespace {

// One server name and its expected cut. bare is checked for unusable names too: "a\\.." returns
// false but still yields "..".
struct NameCase {
    const char* name;
    const char* remote;
    bool usable;
    const char* bare;
};

const NameCase kNames[] = {
    {"Plain", "fax.tif", true, "fax.tif"},
    {"DriveAndFolders", "D:\\spool\\in\\fax.tif", true, "fax.tif"},
    {"SlashFolders", "/var/fax/../../etc/passwd", true, "passwd"},
    {"DriveOnly", "C:fax.tif", true, "fax.tif"},
    {"Parent", "..", false, ".."},
    {"ParentAfterFolder", "a\\..", false, ".."},
    {"Dot", "x/.", false, "."},
    {"Empty", "", false, ""},
    {"TrailingSlash", "folder/", false, ""},
    // 0x5C as the trail byte of a double-byte character is not a separator.
    {"GbkTrailBackslash", "\xB1\x5C.tif", true, "\xB1\x5C.tif"},
};

class BareName : public ::testing::TestWithParam<NameCase> {};

TEST_P(BareName, CutsAtTheLastSeparator) {
    std::string bare;
    EXPECT_EQ(session::bareFileName(GetParam().remote, &bare), GetParam().usable);
    EXPECT_EQ(bare, GetParam().bare);
}

// The row's name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Names, BareName, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The number goes before the extension. With fax.tif taken the answer is fax(2).tif; once
// fax(2).tif.download exists, that name counts as taken too and the answer is fax(3).tif. A
// leading dot starts no extension, hence ".hidden(2)".
TEST(DownloadFiles, FreeNameSkipsTakenNamesAndTheirDownloads) {
    testsupport::TempFolder dir;
    EXPECT_EQ(session::freeFileName(dir.path(), "fax.tif"), "fax.tif");
    dir.write("fax.tif", "old");
    EXPECT_EQ(session::freeFileName(dir.path(), "fax.tif"), "fax(2).tif");
    dir.write("fax(2).tif.download", "part");
    EXPECT_EQ(session::freeFileName(dir.path(), "fax.tif"), "fax(3).tif");
    dir.write("README", "x");
    EXPECT_EQ(session::freeFileName(dir.path(), "README"), "README(2)");
    dir.write(".hidden", "x");
    EXPECT_EQ(session::freeFileName(dir.path(), ".hidden"), ".hidden(2)");
}

TEST(DownloadFiles, MoveKeepsAnExistingFileAndDropsTheTemporary) {
    testsupport::TempFolder dir;
    dir.write("a.tif.download", "new");
    ASSERT_TRUE(session::moveDownloaded(dir.file("a.tif.download"), dir.file("a.tif")));
    EXPECT_EQ(dir.read("a.tif"), "new");
    EXPECT_FALSE(dir.exists("a.tif.download"));

    // With the target taken the move fails, and the temporary file is deleted all the same.
    dir.write("b.tif", "old");
    dir.write("b.tif.download", "new");
    EXPECT_FALSE(session::moveDownloaded(dir.file("b.tif.download"), dir.file("b.tif")));
    EXPECT_EQ(dir.read("b.tif"), "old");
    EXPECT_FALSE(dir.exists("b.tif.download"));
}

TEST(DownloadFiles, LeftoverIsRemovedAndFolderMade) {
    testsupport::TempFolder dir;
    dir.write("c.tif.download", "stale");
    EXPECT_TRUE(session::removeLeftover(dir.file("c.tif.download")));
    EXPECT_FALSE(dir.exists("c.tif.download"));
    // A file that is not there counts as removed.
    EXPECT_TRUE(session::removeLeftover(dir.file("none")));
    EXPECT_TRUE(session::ensureFolder(dir.file("faxbox")));
    EXPECT_TRUE(dir.exists("faxbox"));
    // Just the last level is created, so a missing parent is a failure.
    EXPECT_FALSE(session::ensureFolder(dir.file("no/such/parent")));
}

}  // namespace
