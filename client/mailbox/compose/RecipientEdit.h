// The rules applied to the recipients and cc fields of the compose window
// after each change: typed separators become commas, a completed number with
// the international prefix "00" is refused without that right, a doubled
// comma goes, a number already entered in either field is removed where it
// stands, and the numbers of both fields are counted.
#pragma once

#include <string>

struct RecipientEdit {
    // The field's text after the rules (GBK).
    std::string text;
    // True when the rules changed the text, so the field must show it.
    bool changed = false;
    // Numbers of this field plus those of the other field.
    int total = 0;
};

// Numbers in a field are separated by ","; an entry is completed when a comma
// follows it. internationalAllowed is the login's gjflag right.
RecipientEdit editRecipients(const std::string& text, const std::string& other,
                             bool internationalAllowed);

// Entries of a text: commas, plus one for a last entry not followed by one;
// an empty text has none.
int countEntries(const std::string& text);
