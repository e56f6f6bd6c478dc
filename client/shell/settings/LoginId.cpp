/*
 * Converts between a stored login id and separate area, enterprise and user texts. Both directions
 * choose the layout by edition, so a change to an edition in splitLoginId usually needs its
 * counterpart in composeLoginId. Numbers lose their leading zeros on reading and get them back
 * from prefix.
 */
#include "client/shell/settings/LoginId.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>

#include "platform/win32/Gbk.h"

namespace settings {

namespace {

bool isOneOf(const std::string& edition, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (vplat::gbkEqualsNoCase(edition, name))
            return true;
    }
    return false;
}

// The leading decimal digits of at most maxChars characters; 0 without any.
int64_t leadingNumber(const std::string& text, size_t maxChars) {
    int64_t n = 0;
    for (size_t i = 0; i < text.size() && i < maxChars; ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// Callers pass at most four and ten digits, which gives exactly 14 characters: 10 and 105 become
// "00100000000105".
std::string prefix(int64_t area, int64_t middle) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04" PRId64 "%010" PRId64, area, middle);
    return buffer;
}

}  // namespace

LoginIdFields splitLoginId(const std::string& id, const std::string& edition) {
    LoginIdFields f;
    f.area = id.substr(0, 4);
    // Drops the padding zero of a three-digit area: "0010" becomes "010", while "0898" stays
    // whole. Composing reads "010" as 10 and pads it to "0010" again.
    if (f.area.size() >= 2 && f.area[1] == '0')
        f.area.erase(0, 1);
    if (id.size() > 4)
        f.enterprise = std::to_string(leadingNumber(id.substr(4, 10), 10));
    if (isOneOf(edition, {"corvel"}))
        f.enterprise = "0";
    // The length test matters because substr throws when its start lies beyond the end.
    const std::string rest = id.size() > 14 ? id.substr(14) : std::string();
    const size_t at = rest.find('@');
    if (isOneOf(edition, {"fostar", "pelmin", "kestin", "harnet", "corvel", "ivrelt", "elbrin"})) {
        // Without an "@", at is npos and the whole rest becomes the user text.
        f.user = rest.substr(0, at);
        f.enterprise = at == std::string::npos ? std::string() : rest.substr(at + 1);
    } else if (isOneOf(edition, {"lurvan"}) && at != std::string::npos) {
        f.user = rest.substr(0, at);
        f.enterprise = rest.substr(at + 1);
    } else {
        f.user = rest;
    }
    // These editions have fixed values, set last so that they replace whatever the id held.
    if (isOneOf(edition, {"jalmor"})) {
        f.area = "0898";
    } else if (isOneOf(edition, {"mornik"})) {
        f.area = "0571";
        f.enterprise = "105";
    }
    return f;
}

std::string composeLoginId(const std::string& edition, bool externType, const std::string& area,
                           const std::string& enterprise, const std::string& user) {
    const int64_t a = leadingNumber(area, 4);
    const int64_t e = leadingNumber(enterprise, 10);
    if (isOneOf(edition, {"corvel"})) {
        if (externType)
            return prefix(a, a) + user + "@" + enterprise;
        return prefix(a, 0) + user;
    }
    if (isOneOf(edition, {"fostar", "pelmin", "kestin", "harnet", "ivrelt", "elbrin"}))
        return prefix(a, a) + user + "@" + enterprise;
    // More than ten characters do not fit the numeric part, so the enterprise goes after the "@"
    // and zeros fill its place.
    if (isOneOf(edition, {"lurvan"}) && enterprise.size() > 10)
        return prefix(a, 0) + user + "@" + enterprise;
    // Area "010", enterprise "105" and user "200" give "00100000000105200".
    return prefix(a, e) + user;
}

}  // namespace settings
