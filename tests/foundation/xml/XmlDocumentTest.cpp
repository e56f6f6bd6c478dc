/*
 * Drives XmlDocument on files in a temporary folder: a tree is loaded, addressed by paths that
 * start below the root element and count from zero, changed, saved, and the file's bytes are
 * compared. Two separate positions carry state from call to call. Adding a child sets the current
 * element, which setCurrentAttribute and appendChild then work on, while selectNode, selectChild
 * and selectParent move a cursor for reading. Strings go in and out as GBK whatever the file's
 * encoding, so the plain literals here are GBK bytes. Later tests compare the one-step ways of
 * setting many attributes with the same work done attribute by attribute.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "foundation/xml/XmlDocument.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;
using testsupport::writeBytes;

// Plain literals are GBK here, so UTF-8 text needs u8 literals, whose char8_t type does not
// convert to std::string; this views the same bytes as char.
std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Gives 0 when nothing was thrown, so a missing failure shows up as a wrong code. Exceptions of
// other types pass through and fail the test.
int32_t errorCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const XmlError& e) {
        return e.code();
    }
    return 0;
}

// An account file as a person would lay it out. 镕 and 旻 are in GBK but not in
// GB2312; the file keeps their bytes.
const std::string kAccounts =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
    "<Accounts>\r\n"
    "\t<Account Name=\"朱镕基\" Default=\"yes\">\r\n"
    "\t\t<Folder Name=\"收件箱\" Type=\"faxbox\"/>\r\n"
    "\t\t<Folder Name=\"发件箱\" Type=\"outbox\">\r\n"
    "\t\t\t<Fax faxid=\"7\" FaxNum=\"010-旻\" Read=\"0\"><AttachFile Name=\"a.tif\"/></Fax>\r\n"
    "\t\t\t<Fax faxid=\"8\" FaxNum=\"O'Neil&quot;s\" Read=\"0\"/>\r\n"
    "\t\t</Folder>\r\n"
    "\t</Account>\r\n"
    "\t<Account Name=\"第二\" Default=\"no\"/>\r\n"
    "\t<Account Name=\"第三\" Default=\"no\"><System Key=\"k\"/></Account>\r\n"
    "</Accounts>\r\n";

class XmlDocumentTest : public ::testing::Test {
  protected:
    // Every test of the fixture starts from its own untouched copy of the accounts, already
    // loaded, and path is the file that save() and reload() go back to.
    void SetUp() override {
        path = dir.file("account.xml");
        writeBytes(path, kAccounts);
        ASSERT_EQ(doc.load(path.c_str()), 1);
    }

    TempFolder dir;
    std::string path;
    XmlDocument doc;
};

TEST_F(XmlDocumentTest, EditsOfAGb2312FileAreSavedAsTheTreeStands) {
    // An index path with an attribute test, the attribute named in another case.
    EXPECT_EQ(doc.setAttribute("Account[0]/Folder[1]/Fax[@FaxNum='010-旻']", "read", "1"), 1);
    // A "//" path whose value holds both kinds of quote.
    const std::string byNumber = "//Fax[@FaxNum=" + xmlPathLiteral("O'Neil\"s") + "]";
    // The file spells this value with &quot;, but the path compares the decoded text. On saving,
    // the quote is escaped again.
    EXPECT_EQ(doc.setAttribute(byNumber.c_str(), "Read", "镕"), 1);
    // The last two arguments are text placed before and after the new element, which puts it on
    // its own line inside the folder.
    EXPECT_EQ(doc.addChild("Account[0]/Folder[0]", "Fax", "镕", "\r\n\t\t\t", "\r\n\t\t"), 1);
    // The new Fax has no faxid yet; setCurrentAttribute creates it, whereas setAttribute changes
    // existing attributes and nothing else.
    EXPECT_EQ(doc.setCurrentAttribute("faxid", "9"), 1);
    EXPECT_EQ(doc.save(), 1);
    // The layout whitespace of the source is gone and just the indentation given to addChild
    // remains. "read" was written to the existing Read, and the declaration still says GB2312
    // although the added 镕 lies outside that set.
    EXPECT_EQ(readBytes(path),
              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
              "<Accounts><Account Name=\"朱镕基\" Default=\"yes\">"
              "<Folder Name=\"收件箱\" Type=\"faxbox\">\r\n\t\t\t<Fax "
              "faxid=\"9\">镕</Fax>\r\n\t\t</Folder>"
              "<Folder Name=\"发件箱\" Type=\"outbox\">"
              "<Fax faxid=\"7\" FaxNum=\"010-旻\" Read=\"1\"><AttachFile Name=\"a.tif\"/></Fax>"
              "<Fax faxid=\"8\" FaxNum=\"O'Neil&quot;s\" Read=\"镕\"/></Folder></Account>"
              "<Account Name=\"第二\" Default=\"no\"/>"
              "<Account Name=\"第三\" Default=\"no\"><System Key=\"k\"/></Account></Accounts>\r\n");
    // Read back through a fresh document.
    XmlDocument again;
    ASSERT_EQ(again.load(path.c_str()), 1);
    EXPECT_STREQ(again.getAttributeText("Account[0]", "Name"), "朱镕基");
    EXPECT_STREQ(again.getAttributeText("//Fax[@faxid='8']", "read"), "镕");
    EXPECT_EQ(again.getCount("Account[0]/Folder[0]/Fax"), 1);
}

TEST_F(XmlDocumentTest, PathsCountFromZeroAndCompareNamesExactly) {
    // Indexes run from 0, so of three accounts [2] is the last and [3] finds nothing. Element
    // names must match in case ("account" gives 0), blanks round the equals sign do not matter,
    // and an empty value matches none of the accounts.
    struct Case {
        const char* path;
        int count;
    } cases[] = {
        {"Account", 3},
        {"Account[0]", 1},
        {"Account[2]", 1},
        {"Account[3]", 0},
        {"Account[0]/Folder[1]/Fax", 2},
        {"Account[@Name='第二']", 1},
        {"Account[@Name = '第二']", 1},
        {"Account[@Default='']", 0},
        {"//Fax[@faxid= '8']", 1},
        {"//AttachFile", 1},
        {"Account[2]/System", 1},
        {"Account[2]/system", 0},
        {"account", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.getCount(c.path), c.count) << c.path;
        EXPECT_EQ(doc.exists(c.path), c.count > 0 ? 1 : 0) << c.path;
    }
    // Filled beforehand to show that a failed getter empties the buffer instead of leaving old
    // text in it.
    char buffer[64] = "left over";
    EXPECT_EQ(doc.getAttribute("Account[3]", "Name", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // Attribute names, unlike element names, are found in any case, but not by a prefix, as "Nam"
    // shows.
    EXPECT_EQ(doc.getAttribute("Account[1]", "NAME", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "第二");
    EXPECT_EQ(doc.getAttribute("Account[1]", "Nam", buffer, sizeof buffer), 0);
}

TEST_F(XmlDocumentTest, QuotedValuesNeverChangeThePath) {
    // Mixes of both quotes, an empty value, and one with a closing bracket, which would end the
    // predicate early if it were not quoted properly.
    const char* values[] = {"plain", "it's", "say \"hi\"", "'\"", "a'b\"c'd", "", "镕'旻\"]"};
    int n = 0;
    for (const char* v : values) {
        ASSERT_EQ(doc.addChild("Account[1]", "Fax", nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(doc.setCurrentAttribute("FaxNum", v), 1);
        ASSERT_EQ(doc.setCurrentAttribute("faxid", std::to_string(n++).c_str()), 1);
    }
    n = 0;
    for (const char* v : values) {
        // The values differ from one another, so a count of 1 with the right faxid proves that the
        // literal selects just the element made for that value.
        const std::string p = "Account[1]/Fax[@FaxNum=" + xmlPathLiteral(v) + "]";
        EXPECT_EQ(doc.getCount(p.c_str()), 1) << v;
        EXPECT_STREQ(doc.getAttributeText(p.c_str(), "faxid"), std::to_string(n++).c_str()) << v;
    }
    // An XPath literal has no escape for its own quote, so a value holding both kinds is cut at
    // the single quotes and joined by concat: a, then ' in double quotes, then b"c in single
    // quotes.
    EXPECT_EQ(xmlPathLiteral("a'b\"c"), "concat('a', \"'\", 'b\"c')");
}

TEST_F(XmlDocumentTest, BoundedGettersCutBetweenCharacters) {
    // Each of these characters takes two bytes: five bytes hold two of them and the terminator.
    // With four there is room for one and a half, and the half is dropped. A cut value still
    // counts as found, so the result is 1.
    char small[5];
    EXPECT_EQ(doc.getAttribute("Account[0]", "Name", small, sizeof small), 1);
    EXPECT_STREQ(small, "朱镕");
    char tiny[4];
    EXPECT_EQ(doc.getAttribute("Account[0]", "Name", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "朱");
    std::string whole;
    EXPECT_EQ(doc.getAttribute("Account[0]", "Name", whole), 1);
    EXPECT_EQ(whole, "朱镕基");
    EXPECT_EQ(doc.addChild("Account[1]", "Note", "镕基文本", nullptr, nullptr), 1);
    EXPECT_EQ(doc.getText("Account[1]/Note", small, sizeof small), 1);
    EXPECT_STREQ(small, "镕基");
    // The string getters empty their output too when nothing is found.
    EXPECT_EQ(doc.getText("Account[1]/Nothing", whole), 0);
    EXPECT_EQ(whole, "");
}

TEST_F(XmlDocumentTest, AttributesAreSetOnlyWhereTheyExistUnlessCreated) {
    // A missing attribute is refused and not created as a side effect, which the next line checks.
    EXPECT_EQ(doc.setAttribute("Account[1]", "Missing", "x"), 0);
    EXPECT_EQ(doc.hasAttribute("Account[1]", "Missing"), 0);
    EXPECT_EQ(doc.setAttributeValue("Account[1]", "default", "yes"), 1);
    // With no such element the call fails, and Account[1] keeps the value set just before.
    EXPECT_EQ(doc.putAttribute("Account[9]", "Default", "yes"), 0);
    EXPECT_STREQ(doc.getAttributeText("Account[1]", "Default"), "yes");
    // Adding an attribute that is already there resets its value to empty.
    EXPECT_EQ(doc.addAttribute("Account[1]", "Default"), 1);
    EXPECT_STREQ(doc.getAttributeText("Account[1]", "Default"), "");
    EXPECT_EQ(doc.addAttribute("Account[9]", "Default"), 0);
    EXPECT_EQ(doc.setCurrentAttribute("a", "b"), 0);  // no current element yet
    // A null parent path stands for the root element. The new element becomes the current one.
    ASSERT_EQ(doc.addChild(nullptr, "Extra", nullptr, "", ""), 1);
    EXPECT_EQ(doc.setCurrentAttribute("Kind", "new"), 1);
    // "kind" is created as a second attribute because its exact name is new, but the value is then
    // written to the first name that matches in any case. The result is Kind="again" kind="".
    EXPECT_EQ(doc.setCurrentAttribute("kind", "again"), 1);  // a second, written through the first
    // The sub-element gets a position of its own for setSubAttribute and Extra stays current, so
    // Child below ends up beside Sub and not inside it.
    EXPECT_EQ(doc.appendSubChild("Sub", "t", nullptr, nullptr), 1);
    EXPECT_EQ(doc.setSubAttribute("S", "1"), 1);
    EXPECT_EQ(doc.appendChild("Child", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(doc.saveAs(dir.file("b.xml").c_str()), 1);
    const std::string saved = readBytes(dir.file("b.xml"));
    EXPECT_NE(saved.find("<Extra Kind=\"again\" kind=\"\"><Sub S=\"1\">t</Sub><Child/></Extra>"),
              std::string::npos);
    EXPECT_EQ(readBytes(path), kAccounts);  // saveAs leaves the remembered file alone
}

TEST_F(XmlDocumentTest, ChildrenAreInsertedWithTheirIndentation) {
    // The two indentation texts go to the end of the parent, not round the new element: First
    // lands before System, and the newline and tab follow System.
    EXPECT_EQ(doc.insertChild("Account[2]", "First", nullptr, "\n", "\t", "Account[2]/System"), 1);
    // Account[0] exists but is not a child of Account[2], so it cannot serve as the place to
    // insert before.
    EXPECT_EQ(doc.insertChild("Account[2]", "Last", "x", nullptr, nullptr, "Account[0]"), 0);
    EXPECT_EQ(doc.appendChild("Lost", nullptr, nullptr, nullptr), 0);  // the failure cleared it
    // A reference path that finds nothing is no failure: End is appended, here after the newline
    // and tab left by the first insertion.
    EXPECT_EQ(doc.insertChild("Account[2]", "End", nullptr, nullptr, nullptr, "Account[2]/Nothing"),
              1);
    EXPECT_EQ(doc.addChild("Account[9]", "Never", nullptr, nullptr, nullptr), 0);
    // A name that is not valid in XML makes the call return 0 and does not throw.
    EXPECT_EQ(doc.addChild(nullptr, "bad name", nullptr, nullptr, nullptr), 0);
    doc.save();
    EXPECT_NE(
        readBytes(path).find("<Account Name=\"第三\" Default=\"no\"><First/><System Key=\"k\"/>"
                             "\n\t<End/></Account>"),
        std::string::npos);
}

TEST_F(XmlDocumentTest, RemovingANodeKeepsItsSiblingsInOrder) {
    EXPECT_EQ(doc.removeNode("Account[0]/Folder[1]"), 1);
    EXPECT_EQ(doc.getCount("//Fax"), 0);
    // Indexes are worked out anew on each call, so the path that has just succeeded now points
    // past the last folder.
    EXPECT_EQ(doc.removeNode("Account[0]/Folder[1]"), 0);
    EXPECT_EQ(errorCodeOf([&] { doc.removeNode(""); }), vplat::xml::kErrFail);  // not the root
    // Removing the middle account moves the third one from index 2 to index 1.
    EXPECT_EQ(doc.removeNode("Account[1]"), 1);
    EXPECT_STREQ(doc.getAttributeText("Account[1]", "Name"), "第三");
    EXPECT_STREQ(doc.getAttributeText("Account[0]/Folder[0]", "Name"), "收件箱");
}

TEST_F(XmlDocumentTest, TheCursorWalksChildrenAndParents) {
    // Without a cursor the count is -1, which sets it apart from the 0 of an element that has no
    // children, seen further down.
    EXPECT_EQ(doc.getChildCount(), -1);
    EXPECT_EQ(doc.hasChild("Account"), 0);
    EXPECT_EQ(doc.selectChild(0), 0);
    EXPECT_EQ(doc.selectParent(), 0);
    EXPECT_STREQ(doc.getCursorAttributeText("Name"), "");
    ASSERT_EQ(doc.selectNode("Account[0]/Folder[1]"), 1);
    EXPECT_EQ(doc.getChildCount(), 2);
    // hasChild ignores case, although paths compare element names exactly.
    EXPECT_EQ(doc.hasChild("FAX"), 1);
    // The folder has children 0 and 1. A failed step leaves the cursor on the folder, as the next
    // line shows.
    EXPECT_EQ(doc.selectChild(2), 0);
    EXPECT_STREQ(doc.getCursorAttributeText("name"), "发件箱");
    ASSERT_EQ(doc.selectChild(1), 1);
    std::string value;
    EXPECT_EQ(doc.getCursorAttribute("FAXID", value), 1);
    EXPECT_EQ(value, "8");
    EXPECT_EQ(doc.getChildCount(), 0);
    // Two steps up: from the Fax to its folder, then to the account.
    EXPECT_EQ(doc.selectParent(), 1);
    EXPECT_EQ(doc.selectParent(), 1);
    EXPECT_STREQ(doc.getCursorAttributeText("Name"), "朱镕基");
    EXPECT_EQ(doc.selectNode("Account[7]"), 0);  // cursor unchanged
    EXPECT_STREQ(doc.getCursorAttributeText("Name"), "朱镕基");
    EXPECT_EQ(doc.selectParent(), 1);  // the root element
    EXPECT_EQ(doc.selectParent(), 1);  // the document
    // Stepping off the document still counts as a success and leaves no cursor; the call after it
    // is the first to fail.
    EXPECT_EQ(doc.selectParent(), 1);  // none
    EXPECT_EQ(doc.selectParent(), 0);
    // Starts from the current element, not the cursor, and nothing has been added so far.
    EXPECT_EQ(doc.selectNodeFromCurrent("Folder"), 0);  // no current element
    ASSERT_EQ(doc.addChild("Account[0]", "Box", nullptr, nullptr, nullptr), 1);
    // Inner goes into Box and becomes the current element, so ".." below puts the cursor on Box.
    ASSERT_EQ(doc.appendChild("Inner", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(doc.selectNodeFromCurrent(".."), 1);
    EXPECT_EQ(doc.hasChild("inner"), 1);
}

TEST_F(XmlDocumentTest, FailuresOfTheDomAreThrownExceptInTheCursorSteps) {
    // A malformed path throws, which keeps it apart from a valid path that finds nothing and gives
    // 0.
    EXPECT_EQ(errorCodeOf([&] { doc.getCount("Account["); }), vplat::xml::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { doc.selectNode("Account[@"); }), vplat::xml::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { doc.addChild("][", "A", nullptr, nullptr, nullptr); }),
              vplat::xml::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { doc.saveAs(dir.file("no/such/folder.xml").c_str()); }),
              vplat::xml::kErrPathNotFound);
    ASSERT_EQ(doc.addChild("Account[1]", "T", "text", nullptr, nullptr), 1);
    // The path selects a text node, and such a node cannot carry attributes.
    EXPECT_EQ(errorCodeOf([&] { doc.addAttribute("Account[1]/T/text()", "A"); }),
              vplat::xml::kErrInvalidPointer);

    XmlDocument never;
    EXPECT_EQ(never.isLoaded(), 0);
    // Without a remembered file save() returns 0, while saveAs() is given a file, needs the tree
    // and throws. After a failed load that follows a good one, save() throws as well.
    EXPECT_EQ(never.save(), 0);
    EXPECT_EQ(errorCodeOf([&] { never.saveAs(dir.file("x.xml").c_str()); }),
              vplat::xml::kErrInvalidPointer);
    EXPECT_EQ(errorCodeOf([&] { never.exists("Account"); }), vplat::xml::kErrInvalidPointer);
    EXPECT_EQ(errorCodeOf([&] { never.selectNode("Account"); }), vplat::xml::kErrInvalidPointer);
    // Adding, removing and reloading report a missing tree by returning 0, unlike the look-ups by
    // path above.
    EXPECT_EQ(never.addChild(nullptr, "A", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(never.removeNode(nullptr), 0);
    EXPECT_EQ(never.reload(), 0);
    EXPECT_EQ(never.getChildCount(), -1);
}

TEST_F(XmlDocumentTest, AFailedLoadLeavesNoTreeAndSaysSo) {
    writeBytes(dir.file("broken.xml"), "<Accounts><Account></Accounts>");
    // The failed load reports on standard output, so the capture has to start before the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(doc.load(dir.file("broken.xml").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " m_plDomDocument->load(bstrFileName); failed\n");
    EXPECT_EQ(doc.isLoaded(), 0);
    // The earlier tree is dropped by the failed load, not kept as a fallback.
    EXPECT_EQ(errorCodeOf([&] { doc.exists("Account"); }), vplat::xml::kErrInvalidPointer);
    // The remembered file is still the last one that loaded.
    EXPECT_EQ(errorCodeOf([&] { doc.save(); }), vplat::xml::kErrInvalidPointer);
    // The failed save has not touched the file, so loading it again brings all three accounts
    // back.
    EXPECT_EQ(readBytes(path), kAccounts);
    EXPECT_EQ(doc.load(path.c_str()), 1);
    EXPECT_EQ(doc.getCount("Account"), 3);
}

TEST_F(XmlDocumentTest, ReloadReadsTheFileAgain) {
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"GB2312\"?><Accounts><Account/></Accounts>");
    EXPECT_EQ(doc.reload(), 1);
    EXPECT_EQ(doc.getCount("Account"), 1);
    writeBytes(path, "not xml");
    // A failed reload drops the tree. The file is still no XML at the next try, so that fails as
    // well and look-ups throw.
    EXPECT_EQ(doc.reload(), 0);
    EXPECT_EQ(doc.isLoaded(), 0);
    EXPECT_EQ(doc.reload(), 0);
    EXPECT_EQ(errorCodeOf([&] { doc.getCount("Account"); }), vplat::xml::kErrInvalidPointer);
}

TEST(XmlDocumentEncodingTest, Utf8FileReadsAsGbkAndIsSavedInUtf8) {
    TempFolder dir;
    const std::string path = dir.file("config.xml");
    writeBytes(path,
               u8s(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   u8"<Config><System Name=\"镕基\"><Title>传真</Title></System></Config>\n"));
    XmlDocument doc;
    ASSERT_EQ(doc.load(path.c_str()), 1);
    // The expected literal is GBK although the file holds UTF-8, so text is converted on reading;
    // the path and the new value below are converted the other way.
    EXPECT_STREQ(doc.getAttributeText("System", "name"), "镕基");
    std::string title;
    EXPECT_EQ(doc.getText("System/Title", title), 1);
    EXPECT_EQ(title, "传真");
    EXPECT_EQ(doc.exists("System[@Name='镕基']"), 1);
    EXPECT_EQ(doc.setAttribute("System", "Name", "旻"), 1);
    EXPECT_EQ(doc.save(), 1);
    // Saving keeps the encoding of the file but writes CR LF after the declaration and at the end,
    // where the source had a bare LF.
    EXPECT_EQ(readBytes(path),
              u8s(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                  u8"<Config><System Name=\"旻\"><Title>传真</Title></System></Config>\r\n"));
}

TEST(XmlDocumentThreadsTest, OperationsFromSeveralThreadsDoNotInterleave) {
    TempFolder dir;
    const std::string path = dir.file("t.xml");
    writeBytes(path, "<R/>");
    XmlDocument doc;
    ASSERT_EQ(doc.load(path.c_str()), 1);
    // Both threads change one document and read its last child while the other may be adding. A
    // lost or broken insertion would show as a count other than 200 once both have been joined.
    auto work = [&](const char* name) {
        for (int i = 0; i < 200; ++i) {
            doc.addChild(nullptr, name, "x", nullptr, nullptr);
            doc.getAttributeText("*[last()]", "a");
            doc.getCount(name);
        }
    };
    std::thread a(work, "A");
    std::thread b(work, "B");
    a.join();
    b.join();
    EXPECT_EQ(doc.getCount("A"), 200);
    EXPECT_EQ(doc.getCount("B"), 200);
}

}  // namespace

namespace {

// The second bytes of these two GBK characters are 'A' and 'a': two names.
TEST(XmlAttributeNames, CaseIsIgnoredByCharacterNeverInsideOne) {
    TempFolder dir;
    const std::string path = dir.file("g.xml");
    writeBytes(path,
               "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
               "<R><E \x81\x41=\"upper\" \x81\x61=\"lower\" Name=\"n\"/></R>\r\n");
    XmlDocument doc;
    ASSERT_EQ(doc.load(path.c_str()), 1);
    std::string value;
    // The later of the two attributes is asked for first: folding case byte by byte would stop at
    // the earlier one and give "upper".
    EXPECT_EQ(doc.getAttribute("E", "\x81\x61", value), 1);
    EXPECT_EQ(value, "lower");
    EXPECT_EQ(doc.getAttribute("E", "\x81\x41", value), 1);
    EXPECT_EQ(value, "upper");
    EXPECT_EQ(doc.getAttribute("E", "NAME", value), 1);
    EXPECT_EQ(value, "n");
    // The write has to pick the right one as well, so the other is read back to see that it kept
    // its value.
    EXPECT_EQ(doc.setAttribute("E", "\x81\x61", "changed"), 1);
    EXPECT_EQ(doc.getAttribute("E", "\x81\x41", value), 1);
    EXPECT_EQ(value, "upper");
}

}  // namespace

TEST_F(XmlDocumentTest, CopyElementTakesTheSubtreeInDocumentOrder) {
    XmlElementCopy folder;
    ASSERT_EQ(doc.copyElement("Account[0]/Folder[1]", &folder), 1);
    EXPECT_EQ(folder.name, "Folder");
    // In the copy, attribute() ignores case but childCount() does not, as "fax" shows below.
    // Values are decoded, and a missing attribute reads as empty.
    EXPECT_EQ(folder.attribute("type"), "outbox");
    ASSERT_EQ(folder.children.size(), 2u);
    EXPECT_EQ(folder.children[0].attribute("FaxNum"), "010-旻");
    EXPECT_EQ(folder.children[0].childCount("AttachFile"), 1);
    EXPECT_EQ(folder.children[0].children[0].attribute("Name"), "a.tif");
    EXPECT_EQ(folder.children[1].attribute("FaxNum"), "O'Neil\"s");
    EXPECT_EQ(folder.children[1].attribute("missing"), "");
    EXPECT_EQ(folder.childCount("fax"), 0);
    EXPECT_EQ(doc.copyElement("Account[9]", &folder), 0);
    // A failed copy empties the output, so nothing of the earlier folder is left in it.
    EXPECT_TRUE(folder.name.empty() && folder.children.empty());
}

namespace {

// Setting a list of attributes on a new element leaves what setting them one
// by one leaves, names in other cases and twice given included; the one-step
// append is taken only where it cannot differ.
TEST(XmlAttributeLists, AListSetsWhatSettingsOneByOneSet) {
    // fit says whether a list may be appended in one step. Names equal but for case, or given
    // twice, do not fit, because a later setting then writes to an earlier attribute.
    struct Case {
        std::vector<std::string> names;
        bool fit;
    } cases[] = {
        {{"Name", "EMail", "FaxNum", "BirthDay"}, true},
        {{"Name", "name", "FaxNum"}, false},
        {{"Name", "FaxNum", "Name"}, false},
        {{"\x81\x41", "\x81\x61", "镕"}, true},
        {{"丄", "\x81\x41"}, false},  // one name, written two ways
        {{}, true},
    };
    // Lists shorter than this use the first values. For Name, name, FaxNum the second setting
    // writes the empty value to Name, so 甲 is lost: Name="" name="" FaxNum="0898".
    const char* values[] = {"甲", "", "0898", "x", "y"};
    TempFolder dir;
    for (const char* encoding : {"GBK", "UTF-8"}) {
        for (const Case& c : cases) {
            const vplat::xml::AttributeNames names(c.names);
            EXPECT_EQ(names.fit(), c.fit) << c.names.size();
            const std::string path = dir.file("l.xml");
            writeBytes(path,
                       std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?><R/>");
            XmlDocument listed, oneByOne;
            ASSERT_EQ(listed.load(path.c_str()), 1);
            ASSERT_EQ(oneByOne.load(path.c_str()), 1);
            ASSERT_EQ(listed.addChild(nullptr, "A", "", nullptr, nullptr), 1);
            // Succeeds for lists that do not fit too, with the same outcome as single settings.
            EXPECT_EQ(listed.setCurrentAttributes(names, values), 1);
            ASSERT_EQ(oneByOne.addChild(nullptr, "A", "", nullptr, nullptr), 1);
            for (size_t i = 0; i < c.names.size(); ++i)
                EXPECT_EQ(oneByOne.setCurrentAttribute(c.names[i].c_str(), values[i]), 1);
            listed.saveAs(dir.file("a.xml").c_str());
            oneByOne.saveAs(dir.file("b.xml").c_str());
            // Comparing the files checks names, values and their order at once.
            EXPECT_EQ(readBytes(dir.file("a.xml")), readBytes(dir.file("b.xml")))
                << encoding << " " << c.names.size();
            // Later look-ups and sets see the list.
            if (!c.names.empty()) {
                const char* first = c.names[0].c_str();
                EXPECT_STREQ(listed.getAttributeText("A", first),
                             oneByOne.getAttributeText("A", first));
                EXPECT_EQ(listed.setCurrentAttribute(first, "z"), 1);
                EXPECT_STREQ(listed.getAttributeText("A", first), "z");
            }
        }
    }
    // Where the DOM takes a list in one step.
    const std::string path = dir.file("d.xml");
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R b=\"1\"/>");
    vplat::xml::DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    const vplat::xml::AttributeNames ascii({"a", "c"});
    const vplat::xml::AttributeNames gbkName({"丄"});
    const vplat::xml::AttributeNames invalid({"a", "bad name"});
    const std::string_view texts[] = {"1", ""};
    EXPECT_FALSE(invalid.fit());
    // The root already has b, and the one step is for elements without attributes, even where the
    // names would not clash.
    EXPECT_FALSE(doc.documentElement().appendNewAttributes(ascii, texts));  // it has one
    vplat::xml::DomNode fresh = doc.documentElement().insertElement("E", {});
    EXPECT_FALSE(fresh.appendNewAttributes(gbkName, texts));  // converted in a UTF-8 tree
    EXPECT_FALSE(fresh.appendNewAttributes(invalid, texts));
    // "a" is valid and comes before "bad name", so the count of 0 shows that a refused list leaves
    // nothing half done.
    EXPECT_EQ(fresh.attributeCount(), 0);
    EXPECT_TRUE(fresh.appendNewAttributes(ascii, texts));
    EXPECT_EQ(fresh.attributeCount(), 2);
    // Found in any case, and the result is the index in the order of the list.
    EXPECT_EQ(fresh.findAttributeNoCase("C"), 1);
    EXPECT_EQ(fresh.attributeValue(0), "1");
}

}  // namespace

namespace {

// Elements added in one step each leave what addChild and then one
// setCurrentAttribute per name leave, also when the document changes between
// two of them: the parent path comes to select another element, the element
// added last is edited, grows an attribute or a child, or goes.
TEST(XmlChildrenWithAttributes, EachLeavesWhatAnAddAndItsAttributesLeave) {
    const std::vector<std::string> cardNames = {"Name", "EMail", "FaxNum", "Note"};
    const std::vector<std::string> otherNames = {"Name", "Kind"};
    const vplat::xml::AttributeNames cards(cardNames);
    const vplat::xml::AttributeNames others(otherNames);
    const char* const rows[][4] = {
        {"甲0", "", "0898", ""}, {"", "a&b<c", "", "\"'"},          {"乙二", "", "", ""},
        {"", "", "", ""},        {"镕", "", "13812345678", "note"},
    };
    // Applied in this order to both documents, so each change builds on the earlier ones. The
    // folder put in front makes F[1] select the former F[0]; removing the first folder makes it
    // select the former F[1] again.
    struct Change {
        const char* what;
        std::function<void(XmlDocument&)> apply;
    } changes[] = {
        {"none", [](XmlDocument&) {}},
        {"none again", [](XmlDocument&) {}},
        {"a value of the last one",
         [](XmlDocument& d) { d.setAttribute("B[0]/F[1]/C[last()]", "EMail", "typed"); }},
        {"an attribute added to the last one",
         [](XmlDocument& d) { d.addAttribute("B[0]/F[1]/C[last()]", "Extra"); }},
        {"a child of the last one",
         [](XmlDocument& d) { d.addChild("B[0]/F[1]/C[last()]", "Sub", "t", nullptr, nullptr); }},
        {"a folder before the parent",
         [](XmlDocument& d) { d.insertChild("B[0]", "F", "", nullptr, nullptr, "B[0]/F[0]"); }},
        {"the first folder removed", [](XmlDocument& d) { d.removeNode("B[0]/F[position()=1]"); }},
        {"the last one removed", [](XmlDocument& d) { d.removeNode("B[0]/F[1]/C[last()]"); }},
        {"a text before the next one",
         [](XmlDocument& d) { d.addChild("B[0]/F[1]", "T", "", "\r\n", nullptr); }},
    };
    // The reference finds its parents through XPath, never the walk of child
    // steps.
    const char* const kSecond = "B[position()=1]/F[position()=2]";
    // position() counts from one, so 2 and 3 here are the folders that F[1] and F[2] select in the
    // zero-based paths.
    const char* const kThird = "B[position()=1]/F[position()=3]";
    // The reference way: add the element, then set its attributes one at a time through the
    // current element.
    const auto oneByOne = [](XmlDocument& d, const char* parent, const std::vector<std::string>& n,
                             const char* const* values) {
        ASSERT_EQ(d.addChild(parent, "C", "", nullptr, nullptr), 1);
        for (size_t k = 0; k < n.size(); ++k)
            ASSERT_EQ(d.setCurrentAttribute(n[k].c_str(), values[k]), 1);
    };
    TempFolder dir;
    for (const char* encoding : {"GBK", "UTF-8"}) {
        const std::string path = dir.file("c.xml");
        writeBytes(path, std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                             "\"?><R><B><F/><F/><F/><F/></B></R>");
        XmlDocument added, reference;
        ASSERT_EQ(added.load(path.c_str()), 1);
        ASSERT_EQ(reference.load(path.c_str()), 1);
        // Runs on across the changes and wraps round the five rows, so a given change is not tied
        // to the same values.
        size_t row = 0;
        for (const Change& c : changes) {
            for (XmlDocument* d : {&added, &reference}) c.apply(*d);
            // The first round follows the change directly, the second follows an addition with
            // nothing in between.
            for (int repeat = 0; repeat < 2; ++repeat, ++row) {
                const char* const* values = rows[row % std::size(rows)];
                EXPECT_EQ(added.addChildWithAttributes("B[0]/F[1]", "C", cards, values), 1);
                oneByOne(reference, kSecond, cardNames, values);
            }
            // Another parent and other names between two in the same folder.
            EXPECT_EQ(added.addChildWithAttributes("B[0]/F[2]", "C", others, rows[0]), 1);
            oneByOne(reference, kThird, otherNames, rows[0]);
            // Back to the first folder and its names, straight after an addition elsewhere with a
            // different list.
            EXPECT_EQ(added.addChildWithAttributes("B[0]/F[1]", "C", cards, rows[4]), 1);
            oneByOne(reference, kSecond, cardNames, rows[4]);
            added.saveAs(dir.file("a.xml").c_str());
            reference.saveAs(dir.file("b.xml").c_str());
            // Stops at the first difference, as the documents would stay different afterwards; the
            // message tells which change led to it.
            ASSERT_EQ(readBytes(dir.file("a.xml")), readBytes(dir.file("b.xml")))
                << encoding << " after " << c.what;
        }
        EXPECT_EQ(added.getCount("B[0]/F[1]/C"), reference.getCount("B[0]/F[1]/C"));
        // Names the one step refuses (one written twice) are set one by one.
        const std::vector<std::string> twiceNames = {"Name", "NAME", "Fax"};
        // NAME matches Name when its value is set, so the empty second value replaces 镕 and both
        // end up empty.
        EXPECT_EQ(added.addChildWithAttributes("B[0]/F[1]", "C",
                                               vplat::xml::AttributeNames(twiceNames), rows[4]),
                  1);
        oneByOne(reference, kSecond, twiceNames, rows[4]);
        added.saveAs(dir.file("a.xml").c_str());
        reference.saveAs(dir.file("b.xml").c_str());
        ASSERT_EQ(readBytes(dir.file("a.xml")), readBytes(dir.file("b.xml"))) << encoding;
        // No parent, nothing added; the step leaves no current element.
        EXPECT_EQ(added.addChildWithAttributes("B[0]/F[9]", "C", cards, rows[0]), 0);
        // The element added before is no longer current, so this setting cannot land on it by
        // mistake.
        EXPECT_EQ(added.setCurrentAttribute("Name", "x"), 0);
        EXPECT_EQ(added.addChildWithAttributes("B[0]/F[1]", "bad name", cards, rows[0]), 0);
        added.saveAs(dir.file("a.xml").c_str());
        // b.xml still holds the reference from before the two failed calls, so equal bytes mean
        // that neither added anything.
        EXPECT_EQ(readBytes(dir.file("a.xml")), readBytes(dir.file("b.xml"))) << encoding;
    }
}

}  // namespace
