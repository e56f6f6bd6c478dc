// Inside the account store: the per-thread result buffers and the small text
// rules its parts share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace accounthelp {

// The result buffers of the store. Each thread has its own set, so a text
// handed out stays valid until the same thread fills the same buffer again.
enum class Buffer {
    Attr,       // getAttr
    Cursor,     // getCurAttrText
    Text,       // the default-account getters that share one buffer
    Path,       // folder paths
    Directory,  // folder directories
    Absolute,   // absolute folder directories
    ProxyServer,
    AccessPassword,
    UpdateData,
    RcvFaxNotifyFile,
    FaxReplyNotifyFile,
    CurrentFaxUser,
    Count
};
const char* keep(Buffer buffer, std::string text);

// Copies text into a caller's buffer of size bytes, cut before a character
// that does not fit; nothing for a null buffer or size 0.
void copyOut(std::string_view text, char* buffer, size_t size);

bool sameNoCase(std::string_view a, std::string_view b);
// A path with ':' is absolute (it names a drive).
inline bool hasColon(std::string_view path) {
    return path.find(':') != std::string_view::npos;
}
// The folder, a backslash unless the folder already ends with one, and name.
std::string joinPath(std::string_view folder, std::string_view name);
// "name[index]" after prefix and a slash (just "name[index]" for no prefix).
std::string indexed(std::string_view prefix, const char* name, int index);

// The part after the last backslash that is a character of its own (never
// the second byte of a double-byte character); the whole text without one.
std::string afterLastBackslash(std::string_view path);

}  // namespace accounthelp
