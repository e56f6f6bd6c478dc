// The text files the address book and the picker take numbers from: read
// read-only, converted to GBK when they carry a UTF-8 or UTF-16 byte-order
// mark, and cut into free-text tokens or lines of a number and a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace addressbook {

// The whole file, read-only; false when it cannot be opened.
bool readTextFile(const std::string& systemPath, std::string* bytes);
// GBK text: a UTF-8 or UTF-16 (either byte order) file with its byte-order
// mark is converted; any other is taken as GBK.
std::string textAsGbk(std::string_view bytes);

// Tokens between "|", ";", ",", CR and LF, each of its first 48 bytes
// (never half a double-byte character); empty tokens are skipped.
std::vector<std::string> freeTextTokens(std::string_view text);

struct NumberName {
    std::string number;
    std::string name;
    bool operator==(const NumberName&) const = default;
};

// The lines as fgets reads them into a buffer of 1024 bytes: each up to and
// with its line feed, a longer one in pieces of 1023 bytes.
std::vector<std::string_view> bufferLines(std::string_view text);

// The fixed-format import: lines of 8 bytes or more with a number ended by
// "|", ";", ",", space or tab, then the name after spaces and tabs.
std::vector<NumberName> fixedFormatCards(std::string_view text);
// The picker's number file: lines of 7 bytes or more; the number may also
// end at the line end (with an empty name).
std::vector<NumberName> pickerNumbers(std::string_view text);

}  // namespace addressbook
