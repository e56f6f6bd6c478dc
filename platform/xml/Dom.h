// A small XML DOM in the shape the system's XML code was written against: a
// document loaded from and saved to a file, nodes with names, texts, child
// lists and attribute maps, selection by path, and the platform's way of
// failing (operations throw DomError with a 32-bit error code; a load that
// does not parse returns false and leaves a ParseError).
//
// Texts cross this interface as GBK. Files declared GB2312 or GBK keep their
// bytes as they are; files in other encodings are converted on load and
// converted back to their declared encoding on save. The declaration stays.
//
// Paths use the platform's default selection language: a bracketed number is
// an index counted from 0 ("Account[0]" is the first Account child).
//
// Thread safety: the objects of one document (nodes, lists, the document
// itself) are used by one thread at a time; callers that share a document
// hold their own lock around every call.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vplat::xml {

// Error codes carried by DomError and ParseError.
inline constexpr int32_t kErrInvalidPointer = static_cast<int32_t>(0x80004003);
inline constexpr int32_t kErrFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kErrInvalidArg = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kErrAccessDenied = static_cast<int32_t>(0x80070005);
inline constexpr int32_t kErrPathNotFound = static_cast<int32_t>(0x80070003);
inline constexpr int32_t kErrDiskFull = static_cast<int32_t>(0x80070070);
inline constexpr int32_t kErrObjectNotFound = static_cast<int32_t>(0x800C0006);
inline constexpr int32_t kErrSyntax = static_cast<int32_t>(0xC00CE50D);
inline constexpr int32_t kErrEncoding = static_cast<int32_t>(0xC00CE56E);

class DomError : public std::runtime_error {
  public:
    DomError(int32_t code, const std::string& reason) : std::runtime_error(reason), m_code(code) {}
    int32_t code() const { return m_code; }

  private:
    int32_t m_code;
};

// Why the last load failed. code 0 after a successful load.
struct ParseError {
    int32_t code = 0;
    std::string reason;  // GBK
    long line = 0;       // from 1; 0 when the file was not read
    long column = 0;     // from 1
};

enum class NodeType {
    Element,
    Attribute,
    Text,
    CData,
    Comment,
    ProcessingInstruction,
    Declaration,
    DocumentType,
    Document,
};

namespace detail {
struct Cell;
struct Store;
}  // namespace detail

class DomNodeList;

// Receives an element and the elements below it in document order
// (DomNode::walkElements): each element's enter comes before those of its
// children, its leave after them.
class ElementWalker {
  public:
    virtual ~ElementWalker() = default;
    virtual void enterElement(std::string name,
                              std::vector<std::pair<std::string, std::string>> attributes) = 0;
    virtual void leaveElement() = 0;
};

// An element as DomNode::visitElements hands it to a visitor. Its texts are
// GBK and valid during that call only.
class ElementView {
  public:
    explicit ElementView(const detail::Store& store) : m_store(&store) {}
    ElementView(const ElementView&) = delete;
    ElementView& operator=(const ElementView&) = delete;

    std::string_view name() const;
    // values[k] gets the value of the first attribute whose name equals
    // names[k], ASCII letters compared without regard to case
    // (vplat::gbkEqualsNoCase); "" for none. One pass over the attributes,
    // ending once every name is found.
    void attributeValues(std::span<const std::string_view> names, std::string_view* values) const;
    // The number of child elements of that name (letter case counts).
    int childCount(std::string_view name) const;

  private:
    friend class DomNode;
    std::string_view gbkText(const char* treeText) const;

    const detail::Store* m_store;
    const void* m_node = nullptr;  // the pugixml node's data
    // Texts of a UTF-8 tree turned into GBK; a deque keeps them in place.
    mutable std::deque<std::string> m_converted;
};

// Receives an element and the elements below it in document order
// (DomNode::visitElements) without copies. It must not change the document.
class ElementVisitor {
  public:
    virtual ~ElementVisitor() = default;
    // depth 0 is the element the visit starts from. false passes over the
    // element's children.
    virtual bool visitElement(const ElementView& element, int depth) = 0;
};

// Attribute names checked once for many elements (DomNode::appendNewAttributes):
// fit when each is an XML name and none equals another without regard to
// case (vplat::gbkEqualsNoCase). Names in GBK.
class AttributeNames {
  public:
    explicit AttributeNames(std::vector<std::string> names);
    bool fit() const { return m_fit; }
    bool ascii() const { return m_ascii; }
    size_t size() const { return m_names.size(); }
    const std::string& name(size_t i) const { return m_names[i]; }
    // Tells these names from other lists of names (a copy keeps it): no two
    // lists made in the process share one.
    uint64_t serial() const { return m_serial; }

  private:
    std::vector<std::string> m_names;
    bool m_fit = true;
    bool m_ascii = true;
    uint64_t m_serial = 0;
};

// A reference to a node. A default-constructed node is none; every operation
// on none throws DomError(kErrInvalidPointer). A node removed from its tree
// stays usable as a detached node, as do nodes made by DomDocument::create*.
class DomNode {
  public:
    DomNode() = default;
    explicit operator bool() const { return m_cell != nullptr; }
    bool isSameNode(const DomNode& other) const;

    NodeType type() const;
    // "#text", "#comment", "#cdata-section", "#document" for nodes without a name.
    std::string nodeName() const;
    // The text content: a text node's own text, an element's texts and those
    // of all its descendants, an attribute's value.
    std::string text() const;
    // An element loses its children and holds the text alone (nothing for "").
    void setText(std::string_view text);

    // None for the document, for an attribute and for a detached node's top.
    DomNode parentNode() const;
    DomNode firstChild() const;
    bool hasChildNodes() const;
    // The live list: it follows later changes of the children.
    DomNodeList childNodes() const;

    // The child is moved here (from wherever it was, this tree or another);
    // returns the child. Throws kErrFail when this node cannot hold it.
    DomNode appendChild(const DomNode& child);
    // As appendChild, before ref; ref none appends. Throws kErrInvalidArg when
    // ref is not a child of this node.
    DomNode insertBefore(const DomNode& child, const DomNode& ref);
    // A new element of this name made in place, before ref (none appends):
    // the result of createElement and insertBefore without the detached
    // copy between them. Throws as those two do.
    DomNode insertElement(std::string_view name, const DomNode& ref);
    // The child becomes detached; returns it. Throws kErrInvalidArg when it is
    // not a child of this node.
    DomNode removeChild(const DomNode& child);

    // Selection from this node. A path the language rejects throws kErrFail.
    DomNode selectSingleNode(std::string_view path) const;
    // Whether selectSingleNode(path) gives node, told without a walk while
    // the last selection of that path from this node still holds.
    bool selectsAgain(std::string_view path, const DomNode& node) const;
    DomNodeList selectNodes(std::string_view path) const;

    // The attribute map, in document order. Only elements (and the XML
    // declaration) have one; other nodes report 0 attributes.
    bool hasAttributeMap() const;
    long attributeCount() const;
    std::string attributeName(long index) const;
    std::string attributeValue(long index) const;
    void setAttributeValue(long index, std::string_view value);
    // The index of the first attribute whose name equals name, ASCII letters
    // compared without regard to case (vplat::gbkEqualsNoCase); -1 for none,
    // also for a node without an attribute map.
    long findAttributeNoCase(std::string_view name) const;
    // The element with every element below it, in one pass over the tree
    // (texts and comments left out); nothing for a node that is no element.
    void walkElements(ElementWalker& walker) const;
    // The same walk handing out views; nothing for a node that is no element.
    void visitElements(ElementVisitor& visitor) const;
    // Sets a new attribute of exactly this name (replacing the value of one of
    // exactly this name). Throws kErrInvalidPointer for a node without an
    // attribute map and kErrFail for a name that is not an XML name.
    void setNamedAttribute(std::string_view name, std::string_view value);
    // In one pass what setNamedAttribute(name, "") and then a write of value
    // to the attribute findAttributeNoCase(name) finds would do: an attribute
    // of exactly this name is added when there is none, and the first one
    // equal without regard to case gets the value (an exact one after it is
    // left empty). False when no attribute got the value. Throws as
    // setNamedAttribute.
    bool setAttributeNoCase(std::string_view name, std::string_view value);
    // The attributes appended in order with values[i] for names.name(i), as
    // setAttributeNoCase one after the other would leave them, when this
    // element has none yet, the names are fit for it (AttributeNames) and the
    // tree holds them as given (ASCII names, or a tree of GBK texts). False,
    // with nothing changed, for anything else.
    bool appendNewAttributes(const AttributeNames& names, const std::string_view* values);
    // A new last child element of this name holding the attributes names in
    // order with values[i] for names.name(i) (a text ending in a zero;
    // nullptr for an empty one): in one step what insertElement(name, none)
    // and then appendNewAttributes(names, values) leave. Throws
    // as insertElement; false, with nothing changed, for names that
    // appendNewAttributes refuses. Elements appended one after another with
    // the same names share the texts of those names: the first is parsed
    // from a text, after which XPath orders this tree's nodes by walks of
    // it instead of by their places in the file (slower for unions of many).
    bool appendElement(std::string_view name, const AttributeNames& names,
                       const char* const* values);

  private:
    friend class DomDocument;
    friend class DomNodeList;
    friend struct detail::Store;
    explicit DomNode(std::shared_ptr<detail::Cell> cell) : m_cell(std::move(cell)) {}
    const detail::Cell& cell() const;

    std::shared_ptr<detail::Cell> m_cell;
};

// A child list (live) or the result of selectNodes (a snapshot). Entries of a
// snapshot are valid while no node of that tree has been removed since; after
// a removal item() throws kErrFail.
class DomNodeList {
  public:
    DomNodeList() = default;
    long length() const;
    // None for an index out of range.
    DomNode item(long index) const;

  private:
    friend class DomNode;
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
};

class DomDocument {
  public:
    DomDocument();
    ~DomDocument();
    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    // Reads and parses the file (a system path). On success the new tree
    // replaces the old one and true is returned; on failure the document holds
    // no tree and parseError() says why. Nodes of an earlier tree stay valid.
    // With keepFileBytes, a tree parsed from the file's bytes as they stand
    // keeps them: saved while unchanged, it writes them as they were read
    // instead of serialising itself again.
    bool load(std::string_view systemPath, bool keepFileBytes = false);
    const ParseError& parseError() const { return m_error; }
    bool hasTree() const { return m_store != nullptr; }

    // Writes the whole tree in the declared encoding, through a temporary
    // file beside the target that replaces it. Throws DomError when there is
    // no tree (kErrInvalidPointer) or the file cannot be written.
    void save(std::string_view systemPath) const;
    // As save(), except that a file already holding exactly the bytes it
    // would write is left as it stands: for copies kept beside a file.
    void saveCopy(std::string_view systemPath) const;

    // None when there is no tree.
    DomNode documentElement() const;
    DomNode documentNode() const;

    // New detached nodes, in this document's text mode. createElement throws
    // kErrFail for a name that is not an XML name.
    DomNode createElement(std::string_view name);
    DomNode createTextNode(std::string_view text);

  private:
    std::shared_ptr<detail::Store> newFragment() const;
    // The file's bytes for the tree as it stands, made again only after a change.
    const std::string& fileBytes() const;

    std::shared_ptr<detail::Store> m_store;
    ParseError m_error;
    // The bytes of the last save, and the state of the tree they show: a
    // tree saved again unchanged is not written out afresh.
    struct SavedBytes {
        uint64_t serial = 0;
        uint64_t version = 0;
        uint64_t edits = 0;
        std::string bytes;
    };
    mutable SavedBytes m_saved;
};

}  // namespace vplat::xml
