/*
 * Keeps one version record for the whole process behind a mutex and answers both version queries
 * from it. Each query takes a copy under the lock through current() and formats that copy
 * afterwards, so one answer cannot mix two settings. Two queries in a row can still differ when a
 * setter runs between them.
 */
#include "platform/win32/Version.h"

#include <cstring>
#include <mutex>

#include "platform/win32/LastError.h"

namespace vplat {

namespace {

struct WindowsVersion {
    DWORD major = 5, minor = 1, build = 2600, platformId = VER_PLATFORM_WIN32_NT;
};

std::mutex g_mutex;
WindowsVersion g_version;

WindowsVersion current() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_version;
}

}  // namespace

void setWindowsVersionForTesting(DWORD major, DWORD minor, DWORD build, DWORD platformId) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_version = WindowsVersion{major, minor, build, platformId};
}

void resetWindowsVersionForTesting() {
    std::lock_guard<std::mutex> g(g_mutex);
    g_version = WindowsVersion{};
}

}  // namespace vplat

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    // A larger size passes too; the fields written are those of OSVERSIONINFOA.
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const vplat::WindowsVersion v = vplat::current();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    if (v.platformId == VER_PLATFORM_WIN32_NT && v.major == 5 && v.minor == 1)
        std::strcpy(info->szCSDVersion, "Service Pack 2");
    return TRUE;
}

DWORD GetVersion() {
    const vplat::WindowsVersion v = vplat::current();
    // 5.1 build 2600 (0x0A28) gives 0x0A280105; platform 1 with 4.10 build 2222 (0x08AE) gives
    // 0x88AE0A04.
    DWORD high = v.build & 0x7FFF;
    if (v.platformId != VER_PLATFORM_WIN32_NT)
        high |= 0x8000;
    return (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | (high << 16);
}
