// The address card of address.xml: its 34 attributes in the order every
// writer creates them, the element paths of books, folders and cards, and
// the checks and text matches the card list and the picker share.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct XmlElementCopy;

namespace addressbook {

constexpr int kCardAttributeCount = 34;
// In the order of the element; names as the file spells them.
extern const char* const kCardAttributes[kCardAttributeCount];

// Positions of a few attributes in kCardAttributes.
enum CardField {
    kFieldName = 0,
    kFieldEMail = 1,
    kFieldFaxNum = 2,
    kFieldFirstName = 3,
    kFieldSurName = 4,
    kFieldCompanyName = 18,
    kFieldBirthDay = 26,
    kFieldSex = 32,
};

// The attribute's position, its name compared without regard to ASCII case;
// -1 when no card attribute has the name.
int cardFieldIndex(std::string_view name);

// Values in the order of kCardAttributes, with which of them the card has.
struct CardValues {
    std::array<std::string, kCardAttributeCount> value;
    std::array<bool, kCardAttributeCount> present{};
    const std::string& operator[](int field) const { return value[static_cast<size_t>(field)]; }
};
// Every value of the card read whole (attributes matched without case).
CardValues cardValuesOf(const XmlElementCopy& card);

// Where a card stands in the file: book, folder and card positions from 0.
struct CardPos {
    int book = -1;
    int folder = -1;
    int card = -1;
    bool operator==(const CardPos&) const = default;
};

std::string bookPath(int book);
std::string folderPath(int book, int folder);
std::string cardPath(int book, int folder, int card);
// Reads "AddressBook[%d]/Folder[%d]"; false for any other text.
bool parseFolderPath(std::string_view path, int* book, int* folder);

// 7 to 20 characters, the first "0", each a digit or "-".
bool isNetFaxNumber(std::string_view text);

// Whether needle occurs in text at the start of a character: a match never
// begins on the trail byte of a double-byte character. Letter case counts.
bool containsText(std::string_view text, std::string_view needle);

}  // namespace addressbook
