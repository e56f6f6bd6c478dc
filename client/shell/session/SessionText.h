// Texts of the session half: strings of the string table and bounded
// formatting into notice texts.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace session {

// The longest notice text, in bytes.
constexpr size_t kMaxNoticeBytes = 1023;

// The string table's text, "" when there is none.
std::string loadText(UINT id);
// printf into a text of at most kMaxNoticeBytes bytes, never cut inside a
// double-byte character.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The string table's format filled with one text argument, bounded the same
// way; used for formats that come from the string table.
std::string formatLoaded(UINT id, const char* text);
std::string formatLoaded(UINT id, const char* text, int number);

}  // namespace session
