/*
 * Runs the import and export commands of the address book window against a real book file and
 * checks what ends up on disk. A test writes the book, opens the window, picks the target folder,
 * queues the file dialog's answer and sends the command. That order matters, because the import
 * goes into the picked folder and the dialog opens while the command is running. The text formats
 * share one parameterized test, while XML import, XML export and a missing file have their own.
 */
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using ImportsTest = BookFixture;
using Cards = std::vector<std::pair<std::string, std::string>>;  // name, number

// Reduces cards to name and number pairs in file order, so comparing the result with a Cards value
// checks order and duplicates as well as content.
Cards namesAndNumbers(const std::vector<XmlElementCopy>& cards) {
    Cards out;
    for (const auto& c : cards) out.emplace_back(c.attribute("Name"), c.attribute("FaxNum"));
    return out;
}

const std::string kOneFolder =
    addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\"/></AddressBook>");

// One text file and the cards it must give. The name becomes part of the gtest test name, so it
// must be unique and hold just letters, digits or underscores.
struct ImportCase {
    const char* name;
    UINT command;
    std::string bytes;
    Cards cards;
};

class TextImports : public BookFixture, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(TextImports, GiveTheirCards) {
    const ImportCase& c = GetParam();
    writeBook(kOneFolder);
    openWindow();
    pickTree(0, 0);
    driver->answerFileDialog({sourceFile("import.txt", c.bytes)});
    // Zero injects no failure and restarts the step count, so the steps taken while opening the
    // window are left out of the check after the command.
    vplat::failFileStepForTesting(0);
    command(c.command);
    // A save takes five file steps, so three imported cards saved one by one would give 15 here.
    EXPECT_EQ(vplat::fileStepsForTesting(), 5);  // one save at the end
    const auto cards = cardsOnDisk(0, 0);
    EXPECT_EQ(namesAndNumbers(cards), c.cards);
    for (const auto& card : cards) {
        // An imported card is stored with the full set of 34 attributes, although the text file
        // supplies at most a name and a number.
        EXPECT_EQ(card.attributes.size(), 34u);
        EXPECT_EQ(card.attribute("BirthDay"), "");
    }
    // The folder started empty, so the window must list exactly the imported cards without being
    // reopened.
    EXPECT_EQ(rowCount(), static_cast<int>(c.cards.size()));
}

const std::string k48(48, '5');
// Free text uses each token as both name and number: the 50 digits of k48 + "99" are cut to 48,
// and "0898 1" keeps its space. The fixed format needs a separator, so 13812345670 and 1234567
// give no card. The UTF-16 bytes contain NULs, hence the explicit length: 2 for the mark, 14 for
// seven digits, 2 each for tab, name and line feed, 22 in all. The literals are split because "\0"
// followed by "2" would be read as one octal escape, and "\xBF" followed by "1" as one longer hex
// escape.
INSTANTIATE_TEST_SUITE_P(
    Files, TextImports,
    ::testing::Values(ImportCase{"FreeTextWithFinalLineEnd",
                                 ID_ADDR_IMPORT_TEXT,
                                 "13800000001,13800000002;13800000003\r\n",
                                 {{"13800000001", "13800000001"},
                                  {"13800000002", "13800000002"},
                                  {"13800000003", "13800000003"}}},
                      ImportCase{"FreeTextLongTokenAndSpace",
                                 ID_ADDR_IMPORT_TEXT,
                                 k48 + "99|0898 1",
                                 {{k48, k48}, {"0898 1", "0898 1"}}},
                      ImportCase{"FreeTextUtf8WithMark",
                                 ID_ADDR_IMPORT_TEXT,
                                 "\xEF\xBB\xBF"
                                 "1,\xE5\xBC\xA0",
                                 {{"1", "1"}, {"张", "张"}}},
                      ImportCase{"FixedFormat",
                                 ID_ADDR_IMPORT_NUMBERNAME,
                                 "13812345678\t张三\r\n13812345679|李四\n13812345670\r\n1234567\n",
                                 {{"张三", "13812345678"}, {"李四", "13812345679"}}},
                      ImportCase{"FixedFormatUtf16",
                                 ID_ADDR_IMPORT_NUMBERNAME,
                                 std::string("\xFF\xFE"
                                             "1\0"
                                             "2\0"
                                             "3\0"
                                             "4\0"
                                             "5\0"
                                             "6\0"
                                             "7\0\t\0\x20\x5F\n\0",
                                             22),
                                 {{"张", "1234567"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cards from both source books land in the one picked folder, whatever book or folder they came
// from. A second import appends them again instead of merging by number, so two cards become four.
TEST_F(ImportsTest, AnAddressXmlImportedTwiceDoublesItsCards) {
    const std::string source = addressXml(
        "<AddressBook Name=\"外\"><Folder Name=\"甲\">" +
        card("Name=\"一\" FaxNum=\"08985550001\" CompanyName=\"司\" BirthDay=\"1999-01-02\"") +
        "</Folder></AddressBook><AddressBook Name=\"内\"><Folder Name=\"乙\">" +
        card("FaxNum=\"08980000002\"") + "</Folder></AddressBook>");
    writeBook(kOneFolder);
    openWindow();
    pickTree(0, 0);
    const std::string path = sourceFile("export.xml", source);
    // The file dialog's answer is queued again for the second round, since each import opens its
    // own dialog.
    for (int i = 0; i < 2; ++i) {
        driver->answerFileDialog({path});
        command(ID_ADDR_IMPORT_XML);
    }
    const auto cards = cardsOnDisk(0, 0);
    EXPECT_EQ(namesAndNumbers(cards), (Cards{{"一", "08985550001"},
                                             {"", "08980000002"},
                                             {"一", "08985550001"},
                                             {"", "08980000002"}}));
    // Unlike the text formats, XML carries the other attributes over, here the birthday. The card
    // without a name is kept too, with an empty name.
    EXPECT_EQ(cards[0].attribute("BirthDay"), "1999-01-02");
    EXPECT_EQ(cards[1].attributes.size(), 34u);
    EXPECT_EQ(indexName("08985550001"), "一");
}

// The book has a single folder with a single card, so the card alone could not tell a whole-file
// export from a folder export. The nine Headers/Header elements, which lie outside the folder,
// show the difference.
TEST_F(ImportsTest, TheAddressXmlExportIsTheWholeFile) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"导\" FaxNum=\"08980000003\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    const std::string out = vplat::systemPath(programFolder().file("out.xml"));
    driver->answerFileDialog({out});
    command(ID_ADDR_EXPORT_XML);
    XmlDocument exported;
    ASSERT_TRUE(exported.load(out.c_str()));
    EXPECT_EQ(exported.getCount("Headers/Header"), 9);
    std::string name;
    exported.getAttribute("AddressBook[0]/Folder[0]/Address[0]", "Name", name);
    EXPECT_EQ(name, "导");
}

TEST_F(ImportsTest, AFileThatCannotBeOpenedImportsNothing) {
    writeBook(kOneFolder);
    openWindow();
    pickTree(0, 0);
    // Taken after the window has opened and the folder is picked, so that a difference afterwards
    // can come from nothing but the import.
    const std::string before = bookFile();
    driver->answerFileDialog({vplat::systemPath(programFolder().file("missing.txt"))});
    command(ID_ADDR_IMPORT_TEXT);
    EXPECT_EQ(bookFile(), before);
}

}  // namespace
}  // namespace booktest
