// Files through handles and streams, with the platform's names and results.
// Paths are system paths (Paths.h). The read-only attribute is kept for every
// process: a file whose owner may not write it is not opened for writing.
// Sharing modes are accepted and not enforced. Any thread.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win32/Handles.h"
#include "platform/win32/Types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Overlapped transfers are not supported; pass NULL.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// INVALID_HANDLE_VALUE on failure. CREATE_ALWAYS and OPEN_ALWAYS on an
// existing file succeed with the last error ERROR_ALREADY_EXISTS; CREATE_NEW
// on one fails with ERROR_FILE_EXISTS. FILE_ATTRIBUTE_READONLY makes a new
// file read-only. Close with CloseHandle.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES sa,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// TRUE with *read 0 at the end of the file.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
// The new position's low 32 bits (and *distanceHigh the high ones), or
// INVALID_SET_FILE_POINTER with the last error set; a position before the
// start fails with ERROR_NEGATIVE_SEEK.
DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh);
// The data reaches the disk; FALSE when it could not (a failed save).
BOOL FlushFileBuffers(HANDLE h);
BOOL SetEndOfFile(HANDLE h);

namespace vplat {

// fopen for the system's code: the mode as the platform's C library takes
// it ("rb", "w+", "rt", ...; 't' and the commit flags are dropped). nullptr
// with errno and the last error set on failure. The caller fcloses.
FILE* openFile(std::string_view systemPath, const char* mode);

// Saves bytes as the whole content of a file so that a crash leaves the old
// content or the new one, never a mix: a temporary file beside the target,
// written and flushed, renamed over the target, then the folder flushed. A
// new file gets the permissions of a plain new file, a replaced one keeps
// its own. False with the last error set when any step failed; the target
// then still has its old content unless only the folder flush failed (the
// new content is in place, but the save is still reported as failed).
bool atomicWriteFile(std::string_view systemPath, std::string_view bytes);
// The same for an operating-system path, for the platform layers.
bool atomicWriteOsFile(const std::string& osPath, std::string_view bytes);

// Makes the nth file step from now fail as a full disk would (n >= 1; 0
// turns it off). Steps are the writes, flushes and renames of this layer:
// WriteFile, FlushFileBuffers, the copy of CopyFileA and the five steps of
// atomicWriteFile (create, write, flush, rename, flush folder). Any thread.
void failFileStepForTesting(int n);
// Steps counted since the last failFileStepForTesting.
int fileStepsForTesting();

}  // namespace vplat
