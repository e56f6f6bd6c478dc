#include "platform/win32/Paths.h"

#include <cctype>
#include <map>
#include <mutex>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"

namespace vplat {

namespace {

std::mutex g_mutex;
std::map<char, std::string> g_driveRoots;

bool hasDrive(std::string_view p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

char upper(char d) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The drive's folder without a trailing '/' ("" for the file system root).
std::string existingDriveRoot(char d) {
    std::string root = driveRoot(d);
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (!root.empty())
        detail::makeFolders(root);  // one stat when it exists
    return root;
}

}  // namespace

bool isAbsolutePath(std::string_view p) {
    return (!p.empty() && isSeparator(p[0])) || hasDrive(p);
}

std::string driveRoot(char d) {
    const char letter = upper(d);
    {
        std::lock_guard<std::mutex> g(g_mutex);
        auto it = g_driveRoots.find(letter);
        if (it != g_driveRoots.end())
            return it->second;
    }
    if (letter == 'Z')
        return "/";
    return dataFolder() + "/drive_" +
           static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

void setDriveRootForTesting(char d, const std::string& osFolder) {
    const char letter = upper(d);
    std::lock_guard<std::mutex> g(g_mutex);
    if (osFolder.empty())
        g_driveRoots.erase(letter);
    else
        g_driveRoots[letter] = osFolder;
}

void clearDriveRootsForTesting() {
    std::lock_guard<std::mutex> g(g_mutex);
    g_driveRoots.clear();
}

std::string osPath(std::string_view sp) {
    std::string prefix;
    if (hasDrive(sp)) {
        prefix = existingDriveRoot(sp[0]);
        sp.remove_prefix(2);
        if (sp.empty() || !isSeparator(sp[0]))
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
    std::string gbk = utf8ToGbk(op);
    // '/' is never a trail byte of a double-byte character.
    for (char& c : gbk) {
        if (c == '/')
            c = '\\';
    }
    if (!op.empty() && op[0] == '/')
        gbk.insert(0, "Z:");
    return gbk;
}

}  // namespace vplat
