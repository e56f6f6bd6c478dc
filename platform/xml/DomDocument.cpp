#include <algorithm>
#include <string>

#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"
#include "platform/xml/DomCheck.h"
#include "platform/xml/DomFile.h"
#include "platform/xml/DomStore.h"

namespace vplat::xml {

using detail::Store;

namespace {

// White space between elements makes no nodes; comments, processing
// instructions, the declaration and the document type are kept.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration |
                                 pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

ParseError encodingError(const char* reason) {
    return ParseError{kErrEncoding, reason, 1, 1};
}

ParseError invalidBytes() {
    return encodingError("Invalid character for the specified encoding.");
}

// The encoding that the declaration names, "" without one; false for a name
// outside the declaration's grammar, which iconv might read with a suffix
// ("//IGNORE") that drops characters.
bool declaration(std::string_view text, std::string& declared, ParseError& error) {
    declared = detail::declaredEncoding(text);
    if (declared.empty() || detail::isEncodingName(declared))
        return true;
    error = encodingError("System does not support the specified encoding.");
    return false;
}

// Files laid out as UTF-16 or UTF-32 become UTF-8 text.
bool decodeWide(std::string& bytes, size_t bom, detail::Layout layout, Store& store,
                ParseError& error) {
    std::string text;
    if (!detail::recode(std::string_view(bytes).substr(bom), detail::layoutCharset(layout), "UTF-8",
                        detail::Unconvertible::Fail, text)) {
        error = invalidBytes();
        return false;
    }
    bytes.swap(text);
    std::string declared;
    if (!declaration(bytes, declared, error))
        return false;
    if (declared.empty() || detail::sameCharsetFamily(declared, detail::layoutCharset(layout))) {
        store.fileCharset = detail::layoutCharset(layout);
        store.bom = bom > 0;
    } else {
        store.fileCharset = detail::isGbkCharset(declared) ? "GBK" : declared;
    }
    return true;
}

// The text to parse and the store's text mode for the bytes of a file. The
// declaration decides the encoding of an 8-bit file, also after a UTF-8 mark
// (which is then not written again). verbatim tells that the text is the
// file's bytes unchanged.
bool decode(std::string& bytes, Store& store, ParseError& error, bool& verbatim) {
    verbatim = false;
    size_t bom = 0;
    const detail::Layout layout = detail::sniffLayout(bytes, bom);
    if (layout != detail::Layout::Bytes8)
        return decodeWide(bytes, bom, layout, store, error);
    bytes.erase(0, bom);
    std::string declared;
    if (!declaration(bytes, declared, error))
        return false;
    if (declared.empty() || detail::isUtf8Charset(declared)) {
        store.bom = bom > 0;
        if (detail::isValidUtf8(bytes)) {
            verbatim = bom == 0;
            return true;
        }
        error = invalidBytes();
        return false;
    }
    if (detail::isGbkCharset(declared)) {
        if (!detail::isValidGbk(bytes)) {
            error = invalidBytes();
            return false;
        }
        if (!detail::hasWideCharReference(bytes)) {
            store.gbk = true;  // the bytes stay as they are
            verbatim = bom == 0;
            return true;
        }
        // A character that GBK cannot hold arrives by reference: keep it in a
        // UTF-8 tree so that the save can write it again.
        bytes = gbkToUtf8(bytes);
        store.fileCharset = "GBK";
        return true;
    }
    std::string text;
    if (!detail::recode(bytes, declared.c_str(), "UTF-8", detail::Unconvertible::Fail, text)) {
        error = encodingError("System does not support the specified encoding.");
        return false;
    }
    bytes.swap(text);
    store.fileCharset = declared;
    return true;
}

}  // namespace

DomDocument::DomDocument() = default;
DomDocument::~DomDocument() = default;

bool DomDocument::load(std::string_view systemPath, bool keepFileBytes) {
    m_store.reset();
    m_error = ParseError{};
    std::string bytes;
    if (!detail::readWholeFile(osPath(systemPath), bytes)) {
        m_error =
            ParseError{kErrObjectNotFound, "The system cannot locate the object specified.", 0, 0};
        return false;
    }
    auto store = std::make_shared<Store>();
    bool verbatim = false;
    if (!decode(bytes, *store, m_error, verbatim) ||
        !detail::checkWellFormed(bytes, store->gbk, m_error))
        return false;
    pugi::xml_parse_result r =
        store->doc.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_utf8);
    if (!r && store->gbk) {
        // A GBK name whose second byte is '[', '|' and the like does not parse
        // as bytes; as UTF-8 it does.
        bytes = gbkToUtf8(bytes);
        verbatim = false;
        store->gbk = false;
        store->fileCharset = "GBK";
        r = store->doc.load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_utf8);
    }
    if (!r) {
        m_error.code = kErrSyntax;
        m_error.reason = r.description();
        detail::locateError(bytes, static_cast<size_t>(r.offset), m_error);
        return false;
    }
    int elements = 0;
    for (pugi::xml_node n = store->doc.first_child(); n; n = n.next_sibling())
        elements += n.type() == pugi::node_element ? 1 : 0;
    if (elements != 1) {
        m_error = ParseError{kErrSyntax,
                             "Only one top level element is allowed in an XML document.", 1, 1};
        return false;
    }
    if (keepFileBytes && verbatim)
        m_saved = SavedBytes{store->serial, store->version, store->edits, std::move(bytes)};
    m_store = std::move(store);
    return true;
}

namespace {

// The whole tree as the file holds it, in its declared encoding; sizeHint is
// about as long.
std::string treeBytes(const Store& s, size_t sizeHint) {
    std::string text;
    text.reserve(std::max<size_t>(64 * 1024, sizeHint + sizeHint / 8));
    StringWriter writer(text);
    for (pugi::xml_node n = s.doc.first_child(); n; n = n.next_sibling()) {
        n.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        text += "\r\n";
    }
    if (s.gbk || s.fileCharset.empty()) {
        if (s.bom)
            text.insert(0, detail::layoutBom("UTF-8"));
        return text;
    }
    std::string bytes;
    if (!detail::recode(text, "UTF-8", s.fileCharset.c_str(), detail::Unconvertible::CharRef,
                        bytes))
        throw DomError(kErrEncoding, "System does not support the specified encoding.");
    if (s.bom)
        bytes.insert(0, detail::layoutBom(s.fileCharset));
    return bytes;
}

}  // namespace

const std::string& DomDocument::fileBytes() const {
    if (!m_store)
        throw DomError(kErrInvalidPointer, "Invalid pointer.");
    const Store& s = *m_store;
    if (m_saved.serial != s.serial || m_saved.version != s.version || m_saved.edits != s.edits) {
        const size_t hint = m_saved.bytes.size();
        m_saved = SavedBytes{};
        m_saved.bytes = treeBytes(s, hint);
        m_saved.serial = s.serial;
        m_saved.version = s.version;
        m_saved.edits = s.edits;
    }
    return m_saved.bytes;
}

void DomDocument::save(std::string_view systemPath) const {
    detail::writeFileReplacing(osPath(systemPath), fileBytes());
}

void DomDocument::saveCopy(std::string_view systemPath) const {
    const std::string& bytes = fileBytes();
    const std::string path = osPath(systemPath);
    if (!detail::fileHolds(path, bytes))
        detail::writeFileReplacing(path, bytes);
}

DomNode DomDocument::documentElement() const {
    if (!m_store)
        return {};
    return m_store->wrap(m_store->doc.document_element());
}

DomNode DomDocument::documentNode() const {
    if (!m_store)
        return {};
    return m_store->wrap(m_store->doc);
}

std::shared_ptr<Store> DomDocument::newFragment() const {
    return detail::makeFragment(m_store && m_store->gbk);
}

DomNode DomDocument::createElement(std::string_view name) {
    if (!detail::isXmlName(name))
        throw DomError(kErrFail, "The element name is not a valid XML name.");
    std::shared_ptr<Store> frag = newFragment();
    pugi::xml_node n = frag->doc.append_child(pugi::node_element);
    n.set_name(frag->fromGbk(name).c_str());
    return frag->wrap(n);
}

DomNode DomDocument::createTextNode(std::string_view text) {
    std::shared_ptr<Store> frag = newFragment();
    pugi::xml_node n = frag->doc.append_child(pugi::node_pcdata);
    n.set_value(frag->fromGbk(text).c_str());
    return frag->wrap(n);
}

}  // namespace vplat::xml
