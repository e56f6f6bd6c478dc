// Visits of an element and the elements below it through views.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/xml/Dom.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::writeBytes;
using vplat::xml::DomDocument;
using vplat::xml::DomNode;
using vplat::xml::ElementView;

// Calls the step for each element; the step says whether to go into it.
class StepVisitor : public vplat::xml::ElementVisitor {
  public:
    // The step is taken by value and moved in; whatever it captures by reference has to outlive
    // the visit.
    explicit StepVisitor(std::function<bool(const ElementView&, int)> step)
        : m_step(std::move(step)) {}
    bool visitElement(const ElementView& element, int depth) override {
        return m_step(element, depth);
    }

  private:
    std::function<bool(const ElementView&, int)> m_step;
};

// Each test loads one document into doc and walks it with visit or with a StepVisitor of its own.
class DomVisitTest : public ::testing::Test {
  protected:
    // Goes through a real file, so the encoding declared in the bytes takes part in the load.
    // EXPECT is used because ASSERT needs a function that returns void; after a failed load the
    // test goes on, with the parser's reason in its output.
    DomDocument& load(const std::string& bytes) {
        const std::string path = dir.file("v.xml");
        writeBytes(path, bytes);
        EXPECT_TRUE(doc.load(path)) << doc.parseError().reason;
        return doc;
    }
    // "name/depth" of each element visited from the node, passing over the
    // children of the names in skip.
    static std::vector<std::string> visit(const DomNode& from,
                                          const std::vector<std::string>& skip) {
        std::vector<std::string> seen;
        // The result steers the walk: false for a name in skip keeps the element itself in the
        // list but leaves out what is below it. With C in skip, C/2 is still listed and D/3 is
        // not.
        StepVisitor visitor([&](const ElementView& e, int depth) {
            const std::string name(e.name());
            seen.push_back(name + "/" + std::to_string(depth));
            return std::find(skip.begin(), skip.end(), name) == skip.end();
        });
        from.visitElements(visitor);
        return seen;
    }

    TempFolder dir;
    DomDocument doc;
};

TEST_F(DomVisitTest, ElementsInDocumentOrderWithinTheTopAndPassedOverOnRequest) {
    // The comment and the text between B and C must not show up in the lists. Depth counts from
    // the starting node, not from the root: C has depth 2 seen from Root and depth 1 seen from A.
    load(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
        "<Root><A><B/><!--c-->text<C><D/></C></A><E/><F><G/></F><H/></Root>");
    const DomNode root = doc.documentElement();
    EXPECT_EQ(visit(root, {}), (std::vector<std::string>{"Root/0", "A/1", "B/2", "C/2", "D/3",
                                                         "E/1", "F/1", "G/2", "H/1"}));
    EXPECT_EQ(visit(root, {"C", "F"}),
              (std::vector<std::string>{"Root/0", "A/1", "B/2", "C/2", "E/1", "F/1", "H/1"}));
    EXPECT_EQ(visit(root, {"Root"}), (std::vector<std::string>{"Root/0"}));
    // From an inner element the visit ends with it.
    EXPECT_EQ(visit(root.selectSingleNode("A"), {}),
              (std::vector<std::string>{"A/0", "B/1", "C/1", "D/2"}));
    EXPECT_EQ(visit(root.selectSingleNode("A/C/D"), {}), (std::vector<std::string>{"D/0"}));
    // Nodes that are no elements have nothing to visit.
    EXPECT_TRUE(visit(root.selectSingleNode("A").childNodes().item(1), {}).empty());
}

// Values come back in the order of the names asked for, not in that of the attributes, and a name
// matches whatever its letter case.
TEST_F(DomVisitTest, AttributeValuesTakeTheFirstOfEachNameInAnyLetterCase) {
    std::string attributes;
    std::vector<std::string> names, expected;
    // More names than are looked up at once.
    for (int i = 0; i < 70; ++i) {
        attributes += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
        // The names run backwards: i = 0 asks for A69 and expects v69, though a69 stands last in
        // the element.
        names.push_back("A" + std::to_string(69 - i));
        expected.push_back("v" + std::to_string(69 - i));
    }
    load(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
        "<R Topic=\"主题\" topic=\"second\" 名字=\"张\" empty=\"\"" +
        attributes + "><Fax/><fax/><Fax/><AttachFile/></R>");
    StepVisitor visitor([&](const ElementView& e, int) {
        // TOPIC fits both Topic and topic and takes the first, 主题. An attribute that is missing
        // (none) and one that is present but empty (Empty) both give an empty view.
        const std::string_view wanted[] = {"TOPIC", "none", "名字", "Empty", "a69"};
        std::string_view values[std::size(wanted)];
        e.attributeValues(wanted, values);
        EXPECT_EQ(std::vector<std::string_view>(std::begin(values), std::end(values)),
                  (std::vector<std::string_view>{"主题", "", "张", "", "v69"}));
        // These views point into names, which has to stay unchanged until the lookup is done; many
        // needs one slot for each name.
        std::vector<std::string_view> viewNames(names.begin(), names.end());
        std::vector<std::string_view> many(names.size());
        e.attributeValues(viewNames, many.data());
        EXPECT_EQ(std::vector<std::string>(many.begin(), many.end()), expected);
        // Unlike attribute names, child names are compared with their letter case: the two Fax
        // count, fax does not.
        EXPECT_EQ(e.childCount("Fax"), 2);
        EXPECT_EQ(e.childCount("AttachFile"), 1);
        EXPECT_EQ(e.childCount("Other"), 0);
        // Stops at the root, since its children lack these attributes and would fail the same
        // checks.
        return false;
    });
    doc.documentElement().visitElements(visitor);
}

TEST_F(DomVisitTest, TextsOfAUtf8TreeComeAsGbk) {
    // In C++20 a u8 literal is made of char8_t, hence the cast to the plain bytes that load takes.
    load(
        reinterpret_cast<const char*>(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<根 名=\"镕\" "
                                      u8"a=\"한\" b=\"x\"><子/><子/></根>"));
    int visited = 0;
    StepVisitor visitor([&](const ElementView& e, int depth) {
        ++visited;
        if (depth > 0) {
            EXPECT_EQ(e.name(), "子");
            return false;
        }
        const std::string_view wanted[] = {"b", "名", "A"};
        std::string_view values[3];
        e.attributeValues(wanted, values);
        EXPECT_EQ(e.name(), "根");
        EXPECT_EQ(values[0], "x");
        EXPECT_EQ(values[1], "镕");
        EXPECT_EQ(values[2], "?");  // not in GBK
        EXPECT_EQ(e.childCount("子"), 2);
        return true;
    });
    doc.documentElement().visitElements(visitor);
    // The root and its two children. Without the count, a visitor that is never called would pass.
    EXPECT_EQ(visited, 3);
}

}  // namespace
