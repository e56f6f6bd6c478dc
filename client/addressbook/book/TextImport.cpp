/*
 * Loads a text file, brings it to GBK and cuts it into numbers and names. The callers chain the
 * steps: readTextFile gives raw bytes, textAsGbk converts them by their byte-order mark, and one
 * of the splitters takes the result. The two line formats share bufferLines and nameAfter and
 * differ in the shortest line they take and in whether a number may end at the line end. Lengths
 * are limits in GBK bytes, so the cutting has to come after the conversion.
 */
#include "client/addressbook/book/TextImport.h"

#include <cstdio>

#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"

namespace addressbook {

namespace {

// Limits in bytes, not characters: a double-byte character uses two of them.
constexpr size_t kTokenBytes = 48;
constexpr size_t kLineBytes = 1023;
constexpr size_t kNumberBytes = 256;
constexpr size_t kNameBytes = 255;

// gbkSafeCut picks the length, so the cut does not leave half a double-byte character at the end.
std::string cut(std::string_view text, size_t maxBytes) {
    return std::string(text.substr(0, vplat::gbkSafeCut(text, maxBytes)));
}

// Writes one code point in one to four bytes: the first byte's high bits tell the length, and each
// further byte carries six bits. U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Needs two bytes per step, so an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        char32_t unit = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        // A high surrogate is joined with the unit after it, if there is a whole one left to read.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const auto c0 = static_cast<unsigned char>(bytes[i + 2]);
            const auto c1 = static_cast<unsigned char>(bytes[i + 3]);
            const char32_t low = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                // Skips the low half; the loop's own step skips the high one.
                i += 2;
            }
        }
        appendUtf8(out, unit);
    }
    return out;
}

bool isSeparator(char c, bool lineEnds) {
    return c == '|' || c == ';' || c == ',' || c == ' ' || c == '\t' ||
           (lineEnds && (c == '\r' || c == '\n'));
}

// The name: after the separator and any spaces and tabs, up to the line end.
std::string nameAfter(std::string_view line, size_t separator) {
    // May equal the line's size when the separator is the last byte; the name is then empty.
    size_t start = separator + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    size_t end = start;
    while (end < line.size() && line[end] != '\r' && line[end] != '\n') ++end;
    return cut(line.substr(start, end - start), kNameBytes);
}

}  // namespace

bool readTextFile(const std::string& systemPath, std::string* bytes) {
    // Cleared before opening, so a failed open leaves no old content. An empty file gives true and
    // no bytes.
    bytes->clear();
    FILE* f = vplat::openFile(systemPath, "rb");
    if (!f)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    std::fclose(f);
    return true;
}

std::string textAsGbk(std::string_view bytes) {
    // The mark is cut off before converting, so it does not end up in the first number.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return vplat::utf8ToGbk(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return vplat::utf8ToGbk(utf16ToUtf8(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF"))
        return vplat::utf8ToGbk(utf16ToUtf8(bytes.substr(2), true));
    return std::string(bytes);
}

std::vector<std::string> freeTextTokens(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs one step past the last byte so that the end closes the last token like a separator.
    // "12;;34" gives "12" and "34": at the second ";" i equals start and nothing is added.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char c = end ? '\0' : text[i];
        if (!end && c != '|' && c != ';' && c != ',' && c != '\r' && c != '\n')
            continue;
        if (i > start)
            out.push_back(cut(text.substr(start, i - start), kTokenBytes));
        start = i + 1;
    }
    return out;
}

// The pieces are views into text, which must outlive them.
std::vector<std::string_view> bufferLines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && end - start < kLineBytes && text[end] != '\n') ++end;
        // The line feed is taken only if it still fits. A line of exactly 1023 bytes before its
        // line feed therefore gives two pieces, the second being the line feed alone.
        if (end < text.size() && text[end] == '\n' && end - start < kLineBytes)
            ++end;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

std::vector<NumberName> fixedFormatCards(std::string_view text) {
    std::vector<NumberName> out;
    for (std::string_view line : bufferLines(text)) {
        // The length includes the line's CR and LF.
        if (line.size() < 8)
            continue;
        size_t sep = 0;
        while (sep < line.size() && !isSeparator(line[sep], false)) ++sep;
        // Line ends do not count as separators here, so a line with a number alone is skipped.
        if (sep == line.size())
            continue;
        NumberName card{cut(line.substr(0, sep), kNumberBytes), nameAfter(line, sep)};
        // A line that starts with a separator has no number and is dropped.
        if (!card.number.empty())
            out.push_back(std::move(card));
    }
    return out;
}

std::vector<NumberName> pickerNumbers(std::string_view text) {
    std::vector<NumberName> out;
    for (std::string_view line : bufferLines(text)) {
        if (line.size() < 7)
            continue;
        size_t sep = 0;
        while (sep < line.size() && !isSeparator(line[sep], true)) ++sep;
        NumberName card;
        card.number = cut(line.substr(0, sep), kNumberBytes);
        // A name is looked for only after a true separator: "1234567" with CR LF stops at the CR
        // and keeps an empty name.
        if (sep < line.size() && line[sep] != '\r' && line[sep] != '\n')
            card.name = nameAfter(line, sep);
        if (!card.number.empty())
            out.push_back(std::move(card));
    }
    return out;
}

}  // namespace addressbook
