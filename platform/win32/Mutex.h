// Mutex objects. A named mutex is per user and seen by every process of the
// user: it exists while any process holds a handle to it (a shared flock on
// a lock file in the runtime folder, Folders.h, which the operating system
// drops when the process ends), and it is owned by one thread at a time
// across processes. Any thread.
#pragma once

#include "platform/win32/Handles.h"
#include "platform/win32/Types.h"

// A handle to the mutex; when it already existed (in this or another
// process), the last error is ERROR_ALREADY_EXISTS and initialOwner is
// ignored, else ERROR_SUCCESS. NULL with the last error when the lock files
// cannot be had. WaitForSingleObject takes ownership (again, by the owner:
// it counts); ReleaseMutex gives one back. Close with CloseHandle.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);
