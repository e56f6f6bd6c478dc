// The well-formedness rules that the parser below the DOM does not enforce.
#include "platform/xml/DomCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/Gbk.h"

namespace vplat::xml::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// hex false keeps letters out of decimal references, so "&#4A;" fails at the 'A'.
bool isDigit(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// The ASCII bytes at which a seek stops, as a table over every byte value.
// Below 0x40 none can be the second byte of a GBK pair, so such stops are
// found byte by byte in any text.
struct Stops {
    bool at[256] = {};
    // Worked out with the table at compile time; it lets seek() choose its fast path without a
    // test per byte.
    bool belowTrailBytes = true;
    constexpr explicit Stops(std::string_view bytes) {
        for (const char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            at[u] = true;
            belowTrailBytes = belowTrailBytes && u < 0x40;
        }
    }
};

// The first offset from i on whose byte is one of the stops, or n.
template <const Stops& S>
size_t findStop(const unsigned char* p, size_t i, size_t n) {
    while (i < n && !S.at[p[i]]) ++i;
    return i;
}

// These sets are template arguments by reference, so they must be constants with static storage.
// All but kBracketStops lie below 0x40; ']' is 0x5D and can be the second byte of a GBK pair,
// which sends CDATA sections through the slower loop of seek().
constexpr Stops kTextStops("<&");
constexpr Stops kTagNameStops(" \t\r\n/>");
constexpr Stops kAttributeNameStops(" \t\r\n=>/");
constexpr Stops kDoubleQuotedStops("\"<&");
constexpr Stops kSingleQuotedStops("'<&");
constexpr Stops kGreaterStops(">");
constexpr Stops kDashStops("-");
constexpr Stops kQuestionStops("?");
constexpr Stops kBracketStops("]");

// Walks the text once, front to back, with m_pos as the cursor that all the reading methods share.
// Each of them starts at its construct's first character, leaves m_pos just past what it accepted,
// or records a reason through fail() and returns false, which the callers pass straight up to
// run(). The text is viewed, not copied, and must outlive the scanner.
class Scanner {
  public:
    Scanner(std::string_view text, bool gbk) : m_text(text), m_gbk(gbk) {}

    // Offset of the first fault and its reason; true when there is none.
    bool run(size_t& offset, const char*& reason);

  private:
    // Returns false so that callers can write "return fail(...)". The pointer is kept as it is, so
    // pass string literals.
    bool fail(const char* reason) {
        m_reason = reason;
        return false;
    }
    // substr shortens the piece near the end of the text, so a partial match there is simply
    // unequal. m_pos may equal the size but must not pass it.
    bool at(std::string_view s) const { return m_text.substr(m_pos, s.size()) == s; }
    // One character forward: two bytes for a GBK pair.
    void step() {
        // Needs m_pos before the end. A lead byte that is the last byte counts as one character,
        // which keeps m_pos within the text.
        const auto c = static_cast<unsigned char>(m_text[m_pos]);
        m_pos += m_gbk && isGbkLeadByte(c) && m_pos + 1 < m_text.size() ? 2 : 1;
    }
    // Forward by characters to the first whose byte is one of the stops (or
    // the end): the stops are ASCII, so a GBK pair is passed whole.
    template <const Stops& S>
    void seek() {
        const auto* p = reinterpret_cast<const unsigned char*>(m_text.data());
        const size_t n = m_text.size();
        // Outside GBK mode a plain byte search also serves UTF-8, whose multi-byte sequences
        // consist of bytes from 0x80 up.
        if (!m_gbk || S.belowTrailBytes) {
            m_pos = findStop<S>(p, m_pos, n);
            return;
        }
        size_t i = m_pos;
        while (i < n) {
            const unsigned char c = p[i];
            if (c < 0x80) {
                if (S.at[c])
                    break;
                ++i;
            } else {
                i += isGbkLeadByte(c) && i + 1 < n ? 2 : 1;
            }
        }
        m_pos = i;
    }
    // Past the next end, where the stop is end's first byte.
    template <const Stops& First>
    bool skipPast(std::string_view end) {
        for (;;) {
            seek<First>();
            if (m_pos >= m_text.size())
                return fail("The markup is not closed.");
            if (at(end)) {
                m_pos += end.size();
                return true;
            }
            // One character on, not the length of end: in "--->" the first dash does not match
            // "-->", but the second does.
            step();
        }
    }
    bool markup();
    bool instruction(bool first);
    bool doctype();
    bool startTag();
    bool attributeValue();
    bool reference();
    bool text();

    std::string_view m_text;
    bool m_gbk;
    size_t m_pos = 0;
    size_t m_start = 0;  // where the text or markup being read starts
    int m_depth = 0;
    bool m_rootSeen = false;
    bool m_anythingSeen = false;  // anything but blanks before this point
    const char* m_reason = "";
    std::vector<std::string_view> m_names;  // of the start tag being read
};

bool Scanner::run(size_t& offset, const char*& reason) {
    while (m_pos < m_text.size()) {
        m_start = m_pos;
        const bool ok = m_text[m_pos] == '<' ? markup() : text();
        if (!ok) {
            // m_start is where the current construct began, unless text() has moved it to the
            // exact character. A fault inside a tag is therefore reported at its '<'.
            offset = m_start;
            reason = m_reason;
            return false;
        }
    }
    return true;
}

// Character data up to the next markup; a fault is placed at its character.
bool Scanner::text() {
    // Outside the root only blanks may stand between markup. They leave m_anythingSeen alone, so
    // an XML declaration may follow them.
    if (m_depth == 0) {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos])) ++m_pos;
        if (m_pos >= m_text.size() || m_text[m_pos] == '<')
            return true;
        m_start = m_pos;
        return fail("Text is not allowed outside the root element.");
    }
    for (;;) {
        seek<kTextStops>();
        if (m_pos >= m_text.size() || m_text[m_pos] == '<')
            return true;
        // Moved before reference() is tried, so that a bad reference is reported at its '&' and
        // not at the start of the text.
        m_start = m_pos;
        if (!reference())
            return false;
    }
}

// After '&': one of the five predefined entities or a character reference.
bool Scanner::reference() {
    size_t i = m_pos + 1;
    if (i < m_text.size() && m_text[i] == '#') {
        // Only a small 'x' marks hexadecimal: "&#x41;" passes, while "&#X41;" finds no decimal
        // digit after '#' and fails.
        const bool hex = i + 1 < m_text.size() && m_text[i + 1] == 'x';
        i += hex ? 2 : 1;
        const size_t digits = i;
        while (i < m_text.size() && isDigit(m_text[i], hex)) ++i;
        if (i == digits || i >= m_text.size() || m_text[i] != ';')
            return fail("A character reference is broken.");
        m_pos = i + 1;
        return true;
    }
    // The names include the semicolon, so "&lt" without one is refused and a longer name such as
    // "&ltx;" does not match by its beginning.
    for (std::string_view name : {"lt;", "gt;", "amp;", "apos;", "quot;"}) {
        if (m_text.substr(i, name.size()) == name) {
            m_pos = i + name.size();
            return true;
        }
    }
    return fail("A '&' is not an entity that is defined.");
}

bool Scanner::markup() {
    // Read before the flag is set, as instruction() needs to know whether this very markup is the
    // first.
    const bool first = !m_anythingSeen;
    m_anythingSeen = true;
    // A '<' as the last character gives 0 here and goes to startTag(), which then reports markup
    // that is not closed.
    const char next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : 0;
    if (next != '!' && next != '?' && next != '/')
        return startTag();
    if (at("<!--")) {
        // The opening's own dashes are passed first, so that they cannot count towards the closing
        // "-->".
        m_pos += 4;
        return skipPast<kDashStops>("-->");
    }
    if (at("<![CDATA[")) {
        if (m_depth == 0)
            return fail("Text is not allowed outside the root element.");
        m_pos += 9;
        return skipPast<kBracketStops>("]]>");
    }
    if (at("<?"))
        return instruction(first);
    if (at("<!DOCTYPE"))
        return doctype();
    if (at("</")) {
        // Counted down before the rest of the tag is read. Zero afterwards means that the root has
        // ended, and text() and startTag() then apply the rules for content outside it.
        if (--m_depth < 0)
            return fail("An end tag has no start tag.");
        return skipPast<kGreaterStops>(">");
    }
    return startTag();
}

bool Scanner::instruction(bool first) {
    size_t i = m_pos + 2;
    const size_t name = i;
    while (i < m_text.size() && !isBlank(m_text[i]) && m_text[i] != '?') ++i;
    // Letter case is ignored, so "<?XML" is held to the same rule. Other instructions,
    // "<?xml-stylesheet" among them, may stand anywhere, as the whole name is compared.
    if (gbkEqualsNoCase(m_text.substr(name, i - name), "xml") && !first)
        return fail("The XML declaration must stand first in the file.");
    m_pos = i;
    return skipPast<kQuestionStops>("?>");
}

// The internal subset in brackets may hold '>' inside declarations.
bool Scanner::doctype() {
    if (m_rootSeen || m_depth > 0)
        return fail("A document type stands after the root element.");
    int brackets = 0;
    char quote = 0;
    // Going on with step() matters here: '[' and ']' can be second bytes of GBK pairs and would
    // otherwise upset the bracket count.
    for (m_pos += 9; m_pos < m_text.size(); step()) {
        const char c = m_text[m_pos];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            ++m_pos;
            return true;
        }
    }
    return fail("The markup is not closed.");
}

bool Scanner::startTag() {
    // m_depth is 0 both before and after the root element; m_rootSeen tells the two apart. An
    // empty root such as "<a/>" leaves the depth at 0 too, so a second element after it is refused
    // as well.
    if (m_depth == 0 && m_rootSeen)
        return fail("Only one top level element is allowed in an XML document.");
    m_rootSeen = true;
    ++m_pos;
    seek<kTagNameStops>();
    // The names belong to one tag; clearing keeps the vector's memory for the next.
    m_names.clear();
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (isBlank(c)) {
            ++m_pos;
        } else if (c == '>') {
            ++m_pos;
            // Counted only here, where the tag ends in '>'. An element closed by "/>" has no end
            // tag to count it down again.
            ++m_depth;
            return true;
        } else if (c == '/') {
            m_pos += 1;
            return skipPast<kGreaterStops>(">");
        } else {
            const size_t start = m_pos;
            seek<kAttributeNameStops>();
            const std::string_view name = m_text.substr(start, m_pos - start);
            // Compared byte for byte, so "id" and "ID" may stand together on one element.
            if (std::find(m_names.begin(), m_names.end(), name) != m_names.end())
                return fail("An attribute is given twice.");
            m_names.push_back(name);
            if (!attributeValue())
                return false;
        }
    }
    return fail("The markup is not closed.");
}

// From after the name: blanks, '=', blanks and the quoted value.
bool Scanner::attributeValue() {
    while (m_pos < m_text.size() && isBlank(m_text[m_pos])) ++m_pos;
    if (m_pos >= m_text.size() || m_text[m_pos] != '=')
        return fail("An attribute has no value.");
    ++m_pos;
    while (m_pos < m_text.size() && isBlank(m_text[m_pos])) ++m_pos;
    if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
        return fail("An attribute value is not quoted.");
    // The value ends at the same kind of quote that opened it; the other kind is ordinary text
    // inside, hence two sets of stops.
    const char quote = m_text[m_pos++];
    for (;;) {
        if (quote == '"')
            seek<kDoubleQuotedStops>();
        else
            seek<kSingleQuotedStops>();
        if (m_pos >= m_text.size())
            return fail("The markup is not closed.");
        const char c = m_text[m_pos];
        if (c == quote) {
            ++m_pos;
            return true;
        }
        if (c == '<')
            return fail("An attribute value holds '<'.");
        // On success m_pos is past the semicolon, and the loop goes on within the same value.
        if (!reference())
            return false;
    }
}

}  // namespace

void locateError(std::string_view text, size_t offset, ParseError& e) {
    e.line = 1;
    e.column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
}

// The error is written only on failure; after success it still holds what the caller had in it.
bool checkWellFormed(std::string_view text, bool gbk, ParseError& error) {
    Scanner scanner(text, gbk);
    size_t offset = 0;
    const char* reason = "";
    if (scanner.run(offset, reason))
        return true;
    error.code = kErrSyntax;
    error.reason = reason;
    locateError(text, offset, error);
    return false;
}

namespace {

// The length of the run of ASCII bytes at i, taken eight at a time.
size_t asciiRun(std::string_view b, size_t i) {
    const size_t from = i;
    while (i + 8 <= b.size()) {
        uint64_t word;
        std::memcpy(&word, b.data() + i, 8);
        // The mask picks the top bit of each byte, so the test does not depend on byte order.
        // memcpy allows any alignment. The loop after this one finds the exact byte in the word
        // that stopped it and handles the last bytes of the text.
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < b.size() && static_cast<unsigned char>(b[i]) < 0x80) ++i;
    return i - from;
}

}  // namespace

bool isValidGbk(std::string_view b) {
    // Each round starts at a byte of 0x80 or more, because the ASCII run behind the previous pair
    // has been added to i.
    for (size_t i = asciiRun(b, 0); i < b.size(); i += asciiRun(b, i)) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (!isGbkLeadByte(c) || i + 1 >= b.size())
            return false;
        const auto t = static_cast<unsigned char>(b[i + 1]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
        i += 2;
    }
    return true;
}

// Checks lead byte, length and continuation bytes only; isValidUtf8() adds the limits on the
// value. E4 B8 AD starts as 4, becomes 0x138, then 0x4E2D. On false, cp and len may already have
// been changed.
bool decodeUtf8(const unsigned char* s, size_t left, uint32_t& cp, size_t& len) {
    if (left == 0)
        return false;
    const unsigned char c = s[0];
    if (c < 0x80) {
        cp = c;
        len = 1;
        return true;
    }
    if (c >= 0xC2 && c <= 0xDF)
        len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, cp = c & 0x07;
    else
        return false;
    if (len > left)
        return false;
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    return true;
}

bool isValidUtf8(std::string_view b) {
    const auto* s = reinterpret_cast<const unsigned char*>(b.data());
    for (size_t i = asciiRun(b, 0); i < b.size(); i += asciiRun(b, i)) {
        uint32_t cp = 0;
        size_t len = 0;
        if (!decodeUtf8(s + i, b.size() - i, cp, len))
            return false;
        // Over-long forms, surrogates and values past the last plane.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length: E0 80 AF decodes to 0x2F, below the 0x800 that three
        // bytes must reach, and is refused. F4 90 80 80 gives 0x110000, past the last plane.
        if (cp < least[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

bool isEncodingName(std::string_view name) {
    if (name.empty() || !((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // Setting bit 0x20 folds capitals to small letters. The other characters are tested on c
        // itself, since '_' would turn into 0x7F. "GB2312" passes, "2312" fails on its first
        // character.
        const char l = static_cast<char>(c | 0x20);
        return (l >= 'a' && l <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

}  // namespace vplat::xml::detail
