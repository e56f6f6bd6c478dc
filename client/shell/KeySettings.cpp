/*
 * Serves keys from one cached set that is filled at the first request and marked stale when
 * setFile names a file. A getter passes a member pointer to get(), which calls readKeys() if
 * needed and returns a copy, all under g_mutex. readKeys() walks the kFields table, so a new key
 * needs a member with its default in Keys, a row with its check, and a getter.
 */
#include "client/shell/KeySettings.h"

#include <cctype>
#include <mutex>

#include "foundation/core/Log.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Profile.h"

namespace KeySettings {
namespace {

struct Keys {
    std::string configDigestPrefix = "VELCONF";
    std::string configDigestSuffix = "FAXSIGN";
    std::string fileHeadKey = "lorvanekey";
    std::string accessKeyLead = "VMAKEY";
    std::string accessKeyTrail = "QUILLANEAK";
    std::string webHashSuffix = "8260751394";
    std::string updatePublicKey;  // none: no update file is trusted
};

std::mutex g_mutex;
std::string g_file;  // "" : keys.ini in the program folder
bool g_read = false;
Keys g_keys;

bool allOf(const std::string& s, int (*isClass)(int)) {
    // Taken as unsigned char because isxdigit is undefined for negative values other than EOF. An
    // empty string passes the loop, so the callers check the length themselves.
    for (unsigned char c : s) {
        if (!isClass(c))
            return false;
    }
    return true;
}

bool isUpperWord(const std::string& s) {
    return !s.empty() && allOf(s, [](int c) { return c >= 'A' && c <= 'Z' ? 1 : 0; });
}

bool isLowerWord(const std::string& s, size_t length) {
    return s.size() == length && allOf(s, [](int c) { return c >= 'a' && c <= 'z' ? 1 : 0; });
}

bool isPrintableWord(const std::string& s, size_t length) {
    return s.size() == length && allOf(s, [](int c) { return c > ' ' && c < 0x7f ? 1 : 0; });
}

bool isDigits(const std::string& s, size_t length) {
    return s.size() == length && allOf(s, [](int c) { return c >= '0' && c <= '9' ? 1 : 0; });
}

bool isHex(const std::string& s, size_t length) {
    return s.size() == length && allOf(s, isxdigit);
}

// The member pointer lets readKeys() store into the right string of Keys without naming it.
struct Field {
    const char* name;
    std::string Keys::*value;
    bool (*valid)(const std::string&);
};

const Field kFields[] = {
    {"ConfigDigestPrefix", &Keys::configDigestPrefix, isUpperWord},
    {"ConfigDigestSuffix", &Keys::configDigestSuffix, isUpperWord},
    {"FileHeadKey", &Keys::fileHeadKey, [](const std::string& s) { return isLowerWord(s, 10); }},
    {"AccessKeyLead", &Keys::accessKeyLead,
     [](const std::string& s) { return isPrintableWord(s, 6); }},
    {"AccessKeyTrail", &Keys::accessKeyTrail,
     [](const std::string& s) { return isPrintableWord(s, 10); }},
    {"WebHashSuffix", &Keys::webHashSuffix, [](const std::string& s) { return isDigits(s, 10); }},
    {"UpdatePublicKey", &Keys::updatePublicKey, [](const std::string& s) { return isHex(s, 64); }},
};

// The file's keys over the defaults; a missing file or key leaves the default.
Keys readKeys(const std::string& file) {
    // Starts from the defaults rather than from g_keys, so no value of a previously named file
    // survives setFile.
    Keys keys;
    const std::string path = file.empty() ? vplat::programFolder() + "\\keys.ini" : file;
    for (const Field& field : kFields) {
        char value[256];
        // The default "\x01" tells an absent entry from an empty one: absent is skipped silently,
        // while "FileHeadKey=" gives n = 0, fails the length check of 10 and is logged.
        const DWORD n =
            GetPrivateProfileStringA("keys", field.name, "\x01", value, sizeof value, path.c_str());
        const std::string text(value, n);
        if (text == "\x01")
            continue;
        if (field.valid(text))
            keys.*field.value = text;
        else
            cpLog(LOG_WARNING, "key setting %s is malformed; the default is used", field.name);
    }
    return keys;
}

std::string get(std::string Keys::*value) {
    // Held across the read, so that first callers do not read twice and g_file cannot change
    // midway. The mutex is not recursive: nothing called from readKeys() may ask for a key.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_read) {
        g_keys = readKeys(g_file);
        g_read = true;
    }
    return g_keys.*value;
}

}  // namespace

std::string configDigestPrefix() {
    return get(&Keys::configDigestPrefix);
}

std::string configDigestSuffix() {
    return get(&Keys::configDigestSuffix);
}

std::string fileHeadKey() {
    return get(&Keys::fileHeadKey);
}

std::string accessKeyLead() {
    return get(&Keys::accessKeyLead);
}

std::string accessKeyTrail() {
    return get(&Keys::accessKeyTrail);
}

std::string webHashSuffix() {
    return get(&Keys::webHashSuffix);
}

std::string updatePublicKey() {
    return get(&Keys::updatePublicKey);
}

void setFile(const std::string& systemPath) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_file = systemPath;
    g_read = false;
}

}  // namespace KeySettings
