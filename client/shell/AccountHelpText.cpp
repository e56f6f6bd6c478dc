/*
 * Keeps returned texts alive in per-thread slots, and builds, compares and splits the paths of the
 * account store, with GBK rules where bytes of a double-byte character could mislead.
 */
#include "client/shell/AccountHelpText.h"

#include <array>
#include <cstring>

#include "platform/win32/Gbk.h"

namespace accounthelp {

const char* keep(Buffer buffer, std::string text) {
    thread_local std::array<std::string, static_cast<size_t>(Buffer::Count)> buffers;
    std::string& slot = buffers[static_cast<size_t>(buffer)];
    slot = std::move(text);
    return slot.c_str();
}

void copyOut(std::string_view text, char* buffer, size_t size) {
    vplat::gbkCopyCut(text, buffer, size);
}

bool sameNoCase(std::string_view a, std::string_view b) {
    return vplat::gbkEqualsNoCase(a, b);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || out.back() != '\\')
        out += '\\';
    out.append(name);
    return out;
}

// Builds one step of a node path: prefix "Account[0]", name "Folder" and index 2 give
// "Account[0]/Folder[2]".
std::string indexed(std::string_view prefix, const char* name, int index) {
    std::string out(prefix);
    if (!out.empty())
        out += '/';
    out += name;
    out += '[' + std::to_string(index) + ']';
    return out;
}

std::string afterLastBackslash(std::string_view path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // The second byte of a GBK character can equal a backslash, so it is skipped with its lead
        // byte. A lead byte at the very end has no partner and is passed alone.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            start = i + 1;
    }
    return std::string(path.substr(start));
}

}  // namespace accounthelp
