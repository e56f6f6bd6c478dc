/*
 * Hands out the shared cells through which DOM nodes reach a pugixml tree, and keeps them valid
 * when a subtree is removed or moved to another store. A cell owns its store through a shared
 * pointer, while the store's map holds its cells weakly, so a store lives as long as something
 * refers into it and no ownership cycle forms. Removal frees an unreferenced subtree at once and
 * otherwise goes through transplant into a new fragment. Text is recoded on the way when the two
 * stores differ in encoding.
 */
#include "platform/xml/DomStore.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/win32/Gbk.h"
#include "platform/xml/DomFile.h"

namespace vplat::xml::detail {

bool isAscii(std::string_view s) {
    // Where char is signed, a byte such as 0xB0 is negative and would pass the comparison without
    // the cast. Empty text counts as ASCII.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

namespace {

// A node lies in its own subtree, so a cell on top itself is found too.
bool inSubtree(pugi::xml_node n, pugi::xml_node top) {
    for (; n; n = n.parent()) {
        if (n == top)
            return true;
    }
    return false;
}

// Child positions leading from top down to n.
std::vector<int> positionsBelow(pugi::xml_node top, pugi::xml_node n) {
    std::vector<int> path;
    // top must be n or an ancestor of it, or the climb never meets top and does not end;
    // transplant filters with inSubtree first. For the first child of top's third child the climb
    // collects 0, then 2, and the reversal gives {2, 0}.
    for (; n != top; n = n.parent()) {
        int i = 0;
        for (pugi::xml_node s = n.previous_sibling(); s; s = s.previous_sibling()) ++i;
        path.push_back(i);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

pugi::xml_node follow(pugi::xml_node top, const std::vector<int>& path) {
    for (int i : path) {
        top = top.first_child();
        for (int k = 0; k < i; ++k) top = top.next_sibling();
    }
    return top;
}

int attributePosition(pugi::xml_node owner, pugi::xml_attribute a) {
    int i = 0;
    for (pugi::xml_attribute x = owner.first_attribute(); x && x != a; x = x.next_attribute()) ++i;
    return i;
}

pugi::xml_attribute attributeAt(pugi::xml_node owner, int i) {
    pugi::xml_attribute a = owner.first_attribute();
    while (a && i-- > 0) a = a.next_attribute();
    return a;
}

}  // namespace

// One '?' for each character that GBK cannot hold, as the platform's
// conversion of wide text does.
std::string utf8ToGbkText(std::string_view utf8) {
    std::string out;
    if (!recode(utf8, "UTF-8", "GBK", Unconvertible::Question, out))
        return utf8ToGbk(utf8);
    return out;
}

namespace {

std::string recodeText(const char* s, bool toGbk) {
    // ASCII bytes are the same in GBK and UTF-8, so such text needs no conversion.
    if (isAscii(s))
        return s;
    return toGbk ? utf8ToGbkText(s) : gbkToUtf8(s);
}

// Texts of a subtree copied between a GBK store and a UTF-8 store.
void recodeSubtree(pugi::xml_node top, bool toGbk) {
    // Walks in document order without recursion: down to the first child, else up to the nearest
    // node with a next sibling. The climb stops at top, so top's own siblings are never touched.
    pugi::xml_node n = top;
    while (n) {
        if (*n.name())
            n.set_name(recodeText(n.name(), toGbk).c_str());
        if (*n.value())
            n.set_value(recodeText(n.value(), toGbk).c_str());
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            a.set_name(recodeText(a.name(), toGbk).c_str());
            a.set_value(recodeText(a.value(), toGbk).c_str());
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling()) n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
}

}  // namespace

uint64_t Store::nextSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

Cell::~Cell() {
    if (!store)
        return;
    auto it = store->cells.find(key());
    // Only an expired entry is erased, so one that belongs to a live cell under the same key
    // stays.
    if (it != store->cells.end() && it->second.expired())
        store->cells.erase(it);
}

// An attribute cell is keyed by the attribute, not by its element, so both can have cells at once.
const void* Cell::key() const {
    if (attr)
        return attr.internal_object();
    return node.internal_object();
}

DomNode Store::wrap(pugi::xml_node n) {
    if (!n)
        return {};
    // A live cell is reused, so all handles to one node share it and transplant has a single cell
    // to redirect.
    std::weak_ptr<Cell>& slot = cells[n.internal_object()];
    if (std::shared_ptr<Cell> c = slot.lock())
        return DomNode(c);
    auto c = std::make_shared<Cell>();
    c->store = shared_from_this();
    c->node = n;
    slot = c;
    return DomNode(c);
}

DomNode Store::wrap(pugi::xml_attribute a, pugi::xml_node owner) {
    if (!a)
        return {};
    std::weak_ptr<Cell>& slot = cells[a.internal_object()];
    if (std::shared_ptr<Cell> c = slot.lock())
        return DomNode(c);
    auto c = std::make_shared<Cell>();
    c->store = shared_from_this();
    // The owner lets inSubtree find attribute cells, and transplant work out the attribute's
    // position.
    c->node = owner;
    c->attr = a;
    slot = c;
    return DomNode(c);
}

std::string Store::toGbk(const char* treeText) const {
    if (gbk || isAscii(treeText))
        return treeText;
    return utf8ToGbkText(treeText);
}

std::string Store::fromGbk(std::string_view text) const {
    if (gbk || isAscii(text))
        return std::string(text);
    return gbkToUtf8(text);
}

void Store::remove(pugi::xml_node n) {
    ++version;
    const bool referenced = std::any_of(cells.begin(), cells.end(), [&](const auto& entry) {
        std::shared_ptr<Cell> c = entry.second.lock();
        return c && inSubtree(c->node, n);
    });
    // With no cell inside the subtree nothing can reach it any more, so no copy is made.
    if (!referenced) {
        n.parent().remove_child(n);
        ++removals;
        return;
    }
    // The fragment has the same encoding, so nothing is recoded. After the return it is kept alive
    // by the cells moved into it.
    std::shared_ptr<Store> frag = makeFragment(gbk);
    transplant(*this, n, *frag, frag->doc, pugi::xml_node());
}

pugi::xml_node transplant(Store& from, pugi::xml_node src, Store& to, pugi::xml_node parent,
                          pugi::xml_node before) {
    // The last cell leaving `from` may be the last owner of it.
    const std::shared_ptr<Store> keepFrom = from.shared_from_this();
    const std::shared_ptr<Store> keepTo = to.shared_from_this();
    pugi::xml_node copy = before ? parent.insert_copy_before(src, before) : parent.append_copy(src);
    // A refused copy throws before any cell or the source tree has changed.
    if (!copy)
        throw DomError(kErrFail, "The node cannot be inserted here.");
    if (from.gbk != to.gbk)
        recodeSubtree(copy, to.gbk);

    // Cells are gathered first because the loop below erases from the map being walked here; the
    // strong references also keep them alive meanwhile.
    std::vector<std::shared_ptr<Cell>> moving;
    for (const auto& entry : from.cells) {
        std::shared_ptr<Cell> c = entry.second.lock();
        if (c && inSubtree(c->node, src))
            moving.push_back(std::move(c));
    }
    for (const std::shared_ptr<Cell>& c : moving) {
        // The old key comes from the handles replaced below, so the entry must go first.
        from.cells.erase(c->key());
        // The copy has the same shape as src, so child positions find the counterpart of a node
        // even where its names were recoded.
        const pugi::xml_node n = follow(copy, positionsBelow(src, c->node));
        const pugi::xml_attribute a =
            c->attr ? attributeAt(n, attributePosition(c->node, c->attr)) : pugi::xml_attribute();
        c->node = n;
        c->attr = a;
        // The index lists attributes of the source node, which is about to be freed.
        c->index = {};
        c->store = keepTo;
        to.cells[c->key()] = c;
    }
    // The source goes last, since the positions above are read from it.
    src.parent().remove_child(src);
    // Counts one per subtree freed, however many nodes it held.
    ++from.removals;
    ++from.version;
    ++to.version;
    return copy;
}

std::shared_ptr<Store> makeFragment(bool gbk) {
    auto s = std::make_shared<Store>();
    s->gbk = gbk;
    s->fragment = true;
    return s;
}

namespace {

// ASCII bytes of a name: 1 may start it, 2 may follow.
struct NameBytes {
    unsigned char kind[128] = {};
    constexpr NameBytes() {
        for (int c = 0; c < 128; ++c) {
            const bool start =
                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
            const bool more = (c >= '0' && c <= '9') || c == '-' || c == '.';
            // 'A' gets 1, '7' gets 2 and a space gets 0.
            kind[c] = static_cast<unsigned char>((start ? 1 : 0) | (more ? 2 : 0));
        }
    }
};
constexpr NameBytes kNameBytes;

}  // namespace

bool isXmlName(std::string_view name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            // The second byte of a GBK pair can fall in the ASCII range, for example on '[', so it
            // is skipped rather than judged as a character of its own.
            if (isGbkLeadByte(c) && i + 1 < name.size())
                ++i;
            continue;
        }
        const unsigned char k = kNameBytes.kind[c];
        // "a-1" passes, as '-' and '1' may follow a start byte; "1a" fails at its first byte,
        // where only kind 1 will do.
        if (!(k & 1) && !(i > 0 && (k & 2)))
            return false;
    }
    return true;
}

}  // namespace vplat::xml::detail
