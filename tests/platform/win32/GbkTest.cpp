#include <gtest/gtest.h>

#include "platform/win32/Gbk.h"

namespace {

TEST(GbkTest, ConvertsBothWays) {
    const std::string gbk = "更新配置失败！";  // GBK bytes: the test is built with the GBK charset
    const std::string utf8 = reinterpret_cast<const char*>(u8"更新配置失败！");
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
    EXPECT_EQ(vplat::gbkSafeCut(s, 2), 1u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 3), 3u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 4), 3u);
    EXPECT_EQ(vplat::gbkSafeCut(s, 99), 5u);
}

}  // namespace
