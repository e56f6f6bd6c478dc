/*
 * Exercises the DOM layer through real files: most tests write bytes into a temporary folder, load
 * them into a DomDocument, read or change the tree through DomNode references, save, and compare
 * the bytes on disk. Text crosses the node interface in GBK whatever the encoding of the file, so
 * plain literals are GBK and UTF-8 bytes come from u8 literals or escapes. A failed load returns
 * false and fills parseError, while other failures are thrown as DomError, whose code errorCodeOf
 * picks out. Several tests hold a short cut against the longer way it has to equal, such as a
 * walked path against the same path through XPath.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "platform/xml/Dom.h"
#include "platform/xml/DomStore.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;
using testsupport::writeBytes;
using vplat::xml::DomDocument;
using vplat::xml::DomError;
using vplat::xml::DomNode;

// A u8 literal has the element type char8_t in C++20 and does not convert to std::string. The cast
// keeps the bytes as they are, and the copy ends at the first zero byte.
std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Runs f and turns a thrown DomError into its code, so a test can compare it in one line. The
// result 0 means that nothing was thrown; an exception of another type passes through and fails
// the test.
int32_t errorCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DomError& e) {
        return e.code();
    }
    return 0;
}

// Callers count indexes from zero and XPath counts from one, so toXPath adds one to a bracket that
// holds just a number: "[0099]" is 99 and becomes "[100]", and blanks and leading zeros go. Nested
// brackets are converted too. Quoted text, "last()" and "-1" stay as written, and so does
// everything after a quote that is never closed.
TEST(SelectionPathTest, IndexesCountFromZeroAndQuotedTextStays) {
    struct Case {
        const char* path;
        const char* xpath;
    } cases[] = {
        {"Account[0]/Folder[1]", "Account[1]/Folder[2]"},
        {"Account[ 9 ]", "Account[10]"},
        {"Fax[0099]", "Fax[100]"},
        {"Fax[@FaxNum='[0]']", "Fax[@FaxNum='[0]']"},
        {"Fax[@A=\"x[3]'\"][2]", "Fax[@A=\"x[3]'\"][3]"},
        {"//Fax[@faxid= '7']/AttachFile[0]", "//Fax[@faxid= '7']/AttachFile[1]"},
        {"Fax[last()]", "Fax[last()]"},
        {"Fax[-1]", "Fax[-1]"},
        {"Fax[AttachFile[0]]", "Fax[AttachFile[1]]"},
        // 乕 ends in the byte '[': it opens no bracket.
        {"a乕0]", "a乕0]"},
        {"Fax['unclosed[0]", "Fax['unclosed[0]"},
    };
    for (const Case& c : cases) EXPECT_EQ(vplat::xml::detail::toXPath(c.path), c.xpath) << c.path;
}

class DomFileTest : public ::testing::Test {
  protected:
    // Each test gets a fixture object and so a folder of its own, which is why file names such as
    // "s.xml" can recur from test to test.
    TempFolder dir;
};

// The bytes a save writes for a tree that was loaded from the same bytes.
const std::string kGbkFile =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
    "<Root><Account Name=\"朱镕基\" Note=\"旻&amp;&lt;\"><Folder Name=\"收件箱\"/></Account>"
    "<!--注释--></Root>\r\n";

// The sample already has the form that a save produces (double quotes, CRLF after the declaration
// and after the root), so equal bytes show that nothing was lost in decoding and encoding, the
// escaped "&amp;" and "&lt;" and the comment included.
TEST_F(DomFileTest, GbkDeclaredFilePassesThroughByteForByte) {
    const std::string path = dir.file("a.xml");
    writeBytes(path, kGbkFile);
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    const DomNode account = doc.documentElement().selectSingleNode("Account[0]");
    ASSERT_TRUE(account);
    EXPECT_EQ(account.attributeValue(0), "朱镕基");
    EXPECT_EQ(account.attributeValue(1), "旻&<");
    // The predicate's value is GBK as well and has to match the attribute as the tree holds it.
    EXPECT_EQ(account.selectSingleNode("Folder[@Name='收件箱']").nodeName(), "Folder");
    doc.save(path);
    EXPECT_EQ(readBytes(path), kGbkFile);
}

TEST_F(DomFileTest, GbkNamesEndingInPunctuationBytesLoadAndSelect) {
    // The second bytes of 乕 and 乚 are '[' and ']'.
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<R><乕 乚=\"旻\"/><B>镕</B></R>\r\n";
    const std::string path = dir.file("n.xml");
    writeBytes(path, bytes);
    DomDocument doc;
    ASSERT_TRUE(doc.load(path)) << doc.parseError().reason;
    // A scan byte by byte would take the tail of the first name for an opening bracket and the
    // tail of the attribute name for the closing one. The path has to be read by whole GBK
    // characters.
    const DomNode n = doc.documentElement().selectSingleNode("乕[@乚='旻']");
    ASSERT_TRUE(n);
    EXPECT_EQ(n.nodeName(), "乕");
    EXPECT_EQ(n.attributeName(0), "乚");
    doc.save(path);
    EXPECT_EQ(readBytes(path), bytes);
}

TEST_F(DomFileTest, Utf8FileIsReadAsGbkAndWrittenBackInUtf8) {
    const std::string path = dir.file("u.xml");
    // 한 is not in GBK: it reads as '?' and is written back unchanged.
    writeBytes(path, u8s(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R a=\"镕한\">文本</R>"));
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    DomNode root = doc.documentElement();
    // Only the value handed out loses the character. The tree still holds it, which the bytes
    // after the save show.
    EXPECT_EQ(root.attributeValue(0), "镕?");
    EXPECT_EQ(root.text(), "文本");
    EXPECT_TRUE(root.selectSingleNode("/R[.='文本']"));
    // Setting another attribute makes the tree differ from the file without touching the value of
    // "a", so the save has to write that value from the tree and not from its GBK reading.
    root.setNamedAttribute("b", "旻");
    doc.save(path);
    EXPECT_EQ(readBytes(path), u8s(u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                   u8"<R a=\"镕한\" b=\"旻\">文本</R>\r\n"));
}

// The encoding found at load is also the one a save uses. The UTF-16 case has no declaration: its
// byte order mark decides, is written back, and no declaration is added. Its strings need explicit
// lengths because they hold zero bytes: 2 for the mark, 6 for "<R>", 2 for the character and 8 for
// "</R>" make 18, and CRLF adds 4 for the saved 22.
TEST_F(DomFileTest, OtherEncodingsAreConvertedBothWays) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;   // GBK
        std::string saved;  // what a save writes back
    } cases[] = {
        {"latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><R>caf\xE9</R>", "caf\xA8\xA6",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<R>caf\xE9</R>\r\n"},
        {"utf16le", std::string("\xFF\xFE<\0R\0>\0\x55\x95<\0/\0R\0>\0", 18), "镕",
         std::string("\xFF\xFE<\0R\0>\0\x55\x95<\0/\0R\0>\0\r\0\n\0", 22)},
        {"big5", "<?xml version=\"1.0\" encoding=\"Big5\"?><R>\xA4\xA4</R>", "中",
         "<?xml version=\"1.0\" encoding=\"Big5\"?>\r\n<R>\xA4\xA4</R>\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".xml");
        writeBytes(path, c.bytes);
        DomDocument doc;
        ASSERT_TRUE(doc.load(path)) << c.name << ": " << doc.parseError().reason;
        EXPECT_EQ(doc.documentElement().text(), c.text) << c.name;
        doc.save(path);
        EXPECT_EQ(readBytes(path), c.saved) << c.name;
    }
}

TEST_F(DomFileTest, ReferenceToACharacterOutsideGbkSurvivesASave) {
    const std::string path = dir.file("r.xml");
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"GB2312\"?><R a=\"&#xD55C;\">镕</R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.documentElement().attributeValue(0), "?");
    EXPECT_EQ(doc.documentElement().text(), "镕");
    // GB2312 cannot express this character directly, so the save falls back to a numeric
    // reference. It is written in decimal whatever form it was read in: hexadecimal D55C is 54620.
    doc.save(path);
    EXPECT_EQ(readBytes(path),
              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<R a=\"&#54620;\">镕</R>\r\n");
}

TEST_F(DomFileTest, WhiteSpaceBetweenElementsMakesNoNodes) {
    const std::string path = dir.file("w.xml");
    writeBytes(path, "<R>\r\n\t<A/>\r\n\t<!-- c -->\r\n\t<B> x </B>\r\n</R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    const vplat::xml::DomNodeList children = doc.documentElement().childNodes();
    // Text made of white space alone is dropped, which leaves A, the comment and B at 0, 1 and 2.
    // The text " x " holds a letter and keeps its blanks.
    ASSERT_EQ(children.length(), 3);
    EXPECT_EQ(children.item(1).nodeName(), "#comment");
    EXPECT_EQ(children.item(2).text(), " x ");
    doc.save(path);
    EXPECT_EQ(readBytes(path), "<R><A/><!-- c --><B> x </B></R>\r\n");
}

TEST_F(DomFileTest, LoadFailuresAreReportedAndLeaveNoTree) {
    struct Case {
        const char* bytes;
        int32_t code;
        long line;
    } cases[] = {
        {"<R>\n<A>\n</R>", vplat::xml::kErrSyntax, 3},
        {"", vplat::xml::kErrSyntax, 1},
        {"<A/><B/>", vplat::xml::kErrSyntax, 1},
        {"<?xml version=\"1.0\" encoding=\"no-such-charset\"?><R/>", vplat::xml::kErrEncoding, 1},
        {nullptr, vplat::xml::kErrObjectNotFound, 0},
    };
    // The counter gives each case its own file name, so the case without bytes really names a
    // missing file and does not find the one before it. It is raised before the checks, so the
    // messages count cases from one.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir.file("bad" + std::to_string(n++) + ".xml");
        if (c.bytes)
            writeBytes(path, c.bytes);
        DomDocument doc;
        EXPECT_FALSE(doc.load(path)) << n;
        EXPECT_EQ(doc.parseError().code, c.code) << n;
        EXPECT_EQ(doc.parseError().line, c.line) << n;
        EXPECT_FALSE(doc.hasTree());
        // Without a tree the root is an empty node, which tests false; asking for it does not
        // throw.
        EXPECT_FALSE(doc.documentElement());
    }
}

TEST_F(DomFileTest, FailuresOfTheDomAreThrown) {
    const std::string path = dir.file("f.xml");
    writeBytes(path, "<R><A/></R>");
    DomDocument doc;
    // Nothing has been loaded yet, so there is no tree to write.
    EXPECT_EQ(errorCodeOf([&] { doc.save(path); }), vplat::xml::kErrInvalidPointer);
    ASSERT_TRUE(doc.load(path));
    DomNode root = doc.documentElement();
    EXPECT_EQ(errorCodeOf([&] { root.selectSingleNode("A[[0]"); }), vplat::xml::kErrFail);
    // This is valid XPath, but its result is a number and not a set of nodes, so it is refused
    // like a malformed path.
    EXPECT_EQ(errorCodeOf([&] { root.selectSingleNode("count(A)"); }), vplat::xml::kErrFail);
    // A default-made DomNode refers to nothing, and reading through it throws.
    EXPECT_EQ(errorCodeOf([&] { DomNode().text(); }), vplat::xml::kErrInvalidPointer);
    EXPECT_EQ(errorCodeOf([&] { doc.createElement("a b"); }), vplat::xml::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { doc.save(dir.file("missing/f.xml")); }),
              vplat::xml::kErrPathNotFound);
    // Without write permission on the folder no new file can be made in it, so the save fails even
    // though f.xml itself exists.
    chmod(dir.path().c_str(), 0500);
    if (access(dir.path().c_str(), W_OK) != 0) {  // not when tests run as root
        EXPECT_EQ(errorCodeOf([&] { doc.save(path); }), vplat::xml::kErrAccessDenied);
    }
    // Write permission is given back so that the folder can be emptied and removed afterwards.
    chmod(dir.path().c_str(), 0700);
    // A successful save would have ended the file with CRLF; its absence shows that none of the
    // refused saves touched it.
    EXPECT_EQ(readBytes(path), "<R><A/></R>");
}

TEST_F(DomFileTest, EveryFailedStepOfASaveIsThrownAndKeepsTheOldFile) {
    const std::string path = dir.file("s.xml");
    writeBytes(path, "<R>old</R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    doc.documentElement().setText("new");
    // Each round makes file step n of the save fail, one step later every time. With k steps,
    // rounds 1 to k throw; in round k + 1 the save meets k steps, fewer than n, succeeds and ends
    // the loop.
    for (int n = 1;; ++n) {
        vplat::failFileStepForTesting(n);
        const int32_t code = errorCodeOf([&] { doc.save(path); });
        const int steps = vplat::fileStepsForTesting();
        // The hook is disarmed before the checks, so the planned failure cannot outlive this save.
        vplat::failFileStepForTesting(0);
        if (code == 0) {
            EXPECT_LT(steps, n);  // no step was left to fail
            break;
        }
        EXPECT_EQ(code, vplat::xml::kErrDiskFull) << n;
        // Only a failed flush of the folder comes after the new file is in place.
        const std::string now = readBytes(path);
        EXPECT_TRUE(now == "<R>old</R>" || (n == steps && now == "<R>new</R>\r\n")) << n;
        // A round may end with the new text already in place, so the old file is put back;
        // otherwise the next round could not tell a kept file from a replaced one.
        writeBytes(path, "<R>old</R>");
    }
    EXPECT_EQ(readBytes(path), "<R>new</R>\r\n");
}

TEST_F(DomFileTest, NodesMoveAndRemovedNodesStayUsable) {
    const std::string path = dir.file("m.xml");
    writeBytes(path, "<R><A><X>1</X></A><B/><C/></R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    DomNode root = doc.documentElement();
    DomNode a = root.selectSingleNode("A");
    DomNode x = a.firstChild();
    // The two lists behave differently: childNodes follows the tree, so its length drops to 2 once
    // A is removed, while selectNodes keeps the three places it found.
    const vplat::xml::DomNodeList live = root.childNodes();
    const vplat::xml::DomNodeList snapshot = root.selectNodes("*");
    ASSERT_EQ(live.length(), 3);

    root.removeChild(a);
    EXPECT_EQ(live.length(), 2);
    EXPECT_EQ(snapshot.length(), 3);
    // The snapshot still counts the removed A, but asking for it throws and does not hand out a
    // node that has left the tree.
    EXPECT_EQ(errorCodeOf([&] { snapshot.item(0); }), vplat::xml::kErrFail);
    EXPECT_FALSE(a.parentNode());
    // Removal detaches the whole subtree in one piece: x keeps its text and still has a as its
    // parent, and only the link from a to the root is gone.
    EXPECT_EQ(x.text(), "1");
    EXPECT_TRUE(x.parentNode().isSameNode(a));
    // A detached element can still be changed; this text shows up in the file once a is back in
    // the tree.
    a.appendChild(doc.createTextNode("detached"));
    EXPECT_FALSE(root.selectSingleNode("//X"));

    // Back in the tree, before C, through the same references.
    root.insertBefore(a, root.selectSingleNode("C"));
    EXPECT_TRUE(x.parentNode().isSameNode(a));
    EXPECT_TRUE(a.parentNode().isSameNode(root));
    // The place to insert before has to be a child of the node called. X is a grandchild of the
    // root, so it is an invalid argument.
    EXPECT_EQ(errorCodeOf([&] { root.insertBefore(doc.createElement("D"), x); }),
              vplat::xml::kErrInvalidArg);
    // The root contains x, so this would make a node its own descendant; the call is refused.
    EXPECT_EQ(errorCodeOf([&] { x.appendChild(root); }), vplat::xml::kErrFail);
    DomNode e = doc.createElement("E");
    e.setText("镕");
    root.appendChild(e);
    doc.save(path);
    // The file has no declaration and counts as UTF-8, so the GBK text set on E is written as the
    // three bytes E9 95 95.
    EXPECT_EQ(readBytes(path), "<R><B/><A><X>1</X>detached</A><C/><E>\xE9\x95\x95</E></R>\r\n");
}

TEST_F(DomFileTest, AttributeNodesCanBeSelected) {
    const std::string path = dir.file("at.xml");
    writeBytes(path, "<R><A id=\"1\" Name=\"x\"/></R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    DomNode id = doc.documentElement().selectSingleNode("A/@id");
    ASSERT_TRUE(id);
    EXPECT_EQ(id.type(), vplat::xml::NodeType::Attribute);
    EXPECT_EQ(id.text(), "1");
    // The attribute node is no copy: a new text is seen through the element that owns it.
    id.setText("2");
    EXPECT_EQ(doc.documentElement().selectSingleNode("A").attributeValue(0), "2");
    // As usual in the DOM, an attribute belongs to an element without being its child, so it has
    // no parent.
    EXPECT_FALSE(id.parentNode());
    EXPECT_EQ(doc.documentElement().selectNodes("A/@*").length(), 2);
}

// Walks by index remember where they are; look-ups by name fold ASCII
// letters only, never a GBK trail byte (丄 and 乤 differ only in 'A'/'a').
TEST_F(DomFileTest, AttributeWalksFollowAppendsMovesAndLookUps) {
    struct Case {
        const char* file;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"GBK\"?><R><A a=\"0\" 丄=\"1\" Name=\"2\"/></R>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><A a=\"0\" \xE4\xB8\x84=\"1\" "
         "Name=\"2\"/></R>"},
    };
    // The same element is tested in a GBK and in a UTF-8 tree; the escaped bytes E4 B8 84 are the
    // second attribute's name in UTF-8. The expected results are the same because names and values
    // are handed out in GBK.
    for (const Case& c : cases) {
        const std::string path = dir.file("w.xml");
        writeBytes(path, c.file);
        DomDocument doc;
        ASSERT_TRUE(doc.load(path)) << c.file;
        DomNode a = doc.documentElement().firstChild();
        // Reading the last index first leaves the remembered place at the end, so the next read
        // cannot just go on from there.
        EXPECT_EQ(a.attributeValue(2), "2");
        EXPECT_EQ(a.attributeValue(0), "0");  // back before the last place
        EXPECT_EQ(a.attributeName(1), "丄");
        EXPECT_EQ(a.attributeCount(), 3);
        EXPECT_EQ(a.findAttributeNoCase("NAME"), 2);
        EXPECT_EQ(a.findAttributeNoCase("A"), 0);
        EXPECT_EQ(a.findAttributeNoCase("丄"), 1);
        EXPECT_EQ(a.findAttributeNoCase("乤"), -1);
        // With three attributes the valid indexes are 0 to 2; the count itself is already out of
        // range.
        EXPECT_EQ(errorCodeOf([&] { a.attributeValue(3); }), vplat::xml::kErrInvalidArg);

        // The walks above have been to the end of the list by now, and an attribute added after
        // that still has to be found by index and by name.
        a.setNamedAttribute("New", "3");
        a.setNamedAttribute("Name", "4");  // replaced, not added
        EXPECT_EQ(a.attributeCount(), 4);
        EXPECT_EQ(a.attributeValue(3), "3");
        EXPECT_EQ(a.attributeValue(2), "4");
        EXPECT_EQ(a.findAttributeNoCase("new"), 3);

        // Moved into another document, the same reference walks the copy.
        DomDocument other;
        const std::string otherPath = dir.file("o.xml");
        writeBytes(otherPath, "<O/>");
        ASSERT_TRUE(other.load(otherPath));
        other.documentElement().appendChild(a);
        EXPECT_EQ(a.attributeCount(), 4);
        EXPECT_EQ(a.attributeValue(3), "3");
        a.setAttributeValue(1, "镕");
        EXPECT_EQ(a.attributeValue(1), "镕");
        EXPECT_EQ(a.findAttributeNoCase("NEW"), 3);
        // A has left this document, and its root never had attributes. An empty list gives the
        // count 0 and the look-up result -1, with no exception.
        EXPECT_EQ(doc.documentElement().attributeCount(), 0);
        EXPECT_EQ(doc.documentElement().findAttributeNoCase("a"), -1);
    }
}

// Names that differ in case only: the case-blind look-up takes the first, a
// set by exact name takes its own, on a new element as on a loaded and a
// detached one.
TEST_F(DomFileTest, SameNamesInOtherCasesKeepTheirPlaces) {
    const std::string path = dir.file("c.xml");
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"GBK\"?><R><A name=\"0\" NAME=\"1\"/></R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    DomNode loaded = doc.documentElement().firstChild();
    DomNode made = doc.createElement("B");
    made.setNamedAttribute("name", "0");
    made.setNamedAttribute("NAME", "1");
    // The loop variable is a copy of the reference, not of the element, so its changes stay on the
    // nodes. "NAME" matches exactly at 1 and replaces that value; "Name" matches neither spelling
    // exactly and is added at 2.
    for (DomNode a : {loaded, made}) {
        EXPECT_EQ(a.findAttributeNoCase("Name"), 0);
        a.setNamedAttribute("NAME", "x");
        a.setNamedAttribute("Name", "y");  // a third name
        EXPECT_EQ(a.attributeCount(), 3);
        EXPECT_EQ(a.attributeValue(0), "0");
        EXPECT_EQ(a.attributeValue(1), "x");
        EXPECT_EQ(a.attributeName(2), "Name");
        EXPECT_EQ(a.findAttributeNoCase("nAME"), 0);
    }
    doc.documentElement().removeChild(loaded);
    loaded.setNamedAttribute("丄", "z");
    // The loop left three attributes on this element, so the one just set stands at index 3.
    EXPECT_EQ(loaded.findAttributeNoCase("丄"), 3);
    EXPECT_EQ(loaded.findAttributeNoCase("乤"), -1);
    EXPECT_EQ(loaded.findAttributeNoCase("name"), 0);
}

// The one-pass set against the two steps it stands for (an exact set to "",
// then a write through the case-blind look-up), in a GBK and a UTF-8 tree.
// \x81\x41 and \x81\x61 differ only in a trail byte: two names.
TEST_F(DomFileTest, SetNoCaseDoesWhatAnExactSetAndACaseBlindWriteDid) {
    // Take name="0" and a set of "Name" to "v": the exact set finds no "Name" and adds it empty at
    // the end, then the case-blind write goes to the first match, "name". The result is name=v
    // Name=, with the value under the older spelling. When the exact name comes first or stands
    // alone, it gets the value itself.
    struct Case {
        const char* attributes;  // of <A ...>
        const char* name;
        const char* value;
        const char* expected;  // name=value pairs after the set
    } cases[] = {
        {"", "Kind", "v", "Kind=v"},
        {"Name=\"1\"", "Name", "v", "Name=v"},
        {"Name=\"1\"", "Name", "", "Name="},
        {"name=\"0\"", "Name", "v", "name=v Name="},
        {"name=\"0\" Name=\"1\"", "Name", "v", "name=v Name="},
        {"Name=\"1\" name=\"0\"", "Name", "v", "Name=v name=0"},
        {"Name=\"1\" name=\"0\"", "NAME", "v", "Name=v name=0 NAME="},
        {"\x81\x41=\"u\"", "\x81\x61", "v", "\x81\x41=u \x81\x61=v"},
        {"丄=\"1\" x=\"2\"", "丄", "镕", "丄=镕 x=2"},
    };
    // Lists the attributes in tree order, so a comparison also catches one that was added in the
    // wrong place.
    const auto pairs = [](const DomNode& a) {
        std::string out;
        for (long i = 0; i < a.attributeCount(); ++i)
            out += (i ? " " : "") + a.attributeName(i) + "=" + a.attributeValue(i);
        return out;
    };
    for (const bool utf8 : {false, true}) {
        for (const Case& c : cases) {
            // The root gets two equal A elements: the first takes the one-pass set and the second
            // the two steps, so both start from the same attributes in the same tree.
            const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") +
                                     (utf8 ? "UTF-8" : "GBK") + "\"?><R><A " + c.attributes +
                                     "/><A " + c.attributes + "/></R>";
            const std::string path = dir.file("s.xml");
            writeBytes(path, utf8 ? vplat::gbkToUtf8(text) : text);
            DomDocument doc;
            ASSERT_TRUE(doc.load(path)) << c.attributes;
            DomNode once = doc.documentElement().firstChild();
            DomNode twice = doc.documentElement().selectSingleNode("A[1]");
            EXPECT_TRUE(once.setAttributeNoCase(c.name, c.value));
            twice.setNamedAttribute(c.name, "");
            twice.setAttributeValue(twice.findAttributeNoCase(c.name), c.value);
            EXPECT_EQ(pairs(once), c.expected) << c.attributes << " " << c.name << " " << utf8;
            EXPECT_EQ(pairs(once), pairs(twice)) << c.attributes << " " << c.name;
            EXPECT_EQ(once.findAttributeNoCase(c.name), twice.findAttributeNoCase(c.name));
        }
    }
    // This document never loaded a file; nodes can be made from it all the same. A bad name and a
    // node that cannot carry attributes give different codes.
    DomDocument doc;
    EXPECT_EQ(errorCodeOf([&] { doc.createElement("E").setAttributeNoCase("a b", "v"); }),
              vplat::xml::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { doc.createTextNode("t").setAttributeNoCase("a", "v"); }),
              vplat::xml::kErrInvalidPointer);
}

// Paths of plain child steps are walked without XPath: each must select what
// the same path through XPath ("./" in front) selects, in the same order.
TEST_F(DomFileTest, ChildStepPathsSelectWhatXPathSelects) {
    const std::string path = dir.file("p.xml");
    // The tree holds what a simple walk could get wrong: an a without children, text between two b
    // elements, an A next to the a elements, names that are also words of XPath ("div", "text"), a
    // name with a hyphen and a dot, and a comment.
    writeBytes(path,
               "<R><a/><a><b k=\"1\"/></a><a><b k=\"2\"/>t<b k=\"3\"/><c/></a>"
               "<div><text k=\"4\"/></div><x-y.z k=\"5\"/><A><b k=\"6\"/></A><!--a--></R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    const DomNode root = doc.documentElement();
    const char* paths[] = {"a",         "a[1]",         "a[2]",    "a[3]",     "a/b",   "a/b[1]",
                           "a[2]/b[1]", "a[1]/b[1]",    "A/b",     "div/text", "x-y.z", "a/c",
                           "b",         "a[999999999]", "a[02]/b", "a/b/c",    "R",     "a[0]/b",
                           "_"};
    for (const char* p : paths) {
        const std::string viaXPath = std::string("./") + p;
        // Some paths find nothing, such as "a[3]" where the last a is number 2. Both sides are
        // then empty nodes, and two empty nodes have to count as the same.
        EXPECT_TRUE(root.selectSingleNode(p).isSameNode(root.selectSingleNode(viaXPath))) << p;
        const vplat::xml::DomNodeList walked = root.selectNodes(p);
        const vplat::xml::DomNodeList compiled = root.selectNodes(viaXPath);
        ASSERT_EQ(walked.length(), compiled.length()) << p;
        for (long i = 0; i < walked.length(); ++i)
            EXPECT_TRUE(walked.item(i).isSameNode(compiled.item(i))) << p << " " << i;
    }
    // The k values 1, 2 and 3 match. The b with k="6" lies under A, and names are compared with
    // their case.
    EXPECT_EQ(root.selectNodes("a/b").length(), 3);
    EXPECT_EQ(root.selectSingleNode("a/b").attributeValue(0), "1");
    // Counted from zero, this is the third a and its second b; the text between the two b elements
    // takes no number.
    EXPECT_EQ(root.selectSingleNode("a[2]/b[1]").attributeValue(0), "3");
    EXPECT_FALSE(root.selectSingleNode("a[0]/b"));
    EXPECT_FALSE(root.firstChild().firstChild());  // from an element without children

    // parseChildSteps accepts only plain ASCII names joined by single slashes, each with at most
    // one index made of digits alone. A false result is no error: it marks a path that the walk
    // must leave to XPath. Eight steps still fit and nine do not, and an index of ten digits is
    // refused.
    struct Form {
        const char* path;
        bool walked;
    } forms[] = {
        {"AddressBook[0]/Folder[12]/Address", true},
        {"a[ 1]", false},
        {"a[1][2]", false},
        {"a/@b", false},
        {"//a", false},
        {"a//b", false},
        {"/a", false},
        {"a/", false},
        {"a[last()]", false},
        {".", false},
        {"a:b", false},
        {"乕", false},
        {"a[1234567890]", false},
        {"a/b/c/d/e/f/g/h", true},
        {"a/b/c/d/e/f/g/h/i", false},
    };
    for (const Form& f : forms) {
        vplat::xml::detail::ChildSteps steps;
        EXPECT_EQ(vplat::xml::detail::parseChildSteps(f.path, steps), f.walked) << f.path;
    }
    vplat::xml::detail::ChildSteps steps;
    ASSERT_TRUE(vplat::xml::detail::parseChildSteps("AddressBook[0]/Folder[12]/Address", steps));
    ASSERT_EQ(steps.count, 3u);
    EXPECT_EQ(steps.step[1].name, "Folder");
    EXPECT_EQ(steps.step[1].index, 12);
    // A step without brackets has the index -1, which keeps it apart from "[0]", the first match
    // only.
    EXPECT_EQ(steps.step[2].index, -1);
}

// An element made in place is what createElement and insertBefore made.
TEST_F(DomFileTest, ElementsAreInsertedInPlaceWithTheChecksOfAnInsert) {
    const std::string path = dir.file("i.xml");
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"GBK\"?><R><a/><b/></R>");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    DomNode root = doc.documentElement();
    const DomNode b = root.selectSingleNode("b");
    EXPECT_EQ(root.insertElement("镕", b).nodeName(), "镕");
    // An empty node as the place means the end of the children.
    EXPECT_EQ(root.insertElement("z", DomNode()).nodeName(), "z");
    EXPECT_EQ(root.selectNodes("*").length(), 4);
    // The index counts from zero, so "*[1]" is the second element: the new one now stands between
    // a and b.
    EXPECT_TRUE(root.selectSingleNode("*[1]").isSameNode(root.selectSingleNode("镕")));
    EXPECT_EQ(errorCodeOf([&] { root.insertElement("bad name", DomNode()); }),
              vplat::xml::kErrFail);
    // The root is not its own child, so it cannot mark a place among its children.
    EXPECT_EQ(errorCodeOf([&] { root.insertElement("c", root); }), vplat::xml::kErrInvalidArg);
    // A document holds one root element, and a second one is refused.
    EXPECT_EQ(errorCodeOf([&] { doc.documentNode().insertElement("Second", DomNode()); }),
              vplat::xml::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { doc.createTextNode("t").insertElement("c", DomNode()); }),
              vplat::xml::kErrFail);
    doc.save(path);
    EXPECT_EQ(readBytes(path),
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<R><a/><镕/><b/><z/></R>\r\n");
}

// A selection made again, or asked whether it still gives the node found,
// answers as XPath does after each kind of change made between the two, an
// element appended under the node found or under another one included.
TEST_F(DomFileTest, SelectionsMadeAgainFollowEachChange) {
    // The changes below capture these names and values by reference, so they have to live as long
    // as the table does.
    const vplat::xml::AttributeNames names({"k"});
    const char* const values[] = {"new"};
    struct Change {
        const char* what;
        std::function<void(DomNode root, DomNode found)> apply;
    } changes[] = {
        {"none", [](DomNode, DomNode) {}},
        {"appended under the node found",
         [&](DomNode, DomNode found) { found.appendElement("b", names, values); }},
        {"appended under the first a",
         [&](DomNode root, DomNode) { root.firstChild().appendElement("b", names, values); }},
        {"an a made first",
         [](DomNode root, DomNode) { root.insertElement("a", root.firstChild()); }},
        {"the first a removed", [](DomNode root, DomNode) { root.removeChild(root.firstChild()); }},
        {"a b moved to the first a",
         [](DomNode root, DomNode) {
             root.firstChild().appendChild(root.childNodes().item(2).firstChild());
         }},
        {"the children of the second a replaced by a text",
         [](DomNode root, DomNode) { root.childNodes().item(1).setText("t"); }},
    };
    const char* paths[] = {"a/b", "a[1]/b", "a[2]/b[0]", "a[1]", "a/b/b"};
    const std::string path = dir.file("s.xml");
    for (const Change& c : changes) {
        for (const char* p : paths) {
            // Every pair of change and path starts from a freshly loaded file, so no change builds
            // on an earlier one.
            writeBytes(path, "<R><a/><a><b k=\"1\"/></a><a><b k=\"2\"/><b k=\"3\"/></a></R>");
            DomDocument doc;
            ASSERT_TRUE(doc.load(path));
            DomNode root = doc.documentElement();
            const DomNode found = root.selectSingleNode(p);
            ASSERT_TRUE(found.isSameNode(root.selectSingleNode(std::string("./") + p))) << p;
            // "a/b/b" finds nothing in the fresh tree. The change then works on the root, since an
            // empty node cannot take a child.
            c.apply(root, found ? found : root);
            const DomNode viaXPath = root.selectSingleNode(std::string("./") + p);
            // The remembered node may be confirmed only if a fresh XPath search still finds it
            // first. Under "a/b" the found node has k="1"; once the first a gets a b of its own,
            // that b comes earlier and the answer has to be false. If nothing was found before and
            // nothing is found now, the answer is true.
            EXPECT_EQ(root.selectsAgain(p, found), viaXPath.isSameNode(found))
                << p << " after " << c.what;
            // The plain path was already selected once before the change, so this call shows that
            // no outdated result is given out.
            const DomNode again = root.selectSingleNode(p);
            EXPECT_TRUE(again.isSameNode(viaXPath)) << p << " after " << c.what;
            EXPECT_TRUE(root.selectsAgain(p, again)) << p << " after " << c.what;
            // The root's first child is the a with index 0 after each of these changes, and none
            // of the paths selects that one.
            EXPECT_FALSE(root.selectsAgain(p, root.firstChild())) << p << " after " << c.what;
        }
    }
}

// Elements appended in one step are what insertElement and then
// appendNewAttributes make, one after another with the same names, with
// names a UTF-8 tree would convert, under the element appended last, and
// with another element name; and they are refused where those refuse.
TEST_F(DomFileTest, AppendedElementsAreWhatAnInsertAndItsAttributesMake) {
    // The three lists cover the ways a list can fare: ASCII names fit both trees, a name outside
    // ASCII is turned down by a UTF-8 tree, and two names that differ only in case are turned down
    // everywhere. Turned down means a false result; a bad element name or parent is thrown.
    const vplat::xml::AttributeNames ascii({"Name", "Fax", "Note"});
    const vplat::xml::AttributeNames gbk({"名", "Fax"});
    const vplat::xml::AttributeNames unfit({"Name", "NAME"});
    // Rows are used in turn. A null value has to come out like an empty one, and a list of two
    // names leaves the third value of a row unused.
    const char* const rows[][3] = {{"甲", nullptr, "a&b"}, {"", "0898", ""}, {"乙", "1", "<"}};
    struct Step {
        const char* element;
        const vplat::xml::AttributeNames* names;
        bool underLast;  // under the element appended last, else under the root
    } steps[] = {
        {"C", &ascii, false}, {"C", &ascii, false}, {"C", &ascii, true}, {"C", &ascii, false},
        {"D", &ascii, false}, {"C", &ascii, false}, {"C", &gbk, false},  {"C", &gbk, false},
    };
    const std::string path = dir.file("a.xml");
    for (const bool utf8 : {false, true}) {
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") +
                                 (utf8 ? "UTF-8" : "GBK") + "\"?><R/>";
        writeBytes(path, text);
        // Both documents are loaded from the same file; one takes the single step and the other
        // the two separate ones.
        DomDocument made, twin;
        ASSERT_TRUE(made.load(path));
        ASSERT_TRUE(twin.load(path));
        DomNode madeLast = made.documentElement(), twinLast = twin.documentElement();
        size_t row = 0;
        for (const Step& s : steps) {
            const char* const* values = rows[row++ % std::size(rows)];
            const bool gbkNames = s.names == &gbk;
            DomNode madeParent = s.underLast ? madeLast : made.documentElement();
            DomNode twinParent = s.underLast ? twinLast : twin.documentElement();
            EXPECT_EQ(madeParent.appendElement(s.element, *s.names, values), !(utf8 && gbkNames));
            // Nothing was appended to the first tree, so the second has to skip the step too or
            // the two would drift apart.
            if (utf8 && gbkNames)
                continue;
            twinLast = twinParent.insertElement(s.element, DomNode());
            std::string_view views[std::size(rows[0])];
            // A string_view must not be made from a null pointer, so null is turned into the empty
            // string here.
            for (size_t k = 0; k < s.names->size(); ++k) views[k] = values[k] ? values[k] : "";
            ASSERT_TRUE(twinLast.appendNewAttributes(*s.names, views));
            // appendElement reports only success, so the new element is fetched as the last child
            // for a later step that goes under it.
            madeLast = madeParent.childNodes().item(madeParent.childNodes().length() - 1);
            // Both trees are saved after each step, so a difference shows up at the step that
            // caused it.
            made.save(dir.file("m.xml"));
            twin.save(dir.file("t.xml"));
            ASSERT_EQ(readBytes(dir.file("m.xml")), readBytes(dir.file("t.xml")))
                << utf8 << " " << row;
        }
        DomNode root = made.documentElement();
        // The count is taken before the refused calls and compared after them, so an element left
        // behind half made would be noticed. It is 7 in the GBK tree, where one of the eight went
        // under another, and 5 in the UTF-8 tree, which refused two.
        const long children = root.childNodes().length();
        EXPECT_FALSE(root.appendElement("C", unfit, rows[0]));
        EXPECT_EQ(errorCodeOf([&] { root.appendElement("bad name", ascii, rows[0]); }),
                  vplat::xml::kErrFail);
        EXPECT_EQ(errorCodeOf([&] { made.documentNode().appendElement("C", ascii, rows[0]); }),
                  vplat::xml::kErrFail);
        EXPECT_EQ(errorCodeOf([&] { made.createTextNode("t").appendElement("C", ascii, rows[0]); }),
                  vplat::xml::kErrFail);
        EXPECT_EQ(root.childNodes().length(), children);
    }
}

// A tree saved again writes what it holds now: after each kind of change the
// second save differs from the first; unchanged, it writes the same bytes.
TEST_F(DomFileTest, EverySaveWritesTheTreeAsItStandsThen) {
    struct Case {
        const char* change;
        std::function<void(DomDocument&, DomNode)> apply;
        const char* root;  // the root as saved after it
    } cases[] = {
        {"attribute by index", [](DomDocument&, DomNode r) { r.setAttributeValue(0, "2"); },
         "<R a=\"2\"><b>t</b></R>"},
        {"attribute by name", [](DomDocument&, DomNode r) { r.setNamedAttribute("a", "3"); },
         "<R a=\"3\"><b>t</b></R>"},
        {"attribute without case", [](DomDocument&, DomNode r) { r.setAttributeNoCase("A", "4"); },
         "<R a=\"4\" A=\"\"><b>t</b></R>"},
        {"attribute node text",
         [](DomDocument&, DomNode r) { r.selectSingleNode("@a").setText("5"); },
         "<R a=\"5\"><b>t</b></R>"},
        {"text node",
         [](DomDocument&, DomNode r) { r.selectSingleNode("b").firstChild().setText("u"); },
         "<R a=\"1\"><b>u</b></R>"},
        {"element text", [](DomDocument&, DomNode r) { r.selectSingleNode("b").setText("v"); },
         "<R a=\"1\"><b>v</b></R>"},
        {"element made", [](DomDocument&, DomNode r) { r.insertElement("c", DomNode()); },
         "<R a=\"1\"><b>t</b><c/></R>"},
        {"element with attributes appended",
         [](DomDocument&, DomNode r) {
             static const vplat::xml::AttributeNames names({"x", "y"});
             const char* const values[] = {"", "2"};
             r.appendElement("c", names, values);
         },
         "<R a=\"1\"><b>t</b><c x=\"\" y=\"2\"/></R>"},
        {"child appended", [](DomDocument& d, DomNode r) { r.appendChild(d.createElement("d")); },
         "<R a=\"1\"><b>t</b><d/></R>"},
        {"child removed", [](DomDocument&, DomNode r) { r.removeChild(r.selectSingleNode("b")); },
         "<R a=\"1\"/>"},
    };
    const std::string path = dir.file("e.xml");
    const std::string copy = dir.file("e2.xml");
    const std::string head = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n";
    for (const Case& c : cases) {
        writeBytes(path, head + "<R a=\"1\"><b>t</b></R>\r\n");
        DomDocument doc;
        ASSERT_TRUE(doc.load(path));
        // This first save gives the document a chance to remember what it wrote. Bytes kept from
        // it would be out of date after the change, and the next save must not use them.
        doc.save(path);
        c.apply(doc, doc.documentElement());
        doc.save(path);
        EXPECT_EQ(readBytes(path), head + c.root + "\r\n") << c.change;
        // With the copy gone, the save has to write the file in full, now from a tree that has not
        // changed since the last save.
        std::remove(copy.c_str());
        doc.save(copy);
        EXPECT_EQ(readBytes(copy), readBytes(path)) << c.change;
    }
}

// A tree that keeps its file's bytes writes them while unchanged, and only
// when they are the text it was parsed from; otherwise it is serialised.
TEST_F(DomFileTest, KeptFileBytesAreWrittenOnlyForTheUnchangedTree) {
    const std::string gbkHead = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
    // The double blank, the single quotes, the tab and the bare line feeds are forms that
    // serialising does not produce. Getting them back therefore shows that the kept bytes were
    // written.
    const std::string odd = gbkHead + "\r\n<R  a='1' >\t<b/>\n</R>\n";
    const std::string oddUtf8 = "<R b = \"\xE4\xB8\xAD\"/>\n";
    // With a byte order mark in front, the file is more than the text that was parsed, so its
    // bytes are not reused. The tree is serialised: the mark stays, the blanks around "=" go and
    // CRLF ends the file.
    const std::string bom = "\xEF\xBB\xBF" + oddUtf8;
    struct Case {
        const char* name;
        std::string file;
        bool keep;
        bool change;
        std::string saved;
    } cases[] = {
        {"kept, unchanged", odd, true, false, odd},
        {"kept, UTF-8", oddUtf8, true, false, oddUtf8},
        {"not kept", odd, false, false, gbkHead + "\r\n<R a=\"1\"><b/></R>\r\n"},
        {"kept, then changed", odd, true, true, gbkHead + "\r\n<R a=\"2\"><b/></R>\r\n"},
        {"with a mark", bom, true, false, "\xEF\xBB\xBF<R b=\"\xE4\xB8\xAD\"/>\r\n"},
    };
    const std::string path = dir.file("k.xml");
    const std::string copy = dir.file("k2.xml");
    for (const Case& c : cases) {
        writeBytes(path, c.file);
        DomDocument doc;
        // The second argument asks the document to keep the bytes of the file; the case "not kept"
        // shows the same input without it.
        ASSERT_TRUE(doc.load(path, c.keep)) << c.name;
        if (c.change)
            doc.documentElement().setNamedAttribute("a", "2");
        doc.save(copy);
        EXPECT_EQ(readBytes(copy), c.saved) << c.name;
    }
}

// A copy is written only where the file does not hold its bytes already: an
// identical file keeps its inode; a different, shorter or missing one is
// replaced.
TEST_F(DomFileTest, SaveCopyLeavesAFileWithTheSameBytes) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n";
    const std::string path = dir.file("c.xml");
    const std::string copy = dir.file("c-bak.xml");
    writeBytes(path, head + "<R a=\"1\"/>\r\n");
    DomDocument doc;
    ASSERT_TRUE(doc.load(path));
    // Gives 0 for a missing file, so a file made from nothing also counts as a changed inode.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(copy.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // The last case begins with exactly the bytes to be written and goes on after them, so a
    // comparison that stopped at the end of the new text would wrongly leave it.
    struct Case {
        const char* name;
        const char* held;  // nullptr: no file
        bool replaced;
    } cases[] = {
        {"missing", nullptr, true},
        {"same bytes", "<R a=\"1\"/>\r\n", false},
        {"same size, other bytes", "<R a=\"2\"/>\r\n", true},
        {"longer", "<R a=\"1\"/>\r\n\r\n", true},
    };
    for (const Case& c : cases) {
        std::remove(copy.c_str());
        if (c.held)
            writeBytes(copy, head + c.held);
        // The inode has to be read before the save. A new file put in the place of the old one
        // brings another inode, while a file left alone keeps its own; the bytes alone could not
        // show the difference when they were equal from the start.
        const auto before = inode();
        doc.saveCopy(copy);
        EXPECT_EQ(readBytes(copy), head + "<R a=\"1\"/>\r\n") << c.name;
        EXPECT_EQ(inode() != before, c.replaced) << c.name;
    }
}

}  // namespace
