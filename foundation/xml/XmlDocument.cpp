/*
 * Reads, edits and walks one XML document, with paths resolved from its root element. Three
 * positions are kept between calls: m_current, the element last added, which the append and
 * attribute calls build on; m_subCurrent, the last one added below it without moving down; and the
 * cursor with its child list, for stepping through the tree. They are nodes of the loaded
 * document, so replacing it means dropping them. Some locked methods call others that lock again,
 * as save does with saveAs, so the mutex must let its owner re-enter.
 */
#include "foundation/xml/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win32/Gbk.h"

namespace {

using vplat::xml::DomNode;

// A null text becomes an empty one, since building a std::string or string_view from a null
// pointer is undefined.
const char* orEmpty(const char* s) {
    return s ? s : "";
}

// The first attribute whose name equals name ignoring the case of ASCII
// letters, character by character (a GBK trail byte is never folded); -1 for
// none, also for a node without an attribute map.
long findAttribute(const DomNode& node, const char* name) {
    return node.findAttributeNoCase(orEmpty(name));
}

// The value is cleared first, so a failed read never leaves the caller an older text. The result
// tells a missing attribute (0) from one that is present but empty (1).
int readAttribute(const DomNode& node, const char* name, std::string& value) {
    value.clear();
    if (!node)
        return 0;
    const long i = findAttribute(node, name);
    if (i < 0)
        return 0;
    value = node.attributeValue(i);
    return 1;
}

}  // namespace

// An XPath literal has no escape character, so the quote kind is chosen by the text: it's becomes
// "it's", and a text without an apostrophe goes between apostrophes.
std::string xmlPathLiteral(std::string_view value) {
    if (value.find('\'') == std::string_view::npos)
        return "'" + std::string(value) + "'";
    if (value.find('"') == std::string_view::npos)
        return "\"" + std::string(value) + "\"";
    // Both kinds: the apostrophes go between the pieces as "'". No GBK byte
    // is a quote, so the text can be cut byte by byte.
    std::string out = "concat(";
    size_t start = 0;
    bool first = true;
    // For a'b"c the first turn writes 'a' and then "'", the second writes 'b"c' and stops, giving
    // concat('a', "'", 'b"c'). XPath's concat needs at least two arguments; they are certain here,
    // as the text holds an apostrophe and also a piece with a double quote.
    while (start <= value.size()) {
        const size_t q = value.find('\'', start);
        const std::string_view piece =
            value.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start);
        if (!piece.empty()) {
            out += first ? "'" : ", '";
            out.append(piece);
            out += "'";
            first = false;
        }
        if (q == std::string_view::npos)
            break;
        out += first ? "\"'\"" : ", \"'\"";
        first = false;
        start = q + 1;
    }
    return out + ")";
}

XmlDocument::XmlDocument() {
    initCom();
}

XmlDocument::~XmlDocument() = default;

int XmlDocument::initCom() {
    return 1;
}

int XmlDocument::load(const char* fileName) {
    std::unique_ptr<vplat::xml::DomDocument> dom;
    try {
        // Made in a local first, so that running out of memory leaves the document loaded before
        // untouched. A file that fails to load comes later, when the old document is already gone.
        dom = std::make_unique<vplat::xml::DomDocument>();
    } catch (const std::bad_alloc&) {
        std::fputs("m_plDomDocument.CreateInstance(CLSID_DOMDocument) failed\n", stdout);
        return 0;
    }
    m_dom = std::move(dom);
    m_appendParent = DomNode();
    if (!m_dom->load(orEmpty(fileName), m_keepsFileBytes)) {
        std::fputs(" m_plDomDocument->load(bstrFileName); failed\n", stdout);
        m_root = DomNode();
        m_loaded = 0;
        return 0;
    }
    m_root = m_dom->documentElement();
    m_loaded = 1;
    m_fileName = fileName;
    return 1;
}

// Reads the file again into the same document object. On failure the root is emptied and m_loaded
// cleared, so further reloads return 0 until load succeeds; reloadKeepingOnFailure is the variant
// that keeps the old content.
int XmlDocument::reload() {
    VLock lock(m_lock);
    if (!m_loaded || !m_dom)
        return 0;
    m_appendParent = DomNode();
    if (!m_dom->load(m_fileName, m_keepsFileBytes)) {
        m_root = DomNode();
        m_loaded = 0;
        return 0;
    }
    m_root = m_dom->documentElement();
    m_loaded = 1;
    return 1;
}

int XmlDocument::reloadKeepingOnFailure() {
    VLock lock(m_lock);
    if (!m_loaded || m_fileName.empty())
        return 0;
    // The file is read into a second document, and the members change only once that has worked;
    // each return of 0 leaves the old tree and positions as they were.
    std::unique_ptr<vplat::xml::DomDocument> dom;
    try {
        dom = std::make_unique<vplat::xml::DomDocument>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!dom->load(m_fileName, m_keepsFileBytes))
        return 0;
    // These nodes belong to the old document. If one were kept across the swap, a later
    // appendChild or selectChild would work on the old tree instead of the one that save writes.
    m_current = DomNode();
    m_subCurrent = DomNode();
    m_cursor = DomNode();
    m_appendParent = DomNode();
    m_cursorChildren = vplat::xml::DomNodeList();
    m_hasCursorChildren = false;
    m_dom = std::move(dom);
    m_root = m_dom->documentElement();
    return 1;
}

int XmlDocument::saveAs(const char* fileName) {
    // With no document this throws XmlError instead of returning 0, so callers of save and saveAs
    // must be ready for both.
    VLock lock(m_lock);
    if (!m_dom)
        throw XmlError(vplat::xml::kErrInvalidPointer, "Invalid pointer.");
    m_dom->save(orEmpty(fileName));
    return 1;
}

int XmlDocument::saveCopyAs(const char* fileName) {
    VLock lock(m_lock);
    if (!m_dom)
        throw XmlError(vplat::xml::kErrInvalidPointer, "Invalid pointer.");
    m_dom->saveCopy(orEmpty(fileName));
    return 1;
}

int XmlDocument::save() {
    VLock lock(m_lock);
    if (m_fileName.empty())
        return 0;
    const std::string name = m_fileName;
    return saveAs(name.c_str());
}

DomNode XmlDocument::select(const char* path) const {
    return m_root.selectSingleNode(orEmpty(path));
}

int XmlDocument::getCount(const char* path) {
    VLock lock(m_lock);
    return static_cast<int>(m_root.selectNodes(orEmpty(path)).length());
}

namespace {

// Builds the copy as the walk enters and leaves elements.
class CopyWalker : public vplat::xml::ElementWalker {
  public:
    explicit CopyWalker(XmlElementCopy* top) : m_top(top) {}
    // The first element of the walk fills the caller's object, and each later one becomes a new
    // child of the innermost open element. For a holding b and c, b is closed and off the stack
    // before c is added, so the vector may move b without leaving a stale pointer.
    void enterElement(std::string name,
                      std::vector<std::pair<std::string, std::string>> attributes) override {
        XmlElementCopy* e = m_open.empty() ? m_top : &m_open.back()->children.emplace_back();
        e->name = std::move(name);
        e->attributes = std::move(attributes);
        m_open.push_back(e);
    }
    void leaveElement() override { m_open.pop_back(); }

  private:
    XmlElementCopy* m_top;
    // Pointers stay valid: an element's children grow only while it is the
    // innermost open one.
    std::vector<XmlElementCopy*> m_open;
};

}  // namespace

// A missing attribute gives a reference to one static empty string, which stays valid but looks
// the same as an attribute with an empty value. Names match ignoring case here, whereas childCount
// compares them exactly.
const std::string& XmlElementCopy::attribute(std::string_view attributeName) const {
    static const std::string empty;
    for (const auto& [n, v] : attributes)
        if (vplat::gbkEqualsNoCase(n, attributeName))
            return v;
    return empty;
}

int XmlElementCopy::childCount(std::string_view childName) const {
    int n = 0;
    for (const XmlElementCopy& c : children) n += c.name == childName ? 1 : 0;
    return n;
}

// The output is reset before the lookup, so it is empty when the path matches nothing and 0 is
// returned.
int XmlDocument::copyElement(const char* path, XmlElementCopy* out) {
    VLock lock(m_lock);
    *out = XmlElementCopy{};
    const DomNode node = select(path);
    if (!node)
        return 0;
    CopyWalker walker(out);
    node.walkElements(walker);
    return 1;
}

// The visitor runs with the document lock held, so a slow one holds up other threads that use this
// document.
int XmlDocument::visitElements(const char* path, vplat::xml::ElementVisitor& visitor) {
    VLock lock(m_lock);
    const DomNode node = select(path);
    if (!node)
        return 0;
    node.visitElements(visitor);
    return 1;
}

int XmlDocument::exists(const char* path) {
    VLock lock(m_lock);
    return select(path) ? 1 : 0;
}

int XmlDocument::getText(const char* path, std::string& text) {
    VLock lock(m_lock);
    text.clear();
    const DomNode node = select(path);
    if (!node)
        return 0;
    text = node.text();
    return 1;
}

// The buffer is written in both cases: when nothing is found it gets the empty text, and the
// result alone tells that from an empty element.
int XmlDocument::getText(const char* path, char* buffer, size_t size) {
    std::string text;
    const int found = getText(path, text);
    vplat::gbkCopyCut(text, buffer, size);
    return found;
}

int XmlDocument::getAttribute(const char* path, const char* name, std::string& value) {
    VLock lock(m_lock);
    return readAttribute(select(path), name, value);
}

int XmlDocument::getAttribute(const char* path, const char* name, char* buffer, size_t size) {
    std::string value;
    const int found = getAttribute(path, name, value);
    vplat::gbkCopyCut(value, buffer, size);
    return found;
}

// One buffer serves getAttributeText and getCursorAttributeText, so a returned pointer is good
// only until the next call of either that finds its attribute. The () after new zeroes the array,
// and the extra byte ends the text.
const char* XmlDocument::keepText(const std::string& value) {
    m_textBuffer.reset();
    m_textBuffer.reset(new char[value.size() + 1]());
    std::memcpy(m_textBuffer.get(), value.data(), value.size());
    return m_textBuffer.get();
}

const char* XmlDocument::getAttributeText(const char* path, const char* name) {
    VLock lock(m_lock);
    std::string value;
    if (!readAttribute(select(path), name, value))
        return "";
    return keepText(value);
}

int XmlDocument::hasAttribute(const char* path, const char* name) {
    VLock lock(m_lock);
    const DomNode node = select(path);
    return node && findAttribute(node, name) >= 0 ? 1 : 0;
}

// Changes an existing attribute only: a missing one gives 0 and is not created. addAttribute makes
// it first, with an empty value.
int XmlDocument::setAttribute(const char* path, const char* name, const char* value) {
    VLock lock(m_lock);
    DomNode node = select(path);
    if (!node)
        return 0;
    const long i = findAttribute(node, name);
    if (i < 0)
        return 0;
    node.setAttributeValue(i, orEmpty(value));
    return 1;
}

int XmlDocument::setAttributeValue(const char* path, const char* name, const char* value) {
    return setAttribute(path, name, value);
}

int XmlDocument::putAttribute(const char* path, const char* name, const char* value) {
    return setAttribute(path, name, value);
}

int XmlDocument::addAttribute(const char* path, const char* name) {
    VLock lock(m_lock);
    DomNode node = select(path);
    if (!node)
        return 0;
    node.setNamedAttribute(orEmpty(name), "");
    return 1;
}

// A null path means the root element. A path that matches nothing gives an empty node, which
// addElement answers with 0.
DomNode XmlDocument::parentFor(const char* parentPath) const {
    return parentPath ? select(parentPath) : m_root;
}

// The parent is taken by value on purpose: appendChild passes m_current both as parent and as
// added, so with a reference, setting added would redirect textAfter into the new element. On
// failure m_current is emptied, whichever position was to receive the element, so attribute calls
// that follow return 0 rather than change an earlier element.
int XmlDocument::addElement(DomNode parent, const char* name, const char* text,
                            const char* textBefore, const char* textAfter, const DomNode& ref,
                            DomNode& added) {
    if (!parent) {
        m_current = DomNode();
        return 0;
    }
    if (textBefore && *textBefore)
        parent.appendChild(m_dom->createTextNode(textBefore));
    DomNode element;
    try {
        element = parent.insertElement(orEmpty(name), ref);
    } catch (const XmlError&) {
        m_current = DomNode();
        return 0;
    }
    element.setText(orEmpty(text));
    added = element;
    if (textAfter && *textAfter)
        parent.appendChild(m_dom->createTextNode(textAfter));
    return 1;
}

int XmlDocument::addChild(const char* parentPath, const char* name, const char* text,
                          const char* textBefore, const char* textAfter) {
    VLock lock(m_lock);
    return addElement(parentFor(parentPath), name, text, textBefore, textAfter, DomNode(),
                      m_current);
}

int XmlDocument::insertChild(const char* parentPath, const char* name, const char* text,
                             const char* textBefore, const char* textAfter, const char* refPath) {
    VLock lock(m_lock);
    const DomNode parent = parentFor(parentPath);
    // The reference path is resolved from the root, like the parent path, and not from the parent.
    const DomNode ref = parent && refPath ? select(refPath) : DomNode();
    return addElement(parent, name, text, textBefore, textAfter, ref, m_current);
}

// Each call goes one level down, because the new element becomes m_current: after addChild of a,
// appending b and then c gives a/b/c.
int XmlDocument::appendChild(const char* name, const char* text, const char* textBefore,
                             const char* textAfter) {
    VLock lock(m_lock);
    if (!m_current)
        return 0;
    return addElement(m_current, name, text, textBefore, textAfter, DomNode(), m_current);
}

// Adds below m_current without moving it, so b and then c become siblings. setSubAttribute writes
// to the latest of them.
int XmlDocument::appendSubChild(const char* name, const char* text, const char* textBefore,
                                const char* textAfter) {
    VLock lock(m_lock);
    if (!m_current)
        return 0;
    return addElement(m_current, name, text, textBefore, textAfter, DomNode(), m_subCurrent);
}

int XmlDocument::setNodeAttribute(DomNode& node, const char* name, const char* value) {
    if (!node)
        return 0;
    return node.setAttributeNoCase(orEmpty(name), orEmpty(value)) ? 1 : 0;
}

int XmlDocument::setCurrentAttribute(const char* name, const char* value) {
    VLock lock(m_lock);
    return setNodeAttribute(m_current, name, value);
}

int XmlDocument::setCurrentAttributes(const vplat::xml::AttributeNames& names,
                                      const char* const* values) {
    VLock lock(m_lock);
    if (!m_current)
        return 0;
    // These are views of the caller's texts, used only during this call; values must hold one
    // entry per name, and a null entry counts as empty.
    std::vector<std::string_view> texts;
    texts.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) texts.emplace_back(orEmpty(values[i]));
    if (m_current.appendNewAttributes(names, texts.data()))
        return 1;
    // When the names could not be appended in one go, they are set one at a time. A failure does
    // not stop the loop: the remaining names are still tried, and the result is 1 only if each was
    // set.
    int all = 1;
    for (size_t i = 0; i < names.size(); ++i)
        all &= setNodeAttribute(m_current, names.name(i).c_str(), values[i]);
    return all;
}

int XmlDocument::addChildWithAttributes(const char* parentPath, const char* name,
                                        const vplat::xml::AttributeNames& names,
                                        const char* const* values) {
    VLock lock(m_lock);
    // The new element does not become m_current, so setCurrentAttribute after this call returns 0
    // instead of changing an element added earlier.
    m_current = DomNode();
    // The parent found by the last call is kept and used again if selectsAgain accepts it for this
    // path, which spares a lookup when many children go under one parent. Whatever replaces or
    // removes nodes must therefore reset m_appendParent.
    if (!parentPath || !m_appendParent || !m_root.selectsAgain(parentPath, m_appendParent))
        m_appendParent = parentFor(parentPath);
    if (!m_appendParent)
        return 0;
    DomNode element;
    try {
        if (m_appendParent.appendElement(orEmpty(name), names, values))
            return 1;
        // Reached when appendElement declines the one-step way: the element is added bare and gets
        // its attributes one by one below.
        element = m_appendParent.insertElement(orEmpty(name), DomNode());
    } catch (const XmlError&) {
        return 0;
    }
    int all = 1;
    for (size_t i = 0; i < names.size(); ++i)
        all &= setNodeAttribute(element, names.name(i).c_str(), values[i]);
    return all;
}

int XmlDocument::setSubAttribute(const char* name, const char* value) {
    VLock lock(m_lock);
    return setNodeAttribute(m_subCurrent, name, value);
}

int XmlDocument::removeNode(const char* path) {
    VLock lock(m_lock);
    // A removed subtree that a node is held in is kept as a copy.
    m_appendParent = DomNode();
    // A null path means the root element here too, so it empties the whole document.
    DomNode node = parentFor(path);
    if (!node)
        return 0;
    while (node.hasChildNodes()) node.removeChild(node.firstChild());
    // A node without a parent only loses its children, and the result is still 1.
    DomNode parent = node.parentNode();
    if (parent)
        parent.removeChild(node);
    return 1;
}

// The node, its child list and the flag change together; a cursor moved without its list would let
// selectChild pick among another node's children.
void XmlDocument::setCursor(const DomNode& node) {
    m_cursor = node;
    m_cursorChildren = node.childNodes();
    m_hasCursorChildren = true;
}

int XmlDocument::selectNode(const char* path) {
    VLock lock(m_lock);
    const DomNode node = select(path);
    if (!node)
        return 0;
    setCursor(node);
    return 1;
}

// The path starts at m_current, the element last added, and not at the cursor. As in selectNode, a
// path without a match leaves the cursor where it was.
int XmlDocument::selectNodeFromCurrent(const char* path) {
    VLock lock(m_lock);
    if (!m_current)
        return 0;
    const DomNode node = m_current.selectSingleNode(orEmpty(path));
    if (!node)
        return 0;
    setCursor(node);
    return 1;
}

int XmlDocument::selectChild(int n) {
    VLock lock(m_lock);
    try {
        // Positions count from 0: with three children 0 to 2 are accepted, and 3 returns 0 with
        // the cursor unmoved.
        if (!m_hasCursorChildren || n < 0 || n >= m_cursorChildren.length())
            return 0;
        setCursor(m_cursorChildren.item(n));
        return 1;
    } catch (const XmlError&) {
        return 0;
    }
}

int XmlDocument::selectParent() {
    VLock lock(m_lock);
    try {
        if (!m_cursor)
            return 0;
        const DomNode parent = m_cursor.parentNode();
        if (parent) {
            setCursor(parent);
        } else {
            // Stepping up from a node without a parent empties the cursor and still returns 1; it
            // is the next call that returns 0, which ends a loop climbing to the top.
            m_cursor = DomNode();
        }
        return 1;
    } catch (const XmlError&) {
        return 0;
    }
}

int XmlDocument::getChildCount() {
    VLock lock(m_lock);
    // -1 says that no node was selected yet, as opposed to 0 for a selected node without children.
    if (!m_hasCursorChildren)
        return -1;
    return static_cast<int>(m_cursorChildren.length());
}

int XmlDocument::hasChild(const char* name) {
    VLock lock(m_lock);
    if (!m_hasCursorChildren)
        return 0;
    const long count = m_cursorChildren.length();
    for (long i = 0; i < count; ++i) {
        // Looks at direct children of the cursor only, ignoring case, unlike the exact match of
        // childCount.
        if (vplat::gbkEqualsNoCase(m_cursorChildren.item(i).nodeName(), orEmpty(name)))
            return 1;
    }
    return 0;
}

int XmlDocument::getCursorAttribute(const char* name, std::string& value) {
    VLock lock(m_lock);
    return readAttribute(m_cursor, name, value);
}

int XmlDocument::getCursorAttribute(const char* name, char* buffer, size_t size) {
    std::string value;
    const int found = getCursorAttribute(name, value);
    vplat::gbkCopyCut(value, buffer, size);
    return found;
}

// The text lives in the buffer that keepText shares with getAttributeText: copy it before asking
// for the next one. A missing attribute returns a constant empty text and leaves the buffer alone.
const char* XmlDocument::getCursorAttributeText(const char* name) {
    VLock lock(m_lock);
    std::string value;
    if (!readAttribute(m_cursor, name, value))
        return "";
    return keepText(value);
}
