// Files that are not well-formed fail to load; the declared encoding is read
// where the declaration stands; what loads, loads again after a save.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/xml/Dom.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;
using testsupport::writeBytes;
using vplat::xml::DomDocument;

const std::string kGb = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

struct Malformed {
    const char* name;
    std::string bytes;
};

void PrintTo(const Malformed& c, std::ostream* os) {
    *os << c.name;
}

class DomWellFormedTest : public ::testing::TestWithParam<Malformed> {
  protected:
    TempFolder dir;
};

TEST_P(DomWellFormedTest, DoesNotLoad) {
    const std::string path = dir.file("m.xml");
    writeBytes(path, GetParam().bytes);
    DomDocument doc;
    EXPECT_FALSE(doc.load(path));
    EXPECT_NE(doc.parseError().code, 0);
    EXPECT_FALSE(doc.hasTree());
}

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

TEST_P(DomAcceptedTest, LoadsAndLoadsAgainAfterASave) {
    const Accepted& c = GetParam();
    const std::string path = dir.file("a.xml");
    writeBytes(path, c.bytes);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DomDocument doc;
        ASSERT_TRUE(doc.load(path)) << doc.parseError().reason;
        EXPECT_EQ(doc.documentElement().text(), c.text);
        if (!c.attr.empty()) {
            EXPECT_EQ(doc.documentElement().attributeValue(0), c.attr);
        }
        doc.save(path);
    }
}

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

TEST(DomDeclarationTest, SaveKeepsTheEncodingNameAsItWasRead) {
    TempFolder dir;
    const std::string path = dir.file("d.xml");
    writeBytes(path, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"gb2312\"?><R>镕</R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    doc.save(path);
    EXPECT_EQ(readBytes(path), "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<R>镕</R>\r\n");
}

}  // namespace
