#include "platform/win32/Paths.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/win32/Gbk.h"

namespace vplat {

namespace {

std::mutex g_mutex;
std::map<char, std::string> g_driveRoots;

std::string dataHome() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return x;
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share";
    return "/tmp";
}

bool hasDrive(std::string_view p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

}  // namespace

bool isAbsolutePath(std::string_view p) {
    return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || hasDrive(p);
}

std::string driveRoot(char d) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_driveRoots.find(letter);
    if (it != g_driveRoots.end())
        return it->second;
    return dataHome() + "/velmora/drive_" +
           static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

void setDriveRootForTesting(char d, const std::string& osFolder) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
    std::lock_guard<std::mutex> g(g_mutex);
    if (osFolder.empty())
        g_driveRoots.erase(letter);
    else
        g_driveRoots[letter] = osFolder;
}

std::string osPath(std::string_view sp) {
    std::string prefix;
    if (hasDrive(sp)) {
        prefix = driveRoot(sp[0]);
        sp.remove_prefix(2);
        if (sp.empty() || (sp[0] != '\\' && sp[0] != '/'))
            prefix += '/';
    }
    // Replace separators in the GBK text before converting: a trail byte of a
    // double-byte character can be 0x5C, which is not a separator there.
    std::string gbk;
    gbk.reserve(sp.size());
    for (size_t i = 0; i < sp.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sp[i]);
        if (isGbkLeadByte(c) && i + 1 < sp.size()) {
            gbk += sp[i];
            gbk += sp[++i];
        } else {
            gbk += c == '\\' ? '/' : sp[i];
        }
    }
    return prefix + gbkToUtf8(gbk);
}

std::string systemPath(std::string_view op) {
    return utf8ToGbk(op);
}

}  // namespace vplat
