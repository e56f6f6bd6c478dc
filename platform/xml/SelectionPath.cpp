/*
 * Turns selection paths, whose indexes count from 0, into XPath text or into a short list of child
 * steps. toXPath raises each plain index by one and passes the rest on, while parseChildSteps
 * accepts only names with an optional index, joined by '/'. The steps keep the index as written,
 * so item[2] becomes item[3] in XPath but index 2 in a step.
 */
#include <string>
#include <string_view>

#include "platform/win32/Gbk.h"
#include "platform/xml/DomStore.h"

namespace vplat::xml::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal text plus one, of any length.
std::string plusOne(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    std::string s(digits);
    // The carry runs from the right: 199 becomes 190, 100, then 200. If all digits were 9, as in
    // 99, the zeros left over get a 1 in front.
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return s;
        }
        s[i] = '0';
    }
    return "1" + s;
}

}  // namespace

std::string toXPath(std::string_view p) {
    std::string out;
    out.reserve(p.size() + 8);
    size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\'' || c == '"') {
            // Quoted text goes through untouched; no GBK byte is a quote.
            size_t end = p.find(c, i + 1);
            end = end == std::string_view::npos ? p.size() : end + 1;
            out.append(p.substr(i, end - i));
            i = end;
            continue;
        }
        // The second byte of a pair can equal '[', so both bytes are copied before the test for an
        // index.
        if (isGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < p.size()) {
            out.append(p.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '[') {
            size_t j = i + 1;
            while (j < p.size() && isBlank(p[j])) ++j;
            const size_t first = j;
            while (j < p.size() && isDigit(p[j])) ++j;
            const size_t last = j;
            while (j < p.size() && isBlank(p[j])) ++j;
            // Only digits with optional blanks count as an index: [ 09 ] becomes [10]. Otherwise
            // just the '[' is copied, so that [a[0]] still becomes [a[1]].
            if (last > first && j < p.size() && p[j] == ']') {
                out += '[';
                out += plusOne(p.substr(first, last - first));
                out += ']';
                i = j + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || isDigit(c) || c == '-' || c == '.';
}

// One step at the start of p: a name, then "[digits]" or nothing.
bool parseStep(std::string_view& p, ChildStep& step) {
    size_t i = 0;
    if (p.empty() || !isNameStart(p[0]))
        return false;
    while (i < p.size() && isNameChar(p[i])) ++i;
    step = ChildStep{p.substr(0, i), -1};
    if (i < p.size() && p[i] == '[') {
        const size_t first = ++i;
        // Nine digits always fit a long; a tenth stands where ']' must be, and the step fails.
        long index = 0;
        while (i < p.size() && isDigit(p[i]) && i - first < 9) index = index * 10 + (p[i++] - '0');
        if (i == first || i >= p.size() || p[i] != ']')
            return false;
        step.index = index;
        ++i;
    }
    p.remove_prefix(i);
    return true;
}

}  // namespace

bool parseChildSteps(std::string_view p, ChildSteps& out) {
    out.count = 0;
    // The count already includes the step being parsed, so out is usable only after true. An empty
    // path, a '/' at the end or more than kMax steps gives false.
    while (out.count < ChildSteps::kMax) {
        if (!parseStep(p, out.step[out.count++]))
            return false;
        if (p.empty())
            return true;
        if (p[0] != '/')
            return false;
        p.remove_prefix(1);
    }
    return false;
}

}  // namespace vplat::xml::detail
