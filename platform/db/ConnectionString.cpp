// "key=value;key=value" connection strings.
#include <algorithm>

#include "platform/db/DatabaseLink.h"

namespace vplat::db {

namespace {

// The key is a view into the parsed text, which must outlive the pair. The value is a copy, since
// doubled quotes shrink to one.
struct Pair {
    std::string_view key;
    std::string value;
    size_t valueBegin;  // the value's bytes as written, quotes included
    size_t valueEnd;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// In a=1; b="x;y" the quoted semicolon does not end the value: b gets x;y, with valueBegin 7 and
// valueEnd 12 covering both quotes.
std::vector<Pair> parsePairs(std::string_view cs) {
    std::vector<Pair> pairs;
    size_t i = 0;
    while (i < cs.size()) {
        const size_t eq = cs.find('=', i);
        if (eq == std::string_view::npos)
            break;
        Pair p{trim(cs.substr(i, eq - i)), {}, eq + 1, eq + 1};
        i = eq + 1;
        while (i < cs.size() && isBlank(cs[i])) ++i;
        p.valueBegin = i;
        if (i < cs.size() && (cs[i] == '"' || cs[i] == '\'')) {
            // A quoted value; a doubled quote stands for one.
            const char q = cs[i++];
            for (; i < cs.size(); ++i) {
                if (cs[i] == q && i + 1 < cs.size() && cs[i + 1] == q)
                    p.value += cs[i++];
                else if (cs[i] == q)
                    break;
                else
                    p.value += cs[i];
            }
            // When the closing quote is missing, i already equals the size, and the cap keeps the
            // end inside the text.
            p.valueEnd = std::min(cs.size(), i + 1);
            // Whatever stands between the closing quote and the next semicolon is skipped.
            const size_t semi = cs.find(';', p.valueEnd);
            i = semi == std::string_view::npos ? cs.size() : semi + 1;
        } else {
            const size_t semi = cs.find(';', i);
            const size_t end = semi == std::string_view::npos ? cs.size() : semi;
            p.value = std::string(trim(cs.substr(i, end - i)));
            p.valueEnd = p.valueBegin + p.value.size();
            i = semi == std::string_view::npos ? cs.size() : semi + 1;
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}

bool isSecretKey(std::string_view key) {
    std::string k(key);
    std::transform(k.begin(), k.end(), k.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // "Password" may be part of a longer key, as in "Database Password"; "pwd" must be the whole
    // key.
    return k.find("password") != std::string::npos || k == "pwd";
}

}  // namespace

// The first matching key wins, in upper or lower case. An empty value and a missing key both give
// "".
std::string dataSourceOf(std::string_view cs) {
    for (const Pair& p : parsePairs(cs)) {
        if (detail::sameName(p.key, "Data Source"))
            return p.value;
    }
    return "";
}

std::string maskedConnectionString(std::string_view cs) {
    std::string out(cs);
    const std::vector<Pair> pairs = parsePairs(cs);
    // Runs from the last pair to the first, because a replacement shifts everything behind it. In
    // pwd=ab;password=cd the values start at 4 and 16; masking the first one first would move the
    // second to 18.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (isSecretKey(it->key) && it->valueEnd > it->valueBegin)
            out.replace(it->valueBegin, it->valueEnd - it->valueBegin, "****");
    }
    return out;
}

}  // namespace vplat::db
