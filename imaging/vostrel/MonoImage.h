// Access to the bits of a 1-bit DibHandle as the filters see them: rows in
// stored (bottom-up) order, bits behind the header's size plus 8 bytes, a
// clear bit black.
#pragma once

#include <cstddef>
#include <memory>

#include "imaging/vostrel/Vostrel.h"

namespace vostrel {

// Locks the handle for the life of the object.
class LockedDib {
  public:
    explicit LockedDib(DibHandle h);
    ~LockedDib();
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;

    // A locked block that passes the one layout check (readDibLayout).
    bool valid() const { return bits_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bitCount() const { return header_->biBitCount; }
    size_t stride() const { return stride_; }
    size_t bitsSize() const { return stride_ * static_cast<size_t>(height_); }
    BITMAPINFOHEADER& header() const { return *header_; }

    BYTE* bits() const { return bits_; }
    BYTE* row(int storedRow) const { return bits_ + stride_ * static_cast<size_t>(storedRow); }
    bool black(int x, int storedRow) const { return !(row(storedRow)[x >> 3] & (0x80 >> (x & 7))); }
    void setWhite(int x, int storedRow) const {
        row(storedRow)[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
    void setBlack(int x, int storedRow) const {
        row(storedRow)[x >> 3] &= static_cast<BYTE>(~(0x80 >> (x & 7)));
    }
    // Whitens columns first..last (inclusive) of a stored row.
    void whitenRun(int first, int last, int storedRow) const;

  private:
    DibHandle handle_;
    BITMAPINFOHEADER* header_ = nullptr;
    BYTE* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    size_t stride_ = 0;
};

inline size_t monoStride(int width) {
    return ((static_cast<size_t>(width) + 31) / 32) * 4;
}

// Every buffer a filter needs for its snapshot comes through here, so that a
// failed allocation is reported the same way everywhere. NULL on failure.
std::unique_ptr<BYTE[]> allocateSnapshot(size_t bytes);
// A copy of the image's bits, or NULL.
std::unique_ptr<BYTE[]> snapshotBits(const LockedDib& dib);

// A new block holding a copy of the whole given block; NULL on failure.
DibHandle CopyDib(DibHandle image);
// A new 1-bit image of width x height, black, palette black and white,
// resolution 0; NULL on failure.
DibHandle CreateBlankDib(int width, int height);

// The filters' allocations fail from the nth one on (1 = the next); 0 lets
// them all succeed again.
void failAllocationsFromForTesting(int nth);

}  // namespace vostrel
