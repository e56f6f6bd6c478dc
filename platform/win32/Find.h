// Listing a folder by a name pattern, as the platform's find calls do: '*'
// and '?' match ignoring the case of ASCII letters, "*.*" matches every name
// and a pattern that ends in ".*" also names without an extension. Names come
// back as GBK, sorted ignoring case; "." and ".." come first except in the
// root of a drive. The listing is taken when the search starts. Any thread.
#pragma once

#include <string_view>

#include "platform/win32/Files.h"
#include "platform/win32/Types.h"

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches,
// ERROR_PATH_NOT_FOUND when the folder is missing, ERROR_INVALID_NAME for a
// wildcard in the folder part. Close with FindClose.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// FALSE with ERROR_NO_MORE_FILES after the last name.
BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE h);

namespace vplat {
// The platform's name pattern match (see above) of one GBK name.
bool matchesNamePattern(std::string_view pattern, std::string_view name);
}  // namespace vplat
