/*
 * Checks how a command line is turned into an action and, for print jobs, into printer and
 * document. The table runs ParseCommandWord on one text per case; the other tests call
 * SplitPrintCommand and ConsideredCommandText directly, for the star and for the length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "printer/CommandWord.h"

namespace {

struct WordCase {
    const char* name;
    std::string text;
    TambletAction action;
};

class CommandWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(CommandWordTest, NamesTheAction) {
    EXPECT_EQ(ParseCommandWord(GetParam().text), GetParam().action);
}

// Words match by their beginning and in any letter case, so INSTALLNOW installs, while INSTAL is
// too short. A printer name without a star still counts as a print job, although SplitPrintCommand
// refuses it below.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandWordTest,
    ::testing::Values(WordCase{"install", "install", TambletAction::Install},
                      WordCase{"INSTALLNOW", "INSTALLNOW", TambletAction::Install},
                      WordCase{"uninstall", "uninstall", TambletAction::Uninstall},
                      WordCase{"UnInstallAll", "UnInstallAll", TambletAction::Uninstall},
                      WordCase{"showdialog", "showdialog", TambletAction::ShowDialog},
                      WordCase{"printJob", "lorvane*Report", TambletAction::PrintJob},
                      WordCase{"printerWithoutStar", "Lorvane", TambletAction::PrintJob},
                      WordCase{"shortWord", "INSTAL", TambletAction::Nothing},
                      WordCase{"otherPrinter", "Lorvan*x", TambletAction::Nothing},
                      WordCase{"empty", "", TambletAction::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintCommandTest, OnlyTheFirstStarSplits) {
    std::string printer, document;
    ASSERT_TRUE(SplitPrintCommand("lorvane*Report", &printer, &document));
    EXPECT_EQ(printer, "lorvane");
    EXPECT_EQ(document, "Report");
    ASSERT_TRUE(SplitPrintCommand("Lorvane*a*b \"c\" 报表", &printer, &document));
    EXPECT_EQ(document, "a*b \"c\" 报表");
    EXPECT_FALSE(SplitPrintCommand("Lorvane", &printer, &document));
}

TEST(PrintCommandTest, AtMost511BytesAreConsideredAndNoCharacterIsSplit) {
    const std::string ascii(600, 'a');
    EXPECT_EQ(ConsideredCommandText(ascii).size(), 511u);
    // 510 ASCII bytes and then a double-byte character: it does not fit.
    const std::string mixed = std::string(510, 'a') + "报表";
    // The text has 514 bytes. A cut at 511 would keep only the first half of 报, so it falls back
    // to 510.
    EXPECT_EQ(ConsideredCommandText(mixed), std::string(510, 'a'));
}

}  // namespace
