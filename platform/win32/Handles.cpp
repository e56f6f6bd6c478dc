/*
 * Keeps the process's table from handle values to shared objects and sends closing and waiting on
 * to the object behind a handle. The mutex guards only the table: lookups return a shared pointer,
 * and the object's own code runs after the lock is released. A long wait therefore does not hold
 * up other handles, and an object stays alive while a thread waits on it, even if its handle is
 * closed meanwhile.
 */
#include "platform/win32/Handles.h"

#include <map>
#include <mutex>

#include "platform/win32/Clock.h"
#include "platform/win32/LastError.h"

namespace vplat {

namespace {

std::mutex g_mutex;
std::map<uintptr_t, std::shared_ptr<KernelObject>> g_handles;
// Only ever goes up, in steps of 4: 0x100, 0x104, 0x108.
uintptr_t g_next = 0x100;

}  // namespace

// The answer for objects that cannot be waited on; waitable kinds override it, as MutexObject
// does.
DWORD KernelObject::wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE addHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> g(g_mutex);
    const uintptr_t id = g_next;
    g_next += 4;
    g_handles.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> findHandle(HANDLE h) {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    return it == g_handles.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> removeHandle(HANDLE h) {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_handles.end())
        return nullptr;
    // Moved out before the erase, so that the object's destructor cannot run while g_mutex is
    // held.
    std::shared_ptr<KernelObject> object = std::move(it->second);
    g_handles.erase(it);
    return object;
}

size_t handleCountForTesting() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_handles.size();
}

// At tick 5000 a time-out of 250 gives 5250, and 0 gives a deadline already reached. INFINITE
// taken as a plain number would end after about 50 days.
int64_t deadlineAfter(DWORD milliseconds) {
    // About 30 years: far, yet safe from overflow in the clocks' arithmetic.
    const int64_t span = milliseconds == INFINITE ? int64_t{1} << 40 : milliseconds;
    return clock().tickMs() + span;
}

}  // namespace vplat

BOOL CloseHandle(HANDLE h) {
    std::shared_ptr<vplat::KernelObject> object = vplat::removeHandle(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Removal under the lock succeeds for one caller only, so closed() runs once per handle and a
    // second CloseHandle fails above.
    object->closed();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) {
    std::shared_ptr<vplat::KernelObject> object = vplat::findHandle(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->wait(milliseconds);
}
