// The version of the platform that the layer stands for: Windows XP SP2
// (5.1, build 2600) unless a test says otherwise. Any thread.
#pragma once

#include "platform/win32/Types.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

// FALSE with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not set.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
// Major version in the low byte, minor in the next, the build in the high
// word (the high bit set for the 95 family).
DWORD GetVersion();

namespace vplat {
void setWindowsVersionForTesting(DWORD major, DWORD minor, DWORD build, DWORD platformId);
void resetWindowsVersionForTesting();
}  // namespace vplat
