// Files that are not well-formed fail to load; the declared encoding is read
// where the declaration stands; what loads, loads again after a save.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/xml/Dom.h"
#include "platform/xml/DomCheck.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;
using testsupport::writeBytes;
using vplat::xml::DomDocument;

// Has to stand above the tables that use it: strings at namespace scope are built in the order of
// their definition. The files declare GB2312 but also hold 镕, which only the larger GBK set has,
// so the declaration must be read as GBK.
const std::string kGb = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
struct Malformed {
    const char* name;
    std::string bytes;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace. A failure
// then shows the case's name instead of the struct's raw bytes.
void PrintTo(const Malformed& c, std::ostream* os) {
    *os << c.name;
}

class DomWellFormedTest : public ::testing::TestWithParam<Malformed> {
  protected:
    TempFolder dir;
};

// A refused file must leave an error code other than 0 and no tree, not a partly read one.
TEST_P(DomWellFormedTest, DoesNotLoad) {
    const std::string path = dir.file("m.xml");
    writeBytes(path, GetParam().bytes);
    DomDocument doc;
    EXPECT_FALSE(doc.load(path));
    EXPECT_NE(doc.parseError().code, 0);
    EXPECT_FALSE(doc.hasTree());
}

// The broken bytes: 0x20 cannot be the second byte of a GBK pair, 0xFF cannot start one, 0xC3
// needs a continuation byte where '(' stands, and 0xE6 0x96 lacks its third byte. In new rows a
// hex escape must not be followed by a hex digit, which would be taken into it.
const Malformed kMalformed[] = {
    {"TextAfterTheRoot", "<R/>junk"},
    {"TextBeforeTheRoot", "junk<R/>"},
    {"TextAfterTheRootOfAGbkFile", kGb + "<R>镕</R>镕"},
    {"AttributeGivenTwice", "<R a=\"1\" b=\"2\" a=\"3\"/>"},
    {"BareAmpersandInText", "<R>a & b</R>"},
    {"BareAmpersandInAttribute", "<R a=\"&\"/>"},
    {"UndefinedEntity", "<R>&nbsp;</R>"},
    {"BrokenCharacterReference", "<R>&#x;</R>"},
    {"LessThanInAttribute", "<R a=\"x<y\"/>"},
    {"DeclarationAfterAComment", "<!-- c --><?xml version=\"1.0\"?><R/>"},
    {"DeclarationAfterTheRoot", "<R/><?xml version=\"1.0\"?>"},
    {"BrokenGbkPair", kGb + "<R>\x81\x20</R>"},
    {"ByteOutsideGbk", kGb + "<R a=\"\xFF\"/>"},
    {"BrokenUtf8", "<R>\xC3(</R>"},
    {"BrokenUtf8Declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R>\xE6\x96</R>"},
    {"EncodingNameWithSuffix", "<?xml version=\"1.0\" encoding=\"UTF-8//IGNORE\"?><R/>"},
    {"EncodingNameWithBlank", "<?xml version=\"1.0\" encoding=\"GB2312 \"?><R/>"},
};

INSTANTIATE_TEST_SUITE_P(Files, DomWellFormedTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty attr means that the root has no attribute to compare; an empty text is compared like
// the others.
struct Accepted {
    const char* name;
    std::string bytes;
    std::string text;  // the root's text, GBK
    std::string attr;  // the root's first attribute, GBK
};

void PrintTo(const Accepted& c, std::ostream* os) {
    *os << c.name;
}

class DomAcceptedTest : public ::testing::TestWithParam<Accepted> {
  protected:
    TempFolder dir;
};

// Round 0 reads the bytes of the table, round 1 the file that round 0 saved. Each round has its
// own document, so the second result can come only from the saved file.
TEST_P(DomAcceptedTest, LoadsAndLoadsAgainAfterASave) {
    const Accepted& c = GetParam();
    const std::string path = dir.file("a.xml");
    writeBytes(path, c.bytes);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DomDocument doc;
        ASSERT_TRUE(doc.load(path)) << doc.parseError().reason;
        EXPECT_EQ(doc.documentElement().text(), c.text);
        // Rows without an attribute are passed over, so that index 0 is not read from a root that
        // has none.
        if (!c.attr.empty()) {
            EXPECT_EQ(doc.documentElement().attributeValue(0), c.attr);
        }
        doc.save(path);
    }
}

// In EntitiesAndReferences the hexadecimal 41 gives A and the decimal 66 gives B, so the whole
// value reads <&AB"'>.
const Accepted kAccepted[] = {
    {"Utf8MarkBeforeAGbkDeclaration", "\xEF\xBB\xBF" + kGb + "<R a=\"旻\">镕基</R>", "镕基", "旻"},
    {"BlankLineBeforeTheDeclaration", "\r\n" + kGb + "\r\n<R a=\"旻\">镕基</R>", "镕基", "旻"},
    {"GbkDeclarationAfterBlanks", "  <?xml version=\"1.0\" encoding=\"GBK\"?><R>镕</R>", "镕", ""},
    {"EntitiesAndReferences", "<R a=\"&lt;&amp;&#x41;&#66;&quot;&apos;&gt;\"/>", "", "<&AB\"'>"},
    {"CDataHoldsMarkupCharacters", "<R><![CDATA[a & b < c]]></R>", "a & b < c", ""},
    {"GbkCDataWithBracketByte", kGb + "<R><![CDATA[乚]]></R>", "乚", ""},
    {"CommentsAndInstructionsAroundTheRoot",
     "<?xml version=\"1.0\"?><!-- & < --><?style a?><!DOCTYPE R><R>x</R><!-- end -->", "x", ""},
    {"GreaterThanInAttribute", "<R a=\"x>y\"/>", "", "x>y"},
};

INSTANTIATE_TEST_SUITE_P(Files, DomAcceptedTest, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// The UTF-8 mark is dropped on saving, while the lower-case gb2312 stays. A line break of CR and
// LF follows both the declaration and the root.
TEST(DomDeclarationTest, SaveKeepsTheEncodingNameAsItWasRead) {
    TempFolder dir;
    const std::string path = dir.file("d.xml");
    writeBytes(path, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"gb2312\"?><R>镕</R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    doc.save(path);
    EXPECT_EQ(readBytes(path), "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<R>镕</R>\r\n");
}

// Where the check finds the first fault: the line and column of the text or
// markup it stands in, also after GBK pairs whose trail byte is ']' or '['.
TEST(DomCheckTest, TheFirstFaultIsPlacedWhereItStands) {
    // Lines and columns start at 1, and columns count bytes: in <R>镕</R>&amp; the pair takes two,
    // so the '&' is at 3 + 2 + 4 + 1 = 10. A fault in text is placed at its own character, one
    // inside a tag at the tag's '<'. In the row 乚]> the trail byte and the ']' look like the end
    // of the CDATA section, but it has to count as not closed.
    struct Case {
        const char* text;
        bool gbk;
        long line;
        long column;
        const char* reason;  // its start
    } cases[] = {
        {"<R/>\r\n  x", false, 2, 3, "Text is not allowed"},
        {"<R>a\r\nb &amp; c &bad; d</R>", false, 2, 11, "A '&' is not"},
        {"<R>&#12</R>", false, 1, 4, "A character reference"},
        {"<R a=\"1\"\r\n   b='&x;'/>", false, 1, 1, "A '&' is not"},
        {"<R><E a=\"1\" a=\"2\"/></R>", false, 1, 4, "An attribute is given twice"},
        {"<R><E a=\"x<\"/></R>", false, 1, 4, "An attribute value holds"},
        {"<R><E a=\"x/></R>", false, 1, 4, "An attribute value holds"},
        {"<R><E a=\"x\"", false, 1, 4, "The markup is not closed"},
        {"<R><E a></R>", false, 1, 4, "An attribute has no value"},
        {"<R><E a=1/></R>", false, 1, 4, "An attribute value is not quoted"},
        {"<R>\r\n<!-- open", false, 2, 1, "The markup is not closed"},
        {"<R><![CDATA[乚]></R>", true, 1, 4, "The markup is not closed"},
        {"<R><![CDATA[乚]]></R>x", true, 1, 22, "Text is not allowed"},
        {"<R>乚乕</R>\n<R/>", true, 2, 1, "Only one top level"},
        {"<R></R></R>", false, 1, 8, "An end tag has no start tag"},
        {"<R/><!DOCTYPE R>", false, 1, 5, "A document type stands"},
        {"<R/><?xml version=\"1.0\"?>", false, 1, 5, "The XML declaration"},
        {"<R>镕</R>&amp;", true, 1, 10, "Text is not allowed"},
        {"<R a='乚' b=\"&#x4e;\" c=\"&#;\"/>", true, 1, 1, "A character reference"},
    };
    for (const Case& c : cases) {
        vplat::xml::ParseError error;
        EXPECT_FALSE(vplat::xml::detail::checkWellFormed(c.text, c.gbk, error)) << c.text;
        EXPECT_EQ(error.code, vplat::xml::kErrSyntax) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.column, c.column) << c.text;
        // With a start position of 0, rfind can match only at the beginning, so this tests for a
        // prefix and leaves the rest of the wording free.
        EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << c.text << ": " << error.reason;
    }
    vplat::xml::ParseError error;
    // The counterpart that must pass: a '>' in quotes inside the document type, pairs whose trail
    // byte is a bracket in an attribute, a CDATA section, a comment and text, and a line break
    // after the root.
    EXPECT_TRUE(vplat::xml::detail::checkWellFormed(
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE R [<!ENTITY e \">\">]>"
        "<R a='乚&lt;' b=\"&#x4E;\"><![CDATA[]乚]]><!--乚-->&apos;\t乕</R>\r\n",
        true, error));
}

}  // namespace
