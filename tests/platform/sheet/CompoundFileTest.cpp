#include <gtest/gtest.h>

#include <string>

#include "platform/sheet/CompoundFile.h"
#include "tests/platform/sheet/XlsProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using vplat::sheet::buildCompoundFile;
using vplat::sheet::workbookStreamOf;

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
    return v;
}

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
    EXPECT_EQ(stream->substr(0, 3), "abc");
    EXPECT_EQ(stream->size(), 4096u);
}

// Past 109 FAT sectors (about 7 MB) the FAT's index goes on in DIFAT sectors.
TEST(CompoundFileTest, LargeStreamUsesDifatSectors) {
    TempFolder dir;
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
    EXPECT_TRUE(*back == stream);
}

TEST(CompoundFileTest, DamagedFilesGiveNoStream) {
    const std::string good = buildCompoundFile(pattern(5000));
    std::string badSignature = good;
    badSignature[0] = 'X';
    std::string loopingChain = good;
    // FAT entry of sector 0 pointing at itself.
    const size_t fatAt = 512 * (le32(good, 0x4C) + 1);
    loopingChain.replace(fatAt, 4, std::string("\0\0\0\0", 4));
    std::string fatOutside = good;
    fatOutside.replace(0x4C, 4, "\xff\xff\xff\x0f");
    std::string hugeFatCount = good;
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

}  // namespace
