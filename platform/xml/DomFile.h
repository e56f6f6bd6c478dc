// Inside the DOM: the bytes of XML files.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Dom.h"

namespace vplat::xml::detail {

enum class Layout { Bytes8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// How the first bytes are laid out; bomLength is the byte-order mark's size.
Layout sniffLayout(std::string_view bytes, size_t& bomLength);
const char* layoutCharset(Layout l);
// The byte-order mark written for a charset of layoutCharset (UTF-8's otherwise).
std::string_view layoutBom(std::string_view charset);

// The encoding named by the XML declaration at the start, after any blanks;
// "" without one.
std::string declaredEncoding(std::string_view bytes);
bool sameCharset(std::string_view a, std::string_view b);
bool isGbkCharset(std::string_view name);
bool isUtf8Charset(std::string_view name);
// A declared name that fits a file laid out as UTF-16 or UTF-32 (layoutCharset).
bool sameCharsetFamily(std::string_view declared, std::string_view layout);
// True when a character reference above 0x7F appears anywhere.
bool hasWideCharReference(std::string_view bytes);

enum class Unconvertible { Fail, Question, CharRef };
// iconv from one charset to another. false when a charset is unknown, or
// (Fail) a character does not convert. Question writes '?' for a character
// the target cannot hold, CharRef "&#n;" (from UTF-8); broken input gives '?'.
bool recode(std::string_view in, const char* from, const char* to, Unconvertible how,
            std::string& out);

bool readWholeFile(const std::string& osPath, std::string& bytes);
// Whether the file holds exactly these bytes; read in steps, not whole.
bool fileHolds(const std::string& osPath, std::string_view bytes);
// Temporary file beside the target, flushed, renamed over it, folder flushed.
// Throws DomError when any step fails.
void writeFileReplacing(const std::string& osPath, std::string_view bytes);

}  // namespace vplat::xml::detail
