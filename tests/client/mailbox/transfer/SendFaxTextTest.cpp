// The recipient list, file names and bar positions of the "sendfax" command.
#include <gtest/gtest.h>

#include "client/mailbox/transfer/SendFaxText.h"
#include "platform/win32/Version.h"

namespace {

// name becomes the last part of the generated test name, so it has to be unique in the list and
// hold nothing but letters, digits and underscores. called is the exact text wanted, closing comma
// included.
struct PrefixCase {
    const char* name;
    const char* recipients;
    const char* called;
};

class AreaPrefix : public ::testing::TestWithParam<PrefixCase> {};

// In "123,045" the 123 gains 0898, while 045 already opens with a zero and stays. An item without
// text does not open with one, so it turns into a bare 0898.
TEST_P(AreaPrefix, EveryItemGetsTheAreaUnlessItBeginsWithZero) {
    EXPECT_EQ(transfer::addAreaPrefix(GetParam().recipients), GetParam().called);
}

INSTANTIATE_TEST_SUITE_P(Recipients, AreaPrefix,
                         ::testing::Values(PrefixCase{"OneLocalOneLong", "123,045", "0898123,045,"},
                                           PrefixCase{"EmptyItemGetsThePrefixToo", "123,,67",
                                                      "0898123,0898,089867,"},
                                           PrefixCase{"FinalCommaAddsNothing", "123,", "0898123,"},
                                           PrefixCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AreaPrefix, KeepsEveryRecipientPastTheNameLimit) {
    std::string many;
    // The numbers run from 01000 to 01199 and open with a zero, so the text has to come back
    // unchanged. The split below stops at the 150 passed to it.
    for (int i = 0; i < 200; ++i) many += "0" + std::to_string(1000 + i) + ",";
    EXPECT_EQ(transfer::addAreaPrefix(many), many);
    EXPECT_EQ(transfer::splitRecipients(many, 150).size(), 150u);
}

TEST(SplitRecipients, CutsLongItemsAtWholeCharacters) {
    const std::string item = "12" + std::string(300, '\xb0');  // pairs after two bytes
    const auto items = transfer::splitRecipients(item + ",2");
    ASSERT_EQ(items.size(), 2u);
    // 254 bytes are the two digits plus 126 pairs; a 255th byte would be the first half of the
    // next pair.
    EXPECT_EQ(items[0].size(), 254u);
    EXPECT_EQ(items[1], "2");
}

TEST(BareFileName, TakesTheTextAfterTheLastColonOrBackslash) {
    EXPECT_EQ(transfer::bareFileName("C:\\data\\outbox\\page1.tif.20240101120000"),
              "page1.tif.20240101120000");
    EXPECT_EQ(transfer::bareFileName("x:y.tif"), "y.tif");
    EXPECT_EQ(transfer::bareFileName("plain"), "plain");
    // A double-byte character whose second byte is '\\' is not a separator.
    EXPECT_EQ(transfer::bareFileName("C:\\in\\\xB1\x5C.tif"), "\xB1\x5C.tif");
}

TEST(UploadPercent, IsCutTowardZeroAndLeavesTheBarForAnEmptyFile) {
    EXPECT_EQ(transfer::uploadPercent(512, 2048), 25);
    // 2047 of 2048 is 99.95 percent and gives 99, so a rounded value would announce the end too
    // early.
    EXPECT_EQ(transfer::uploadPercent(2047, 2048), 99);
    EXPECT_EQ(transfer::uploadPercent(2048, 2048), 100);
    EXPECT_EQ(transfer::uploadPercent(5, 0), -1);
}

TEST(SystemName, FollowsThePlatformVersion) {
    // This check relies on the version in force without an override, so it comes before the two
    // overrides; the reset at the end takes them back for later tests.
    EXPECT_EQ(transfer::systemName(), "win2000_xp_2003");
    vplat::setWindowsVersionForTesting(4, 0, 1381, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(transfer::systemName(), "winnt4.0");
    vplat::setWindowsVersionForTesting(4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(transfer::systemName(), "win9x");
    vplat::resetWindowsVersionForTesting();
}

}  // namespace
