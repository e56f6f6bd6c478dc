// Inside the DOM: a store is one pugixml document (a loaded tree, or a
// fragment holding one detached node); a cell is what a DomNode refers to.
// pugixml frees a node when it leaves its tree and cannot move nodes between
// documents, so a node that leaves a store while a DomNode still refers to it
// is copied into the other store and its cells are pointed at the copy.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xml/Dom.h"

namespace vplat::xml::detail {

struct Cell {
    std::shared_ptr<Store> store;
    pugi::xml_node node;       // the node, or the element of an attribute
    pugi::xml_attribute attr;  // set for an attribute node
    // The element's attributes in order, with a hash of each name folded as
    // the case-blind look-up compares, so that walks by index and look-ups by
    // name do not walk the list each time. The DOM only ever appends
    // attributes and never renames one, so the index holds while the cell
    // refers to the same node (owner).
    struct AttributeIndex {
        pugi::xml_node owner;
        bool listed = false;
        bool hashed = false;
        std::vector<pugi::xml_attribute> attrs;
        std::vector<uint64_t> hashes;  // of each of attrs, once hashed
        // Two bits per hash: a hash with a clear bit is none of hashes, so
        // that a name new to the element is known without a walk.
        uint64_t seen[4] = {};
        void note(uint64_t hash);
        bool mayHold(uint64_t hash) const;
    };
    mutable AttributeIndex index;
    ~Cell();
    // The index, listed afresh when the cell now refers to another node.
    AttributeIndex& attributes() const;
    // As attributes(), with every name hashed.
    AttributeIndex& hashedAttributes() const;
    // Records an attribute just appended to the node, with its nameHash.
    void appended(pugi::xml_attribute a, uint64_t hash) const;
    uint64_t nameHash(pugi::xml_attribute a) const;
    const void* key() const;
};

struct Store : std::enable_shared_from_this<Store> {
    pugi::xml_document doc;
    bool gbk = false;       // texts are GBK bytes as read; otherwise UTF-8
    bool fragment = false;  // holds a detached node under its document node
    // How the tree goes to disk: "" UTF-8 (or GBK bytes as they are when gbk),
    // else the iconv name of the declared encoding.
    std::string fileCharset;
    bool bom = false;
    uint64_t removals = 0;  // nodes freed so far; snapshots of nodes check it
    uint64_t version = 0;   // bumped by every change of structure; child lists cache by it
    uint64_t edits = 0;     // bumped by every change of a name, text or value
    const uint64_t serial = nextSerial();  // no two stores of a process share one
    static uint64_t nextSerial();
    std::unordered_map<const void*, std::weak_ptr<Cell>> cells;

    // The element DomNode::appendElement made last, with the serial of its
    // names, its last attribute, the removals and edits after it and which
    // of its values were not empty (bit i for value i; all set for more than
    // 64). The next one made with the same names is a copy of it, which
    // shares the name texts instead of allocating them.
    struct AppendedElement {
        uint64_t names = 0;
        pugi::xml_node node;
        pugi::xml_attribute lastAttribute;
        uint64_t removals = 0;
        uint64_t edits = 0;
        uint64_t filled = 0;
    };
    AppendedElement lastAppended;
    // The last selection by child steps from the context node. It holds
    // while the structure is as it was then (version); appendElement under
    // the node found keeps it, as a child of that node changes no step to it.
    struct ChildStepSelection {
        pugi::xml_node context;
        std::string path;
        pugi::xml_node found;
        uint64_t version = 0;
    };
    ChildStepSelection lastSelection;

    DomNode wrap(pugi::xml_node n);
    DomNode wrap(pugi::xml_attribute a, pugi::xml_node owner);

    // Texts of the tree to and from GBK.
    std::string toGbk(const char* treeText) const;
    std::string fromGbk(std::string_view gbk) const;

    // Takes n out of this tree and frees it; a node of it that a cell refers
    // to lives on, copied into a fragment.
    void remove(pugi::xml_node n);
};

// Moves src (of store from) under parent (of store to), before `before` or at
// the end. Returns the node in its new place; cells follow it.
pugi::xml_node transplant(Store& from, pugi::xml_node src, Store& to, pugi::xml_node parent,
                          pugi::xml_node before);

std::shared_ptr<Store> makeFragment(bool gbk);

bool isXmlName(std::string_view name);
bool isAscii(std::string_view s);
std::string utf8ToGbkText(std::string_view utf8);
// A hash of a GBK name that is equal for names vplat::gbkEqualsNoCase finds
// equal.
uint64_t foldedNameHash(std::string_view gbk);

// Turns a path of the selection language (indexes from 0) into XPath 1.0.
std::string toXPath(std::string_view path);

// The common form of path, child steps by an ASCII element name each with
// an optional index ("AddressBook[0]/Folder[2]/Address"), which selection
// walks without compiling XPath. index is -1 for a step without one.
struct ChildStep {
    std::string_view name;
    long index = -1;
};
struct ChildSteps {
    static constexpr size_t kMax = 8;
    ChildStep step[kMax];
    size_t count = 0;
};
// False for any other path (those go through XPath).
bool parseChildSteps(std::string_view path, ChildSteps& out);

}  // namespace vplat::xml::detail
