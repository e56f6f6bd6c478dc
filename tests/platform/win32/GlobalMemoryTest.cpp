/*
 * Follows global memory blocks through allocation, locking, resizing and freeing. Movable blocks
 * are reached through GlobalLock, whose count each GlobalUnlock lowers, while for a fixed block
 * the handle is the pointer itself. The live block count taken at the start of the first test must
 * return at its end.
 */
#include <gtest/gtest.h>

#include "platform/win32/GlobalMemory.h"
#include "platform/win32/LastError.h"

namespace {

TEST(GlobalMemoryTest, MovableBlockIsZeroedSizedAndCountsLocks) {
    const size_t live = vplat::globalBlockCountForTesting();
    HGLOBAL h = GlobalAlloc(GHND, 37);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 37u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 37; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    // The unlock that brings the count from 1 to 0 also returns FALSE; NO_ERROR tells it from the
    // next call, which finds nothing locked.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(vplat::globalBlockCountForTesting(), live);
}

TEST(GlobalMemoryTest, InvalidHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    GlobalFree(h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    // GlobalFree gives null on success and hands the handle back on failure.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GlobalMemoryTest, ReAllocKeepsContentAndExactSize) {
    HGLOBAL h = GlobalAlloc(GHND, 3);
    auto* p = static_cast<char*>(GlobalLock(h));
    p[0] = 'a';
    p[2] = 'c';
    GlobalUnlock(h);
    HGLOBAL h2 = GlobalReAlloc(h, 1000, GMEM_MOVEABLE);
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(GlobalSize(h2), 1000u);
    // Resizing may move the block, so the pointer from the earlier lock is not used again.
    p = static_cast<char*>(GlobalLock(h2));
    EXPECT_EQ(p[0], 'a');
    EXPECT_EQ(p[2], 'c');
    GlobalUnlock(h2);
    GlobalFree(h2);
}

TEST(GlobalMemoryTest, FixedBlockHandleIsItsAddress) {
    HGLOBAL h = GlobalAlloc(GPTR, 8);
    EXPECT_EQ(GlobalLock(h), h);
    GlobalFree(h);
}

}  // namespace
