/*
 * Locks a global memory block holding a 1-bit packed bitmap, checks its layout once and hands out
 * the bits, row size and dimensions the filters work on. The constructor sets bits_ last, so a
 * null bits_ marks any earlier failure, while header_ alone decides whether the destructor
 * unlocks. Snapshots, whole-block copies and blank images pass one allocation gate before they
 * reserve memory, so a test can make them fail from a chosen call on.
 */
#include "imaging/vostrel/MonoImage.h"

#include <cstring>
#include <new>

#include "platform/imagekit/PackedDib.h"
#include "platform/win32/DibLayout.h"
#include "platform/win32/GlobalMemory.h"

namespace vostrel {

namespace {

// Test hook only; the library itself keeps no state between calls.
int g_failFrom = 0;
int g_allocations = 0;

bool allocationAllowed() {
    if (g_failFrom <= 0)
        return true;
    // With nth 2 the first request counts 1 and passes, the second counts 2 and fails.
    return ++g_allocations < g_failFrom;
}

}  // namespace

void failAllocationsFromForTesting(int nth) {
    g_failFrom = nth;
    g_allocations = 0;
}

LockedDib::LockedDib(DibHandle h) : handle_(h) {
    if (!h)
        return;
    auto* base = static_cast<BYTE*>(GlobalLock(h));
    if (!base)
        return;
    header_ = reinterpret_cast<BITMAPINFOHEADER*>(base);
    const size_t size = GlobalSize(h);
    vplat::DibLayout layout;
    if (!vplat::readDibLayout(base, size, &layout) || !layout.hasPixels())
        return;
    width_ = header_->biWidth;
    height_ = header_->biHeight;
    stride_ = monoStride(width_);
    const size_t offset = static_cast<size_t>(header_->biSize) + 8;
    // Dividing avoids a stride times height product that could wrap, and testing offset first
    // keeps the subtraction from going below zero.
    if (offset > size || (size - offset) / stride_ < static_cast<size_t>(height_))
        return;
    bits_ = base + offset;
}

LockedDib::~LockedDib() {
    if (header_)
        GlobalUnlock(handle_);
}

void LockedDib::whitenRun(int first, int last, int storedRow) const {
    BYTE* r = row(storedRow);
    // For first 3 and last 20, this loop sets columns 3 to 7, the next fills the byte of 8 to 15,
    // the last sets 16 to 20.
    while (first <= last && (first & 7)) {
        r[first >> 3] |= static_cast<BYTE>(0x80 >> (first & 7));
        ++first;
    }
    while (first + 7 <= last) {
        r[first >> 3] = 0xFF;
        first += 8;
    }
    while (first <= last) {
        r[first >> 3] |= static_cast<BYTE>(0x80 >> (first & 7));
        ++first;
    }
}

std::unique_ptr<BYTE[]> allocateSnapshot(size_t bytes) {
    if (!allocationAllowed())
        return nullptr;
    // An empty request still gets one byte, so null means failure alone.
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes ? bytes : 1]);
}

std::unique_ptr<BYTE[]> snapshotBits(const LockedDib& dib) {
    auto copy = allocateSnapshot(dib.bitsSize());
    if (copy)
        std::memcpy(copy.get(), dib.bits(), dib.bitsSize());
    return copy;
}

DibHandle CopyDib(DibHandle image) {
    const size_t size = image ? GlobalSize(image) : 0;
    if (!size || !allocationAllowed())
        return nullptr;
    const void* src = GlobalLock(image);
    if (!src)
        return nullptr;
    DibHandle copy = GlobalAlloc(GHND, size);
    if (copy) {
        std::memcpy(GlobalLock(copy), src, size);
        GlobalUnlock(copy);
    }
    GlobalUnlock(image);
    return copy;
}

DibHandle CreateBlankDib(int width, int height) {
    if (!allocationAllowed())
        return nullptr;
    DibHandle h = imagekit::dibAllocate(width, height, 1);
    if (!h)
        return nullptr;
    imagekit::DibLock lock(h);
    lock.palette()[1] = RGBQUAD{255, 255, 255, 0};
    return h;
}

}  // namespace vostrel
