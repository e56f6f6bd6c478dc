/*
 * Looks up help titles and texts by topic path in help.xml, which CHelp reads from the application
 * directory when it is created. Each test therefore writes the file first and constructs CHelp
 * afterwards. Unknown topics, absent attributes and unreadable files all give empty strings.
 */
#include <gtest/gtest.h>

#include "client/shell/Drelo1App.h"
#include "client/shell/Help.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// theApp is shared by the whole test program, so its directory is set for each test and cleared
// again afterwards.
class HelpTest : public ::testing::Test {
  protected:
    void SetUp() override { theApp.setAppDirectory(vplat::systemPath(m_dir.path()).c_str()); }
    void TearDown() override { theApp.setAppDirectory(""); }
    testsupport::TempFolder m_dir;
};

TEST_F(HelpTest, TopicsGiveTheirTitleAndText) {
    // The title is written as raw GB2312 bytes, and the lookup is expected to return those same
    // bytes, not UTF-8.
    m_dir.write("help.xml",
                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                "<root>\n  <help>\n"
                "    <netproxy title=\"\xb4\xfa\xc0\xed\" text=\"Proxy help\"/>\n"
                "    <faxtransfer Text=\"Forwarding help\"/>\n"
                "    <calledlist TITLE=\"Called\" text=\"List help\"/>\n"
                "  </help>\n</root>\n");
    CHelp help;
    EXPECT_EQ(help.getTitle("help/netproxy"), "\xb4\xfa\xc0\xed");
    EXPECT_EQ(help.getText("help/netproxy"), "Proxy help");
    // A topic without a title; an attribute name in another case.
    EXPECT_EQ(help.getTitle("help/faxtransfer"), "");
    EXPECT_EQ(help.getText("help/faxtransfer"), "Forwarding help");
    EXPECT_EQ(help.getTitle("help/calledlist"), "Called");
    EXPECT_EQ(help.getText("help/emailtransfer"), "");
    // The texts are copies: a second call leaves the first result alone.
    const std::string first = help.getText("help/netproxy");
    help.getText("help/calledlist");
    EXPECT_EQ(first, "Proxy help");
}

TEST_F(HelpTest, MissingOrBrokenFileGivesEmptyTexts) {
    {
        CHelp help;
        EXPECT_EQ(help.getText("help/netproxy"), "");
        EXPECT_EQ(help.getTitle("help/sendfaxfromfile"), "");
    }
    // The netproxy element is never closed. Even though its text comes before the error, nothing
    // of a malformed file is used.
    m_dir.write("help.xml", "<root><help><netproxy text=\"x\"></help>");
    CHelp broken;
    EXPECT_EQ(broken.getText("help/netproxy"), "");
}

TEST_F(HelpTest, FileIsReadOnceAtCreation) {
    m_dir.write("help.xml", "<root><help><faxcolorring text=\"old\"/></help></root>");
    CHelp help;
    // Rewriting the file after construction shows that lookups work from memory.
    m_dir.write("help.xml", "<root><help><faxcolorring text=\"new\"/></help></root>");
    EXPECT_EQ(help.getText("help/faxcolorring"), "old");
}

}  // namespace
