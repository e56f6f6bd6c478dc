/*
 * Reads and changes the process environment through getenv, setenv and unsetenv, converting
 * between the callers' GBK and the UTF-8 that the process keeps. Both Windows-style calls check
 * the name first and then search with lookUp, whose result also carries the spelling actually
 * stored. One mutex guards reads, changes and the snapshot for child processes, because the C
 * library's environment functions share a single array.
 */
#include "platform/win32/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"

extern char** environ;

namespace vplat {

namespace {

std::mutex g_mutex;

// The exact name first, then one that differs only in case. Lock held.
std::optional<std::string> lookUp(const std::string& utf8Name, std::string* foundName) {
    if (const char* v = std::getenv(utf8Name.c_str())) {
        *foundName = utf8Name;
        // Copied while the lock is held, since a later setenv or unsetenv may invalidate getenv's
        // pointer.
        return std::string(v);
    }
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq)
            continue;
        const std::string_view name(*e, static_cast<size_t>(eq - *e));
        if (gbkEqualsNoCase(name, utf8Name)) {
            *foundName = std::string(name);
            return std::string(eq + 1);
        }
    }
    return std::nullopt;
}

// The first '=' ends the name in an environment entry, so a name containing one could never match.
bool validName(LPCSTR name) {
    return name && *name && !std::strchr(name, '=');
}

}  // namespace

std::vector<std::string> environmentForChild() {
    std::lock_guard<std::mutex> g(g_mutex);
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
    return out;
}

}  // namespace vplat

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    if (!vplat::validName(name)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string found;
    std::optional<std::string> value;
    {
        std::lock_guard<std::mutex> g(vplat::g_mutex);
        value = vplat::lookUp(vplat::gbkToUtf8(name), &found);
    }
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (value->empty())
        SetLastError(ERROR_SUCCESS);
    return vplat::detail::copyPathOut(vplat::utf8ToGbk(*value), buffer, size);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
    if (!vplat::validName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string utf8Name = vplat::gbkToUtf8(name);
    std::lock_guard<std::mutex> g(vplat::g_mutex);
    // One variable per name whatever its case, as on the platform.
    std::string found;
    while (vplat::lookUp(utf8Name, &found)) ::unsetenv(found.c_str());
    // All spellings are gone by now, so a null value needs nothing more. Setting "Path" while
    // "PATH" exists leaves only "Path".
    if (value && ::setenv(utf8Name.c_str(), vplat::gbkToUtf8(value).c_str(), 1) != 0) {
        vplat::setLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
