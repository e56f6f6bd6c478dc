#include <utility>

#include "platform/xml/DomStore.h"

namespace vplat::xml::detail {

namespace {

struct FoldTable {
    unsigned char to[256];
    constexpr FoldTable() : to() {
        for (int c = 0; c < 256; ++c)
            to[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
};
constexpr FoldTable kFold;

}  // namespace

// Every ASCII letter is folded, trail bytes too: names equal to
// vplat::gbkEqualsNoCase stay equal, and the look-ups compare the names
// themselves on a matching hash.
uint64_t foldedNameHash(std::string_view gbk) {
    uint64_t h = gbk.size();
    for (const char ch : gbk) h = h * 31 + kFold.to[static_cast<unsigned char>(ch)];
    return h;
}

namespace {

// The two filter bits of a hash, from its mixed high bits.
std::pair<unsigned, unsigned> filterBits(uint64_t hash) {
    const uint64_t m = hash * 0x9E3779B97F4A7C15ull;
    return {static_cast<unsigned>(m >> 56), static_cast<unsigned>((m >> 48) & 0xFF)};
}

}  // namespace

void Cell::AttributeIndex::note(uint64_t hash) {
    const auto [a, b] = filterBits(hash);
    seen[a >> 6] |= uint64_t{1} << (a & 63);
    seen[b >> 6] |= uint64_t{1} << (b & 63);
}

bool Cell::AttributeIndex::mayHold(uint64_t hash) const {
    const auto [a, b] = filterBits(hash);
    return (seen[a >> 6] >> (a & 63) & 1) && (seen[b >> 6] >> (b & 63) & 1);
}

Cell::AttributeIndex& Cell::attributes() const {
    if (index.owner != node) {
        index = AttributeIndex{};
        index.owner = node;
    }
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
        for (pugi::xml_attribute a : x.attrs) {
            x.hashes.push_back(nameHash(a));
            x.note(x.hashes.back());
        }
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
        x.note(hash);
    }
}

uint64_t Cell::nameHash(pugi::xml_attribute a) const {
    const char* stored = a.name();
    if (store->gbk || isAscii(stored))
        return foldedNameHash(stored);
    return foldedNameHash(store->toGbk(stored));
}

}  // namespace vplat::xml::detail
