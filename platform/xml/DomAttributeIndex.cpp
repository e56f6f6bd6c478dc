#include "platform/win32/Gbk.h"
#include "platform/xml/DomStore.h"

namespace vplat::xml::detail {

// Folds as vplat::gbkCompareNoCase does: a byte after a lead byte is a trail
// byte and stays as it is.
uint64_t foldedNameHash(std::string_view gbk) {
    uint64_t h = 14695981039346656037ull;
    bool trail = false;
    for (size_t i = 0; i < gbk.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (!trail && c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        h = (h ^ c) * 1099511628211ull;
        trail = !trail && vplat::isGbkLeadByte(c) && i + 1 < gbk.size();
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

void Cell::appended(pugi::xml_attribute a) const {
    AttributeIndex& x = attributes();
    x.attrs.push_back(a);
    if (x.hashed)
        x.hashes.push_back(nameHash(a));
}

uint64_t Cell::nameHash(pugi::xml_attribute a) const {
    const char* stored = a.name();
    if (store->gbk || isAscii(stored))
        return foldedNameHash(stored);
    return foldedNameHash(store->toGbk(stored));
}

}  // namespace vplat::xml::detail
