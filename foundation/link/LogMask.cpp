/*
 * Copies text of the form key=value|key=value one character at a time, writing *** in place of
 * each value whose key looks like a password's.
 */
#include "foundation/link/LogMask.h"

#include <cctype>

namespace {

bool isSecretKey(const std::string& key) {
    std::string lower;
    for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("pass") != std::string::npos || lower.find("pwd") != std::string::npos;
}

}  // namespace

std::string maskSecretPairs(const char* pairs) {
    std::string out;
    if (!pairs)
        return out;
    std::string key;
    bool inValue = false;
    bool secret = false;
    for (const char* p = pairs; *p; ++p) {
        const char c = *p;
        if (c == '|') {
            out += c;
            key.clear();
            inValue = false;
        } else if (c == '=' && !inValue) {
            out += c;
            inValue = true;
            // Only the first = of a pair gets here: Password=a=b|id=7 becomes Password=***|id=7,
            // the second = being dropped with the rest of the value.
            secret = isSecretKey(key);
            if (secret)
                out += "***";
        } else if (inValue) {
            if (!secret)
                out += c;
        } else {
            key += c;
            out += c;
        }
    }
    return out;
}
