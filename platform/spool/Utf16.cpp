// GBK and UTF-16 through UTF-8, which the kernel layer converts.
#include "platform/spool/Utf16.h"

#include "platform/win32/Gbk.h"

namespace vplat::spool {

namespace {

// Decodes one character per round; i stands at the start of a character, or at a byte that cannot
// begin one.
std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the length: 110 is 2 bytes, 1110 is 3, 11110 is 4. A
        // continuation byte gives 0.
        const int n = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
        // A bad first byte or a sequence cut off by the end costs one byte and one '?', and
        // decoding resumes at the next byte.
        if (n == 0 || i + size_t(n) > s.size()) {
            out.push_back(u'?');
            ++i;
            continue;
        }
        // Masks off the length bits, then adds 6 bits per byte. E4 B8 AD has n = 3 and mask 0x0F:
        // 4, then 0x138, then 0x4E2D.
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += size_t(n);
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) {
    return utf8ToUtf16(gbkToUtf8(gbk));
}

std::string utf16ToGbk(std::u16string_view text, char defaultChar) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a high half with the low half after it and skips that one. A half without its
        // partner goes on as a code point of its own.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // Converted one character at a time, so a character GBK lacks costs one defaultChar and
        // its neighbours are kept.
        std::string one;
        appendUtf8(one, cp);
        const std::string g = utf8ToGbk(one);
        // A character GBK lacks comes back as something else than one
        // character; it takes the default.
        if (g.empty() || gbkToUtf8(g) != one)
            out.push_back(defaultChar);
        else
            out += g;
    }
    return out;
}

}  // namespace vplat::spool
