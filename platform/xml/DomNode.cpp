/*
 * Reads, edits and searches a pugixml tree through node handles that share a cell, which names a
 * node or attribute and the store that owns the tree. Names and texts come in and go out as GBK
 * and are converted to the tree's own text on the way. Counters in the store tie the parts
 * together: version rises when children change, edits when contents change, and removals tells
 * whether nodes may be gone. The remembered selection, the element used as a model for the next
 * one, the child lists and the saved file bytes compare these counters before they are used again,
 * so a new kind of edit must raise the right one.
 */
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Gbk.h"
#include "platform/xml/DomStore.h"

namespace vplat::xml {

using detail::Cell;
using detail::Store;

namespace {

bool canHoldChildren(const Cell& c) {
    return !c.attr && (c.node.type() == pugi::node_element || c.node.type() == pugi::node_document);
}

// The kinds that insertBefore accepts as a child. The declaration, the document type and the
// document node itself are refused, so they cannot be moved or added that way.
bool isChildKind(const Cell& c) {
    if (c.attr)
        return false;
    switch (c.node.type()) {
        case pugi::node_element:
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi:
            return true;
        default:
            return false;
    }
}

// Climbs from n towards the document. insertBefore uses it to refuse a move that would make a node
// its own ancestor and cut the branch off from the tree.
bool isAncestorOrSelf(pugi::xml_node a, pugi::xml_node n) {
    for (; n; n = n.parent()) {
        if (n == a)
            return true;
    }
    return false;
}

// Collects text depth first in the tree's encoding, leaving the conversion to the caller, who does
// it once for the whole. <a>x<!--c--><b>y</b>z</a> gives "xyz": comments and instructions add
// nothing.
void appendTexts(pugi::xml_node top, std::string& out) {
    for (pugi::xml_node n = top.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out += n.value();
        else if (n.type() == pugi::node_element)
            appendTexts(n, out);
    }
}

// The sign is tested before the cast, which would turn -1 into a huge index. An attribute cell has
// no attributes of its own, so any index is out of range there.
pugi::xml_attribute attributeAt(const Cell& c, long index) {
    if (index < 0 || c.attr)
        throw DomError(kErrInvalidArg, "The attribute index is out of range.");
    const Cell::AttributeIndex& x = c.attributes();
    if (static_cast<size_t>(index) >= x.attrs.size())
        throw DomError(kErrInvalidArg, "The attribute index is out of range.");
    return x.attrs[static_cast<size_t>(index)];
}

// The hash of an attribute named treeName (in the tree's text).
uint64_t treeNameHash(const Cell& c, const std::string& treeName) {
    // Hashes are taken over GBK text, so that a name from a UTF-8 tree and the same name from a
    // caller give one hash. ASCII bytes are equal in both encodings and skip the conversion.
    return c.store->gbk || detail::isAscii(treeName)
               ? detail::foldedNameHash(treeName)
               : detail::foldedNameHash(c.store->toGbk(treeName.c_str()));
}

// The first attribute named exactly treeName, whose hash is h.
pugi::xml_attribute exactAttribute(const Cell& c, const std::string& treeName, uint64_t h) {
    // The hash ignores case, so "ID" and "Id" share one; the comparison of the names decides. When
    // mayHold says no, the list need not be searched at all.
    const Cell::AttributeIndex& x = c.hashedAttributes();
    if (!x.mayHold(h))
        return {};
    for (size_t i = 0; i < x.attrs.size(); ++i)
        if (x.hashes[i] == h && treeName == x.attrs[i].name())
            return x.attrs[i];
    return {};
}

// Turns the caller's path into a query on the tree's text. A path that does not parse, or one that
// yields a number or string such as count(*), ends in a DomError, so callers see no pugixml
// exception from here.
pugi::xpath_query compile(const Cell& c, std::string_view path) {
    const std::string xp = c.store->fromGbk(detail::toXPath(path));
    try {
        pugi::xpath_query q(xp.c_str());
        if (q.return_type() != pugi::xpath_type_node_set)
            throw DomError(kErrFail, "Expression does not return a DOM node.");
        return q;
    } catch (const pugi::xpath_exception& e) {
        throw DomError(kErrFail, e.what());
    }
}

// For an attribute, XPath needs the owning element as well, or steps such as the parent could not
// be followed.
pugi::xpath_node context(const Cell& c) {
    return c.attr ? pugi::xpath_node(c.attr, c.node) : pugi::xpath_node(c.node);
}

// The elements that the child steps from k on reach from n, in document
// order (a walk depth first), until out holds limit of them.
void walkSteps(pugi::xml_node n, const detail::ChildSteps& steps, size_t k,
               std::vector<pugi::xml_node>& out, size_t limit) {
    const detail::ChildStep& step = steps.step[k];
    // Counts the children that bear the step's name, from 0. With index 1 the first such child is
    // passed over and the second taken, after which the walk returns, as no other child can match.
    // A negative index takes all of them.
    long seen = 0;
    for (pugi::xml_node child = n.first_child(); child && out.size() < limit;
         child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != step.name)
            continue;
        if (step.index >= 0 && seen++ != step.index)
            continue;
        if (k + 1 == steps.count)
            out.push_back(child);
        else
            walkSteps(child, steps, k + 1, out, limit);
        if (step.index >= 0)
            return;
    }
}

// Selection by a path of child steps without XPath; false when the path has
// another form or the node is an attribute.
bool selectByChildSteps(const Cell& c, std::string_view path, std::vector<pugi::xml_node>& out,
                        size_t limit) {
    // Gives up before out is touched, so the caller can go on with XPath and an empty result.
    detail::ChildSteps steps;
    if (c.attr || !detail::parseChildSteps(path, steps))
        return false;
    walkSteps(c.node, steps, 0, out, limit);
    return true;
}

}  // namespace

// The gate for handles that name no node: methods that go through it throw here instead of
// following a null pointer.
const Cell& DomNode::cell() const {
    if (!m_cell)
        throw DomError(kErrInvalidPointer, "Invalid pointer.");
    return *m_cell;
}

// Compares the cells, not the nodes in them, so it depends on wrap giving the same cell for the
// same node. Two empty handles are equal.
bool DomNode::isSameNode(const DomNode& other) const {
    return m_cell == other.m_cell;
}

NodeType DomNode::type() const {
    const Cell& c = cell();
    if (c.attr)
        return NodeType::Attribute;
    switch (c.node.type()) {
        case pugi::node_element:
            return NodeType::Element;
        case pugi::node_pcdata:
            return NodeType::Text;
        case pugi::node_cdata:
            return NodeType::CData;
        case pugi::node_comment:
            return NodeType::Comment;
        case pugi::node_pi:
            return NodeType::ProcessingInstruction;
        case pugi::node_declaration:
            return NodeType::Declaration;
        case pugi::node_doctype:
            return NodeType::DocumentType;
        default:
            return NodeType::Document;
    }
}

std::string DomNode::nodeName() const {
    const Cell& c = cell();
    if (c.attr)
        return c.store->toGbk(c.attr.name());
    switch (c.node.type()) {
        case pugi::node_pcdata:
            return "#text";
        case pugi::node_cdata:
            return "#cdata-section";
        case pugi::node_comment:
            return "#comment";
        case pugi::node_document:
            return "#document";
        case pugi::node_declaration:
            return "xml";
        case pugi::node_doctype: {
            // The value of a document type is all that follows the keyword: for note SYSTEM
            // "note.dtd" the name is "note". The '[' ends a name that an internal subset follows
            // directly.
            std::string v = c.store->toGbk(c.node.value());
            return v.substr(0, v.find_first_of(" \t\r\n["));
        }
        default:
            return c.store->toGbk(c.node.name());
    }
}

std::string DomNode::text() const {
    const Cell& c = cell();
    if (c.attr)
        return c.store->toGbk(c.attr.value());
    switch (c.node.type()) {
        case pugi::node_element:
        case pugi::node_document: {
            std::string out;
            appendTexts(c.node, out);
            return c.store->toGbk(out.c_str());
        }
        case pugi::node_declaration: {
            // A declaration keeps its content as attributes, so the text is put together again,
            // for example version="1.0" encoding="GBK".
            std::string out;
            for (pugi::xml_attribute a = c.node.first_attribute(); a; a = a.next_attribute()) {
                if (!out.empty())
                    out += ' ';
                out = out + a.name() + "=\"" + a.value() + '"';
            }
            return c.store->toGbk(out.c_str());
        }
        case pugi::node_doctype:
            return "";
        default:
            return c.store->toGbk(c.node.value());
    }
}

void DomNode::setText(std::string_view text) {
    const Cell& c = cell();
    const std::string v = c.store->fromGbk(text);
    // Counted before the node type is known. A call that is then refused changes nothing and only
    // makes the next fileBytes build its bytes again.
    ++c.store->edits;
    if (c.attr) {
        pugi::xml_attribute(c.attr).set_value(v.c_str());
        return;
    }
    pugi::xml_node n = c.node;
    switch (n.type()) {
        case pugi::node_element:
            while (n.first_child()) c.store->remove(n.first_child());
            // The old children have gone through the store's remove, as in removeChild, and not
            // straight through pugixml. An empty text leaves the element without any child instead
            // of adding an empty text node.
            if (!v.empty())
                n.append_child(pugi::node_pcdata).set_value(v.c_str());
            // The children changed, so child lists and the remembered selection must not be used
            // again. The other node kinds change only their value and leave version alone.
            ++c.store->version;
            return;
        case pugi::node_pcdata:
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi:
            n.set_value(v.c_str());
            return;
        default:
            throw DomError(kErrFail, "This operation cannot be performed on this node type.");
    }
}

DomNode DomNode::parentNode() const {
    const Cell& c = cell();
    if (c.attr)
        return {};
    pugi::xml_node p = c.node.parent();
    // The document node of a fragment only holds a node that was created and not yet inserted, so
    // the node on top reports no parent.
    if (!p || (c.store->fragment && p.type() == pugi::node_document))
        return {};
    return c.store->wrap(p);
}

DomNode DomNode::firstChild() const {
    const Cell& c = cell();
    if (c.attr)
        return {};
    return c.store->wrap(c.node.first_child());
}

bool DomNode::hasChildNodes() const {
    const Cell& c = cell();
    return !c.attr && c.node.first_child();
}

DomNode DomNode::appendChild(const DomNode& child) {
    return insertBefore(child, DomNode());
}

namespace {

void checkInsertPosition(const Cell& p, const Cell& r) {
    // The stores are compared as well as the parent, since a reference node from another tree is
    // no position in this one.
    if (r.attr || r.store != p.store || r.node.parent() != p.node)
        throw DomError(kErrInvalidArg,
                       "Insert position node must be a child of the node to insert under.");
}

// An element coming under the document node must be its only one.
void checkSingleRoot(const Cell& p, pugi::xml_node coming) {
    if (p.node.type() != pugi::node_document)
        return;
    // With coming set to the present root, a move of that root within the document passes. A null
    // coming stands for an element still to be made, which any existing root rules out.
    const pugi::xml_node root =
        p.node.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (root && root != coming)
        throw DomError(kErrFail, "Only one top level element is allowed in an XML document.");
}

}  // namespace

DomNode DomNode::insertBefore(const DomNode& child, const DomNode& ref) {
    const Cell& p = cell();
    const Cell& c = child.cell();
    // All the checks come before the first change, so a refused insertion leaves both trees as
    // they were.
    if (!canHoldChildren(p) || !isChildKind(c))
        throw DomError(kErrFail, "This operation cannot be performed with a node of this type.");
    pugi::xml_node before;
    if (ref) {
        const Cell& r = ref.cell();
        checkInsertPosition(p, r);
        // Putting a node before itself is no change, and pugixml would refuse the move, so the
        // call ends here with success.
        if (&r == &c)
            return child;
        before = r.node;
    }
    // Only nodes of the same store can be related, so the climb is spared for a node that comes
    // from another one.
    if (c.store == p.store && isAncestorOrSelf(c.node, p.node))
        throw DomError(kErrFail, "A node cannot be inserted below itself.");
    if (c.node.type() == pugi::node_element)
        checkSingleRoot(p, c.node);
    if (c.store == p.store) {
        // pugixml moves nodes only within one document, and the moved node stays the same node. A
        // child from another store must go through transplant, which gets the cells' stores and
        // nodes and the position; a null before means the end.
        pugi::xml_node parent = p.node;
        const pugi::xml_node moved =
            before ? parent.insert_move_before(c.node, before) : parent.append_move(c.node);
        if (!moved)
            throw DomError(kErrFail, "The node cannot be inserted here.");
        ++p.store->version;
    } else {
        detail::transplant(*c.store, c.node, *p.store, p.node, before);
    }
    return child;
}

// Does the work of createElement and insertBefore in one step: the element is made directly in
// this tree, so no fragment and no transplant are needed. An empty ref puts it at the end.
DomNode DomNode::insertElement(std::string_view name, const DomNode& ref) {
    if (!detail::isXmlName(name))
        throw DomError(kErrFail, "The element name is not a valid XML name.");
    const Cell& p = cell();
    if (!canHoldChildren(p))
        throw DomError(kErrFail, "This operation cannot be performed with a node of this type.");
    pugi::xml_node before;
    if (ref) {
        checkInsertPosition(p, ref.cell());
        before = ref.cell().node;
    }
    checkSingleRoot(p, pugi::xml_node());
    pugi::xml_node parent = p.node;
    pugi::xml_node n = before ? parent.insert_child_before(pugi::node_element, before)
                              : parent.append_child(pugi::node_element);
    if (!n)
        throw DomError(kErrFail, "The node cannot be inserted here.");
    n.set_name(p.store->fromGbk(name).c_str());
    ++p.store->version;
    return p.store->wrap(n);
}

DomNode DomNode::removeChild(const DomNode& child) {
    const Cell& p = cell();
    const Cell& c = child.cell();
    // Only a direct child can be removed; a deeper descendant is refused. The caller gets its own
    // handle back.
    if (p.attr || c.attr || c.store != p.store || c.node.parent() != p.node)
        throw DomError(kErrInvalidArg, "The node to be removed is not a child of this node.");
    p.store->remove(c.node);
    return child;
}

DomNode DomNode::selectSingleNode(std::string_view path) const {
    const Cell& c = cell();
    // One selection is remembered per store, valid while version, starting node and path are the
    // same. Child steps depend only on element names and positions, so changes counted in edits
    // alone do not spoil it. A search that found nothing is remembered too.
    Store::ChildStepSelection& last = c.store->lastSelection;
    // Elements are often added one by one under a node found by the same
    // path each time.
    if (!c.attr && last.version == c.store->version && last.context == c.node && last.path == path)
        return c.store->wrap(last.found);
    std::vector<pugi::xml_node> found;
    if (selectByChildSteps(c, path, found, 1)) {
        last.context = c.node;
        last.path = path;
        last.found = found.empty() ? pugi::xml_node() : found[0];
        last.version = c.store->version;
        return c.store->wrap(last.found);
    }
    // XPath results are not remembered: a condition may look at attribute values, and changing
    // those raises edits but not version.
    const pugi::xpath_query q = compile(c, path);
    pugi::xpath_node r;
    try {
        r = q.evaluate_node(context(c));
    } catch (const pugi::xpath_exception& e) {
        throw DomError(kErrFail, e.what());
    }
    // An attribute is wrapped together with its owning element.
    if (r.attribute())
        return c.store->wrap(r.attribute(), r.parent());
    return c.store->wrap(r.node());
}

// Tells whether the path still leads to node. While the remembered selection applies, the answer
// comes from comparing the nodes alone, with no handle made; otherwise the selection is done in
// full, which may also renew what is remembered.
bool DomNode::selectsAgain(std::string_view path, const DomNode& node) const {
    const Cell& c = cell();
    const Store::ChildStepSelection& last = c.store->lastSelection;
    if (c.attr || last.version != c.store->version || last.context != c.node || last.path != path)
        return selectSingleNode(path).isSameNode(node);
    if (!node)
        return !last.found;
    const Cell& n = node.cell();
    return !n.attr && n.store == c.store && n.node == last.found;
}

bool DomNode::hasAttributeMap() const {
    const Cell& c = cell();
    return !c.attr &&
           (c.node.type() == pugi::node_element || c.node.type() == pugi::node_declaration);
}

long DomNode::attributeCount() const {
    const Cell& c = cell();
    if (c.attr)
        return 0;
    return static_cast<long>(c.attributes().attrs.size());
}

std::string DomNode::attributeName(long index) const {
    const Cell& c = cell();
    return c.store->toGbk(attributeAt(c, index).name());
}

std::string DomNode::attributeValue(long index) const {
    const Cell& c = cell();
    return c.store->toGbk(attributeAt(c, index).value());
}

long DomNode::findAttributeNoCase(std::string_view name) const {
    const Cell& c = cell();
    if (c.attr)
        return -1;
    // The result is the first match in the element's order and serves as index for attributeName
    // and attributeValue. Equal hashes only pick the candidates; the names themselves are still
    // compared.
    const uint64_t h = detail::foldedNameHash(name);
    const Cell::AttributeIndex& x = c.hashedAttributes();
    if (!x.mayHold(h))
        return -1;
    for (size_t i = 0; i < x.attrs.size(); ++i) {
        if (x.hashes[i] != h)
            continue;
        // Names are compared as stored when they are already GBK; only others
        // are converted.
        const char* stored = x.attrs[i].name();
        const bool asStored = c.store->gbk || detail::isAscii(stored);
        if (asStored ? vplat::gbkEqualsNoCase(stored, name)
                     : vplat::gbkEqualsNoCase(c.store->toGbk(stored), name))
            return static_cast<long>(i);
    }
    return -1;
}

namespace {

// Reports an element with its attributes, then its child elements, then its end: <a><b/></a> gives
// enter a, enter b, leave b, leave a. The next sibling is read after a child's walk, so the tree
// must keep its shape while the walker runs.
void walkFrom(const Store& store, pugi::xml_node n, ElementWalker& walker) {
    std::vector<std::pair<std::string, std::string>> attributes;
    size_t count = 0;
    // Counted first so that the vector allocates its room once.
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ++count;
    attributes.reserve(count);
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        attributes.emplace_back(store.toGbk(a.name()), store.toGbk(a.value()));
    walker.enterElement(store.toGbk(n.name()), std::move(attributes));
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            walkFrom(store, c, walker);
    walker.leaveElement();
}

}  // namespace

void DomNode::walkElements(ElementWalker& walker) const {
    const Cell& c = cell();
    if (!c.attr && c.node.type() == pugi::node_element)
        walkFrom(*c.store, c.node, walker);
}

void DomNode::setAttributeValue(long index, std::string_view value) {
    const Cell& c = cell();
    // A bad index throws before anything is counted. Only the value changes, so the element's list
    // of names and hashes stays right.
    attributeAt(c, index).set_value(c.store->fromGbk(value).c_str());
    ++c.store->edits;
}

void DomNode::setNamedAttribute(std::string_view name, std::string_view value) {
    if (!hasAttributeMap())
        throw DomError(kErrInvalidPointer, "Invalid pointer.");
    if (!detail::isXmlName(name))
        throw DomError(kErrFail, "The attribute name is not a valid XML name.");
    const Cell& c = cell();
    const std::string n = c.store->fromGbk(name);
    // The match is exact: setting "Id" on an element that has only "ID" adds a second attribute.
    // setAttributeNoCase treats that case differently.
    const uint64_t h = treeNameHash(c, n);
    pugi::xml_attribute a = exactAttribute(c, n, h);
    if (!a) {
        a = pugi::xml_node(c.node).append_attribute(n.c_str());
        // The list of attributes must learn of the new one, or later look-ups would go by the old
        // names and hashes.
        if (a)
            c.appended(a, h);
    }
    a.set_value(c.store->fromGbk(value).c_str());
    ++c.store->edits;
}

namespace {

// Whether an attribute named stored (in the tree's text) equals the GBK name
// without regard to case; only names that are not GBK already are converted.
bool equalsNoCase(const Cell& c, const char* stored, std::string_view name) {
    return c.store->gbk || detail::isAscii(stored)
               ? vplat::gbkEqualsNoCase(stored, name)
               : vplat::gbkEqualsNoCase(c.store->toGbk(stored), name);
}

}  // namespace

bool DomNode::setAttributeNoCase(std::string_view name, std::string_view value) {
    if (!hasAttributeMap())
        throw DomError(kErrInvalidPointer, "Invalid pointer.");
    if (!detail::isXmlName(name))
        throw DomError(kErrFail, "The attribute name is not a valid XML name.");
    const Cell& c = cell();
    // The value goes to the first attribute that matches without regard to case, yet one with the
    // exact name exists afterwards too, empty if it is another. With ID="1" and a call for "id"
    // and "5", id is appended empty and ID gets the value: ID="5" id="". With both present, id is
    // emptied and ID set in the same way.
    const std::string treeName = c.store->fromGbk(name);
    // A GBK tree holds the name as given, which then equals itself.
    const bool asGiven = c.store->gbk || detail::isAscii(name);
    const uint64_t foldedHash = detail::foldedNameHash(name);
    // The two hashes can differ only when the name was converted for the tree and does not come
    // back from it unchanged.
    const uint64_t exactHash = asGiven ? foldedHash : treeNameHash(c, treeName);
    const Cell::AttributeIndex& x = c.hashedAttributes();
    ++c.store->edits;
    // The filter spares the walk for a name new to the element.
    pugi::xml_attribute exact, folded;
    bool foundExact = false, foundFolded = false;
    bool seekExact = x.mayHold(exactHash), seekFolded = x.mayHold(foldedHash);
    // One pass looks for both attributes and stops when neither is sought any more. The same
    // attribute may answer both searches.
    for (size_t i = 0; i < x.attrs.size() && (seekExact || seekFolded); ++i) {
        const uint64_t h = x.hashes[i];
        if (h != exactHash && h != foldedHash)
            continue;
        const char* stored = x.attrs[i].name();
        if (seekExact && h == exactHash && treeName == stored) {
            exact = x.attrs[i];
            seekExact = false;
            foundExact = true;
        }
        if (seekFolded && h == foldedHash && equalsNoCase(c, stored, name)) {
            folded = x.attrs[i];
            seekFolded = false;
            foundFolded = true;
        }
    }
    if (!foundExact) {
        exact = pugi::xml_node(c.node).append_attribute(treeName.c_str());
        if (!exact)
            return false;
        c.appended(exact, exactHash);
        // The new attribute also takes the value if nothing matched before, provided its name
        // still equals the given one after conversion. If it does not, the call returns false
        // although the attribute was added.
        if (!foundFolded && (asGiven || equalsNoCase(c, exact.name(), name))) {
            folded = exact;
            foundFolded = true;
        }
    } else if (exact != folded) {
        exact.set_value("");
    }
    if (!foundFolded)
        return false;
    // A newly added attribute is empty already, so an empty value need not be written to it.
    if (foundExact || folded != exact || !value.empty())
        folded.set_value(c.store->fromGbk(value).c_str());
    return true;
}

AttributeNames::AttributeNames(std::vector<std::string> names) : m_names(std::move(names)) {
    // Each construction takes a new number, so appendElement can compare one integer instead of a
    // list of names. The counter is atomic because lists may be made in several threads.
    static std::atomic<uint64_t> lastSerial{0};
    m_serial = ++lastSerial;
    // Equal names have equal folded hashes; those are compared as the
    // look-up compares.
    std::vector<uint64_t> hashes;
    Cell::AttributeIndex filter;
    for (const std::string& n : m_names) {
        m_ascii = m_ascii && detail::isAscii(n);
        const uint64_t h = detail::foldedNameHash(n);
        bool repeated = false;
        // The filter rules out most repetitions by hash, so the earlier names are searched only on
        // a possible hit. "Id" and "ID" count as repeated and make the list unfit.
        if (filter.mayHold(h))
            for (size_t k = 0; k < hashes.size() && !repeated; ++k)
                repeated = hashes[k] == h && vplat::gbkEqualsNoCase(m_names[k], n);
        m_fit = m_fit && detail::isXmlName(n) && !repeated;
        hashes.push_back(h);
        filter.note(h);
    }
}

bool DomNode::appendNewAttributes(const AttributeNames& names, const std::string_view* values) {
    const Cell& c = cell();
    // The names are appended as they are, which is right only in a GBK tree or for ASCII names.
    // With no attribute present and no name repeated in the list, no duplicates can arise. A false
    // result means that nothing was changed.
    if (!names.fit() || !(c.store->gbk || names.ascii()) || !hasAttributeMap() ||
        c.node.first_attribute())
        return false;
    pugi::xml_node n = c.node;
    for (size_t i = 0; i < names.size(); ++i) {
        pugi::xml_attribute a = n.append_attribute(names.name(i).c_str());
        if (!values[i].empty())
            a.set_value(c.store->fromGbk(values[i]).c_str());
    }
    // Listed afresh when next asked for.
    c.index = Cell::AttributeIndex{};
    ++c.store->edits;
    return true;
}

namespace {

// The element appendElement made last, when the next one can be its copy:
// still in the tree (nothing freed since), with the same names (the DOM
// never renames or removes an attribute and appends them at the end, so the
// last one tells) and nothing below it. None otherwise.
pugi::xml_node lastAppended(const Store& s, std::string_view treeName,
                            const AttributeNames& names) {
    const Store::AppendedElement& last = s.lastAppended;
    // The order of the tests matters: removals is compared before last.node is read, since after a
    // removal that node may no longer exist.
    if (last.names != names.serial() || last.removals != s.removals || !last.node ||
        last.node.first_child() || last.node.last_attribute() != last.lastAttribute ||
        treeName != last.node.name())
        return {};
    return last.node;
}

// A new element with the names and empty values, parsed from a text: its
// name texts lie in the buffer the document keeps, which copies share;
// texts set one by one would be allocated for each element. The names are
// ASCII XML names, so they need no escape.
pugi::xml_node parsedElement(pugi::xml_node parent, const std::string& treeName,
                             const AttributeNames& names) {
    // For "row" with the names id and name the text is <row id="" name=""/>. It is appended after
    // the existing children, so the last child is the new element; a failed parse gives a null
    // node, which appendElement reports.
    std::string text = "<" + treeName;
    for (size_t i = 0; i < names.size(); ++i) text += " " + names.name(i) + "=\"\"";
    text += "/>";
    const pugi::xml_parse_result r =
        parent.append_buffer(text.data(), text.size(), pugi::parse_minimal, pugi::encoding_utf8);
    return r ? parent.last_child() : pugi::xml_node();
}

// Bit i set for a value i that is not empty; every bit for more than 64
// values.
uint64_t filledValues(const char* const* values, size_t count) {
    if (count > 64)
        return ~uint64_t{0};
    uint64_t filled = 0;
    // A null pointer counts as empty: "5", null, "x" gives bits 0 and 2, that is 5.
    for (size_t i = 0; i < count; ++i) filled |= values[i] && *values[i] ? uint64_t{1} << i : 0;
    return filled;
}

void setTreeValue(const Store& s, pugi::xml_attribute a, const char* value) {
    // A string_view must not be made from a null pointer, so null becomes the empty text. A value
    // the attribute already has is not written again, which leaves a text shared with the model
    // shared.
    const std::string_view v = value ? value : "";
    if (v.empty() ? !*a.value() : v == a.value())
        return;
    if (s.gbk || detail::isAscii(v))
        a.set_value(v.data(), v.size());
    else
        a.set_value(s.fromGbk(v).c_str());
}

// The way for element or attribute names that are not ASCII. The attribute names are not
// converted; appendElement has made sure that the tree is GBK or that they are ASCII.
pugi::xml_node newElement(pugi::xml_node parent, const std::string& treeName,
                          const AttributeNames& names) {
    pugi::xml_node n = parent.append_child(pugi::node_element);
    if (!n)
        return n;
    n.set_name(treeName.c_str());
    for (size_t i = 0; i < names.size(); ++i) n.append_attribute(names.name(i).c_str());
    return n;
}

}  // namespace

bool DomNode::appendElement(std::string_view name, const AttributeNames& names,
                            const char* const* values) {
    // The model bears a name checked when it was made, and names that fit.
    pugi::xml_node model;
    // m_cell is tested directly because cell() would throw here, and a bad name is to be reported
    // before an empty handle. In a GBK tree, or for an ASCII name, the given bytes equal those in
    // the tree and can be compared as they are.
    if (m_cell && (m_cell->store->gbk || detail::isAscii(name)))
        model = lastAppended(*m_cell->store, name, names);
    if (!model && !detail::isXmlName(name))
        throw DomError(kErrFail, "The element name is not a valid XML name.");
    const Cell& p = cell();
    if (!canHoldChildren(p))
        throw DomError(kErrFail, "This operation cannot be performed with a node of this type.");
    checkSingleRoot(p, pugi::xml_node());
    Store& s = *p.store;
    // Returned before anything is added, so the caller can still build the element another way.
    if (!model && (!names.fit() || !(s.gbk || names.ascii())))
        return false;
    pugi::xml_node parent = p.node;
    pugi::xml_node n;
    // Bits of the values the new element may hold wrongly (filledValues).
    uint64_t differing = ~uint64_t{0};
    if (model) {
        // The copy brings names and values along. If the last element had "1", "", "3", its filled
        // bits are 5; for new values "", "2", "" the bits are 2, and together 7, so all three are
        // looked at. After any edit in between, the model's values are unknown and differing keeps
        // all its bits.
        n = parent.append_copy(model);
        // Unedited since, the model holds the values it was given.
        if (s.lastAppended.edits == s.edits)
            differing = s.lastAppended.filled;
    } else {
        const std::string treeName = s.fromGbk(name);
        n = names.ascii() && detail::isAscii(treeName) ? parsedElement(parent, treeName, names)
                                                       : newElement(parent, treeName, names);
        // A newly made element has only empty values, so just the filled ones need setting.
        differing = 0;
    }
    if (!n)
        throw DomError(kErrFail, "The node cannot be inserted here.");
    const uint64_t filled = filledValues(values, names.size());
    differing |= filled;
    // The attributes are walked only as far as the last value to set.
    pugi::xml_attribute a = n.first_attribute();
    for (size_t i = 0; a && i < names.size(); ++i, a = a.next_attribute()) {
        // All bits set is tested first, because more than 64 values always give that, and a shift
        // by 64 or more would be undefined. Once no bit is left at i or above, the rest is right
        // already.
        if (differing == ~uint64_t{0} || (differing >> i & 1))
            setTreeValue(s, a, values[i]);
        else if (differing >> i == 0)
            break;
    }
    // An element added below the node last found lies one level deeper than the path reaches, so
    // it cannot change that selection. This must be worked out before version rises; the selection
    // is then marked current again, which keeps repeated appends under one parent quick.
    const bool keepsSelection =
        s.lastSelection.version == s.version && s.lastSelection.found == parent;
    ++s.version;
    ++s.edits;
    if (keepsSelection)
        s.lastSelection.version = s.version;
    // Recorded after the counters have risen, so that the next call finds edits equal if nothing
    // else was changed.
    s.lastAppended = {names.serial(), n, n.last_attribute(), s.removals, s.edits, filled};
    return true;
}

// Lists.

struct DomNodeList::Impl {
    // A live child list.
    std::shared_ptr<Cell> parent;
    // A list with a parent is live and uses these fields; one without is a snapshot and uses those
    // further down. They are mutable because the const methods fill them in, and -1 means not
    // known.
    mutable const Store* cachedStore = nullptr;
    mutable uint64_t cachedVersion = 0;
    mutable long cachedLength = -1;
    mutable long cachedIndex = -1;
    mutable pugi::xml_node cachedNode;
    // A snapshot.
    std::shared_ptr<Store> store;
    pugi::xpath_node_set set;
    // The store's count when the snapshot was taken. A different count later means that nodes in
    // the set may be gone.
    uint64_t removals = 0;

    // Child lists are walked by index in loops; the cache keeps that linear.
    void revalidate() const {
        // The store is compared too, since the parent may come under another store, whose version
        // could happen to be the same number.
        if (cachedStore != parent->store.get() || cachedVersion != parent->store->version) {
            cachedStore = parent->store.get();
            cachedVersion = parent->store->version;
            cachedLength = -1;
            cachedIndex = -1;
        }
    }
};

DomNodeList DomNode::childNodes() const {
    cell();  // none throws
    auto impl = std::make_shared<DomNodeList::Impl>();
    impl->parent = m_cell;
    DomNodeList list;
    list.m_impl = std::move(impl);
    return list;
}

DomNodeList DomNode::selectNodes(std::string_view path) const {
    const Cell& c = cell();
    auto impl = std::make_shared<DomNodeList::Impl>();
    std::vector<pugi::xml_node> found;
    if (selectByChildSteps(c, path, found, SIZE_MAX)) {
        // The walk delivers document order, so the set is declared sorted as it stands; an XPath
        // result may come in any order and is sorted below.
        std::vector<pugi::xpath_node> nodes(found.begin(), found.end());
        impl->set = pugi::xpath_node_set(nodes.data(), nodes.data() + nodes.size(),
                                         pugi::xpath_node_set::type_sorted);
    } else {
        const pugi::xpath_query q = compile(c, path);
        try {
            impl->set = q.evaluate_node_set(context(c));
        } catch (const pugi::xpath_exception& e) {
            throw DomError(kErrFail, e.what());
        }
        impl->set.sort();
    }
    // Holding the store keeps the tree alive for as long as the list exists, even if the document
    // loads another file.
    impl->store = c.store;
    impl->removals = c.store->removals;
    DomNodeList list;
    list.m_impl = std::move(impl);
    return list;
}

long DomNodeList::length() const {
    if (!m_impl)
        return 0;
    const Impl& m = *m_impl;
    if (!m.parent)
        return static_cast<long>(m.set.size());
    if (m.parent->attr)
        return 0;
    m.revalidate();
    // Counted once for each state of the children, so a loop that asks for the length every time
    // does not count again.
    if (m.cachedLength < 0) {
        long n = 0;
        for (pugi::xml_node x = m.parent->node.first_child(); x; x = x.next_sibling()) ++n;
        m.cachedLength = n;
    }
    return m.cachedLength;
}

DomNode DomNodeList::item(long index) const {
    if (!m_impl || index < 0)
        return {};
    const Impl& m = *m_impl;
    if (!m.parent) {
        // Any removal in the store makes the snapshot stale, even one far from its nodes, because
        // single nodes are not tracked. Insertions do not matter: the list keeps what was found.
        if (m.store->removals != m.removals)
            throw DomError(kErrFail, "The node list is out of date.");
        if (static_cast<size_t>(index) >= m.set.size())
            return {};
        const pugi::xpath_node& x = m.set[static_cast<size_t>(index)];
        if (x.attribute())
            return m.store->wrap(x.attribute(), x.parent());
        return m.store->wrap(x.node());
    }
    if (m.parent->attr)
        return {};
    m.revalidate();
    pugi::xml_node n;
    long i = 0;
    // Goes on from the last item when the index is not smaller, so reading 0, 1, 2 and so on costs
    // one step each. A smaller index starts again at the first child.
    if (m.cachedIndex >= 0 && m.cachedIndex <= index) {
        n = m.cachedNode;
        i = m.cachedIndex;
    } else {
        n = m.parent->node.first_child();
    }
    for (; n && i < index; ++i) n = n.next_sibling();
    // An index past the end gives an empty handle and leaves the remembered position as it was.
    if (!n)
        return {};
    m.cachedIndex = index;
    m.cachedNode = n;
    return m.parent->store->wrap(n);
}

}  // namespace vplat::xml
