#include "client/shell/KeySettings.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "foundation/core/Log.h"
#include "platform/win32/Paths.h"

namespace KeySettings {
namespace {

struct Keys {
    std::string configDigestPrefix = "VELCONF";
    std::string configDigestSuffix = "FAXSIGN";
    std::string fileHeadKey = "lorvanekey";
    std::string accessKeyLead = "VMAKEY";
    std::string accessKeyTrail = "QUILLANEAK";
};

std::mutex g_mutex;
std::string g_file;  // "" : keys.ini in the program folder
bool g_read = false;
Keys g_keys;

bool allOf(const std::string& s, int (*isClass)(int)) {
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

std::string programFolderPath() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    std::string path(exe, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

struct Field {
    const char* name;
    std::string Keys::*value;
    std::function<bool(const std::string&)> valid;
};

const Field kFields[] = {
    {"ConfigDigestPrefix", &Keys::configDigestPrefix, isUpperWord},
    {"ConfigDigestSuffix", &Keys::configDigestSuffix, isUpperWord},
    {"FileHeadKey", &Keys::fileHeadKey, [](const std::string& s) { return isLowerWord(s, 10); }},
    {"AccessKeyLead", &Keys::accessKeyLead,
     [](const std::string& s) { return isPrintableWord(s, 6); }},
    {"AccessKeyTrail", &Keys::accessKeyTrail,
     [](const std::string& s) { return isPrintableWord(s, 10); }},
};

void applyLine(const std::string& raw, Keys* keys) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
        return;
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    const std::string name = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    for (const Field& field : kFields) {
        if (strcasecmp(name.c_str(), field.name) != 0)
            continue;
        if (field.valid(value))
            keys->*field.value = value;
        else
            cpLog(LOG_WARNING, "key setting %s is malformed; the default is used", field.name);
        return;
    }
}

// Reads the file over the defaults; a missing file leaves the defaults.
Keys readKeys(const std::string& file) {
    Keys keys;
    const std::string osPath =
        file.empty() ? programFolderPath() + "/keys.ini" : vplat::osPath(file);
    FILE* f = std::fopen(osPath.c_str(), "rb");
    if (!f)
        return keys;
    std::string line;
    for (int c = std::fgetc(f);; c = std::fgetc(f)) {
        if (c == EOF || c == '\n' || c == '\r') {
            applyLine(line, &keys);
            line.clear();
            if (c == EOF)
                break;
        } else {
            line += static_cast<char>(c);
        }
    }
    std::fclose(f);
    return keys;
}

std::string get(std::string Keys::*value) {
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

void setFile(const std::string& systemPath) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_file = systemPath;
    g_read = false;
}

}  // namespace KeySettings
