#include "platform/xml/DomStore.h"

namespace vplat::xml::detail {

// Every ASCII letter is folded, trail bytes too: names equal to
// vplat::gbkEqualsNoCase stay equal, and the look-ups compare the names
// themselves on a matching hash.
uint64_t foldedNameHash(std::string_view gbk) {
    uint64_t h = gbk.size();
    for (const char ch : gbk) {
        const auto c = static_cast<unsigned char>(ch);
        h = h * 31 + (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return h;
}

Cell::AttributeIndex& Cell::attributes() const {
    if (index.owner != node)
        index = AttributeIndex{node};
    if (!index.listed && !attr) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            index.attrs.push_back(a);
        index.listed = true;
    }
    return index;
}

Cell::AttributeIndex& Cell::hashedAttributes() const {
    AttributeIndex& x = attributes();
    if (!x.hashed) {
        x.hashes.reserve(x.attrs.size());
        for (pugi::xml_attribute a : x.attrs) x.hashes.push_back(nameHash(a));
        x.hashed = true;
    }
    return x;
}

void Cell::appended(pugi::xml_attribute a, uint64_t hash) const {
    AttributeIndex& x = attributes();
    // Elements are mostly built an attribute at a time.
    if (x.attrs.capacity() == 0)
        x.attrs.reserve(16);
    x.attrs.push_back(a);
    if (x.hashed) {
        if (x.hashes.capacity() == 0)
            x.hashes.reserve(16);
        x.hashes.push_back(hash);
    }
}

uint64_t Cell::nameHash(pugi::xml_attribute a) const {
    const char* stored = a.name();
    if (store->gbk || isAscii(stored))
        return foldedNameHash(stored);
    return foldedNameHash(store->toGbk(stored));
}

}  // namespace vplat::xml::detail
