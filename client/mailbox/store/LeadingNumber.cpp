/*
 * Parses a decimal number at the front of a text in one pass: blanks, one optional sign, then
 * digits, stopping at the first other character. The magnitude is gathered unsigned and gets its
 * sign at the end; the int form narrows that result.
 */
#include "client/mailbox/store/LeadingNumber.h"

#include <climits>

namespace mailbox {

namespace {

bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

long leadingLong(std::string_view text, size_t* used) {
    size_t at = 0;
    while (at < text.size() && isCSpace(text[at])) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const size_t digits = at;
    const unsigned long limit =
        negative ? static_cast<unsigned long>(LONG_MAX) + 1 : static_cast<unsigned long>(LONG_MAX);
    unsigned long value = 0;
    // Once set, the value stays put but the loop goes on, so *used still covers the whole run of
    // digits.
    bool over = false;
    // Below this a digit more cannot pass the limit.
    constexpr unsigned long kSafe = 100000000000000000UL;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const unsigned long d = static_cast<unsigned long>(text[at] - '0');
        if (value < kSafe)
            value = value * 10 + d;
        else if (over || value > (limit - d) / 10)
            over = true;
        else
            value = value * 10 + d;
    }
    *used = at > digits ? at : 0;
    if (!*used)
        return 0;
    if (over)
        return negative ? LONG_MIN : LONG_MAX;
    // Negated while unsigned, because the magnitude of LONG_MIN does not fit a long.
    return negative ? static_cast<long>(0UL - value) : static_cast<long>(value);
}

int leadingInt(std::string_view text) {
    size_t used = 0;
    return static_cast<int>(leadingLong(text, &used));
}

}  // namespace mailbox
