// Conversion between the system's GBK texts and the UTF-8 of the operating
// system. Used only at the boundary: file names, command line, environment,
// terminal and fonts.
#pragma once

#include <string>
#include <string_view>

namespace vplat {

// Bytes that do not convert become '?'; the rest of the text is kept.
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// Length in bytes of the longest prefix of at most maxBytes that does not
// split a double-byte GBK character.
size_t gbkSafeCut(std::string_view gbk, size_t maxBytes);

inline bool isGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Copies text into a buffer of size bytes: at most size - 1 of them, never
// half a double-byte character, and a terminating zero. The bytes copied;
// nothing for a null buffer or a size of 0.
size_t gbkCopyCut(std::string_view text, char* buffer, size_t size);

// Compares ignoring the case of ASCII letters, as the platform compares
// names. The trail byte of a double-byte character is compared exactly, so
// that a trail byte in 'A'..'Z' is never folded. <0, 0 or >0.
int gbkCompareNoCase(std::string_view a, std::string_view b);
inline bool gbkEqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && gbkCompareNoCase(a, b) == 0;
}

}  // namespace vplat
