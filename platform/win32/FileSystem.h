// Operations on file and folder names, with the platform's names, results and
// last errors. Paths are system paths (Paths.h). Any thread.
#pragma once

#include "platform/win32/Files.h"
#include "platform/win32/Types.h"

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// Copies content, permissions and the time of last change. failIfExists and
// an existing target: ERROR_FILE_EXISTS. A read-only target is not replaced
// (ERROR_ACCESS_DENIED); a file is never copied onto itself
// (ERROR_SHARING_VIOLATION). A copy that fails half-way is removed.
BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);
// A file or folder to a new name; an existing target fails with
// ERROR_ALREADY_EXISTS. Files move to another file system by copy.
BOOL MoveFileA(LPCSTR existingName, LPCSTR newName);
// MOVEFILE_REPLACE_EXISTING replaces a file (not a folder or a read-only
// file: ERROR_ACCESS_DENIED); without MOVEFILE_COPY_ALLOWED a move to another
// file system fails with ERROR_NOT_SAME_DEVICE; MOVEFILE_WRITE_THROUGH
// flushes the folder after the move.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags);
// A folder or a read-only file: ERROR_ACCESS_DENIED.
BOOL DeleteFileA(LPCSTR name);
// One level; an existing name gives ERROR_ALREADY_EXISTS, a missing parent
// ERROR_PATH_NOT_FOUND.
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa);
// Only an empty folder (else ERROR_DIR_NOT_EMPTY).
BOOL RemoveDirectoryA(LPCSTR name);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_ARCHIVE, with READONLY for a
// file its owner may not write and HIDDEN for a name that starts with '.';
// INVALID_FILE_ATTRIBUTES with the last error for a missing name.
DWORD GetFileAttributesA(LPCSTR name);
// Only FILE_ATTRIBUTE_READONLY has an effect: it takes the write permissions
// away, and its absence gives the owner's back.
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
// Process-wide, as on the platform: affects every thread's relative paths.
BOOL SetCurrentDirectoryA(LPCSTR name);
// The current directory as a system path ("Z:\..."); length, or the size
// needed with the zero when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
