// Global memory blocks as the platform hands them out: a handle that is locked
// to reach the bytes. One allocator serves every library of the process, so a
// block made in one library can be freed in another.
#pragma once

#include "platform/win32/Types.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDED 0x4000
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Any thread. A fixed block's handle is its address, as on the platform.
// Blocks are always zero-filled: callers of the original relied on it often
// enough that leaving garbage would only hide faults.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL h);
// Non-zero while the block stays locked; 0 when the count reached 0 (last
// error NO_ERROR) or the block was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL h);
// NULL on success, the handle itself on failure.
HGLOBAL GlobalFree(HGLOBAL h);
// The exact size asked for; 0 for an invalid handle.
SIZE_T GlobalSize(HGLOBAL h);
UINT GlobalFlags(HGLOBAL h);
HGLOBAL GlobalHandle(LPCVOID p);

namespace vplat {
// Live blocks of the process, for leak checks in tests.
size_t globalBlockCountForTesting();
}  // namespace vplat
