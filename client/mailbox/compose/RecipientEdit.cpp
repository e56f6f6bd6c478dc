#include "client/mailbox/compose/RecipientEdit.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/win32/Gbk.h"

namespace {

// The offset of the text's last character (a double-byte one starts at its
// lead byte), or npos for an empty text.
size_t lastCharOffset(std::string_view text) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < text.size();) {
        last = i;
        i += vplat::isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2
                                                                                              : 1;
    }
    return last;
}

bool endsWithSingle(std::string_view text, char c) {
    const size_t last = lastCharOffset(text);
    return last != std::string_view::npos && last == text.size() - 1 && text[last] == c;
}

bool isTypedSeparator(char c) {
    return std::string_view(".;: \"'|&").find(c) != std::string_view::npos;
}

// The completed entries of a text (each followed by a comma).
std::vector<std::string> completedEntries(std::string_view text) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',', start)) {
        entries.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return entries;
}

// A completed number beginning with "00" is refused without the right: a
// later one goes with the comma before it, a first one empties the field.
bool refuseInternational(std::string& text, bool allowed) {
    if (allowed || !endsWithSingle(text, ',') || text.size() <= 3)
        return false;
    for (size_t i = text.size() - 4; i >= 1; --i) {
        if (text[i] != ',')
            continue;
        if (text.compare(i + 1, 2, "00") != 0)
            return false;
        text.resize(i);
        return true;
    }
    if (text.compare(0, 2, "00") != 0)
        return false;
    text.clear();
    return true;
}

// Removes each completed entry that repeats an earlier one of this field or
// a completed one of the other field, where it stands; the completed entries
// kept.
int removeDuplicates(std::string& text, const std::vector<std::string>& other, int otherCount) {
    std::vector<std::string> seen;
    std::string kept;
    int commas = 0;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        const std::string entry = text.substr(start, comma - start);
        start = comma + 1;
        const auto same = [&](const std::string& e) { return vplat::gbkEqualsNoCase(e, entry); };
        const bool duplicate = !entry.empty() && (std::any_of(seen.begin(), seen.end(), same) ||
                                                  std::any_of(other.begin(), other.end(), same));
        if (duplicate)
            continue;
        if (commas + 1 + otherCount > 1000000) {
            text = kept;
            return commas;
        }
        seen.push_back(entry);
        kept += entry + ",";
        ++commas;
    }
    text = kept + text.substr(start);
    return commas;
}

}  // namespace

int countEntries(const std::string& text) {
    if (text.empty())
        return 0;
    int commas = 0;
    for (const char c : text) commas += c == ',';
    return commas + (text.back() == ',' ? 0 : 1);
}

RecipientEdit editRecipients(const std::string& original, const std::string& other,
                             bool internationalAllowed) {
    std::string text = original;
    const int otherCount = countEntries(other);
    refuseInternational(text, internationalAllowed);
    if (const size_t last = lastCharOffset(text);
        last != std::string::npos && last == text.size() - 1 && isTypedSeparator(text[last])) {
        text[last] = ',';
        refuseInternational(text, internationalAllowed);
    }
    if (text.size() > 1 && text.ends_with(",,"))
        text.pop_back();
    const int commas = removeDuplicates(text, completedEntries(other), otherCount);
    const int own = commas + (!text.empty() && text.back() != ',' ? 1 : 0);
    return {text, text != original, own + otherCount};
}
