// The packed device-independent bitmap in a global memory block, as the kit
// hands it out and takes it back: a 40-byte header, the palette, then
// bottom-up rows padded to 4 bytes. Header-only, so that every library that
// reads such blocks shares one set of layout rules without linking the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win32/DibLayout.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Types.h"

namespace imagekit {

// Bytes of one row of pixels, padded to a multiple of 4.
constexpr size_t dibStride(int64_t width, unsigned bitCount) {
    return static_cast<size_t>(((width * bitCount + 31) / 32) * 4);
}

// The palette that a bit count implies: 2, 16 or 256 entries for 1, 4 and 8
// bits, none otherwise.
constexpr unsigned dibPaletteEntries(unsigned bitCount) {
    return (bitCount == 1 || bitCount == 4 || bitCount == 8) ? (1u << bitCount) : 0u;
}

// dst[i] = ~src[i] for n bytes (dst may be src), a word at a time: fax
// pages are half a megabyte of 1-bit rows.
inline void invertBytes(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        v = ~v;
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
}

// A locked view of a block; the lock is released when the view goes.
// Any thread, but one view per block at a time per caller.
class DibLock {
  public:
    explicit DibLock(HGLOBAL h) : handle_(h) {
        if (h) {
            base_ = static_cast<uint8_t*>(GlobalLock(h));
            size_ = base_ ? GlobalSize(h) : 0;
        }
    }
    ~DibLock() {
        if (base_)
            GlobalUnlock(handle_);
    }
    DibLock(const DibLock&) = delete;
    DibLock& operator=(const DibLock&) = delete;

    // True when the block holds a whole header.
    bool locked() const { return base_ != nullptr && size_ >= sizeof(BITMAPINFOHEADER); }
    size_t blockSize() const { return size_; }
    uint8_t* data() const { return base_; }

    BITMAPINFOHEADER* header() const { return reinterpret_cast<BITMAPINFOHEADER*>(base_); }
    RGBQUAD* palette() const { return reinterpret_cast<RGBQUAD*>(base_ + header()->biSize); }
    // Pixel bits behind 2 to the power of the bit count palette entries.
    uint8_t* bits() const {
        return base_ + header()->biSize + dibPaletteEntries(header()->biBitCount) * 4u;
    }
    size_t stride() const { return dibStride(header()->biWidth, header()->biBitCount); }
    uint8_t* row(int32_t memoryRow) const { return bits() + stride() * memoryRow; }

    // The block holds a whole bitmap with pixels by the one layout check
    // (readDibLayout).
    bool wellFormed() const {
        vplat::DibLayout layout;
        return locked() && vplat::readDibLayout(base_, size_, &layout) && layout.hasPixels();
    }

  private:
    HGLOBAL handle_ = nullptr;
    uint8_t* base_ = nullptr;
    size_t size_ = 0;
};

// A new movable, zero-filled block of width x height at bitCount (1, 4, 8 or
// 24) with its header filled (image size set, resolution 0, colours-used the
// implied palette, which stays zero). NULL for a size out of range or when
// the allocation fails. The caller owns the block.
inline HGLOBAL dibAllocate(int32_t width, int32_t height, unsigned bitCount) {
    if (width <= 0 || height <= 0)
        return nullptr;
    const unsigned entries = dibPaletteEntries(bitCount);
    if (entries == 0 && bitCount != 24)
        return nullptr;
    const uint64_t bitsSize = uint64_t{dibStride(width, bitCount)} * uint64_t(height);
    const uint64_t total = sizeof(BITMAPINFOHEADER) + uint64_t{entries} * 4u + bitsSize;
    if (bitsSize > 0xFFFFFFFFu || total > (uint64_t{1} << 31))
        return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, static_cast<SIZE_T>(total));
    if (!h)
        return nullptr;
    DibLock lock(h);
    BITMAPINFOHEADER* hdr = lock.header();
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = width;
    hdr->biHeight = height;
    hdr->biPlanes = 1;
    hdr->biBitCount = static_cast<WORD>(bitCount);
    hdr->biCompression = BI_RGB;
    hdr->biSizeImage = static_cast<DWORD>(bitsSize);
    hdr->biClrUsed = entries;
    return h;
}

}  // namespace imagekit
