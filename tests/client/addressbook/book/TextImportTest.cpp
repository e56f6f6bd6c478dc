/*
 * Tests the parsing functions behind the imports and the card helpers directly, without a window
 * or a book file. Most tests run a table of inputs and print the case's name or text on a
 * mismatch. The three line parsers differ in what they accept, so similar inputs appear in several
 * tables with different results. Double-byte text is GBK, which the length limits and the matching
 * of whole characters depend on.
 */
#include <gtest/gtest.h>

#include "client/addressbook/book/AddressCard.h"
#include "client/addressbook/book/TextImport.h"

namespace {

using addressbook::NumberName;

// Splits at commas, semicolons, bars and line ends, but not at spaces.
TEST(TextImport, FreeTextTokens) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> tokens;
    };
    const std::string long50(50, '7');
    // The third case has separators at the start, in a row and around an empty line, and still
    // gives just 1, 2 and 3. The 50 sevens are cut to 48 bytes, and the rest is dropped instead of
    // becoming a second token.
    const Case cases[] = {
        {"commas and semicolons with a last line end",
         "13800000001,13800000002;13800000003\r\n",
         {"13800000001", "13800000002", "13800000003"}},
        {"without the last line end",
         "13800000001,13800000002;13800000003",
         {"13800000001", "13800000002", "13800000003"}},
        {"empty tokens skipped", "|1||2\r\n\r\n3", {"1", "2", "3"}},
        {"a space stays in the token", "0898 123456|x", {"0898 123456", "x"}},
        {"a long token keeps 48 bytes", long50, {std::string(48, '7')}},
        // 47 digits and a double-byte character: the character does not fit.
        {"the cut keeps whole characters", std::string(47, '1') + "张", {std::string(47, '1')}},
    };
    for (const Case& c : cases) EXPECT_EQ(addressbook::freeTextTokens(c.text), c.tokens) << c.name;
}

// A line gives a card only if it has a separator with a number before it and is long enough,
// counting its line end.
TEST(TextImport, FixedFormatLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<NumberName> cards;
    };
    // "12345 " with its line feed is 7 bytes and is dropped, while "123456 " makes 8 and is read.
    // There the space is the separator and the name stays empty. Spaces between the separator and
    // a name are dropped, as in the 李四 line.
    const Case cases[] = {
        {"number, tab, name", "13812345678\t张三\r\n", {{"13812345678", "张三"}}},
        {"number, bar, name", "13812345678|张三\n", {{"13812345678", "张三"}}},
        {"spaces after the separator", "13812345678,   李四\r\n", {{"13812345678", "李四"}}},
        {"no separator", "13812345678\r\n", {}},
        {"seven bytes", "12345 \n", {}},
        {"eight bytes", "123456 \n", {{"123456", ""}}},
        {"leading separator gives no number", "|13812345678\r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(addressbook::fixedFormatCards(c.text), c.cards) << c.name;
}

// Accepts more than the fixed format: a line needs no separator, and 7 bytes including the line
// end are enough. A last line without a line end is read as well.
TEST(TextImport, PickerNumberFile) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<NumberName> rows;
    };
    const Case cases[] = {
        {"four digits with CRLF are 6 bytes", "1234\r\n", {}},
        {"five digits with CRLF are 7 bytes", "12345\r\n", {{"12345", ""}}},
        {"tab and name", "13812345678\t王五\r\n", {{"13812345678", "王五"}}},
        {"number only, LF", "13812345678\n", {{"13812345678", ""}}},
        {"last line without an end",
         "0101234\n13812345678",
         {{"0101234", ""}, {"13812345678", ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(addressbook::pickerNumbers(c.text), c.rows) << c.name;
}

// The mark at the start selects the conversion and does not appear in the result. Text without a
// mark is returned unchanged, as the last check shows.
TEST(TextImport, ByteOrderMarksAreConvertedToGbk) {
    EXPECT_EQ(addressbook::textAsGbk("\xEF\xBB\xBF"
                                     "13800000001,\xE5\xBC\xA0"),
              "13800000001,张");
    // U+5F20 in UTF-16 little and big endian.
    EXPECT_EQ(addressbook::textAsGbk(std::string("\xFF\xFE"
                                                 "1\0,\0\x20\x5F",
                                                 8)),
              "1,张");
    // Big endian puts the zero byte first, so the mark is followed by 00 31 for "1". The literal
    // is split after "\0" because "\01" would be a single octal escape. Both UTF-16 inputs are 8
    // bytes long.
    EXPECT_EQ(addressbook::textAsGbk(std::string("\xFE\xFF\0"
                                                 "1\0,\x5F\x20",
                                                 8)),
              "1,张");
    EXPECT_EQ(addressbook::textAsGbk("张三"), "张三");
}

// Accepts 7 to 20 characters that begin with 0 and consist of digits and "-". Hyphens count
// towards the length, and a space makes the number invalid.
TEST(AddressCard, NetFaxNumbers) {
    struct Case {
        const char* text;
        bool net;
    };
    const Case cases[] = {
        {"08981234567", true},
        {"13812345678", false},  // not beginning with 0
        {"012345", false},
        {"0123456", true},  // 6 and 7 characters
        {"0898 123456", false},
        {"012345678901234567890", false},  // 21 digits
        {"0898-1234-5678-9012-", true},    // 20 characters of digits and "-"
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(addressbook::isNetFaxNumber(c.text), c.net) << c.text;
}

TEST(AddressCard, TextMatchesStartOnWholeCharacters) {
    // "啊" is B0 A1; "臂" is B1 DB. The trail byte of one and the lead byte
    // of the next never make a match.
    EXPECT_TRUE(addressbook::containsText("啊臂", "臂"));
    // The bytes are B0 A1 B1 DB, so a plain byte search would find A1 B1 at offset 1, in the
    // middle of 啊.
    EXPECT_FALSE(addressbook::containsText("啊臂", "\xA1\xB1"));
    // An empty search text matches everything, and letter case matters.
    EXPECT_TRUE(addressbook::containsText("abc", ""));
    EXPECT_FALSE(addressbook::containsText("abc", "B"));
}

// Folder paths read back as written, and as a "%d" scan reads the others.
TEST(AddressCard, FolderPathsReadAsAScanReadsThem) {
    // The numbers may have leading spaces, a sign or zeros, as "%d" allows, but a value below zero
    // is refused while -0 reads as 0. The path must end at the second bracket: a trailing space or
    // a further /Address[0] makes it fail.
    struct Case {
        const char* path;
        bool read;
        int book, folder;
    } cases[] = {
        {"AddressBook[0]/Folder[0]", true, 0, 0},
        {"AddressBook[12]/Folder[345]", true, 12, 345},
        {"AddressBook[123456789]/Folder[7]", true, 123456789, 7},
        {"AddressBook[0000000001]/Folder[2]", true, 1, 2},
        {"AddressBook[ 3]/Folder[+4]", true, 3, 4},
        {"AddressBook[-0]/Folder[1]", true, 0, 1},
        {"AddressBook[-1]/Folder[1]", false, 0, 0},
        {"AddressBook[1]/Folder[1]/Address[0]", false, 0, 0},
        {"AddressBook[1]/Folder[]", false, 0, 0},
        {"AddressBook[1]/Folder[2] ", false, 0, 0},
        {"addressbook[1]/Folder[2]", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The start value -7 is no expected result, so an output that was not written on success
        // shows up. After a failure the outputs are not checked.
        int book = -7, folder = -7;
        EXPECT_EQ(addressbook::parseFolderPath(c.path, &book, &folder), c.read) << c.path;
        if (c.read) {
            EXPECT_EQ(book, c.book) << c.path;
            EXPECT_EQ(folder, c.folder) << c.path;
        }
    }
}

}  // namespace
