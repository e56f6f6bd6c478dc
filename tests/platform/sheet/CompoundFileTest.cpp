/*
 * Checks the container around a workbook stream in both directions: buildCompoundFile wraps a
 * stream and workbookStreamOf takes it out again. An outside probe based on olefile confirms what
 * the written files hold, so that writer and reader cannot agree on a shared mistake. Layouts the
 * writer does not produce come from othercf::build. The damage tests start from a good file and
 * overwrite single fields at known offsets.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sheet/CompoundFile.h"
#include "tests/platform/sheet/OtherCompoundFile.h"
#include "tests/platform/sheet/XlsProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using vplat::sheet::buildCompoundFile;
using vplat::sheet::workbookStreamOf;

// The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended over the higher ones.
uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}

// i * 7 alone repeats every 256 bytes and would make all sectors alike. The slow term shifts them:
// byte 0 is 0, byte 512 is 1, so swapped or repeated sectors show.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + i / 511) & 0xFF);
    return s;
}

TEST(CompoundFileTest, ShortStreamIsPaddedOutOfTheMiniStream) {
    TempFolder dir;
    const std::string file = buildCompoundFile("abc");
    dir.write("a.xls", file);
    const xlsprobe::Result r = xlsprobe::run("ole '" + dir.file("a.xls") + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Workbook 4096\n");
    const auto stream = workbookStreamOf(file);
    ASSERT_TRUE(stream);
    // Streams below 4096 bytes belong in the mini stream, so the writer lengthens them instead,
    // and the reader returns the padding as well.
    EXPECT_EQ(stream->substr(0, 3), "abc");
    EXPECT_EQ(stream->size(), 4096u);
}

// Past 109 FAT sectors (about 7 MB) the FAT's index goes on in DIFAT sectors.
TEST(CompoundFileTest, LargeStreamUsesDifatSectors) {
    TempFolder dir;
    // One FAT sector maps 128 sectors, or 64 KB, so over 9 MB need more than 144 of them. The odd
    // 123 bytes leave the last sector partly filled, and the size must still come back exact.
    const std::string stream = pattern(9 * 1024 * 1024 + 123);
    const std::string file = buildCompoundFile(stream);
    EXPECT_GT(le32(file, 0x2C), 109u);  // FAT sectors
    EXPECT_GE(le32(file, 0x48), 1u);    // DIFAT sectors
    EXPECT_EQ(file.size() % 512, 0u);
    dir.write("big.xls", file);
    const xlsprobe::Result r = xlsprobe::run("ole '" + dir.file("big.xls") + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Workbook " + std::to_string(stream.size()) + "\n");
    const auto back = workbookStreamOf(file);
    ASSERT_TRUE(back);
    // A plain comparison keeps a failure from printing megabytes.
    EXPECT_TRUE(*back == stream);
}

TEST(CompoundFileTest, DamagedFilesGiveNoStream) {
    const std::string good = buildCompoundFile(pattern(5000));
    std::string badSignature = good;
    badSignature[0] = 'X';
    std::string loopingChain = good;
    // FAT entry of sector 0 pointing at itself.
    const size_t fatAt = 512 * (le32(good, 0x4C) + 1);
    // The explicit length is needed: without it the literal would end at its first zero byte.
    loopingChain.replace(fatAt, 4, std::string("\0\0\0\0", 4));
    std::string fatOutside = good;
    // Sector number 0x0FFFFFFF, far past the end of the file.
    fatOutside.replace(0x4C, 4, "\xff\xff\xff\x0f");
    std::string hugeFatCount = good;
    // Claims 2147483647 FAT sectors in a file of a few thousand bytes.
    hugeFatCount.replace(0x2C, 4, "\xff\xff\xff\x7f");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"signature", badSignature},
        {"cut", good.substr(0, 1500)},
        {"looping chain", loopingChain},
        {"FAT outside", fatOutside},
        {"FAT count", hugeFatCount},
    };
    for (const auto& c : cases) EXPECT_FALSE(workbookStreamOf(c.bytes)) << c.what;
}

// What other programs write: 4096-byte sectors (version 4) and short
// streams in the mini stream. olefile agrees on what the files hold.
TEST(CompoundFileTest, OtherProgramsLayoutsGiveTheirStream) {
    TempFolder dir;
    // 1000 bytes take 16 mini sectors with the last part filled, 64 exactly one, and 3000 bytes
    // 47. The reader must return the stream's own length, not the rounded one.
    const struct {
        size_t sector;
        bool mini;
        size_t bytes;
    } cases[] = {{512, true, 1000},
                 {512, true, 64},
                 {512, false, 5000},
                 {4096, false, 10000},
                 {4096, true, 3000}};
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.sector) + (c.mini ? " mini " : " ") + std::to_string(c.bytes);
        const std::string stream = pattern(c.bytes);
        const std::string file = othercf::build(stream, c.sector, c.mini);
        dir.write("other.xls", file);
        const xlsprobe::Result r = xlsprobe::run("ole '" + dir.file("other.xls") + "'");
        EXPECT_EQ(r.out, "Workbook " + std::to_string(c.bytes) + "\n") << what;
        const auto back = workbookStreamOf(file);
        ASSERT_TRUE(back) << what;
        EXPECT_TRUE(*back == stream) << what;
    }
}

TEST(CompoundFileTest, DamagedMiniStreamsGiveNoStream) {
    const std::string good = othercf::build(pattern(1000), 512, true);
    // Shows that each later failure comes from its one change.
    ASSERT_TRUE(workbookStreamOf(good));
    // Sectors: 0 FAT, 1 directory, 2 mini FAT, 3 and on the mini stream.
    const size_t miniFat = 512 * 3, root = 512 * 2;
    std::string looping = good;
    // Entry 0 leads to 1, and 1 now leads back to 0.
    othercf::put32(looping, miniFat + 4, 0);
    std::string outside = good;
    // The first link names mini sector 5000, where the stream has 16.
    othercf::put32(outside, miniFat, 5000);
    std::string shortContainer = good;
    // 640 bytes hold 10 mini sectors, but the chain needs 16.
    othercf::put32(shortContainer, root + 0x78, 640);
    std::string noRoot = good;
    // The type byte changes from 5, root, to 1, a storage.
    noRoot[root + 0x42] = 1;
    std::string miniShift = good;
    // 2^7 makes 128-byte mini sectors in place of 64.
    othercf::put16(miniShift, 0x20, 7);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"looping mini chain", looping},     {"mini sector outside", outside},
        {"short container", shortContainer}, {"no root entry", noRoot},
        {"mini sector size", miniShift},
    };
    for (const auto& c : cases) EXPECT_FALSE(workbookStreamOf(c.bytes)) << c.what;
}

}  // namespace
