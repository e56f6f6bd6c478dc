/*
 * Maps the attributes of a card element to fixed positions, builds and reads element paths, and
 * tests card text. cardValuesOf sends each attribute name through cardFieldIndex to find its slot.
 * The path builders nest, card on folder on book, and parseFolderPath reads back what folderPath
 * writes. The functions keep no state between calls.
 */
#include "client/addressbook/book/AddressCard.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Gbk.h"

namespace addressbook {

// CardField holds positions in this table, such as 18 for CompanyName and 32 for Sex. A name
// inserted here shifts those after it, so the enum and kCardAttributeCount must change with it.
const char* const kCardAttributes[kCardAttributeCount] = {
    "Name",
    "EMail",
    "FaxNum",
    "FirstName",
    "SurName",
    "NickName",
    "HomeAddress",
    "HomeArea",
    "HomeCity",
    "HomeCountry",
    "HomeFaxNum",
    "HomePostCode",
    "HomeTel1",
    "HomeTel2",
    "CompanyAddress",
    "CompanyArea",
    "CompanyCity",
    "CompanyCountry",
    "CompanyName",
    "CompanyPostCode",
    "CompanyDept",
    "CompanyJob",
    "CompanyFaxNum",
    "CompanyWWW",
    "CompanyTel1",
    "CompanyTel2",
    "BirthDay",
    "BP",
    "ICQ",
    "Like",
    "Mobile",
    "QQ",
    "Sex",
    "WWW",
};

int cardFieldIndex(std::string_view name) {
    for (int i = 0; i < kCardAttributeCount; ++i)
        if (vplat::gbkEqualsNoCase(name, kCardAttributes[i]))
            return i;
    return -1;
}

CardValues cardValuesOf(const XmlElementCopy& card) {
    CardValues out;
    for (const auto& [name, value] : card.attributes) {
        // The first of two matching attributes wins: after Name, a later NAME also maps to 0,
        // finds it present and is skipped. Names outside the table are dropped.
        const int i = cardFieldIndex(name);
        if (i < 0 || out.present[static_cast<size_t>(i)])
            continue;
        out.value[static_cast<size_t>(i)] = value;
        out.present[static_cast<size_t>(i)] = true;
    }
    return out;
}

std::string bookPath(int book) {
    return "AddressBook[" + std::to_string(book) + "]";
}

std::string folderPath(int book, int folder) {
    return bookPath(book) + "/Folder[" + std::to_string(folder) + "]";
}

std::string cardPath(int book, int folder, int card) {
    return folderPath(book, folder) + "/Address[" + std::to_string(card) + "]";
}

namespace {

// Up to nine digits at the start of text, taken off it; false for none.
bool takeNumber(std::string_view& text, int* value) {
    size_t n = 0;
    int v = 0;
    for (; n < text.size() && n < 10 && text[n] >= '0' && text[n] <= '9'; ++n)
        v = v * 10 + (text[n] - '0');
    if (n == 0 || n > 9)
        return false;
    text.remove_prefix(n);
    *value = v;
    return true;
}

bool takeText(std::string_view& text, std::string_view prefix) {
    // substr cuts at the end of text, so a text shorter than the prefix compares unequal instead
    // of reading past it.
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The path as folderPath writes it, read without a scan of its format.
bool parsePlainFolderPath(std::string_view path, int* book, int* folder) {
    int b = 0, f = 0;
    if (!takeText(path, "AddressBook[") || !takeNumber(path, &b) || !takeText(path, "]/Folder[") ||
        !takeNumber(path, &f) || path != "]")
        return false;
    *book = b;
    *folder = f;
    return true;
}

}  // namespace

bool parseFolderPath(std::string_view path, int* book, int* folder) {
    if (parsePlainFolderPath(path, book, folder))
        return true;
    int b = -1, f = -1, used = 0;
    // sscanf needs a terminating null, which a string_view does not promise.
    const std::string text(path);
    // sscanf returns 2 even when the last "]" is missing, but then used stays 0. Text after the
    // folder also fails: "AddressBook[0]/Folder[3]/Address[1]" has 35 characters and used is 24.
    if (std::sscanf(text.c_str(), "AddressBook[%d]/Folder[%d]%n", &b, &f, &used) != 2 ||
        used != static_cast<int>(text.size()) || b < 0 || f < 0)
        return false;
    *book = b;
    *folder = f;
    return true;
}

// Hyphens count toward the length, so "010-123" passes with 7 characters though it has six digits.
bool isNetFaxNumber(std::string_view text) {
    if (text.size() < 7 || text.size() > 20 || text[0] != '0')
        return false;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '-')
            return false;
    return true;
}

bool containsText(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return true;
    for (size_t i = 0; i + needle.size() <= text.size();) {
        if (text.compare(i, needle.size(), needle) == 0)
            return true;
        // The trail byte of a GBK character can equal an ASCII letter, so a pair is stepped over
        // whole; otherwise a search for "A" could match half a character. A lead byte that ends
        // the text counts as one.
        i += vplat::isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                              : 1;
    }
    return false;
}

}  // namespace addressbook
