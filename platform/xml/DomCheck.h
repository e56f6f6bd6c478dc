// Inside the DOM: the well-formedness rules that pugixml lets pass, checked
// on the text before it is parsed, so that a damaged file fails to load
// instead of being taken (and later saved) as something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xml/Dom.h"

namespace vplat::xml::detail {

// Text outside the root element, an attribute given twice, a '&' that is not
// one of the five predefined entities or a character reference, '<' in an
// attribute value, a declaration that does not stand first. gbk: the text is
// GBK bytes (a trail byte may be ']'), else UTF-8. On failure sets error.
bool checkWellFormed(std::string_view text, bool gbk, ParseError& error);

// Line and column (from 1) of a byte offset of the text.
void locateError(std::string_view text, size_t offset, ParseError& error);

// Every byte above 0x7F is part of a valid double-byte GBK character.
bool isValidGbk(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);
// The UTF-8 character at s: its code point and length; false when broken
// (over-long forms are decoded, not refused).
bool decodeUtf8(const unsigned char* s, size_t left, uint32_t& cp, size_t& len);
// The declaration's grammar for an encoding name: a letter, then letters,
// digits, '.', '_' and '-'.
bool isEncodingName(std::string_view name);

}  // namespace vplat::xml::detail
