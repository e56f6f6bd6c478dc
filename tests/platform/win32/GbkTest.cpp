/*
 * Converts text between GBK and UTF-8 in both directions, then checks cutting GBK text at a byte
 * limit and mapping Windows paths to system paths. The path test builds on the conversion, since
 * names go in as GBK and must come out as UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/win32/Gbk.h"

namespace {

TEST(GbkTest, ConvertsBothWays) {
    const std::string gbk = "更新配置失败！";  // GBK bytes: the test is built with the GBK charset
    const std::string utf8 = reinterpret_cast<const char*>(u8"更新配置失败！");
    // Seven double-byte characters, the exclamation mark being a full-width one, give 14 bytes.
    EXPECT_EQ(gbk.size(), 14u);
    EXPECT_EQ(vplat::gbkToUtf8(gbk), utf8);
    EXPECT_EQ(vplat::utf8ToGbk(utf8), gbk);
    EXPECT_EQ(vplat::gbkToUtf8("abc"), "abc");
}

TEST(GbkTest, BadBytesBecomeQuestionMarks) {
    EXPECT_EQ(vplat::gbkToUtf8(std::string("a\x81", 2)), "a?");
    EXPECT_EQ(vplat::utf8ToGbk("\xff"), "?");
}

TEST(GbkTest, SafeCutNeverSplitsACharacter) {
    const std::string s = "a宋体";  // 1 + 2 + 2 bytes
    EXPECT_EQ(vplat::gbkSafeCut(s, 0), 0u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 1), 1u);
    // Byte 2 is the second half of the first Chinese character, so the cut moves back to 1; a
    // limit past the end gives the length, 5.
    EXPECT_EQ(vplat::gbkSafeCut(s, 2), 1u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 3), 3u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 4), 3u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 99), 5u);
}

}  // namespace

#include "platform/win32/Paths.h"

namespace {

TEST(PathsTest, MapsSeparatorsDrivesAndChineseNames) {
    vplat::setDriveRootForTesting('C', "/tmp/root_c");
    EXPECT_EQ(vplat::osPath("C:\\Seal\\a.bmp"), "/tmp/root_c/Seal/a.bmp");
    EXPECT_EQ(vplat::osPath("c:/x"), "/tmp/root_c/x");
    EXPECT_EQ(vplat::osPath("data\\传真.tif"),
              std::string("data/") + reinterpret_cast<const char*>(u8"传真.tif"));
    // 0x5C as the trail byte of a double-byte character is not a separator.
    EXPECT_EQ(vplat::osPath("\xB1\x5C"), vplat::gbkToUtf8("\xB1\x5C"));
    EXPECT_TRUE(vplat::isAbsolutePath("D:\\a"));
    EXPECT_TRUE(vplat::isAbsolutePath("/a"));
    EXPECT_FALSE(vplat::isAbsolutePath("a\\b"));
    vplat::setDriveRootForTesting('C', "");
}

}  // namespace
