/*
 * Keeps global memory blocks in one process-wide registry and hands out handles to them. Each
 * block is listed twice, by handle and by data address, and the two maps must change together
 * under the registry's mutex. A movable block keeps its handle when its bytes move; a fixed
 * block's handle is its address and changes with it. Failures return a marker value and set the
 * last error.
 */
#include "platform/win32/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/LastError.h"

namespace {

struct Block {
    void* data;
    // The size asked for, which may be 0 although one byte is then allocated.
    SIZE_T size;
    UINT flags;
    // Counts locks of movable blocks only; it stays 0 for fixed ones.
    unsigned lockCount;
};

// Handles of movable blocks are tokens, never addresses, so that a movable
// handle used as a pointer faults instead of silently working.
struct Registry {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Block> byHandle;
    // The way back from an address to its handle, for GlobalHandle. Only the start of a block is
    // listed, so a pointer into its middle is not found.
    std::unordered_map<const void*, uintptr_t> byData;
    uintptr_t nextToken = 0x10000;
};

Registry& registry() {
    static Registry* r = new Registry;  // never freed: handles may outlive static destruction
    return *r;
}

void* allocateBytes(SIZE_T bytes) {
    // A zero-size block still owns a unique address.
    return std::calloc(bytes ? bytes : 1, 1);
}

// The pointer leads into the map's own entry: use it only while the mutex is held and until that
// entry is erased.
Block* find(Registry& r, HGLOBAL h) {
    auto it = r.byHandle.find(reinterpret_cast<uintptr_t>(h));
    return it == r.byHandle.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    void* data = allocateBytes(bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    uintptr_t handle;
    if (flags & GMEM_MOVEABLE) {
        // The first movable handle is 0x10000, the next 0x10010.
        handle = r.nextToken;
        r.nextToken += 0x10;
    } else {
        handle = reinterpret_cast<uintptr_t>(data);
    }
    r.byHandle[handle] = Block{data, bytes, flags, 0};
    r.byData[data] = handle;
    return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    Block* b = find(r, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY)
        return h;
    const bool movable = b->flags & GMEM_MOVEABLE;
    if (movable && b->lockCount > 0 && bytes != b->size) {
        // A locked movable block cannot move; grow or shrink in place only.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Growing means a new address, and for a fixed block that means a new handle, so the caller
    // must allow it with GMEM_MOVEABLE.
    if (!movable && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The new bytes are obtained before the old ones are released, so a failure leaves the block
    // and its handle as they were.
    void* data = allocateBytes(bytes);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Growing from 40 to 100 bytes copies 40 and leaves the other 60 zero from calloc; shrinking
    // from 100 to 40 copies 40.
    std::memcpy(data, b->data, bytes < b->size ? bytes : b->size);
    r.byData.erase(b->data);
    std::free(b->data);
    b->data = data;
    b->size = bytes;
    uintptr_t handle = reinterpret_cast<uintptr_t>(h);
    if (!movable) {
        // b points into the entry erased next, so the block is copied out first. The old handle is
        // dead afterwards and the caller must go on with the returned one.
        Block moved = *b;
        r.byHandle.erase(handle);
        handle = reinterpret_cast<uintptr_t>(data);
        r.byHandle[handle] = moved;
    }
    r.byData[data] = handle;
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL h) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    Block* b = find(r, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The count stops at 255, the most that GlobalFlags can report in its low byte.
    if ((b->flags & GMEM_MOVEABLE) && b->lockCount < GMEM_LOCKCOUNT)
        ++b->lockCount;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    Block* b = find(r, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(b->flags & GMEM_MOVEABLE) || b->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two locks the first unlock returns TRUE with one left, the second FALSE with NO_ERROR;
    // the last error tells that FALSE from a failure.
    if (--b->lockCount == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    if (!h)
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    Block* b = find(r, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return h;
    }
    // The handle entry goes last because b lives in it. The lock count is not consulted, so
    // pointers from GlobalLock end here even for a locked block.
    r.byData.erase(b->data);
    std::free(b->data);
    r.byHandle.erase(reinterpret_cast<uintptr_t>(h));
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL h) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    Block* b = find(r, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

UINT GlobalFlags(HGLOBAL h) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    Block* b = find(r, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    // A count is at most 0xFF, so it cannot be confused with GMEM_INVALID_HANDLE, 0x8000.
    return b->lockCount & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalHandle(LPCVOID p) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    auto it = r.byData.find(p);
    if (it == r.byData.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(it->second);
}

namespace vplat {
size_t globalBlockCountForTesting() {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    return r.byHandle.size();
}
}  // namespace vplat
