// The walk over a spool file's records and the extraction of its pages.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "printer/convert/SpoolPages.h"
#include "tests/printer/convert/SpoolBuilder.h"
#include "tests/support/TempFolder.h"

namespace converttest {
namespace {

class SpoolWalkTest : public ::testing::Test {
  protected:
    void SetUp() override { vplat::setFoldersForTesting(m_temp.path()); }
    void TearDown() override { vplat::setFoldersForTesting(""); }
    std::string spool(const std::string& bytes) {
        m_temp.write("job.spl", bytes);
        return vplat::systemPath(m_temp.file("job.spl"));
    }
    testsupport::TempFolder m_temp;
};

struct WalkCase {
    const char* name;
    std::string bytes;
    std::vector<int64_t> offsets;  // of pages 1..n
};

// "P" stands for a page's metafile bytes.
const std::string kPage(40, 'P');

std::vector<WalkCase> walkCases() {
    const std::string h = spoolHeader();  // 16 bytes
    return {
        {"OnlyTheHeader", h, {}},
        {"ThreePagesTheLastToTheEnd",
         h + pageRecord(kPage) + pageRecord(kPage) + pageRecord(kPage),
         {24, 72, 120}},
        // id 23 of size 8 is 16 bytes long; another size is only its header.
        {"Id23OfSize8SkipsSixteen",
         h + record(23, 8, std::string(8, 'x')) + pageRecord(kPage),
         {40}},
        {"Id23OfOtherSizeReadsOnAfterEight", h + record(23, 100) + pageRecord(kPage), {32}},
        {"Id24LikeId23", h + record(24, 8, std::string(8, 'x')) + pageRecord(kPage), {40}},
        // id 10 moves on 4 bytes: its size field is read as the next id.
        {"Id10MovesFourSoItsSizeIsTheNextId",
         h + record(10, 12) + record(40, 0).substr(0, 4) + kPage,
         {28}},
        // Ids 3 and 20 carry their size plus 8.
        {"Id3AndId20SkipSizePlusEight",
         h + record(3, 12, std::string(12, 'x')) + record(20, 0, std::string(8, 'x')) +
             pageRecord(kPage),
         {60}},
        // A page of size 0 is a page whose next record starts 16 bytes on.
        {"PageOfSizeZero", h + record(12, 0, std::string(8, 'x')) + pageRecord(kPage), {24, 40}},
        {"IdZeroEndsTheWalk", h + record(0, 8) + pageRecord(kPage), {}},
        {"OtherIdsSkipTheirSize",
         h + record(77, 20, std::string(12, 'x')) + pageRecord(kPage),
         {44}},
        // A page whose size runs past the end is the last one found.
        {"SizePastTheEnd", h + pageRecord(kPage) + record(12, 0x7FFFFFF0u), {24, 72}},
        {"HugeOtherSizeStopsAtTheEnd", h + record(77, 0xFFFFFFF0u) + pageRecord(kPage), {}},
        // Truncation: a header cut short ends the walk at the last whole one.
        {"TruncatedHeader", h + pageRecord(kPage) + std::string("\x0c\0\0", 3), {24}},
        {"HeaderSizeZeroMovesEight", record(0x00010000, 0) + pageRecord(kPage), {16}},
    };
}

class WalkTable : public SpoolWalkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTable, FindsThePages) {
    SpoolPageTable table;
    const uint32_t pages = ScanSpoolPages(spool(GetParam().bytes).c_str(), &table);
    const std::vector<int64_t>& want = GetParam().offsets;
    ASSERT_EQ(pages, want.size());
    ASSERT_EQ(table.offsets.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(table.offsets[i + 1], want[i]) << "page " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkTable, ::testing::ValuesIn(walkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpoolWalkTest, MissingFileHasNoPages) {
    SpoolPageTable table;
    table.pageCount = 9;
    EXPECT_EQ(ScanSpoolPages("Z:\\no\\such.spl", &table), 0u);
    EXPECT_FALSE(getPagePos("Z:\\no\\such.spl", &table));
}

TEST_F(SpoolWalkTest, TableGrowsPastFiveThousandPages) {
    std::string bytes = spoolHeader();
    for (int i = 0; i < 6000; ++i) bytes += pageRecord("p");
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(spool(bytes).c_str(), &table), 6000u);
    EXPECT_EQ(table.offsets[6000], int64_t(16 + 5999 * 9 + 8));
}

TEST_F(SpoolWalkTest, PageFileBeginsWithThePagesBytesAndLastPageRunsToTheEnd) {
    const std::string first(3000, 'A'), second(100, 'B');
    const std::string path = spool(spoolHeader() + pageRecord(first) + pageRecord(second) + "tail");
    SpoolPageTable table;
    ASSERT_TRUE(getPagePos(path.c_str(), &table));
    char page[MAX_PATH];
    ASSERT_TRUE(MakeTempFileName(page));
    ASSERT_TRUE(ExtractSpoolPage(path.c_str(), page, 1, &table));
    EXPECT_STREQ(table.tempFileName, page);
    const std::string one = testsupport::readBytes(vplat::osPath(page));
    // Whole blocks of 2048: the page and what follows it in its last block.
    EXPECT_EQ(one.substr(0, first.size()), first);
    EXPECT_LE(one.size(), first.size() + 8 + 2048);
    ASSERT_TRUE(ExtractSpoolPage(path.c_str(), page, 2, &table));
    EXPECT_EQ(testsupport::readBytes(vplat::osPath(page)), second + "tail");
    EXPECT_FALSE(ExtractSpoolPage(path.c_str(), page, 3, &table));
    EXPECT_FALSE(ExtractSpoolPage(path.c_str(), page, 0, &table));
    DeleteFileA(page);
}

TEST_F(SpoolWalkTest, TempNamesAreNewFilesOfTheirOwn) {
    char a[MAX_PATH], b[MAX_PATH];
    ASSERT_TRUE(MakeTempFileName(a));
    ASSERT_TRUE(MakeTempFileName(b));
    EXPECT_STRNE(a, b);
    // The file exists from the start, so no other can take its name.
    EXPECT_NE(GetFileAttributesA(a), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(a);
    DeleteFileA(b);
}

}  // namespace
}  // namespace converttest
