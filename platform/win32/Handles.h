// Kernel object handles: files, find searches, mutexes and processes share
// one table, so that CloseHandle and WaitForSingleObject take any of them.
// Handle values are small unique numbers, never reused, never NULL and never
// INVALID_HANDLE_VALUE. Any thread.
#pragma once

#include <memory>

#include "platform/win32/Types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE h);
// Waits on the installed clock (Clock.h) for a process to end or a mutex to
// become free. WAIT_FAILED with ERROR_INVALID_HANDLE for an object that
// cannot be waited on.
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);

namespace vplat {

// The base of every object behind a handle. Objects of other kinds belong to
// the file and process code of this layer.
class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // WaitForSingleObject on this object.
    virtual DWORD wait(DWORD milliseconds);
    // Called when the handle is closed (each handle has an object of its
    // own; objects that several handles name share their state behind it).
    virtual void closed() {}
};

HANDLE addHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> findHandle(HANDLE h);
template <class T>
std::shared_ptr<T> findHandleAs(HANDLE h) {
    return std::dynamic_pointer_cast<T>(findHandle(h));
}
// Removes the handle; the object, when that was its last handle.
std::shared_ptr<KernelObject> removeHandle(HANDLE h);
// Open handles of the process, for leak checks in tests.
size_t handleCountForTesting();

// The clock deadline of a platform time-out (INFINITE gives a far one).
int64_t deadlineAfter(DWORD milliseconds);

}  // namespace vplat
