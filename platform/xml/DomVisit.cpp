// The visit of an element and the elements below it through views, for
// readers that look at a few attributes of many elements.
#include "platform/win32/Gbk.h"
#include "platform/xml/DomStore.h"

namespace vplat::xml {

namespace {

pugi::xml_node nodeOf(const void* data) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(data)));
}

pugi::xml_node elementFrom(pugi::xml_node n) {
    while (n && n.type() != pugi::node_element) n = n.next_sibling();
    return n;
}

// At most 64 names at a time: found names are bits.
constexpr size_t kNamesAtOnce = 64;

}  // namespace

std::string_view ElementView::gbkText(const char* treeText) const {
    const std::string_view text(treeText);
    if (m_store->gbk || detail::isAscii(text))
        return text;
    return m_converted.emplace_back(m_store->toGbk(treeText));
}

std::string_view ElementView::name() const {
    return gbkText(nodeOf(m_node).name());
}

void ElementView::attributeValues(std::span<const std::string_view> names,
                                  std::string_view* values) const {
    if (names.size() > kNamesAtOnce) {
        attributeValues(names.first(kNamesAtOnce), values);
        attributeValues(names.subspan(kNamesAtOnce), values + kNamesAtOnce);
        return;
    }
    for (size_t k = 0; k < names.size(); ++k) values[k] = {};
    uint64_t found = 0;
    const uint64_t all = names.size() == kNamesAtOnce ? ~0ULL : (1ULL << names.size()) - 1;
    // Callers tend to ask in the attributes' order: each search starts after
    // the name found last.
    size_t next = 0;
    for (pugi::xml_attribute a = nodeOf(m_node).first_attribute(); a && found != all;
         a = a.next_attribute()) {
        // A GBK tree's texts are used as they are, without a call per text.
        const std::string_view name = m_store->gbk ? a.name() : gbkText(a.name());
        for (size_t i = 0; i < names.size(); ++i) {
            const size_t k = next + i < names.size() ? next + i : next + i - names.size();
            // Most names come in the letter case asked for.
            if ((found >> k & 1) || (name != names[k] && !gbkEqualsNoCase(name, names[k])))
                continue;
            found |= 1ULL << k;
            values[k] = m_store->gbk ? a.value() : gbkText(a.value());
            next = k + 1;
            break;
        }
    }
}

int ElementView::childCount(std::string_view name) const {
    int n = 0;
    for (pugi::xml_node c = elementFrom(nodeOf(m_node).first_child()); c;
         c = elementFrom(c.next_sibling()))
        n += gbkText(c.name()) == name ? 1 : 0;
    return n;
}

void DomNode::visitElements(ElementVisitor& visitor) const {
    const detail::Cell& c = cell();
    if (c.attr || c.node.type() != pugi::node_element)
        return;
    ElementView view(*c.store);
    pugi::xml_node n = c.node;
    int depth = 0;
    for (;;) {
        view.m_node = n.internal_object();
        if (!view.m_converted.empty())
            view.m_converted.clear();
        const pugi::xml_node child =
            visitor.visitElement(view, depth) ? elementFrom(n.first_child()) : pugi::xml_node();
        if (child) {
            n = child;
            ++depth;
            continue;
        }
        // The next element after n and everything below it, within the top.
        for (; depth > 0; --depth) {
            if (const pugi::xml_node sibling = elementFrom(n.next_sibling())) {
                n = sibling;
                break;
            }
            n = n.parent();
        }
        if (depth == 0)
            return;
    }
}

}  // namespace vplat::xml
