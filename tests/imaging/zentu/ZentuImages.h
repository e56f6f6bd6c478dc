// Small page images for Zentu's tests, built and read straight from the
// packed layout (not through the library's pixel code), and a few checks of
// the handle rules.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/GlobalMemory.h"

namespace zentu_test {

// Owns a handle an export returned; frees it when it goes.
class Owned {
  public:
    Owned() = default;
    explicit Owned(DibHandle h) : h_(h) {}
    Owned(Owned&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Owned& operator=(Owned&& o) noexcept {
        reset(o.h_);
        o.h_ = nullptr;
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }
    void reset(DibHandle h = nullptr) {
        if (h_)
            GlobalFree(h_);
        h_ = h;
    }
    DibHandle get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

  private:
    DibHandle h_ = nullptr;
};

inline unsigned lockCount(DibHandle h) {
    return GlobalFlags(h) & GMEM_LOCKCOUNT;
}

// A copy of the block's bytes.
inline std::vector<uint8_t> bytesOf(DibHandle h) {
    const SIZE_T n = GlobalSize(h);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    std::vector<uint8_t> v(p, p + n);
    GlobalUnlock(h);
    return v;
}

inline BITMAPINFOHEADER headerOf(DibHandle h) {
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, bytesOf(h).data(), sizeof hdr);
    return hdr;
}

inline size_t strideOf(int width, int bitCount) {
    return static_cast<size_t>((width * bitCount + 31) / 32) * 4;
}

inline unsigned entriesOf(int bitCount) {
    return bitCount <= 8 ? 1u << bitCount : 0u;
}

// Palette entry i as 0xRRGGBB.
inline uint32_t paletteOf(DibHandle h, unsigned i) {
    const std::vector<uint8_t> b = bytesOf(h);
    const uint8_t* q = b.data() + 40 + 4 * i;
    return (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
}

// Pixel values top-down, row by row: palette indexes, or 0xRRGGBB for 24 bits.
inline std::vector<uint32_t> pixelsOf(DibHandle h) {
    const std::vector<uint8_t> b = bytesOf(h);
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, b.data(), sizeof hdr);
    const uint8_t* bits = b.data() + hdr.biSize + 4 * entriesOf(hdr.biBitCount);
    const size_t stride = strideOf(hdr.biWidth, hdr.biBitCount);
    std::vector<uint32_t> out;
    for (int y = 0; y < hdr.biHeight; ++y) {
        const uint8_t* r = bits + stride * (hdr.biHeight - 1 - y);
        for (int x = 0; x < hdr.biWidth; ++x) {
            switch (hdr.biBitCount) {
                case 1:
                    out.push_back((r[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    out.push_back(x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4);
                    break;
                case 8:
                    out.push_back(r[x]);
                    break;
                default:
                    out.push_back((uint32_t{r[3 * x + 2]} << 16) | (uint32_t{r[3 * x + 1]} << 8) |
                                  r[3 * x]);
            }
        }
    }
    return out;
}

// True when every row's bits beyond the width and bytes up to the stride
// are zero.
inline bool paddingIsClear(DibHandle h) {
    const std::vector<uint8_t> b = bytesOf(h);
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, b.data(), sizeof hdr);
    const uint8_t* bits = b.data() + hdr.biSize + 4 * entriesOf(hdr.biBitCount);
    const size_t stride = strideOf(hdr.biWidth, hdr.biBitCount);
    const size_t usedBits = static_cast<size_t>(hdr.biWidth) * hdr.biBitCount;
    for (int y = 0; y < hdr.biHeight; ++y) {
        const uint8_t* r = bits + stride * y;
        for (size_t bit = usedBits; bit < stride * 8; ++bit) {
            if ((r[bit / 8] >> (7 - bit % 8)) & 1)
                return false;
        }
    }
    return true;
}

// A new image of the handle type with the given pixels (top-down, as
// pixelsOf returns them) and resolution in pixels per metre.
inline DibHandle makeImage(HandleType type, int width, int height,
                           const std::vector<uint32_t>& pixels, int32_t ppm = 0) {
    DibHandle h = ZTUCreateHandle(width, height, type);
    if (!h)
        return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hdr->biXPelsPerMeter = ppm;
    hdr->biYPelsPerMeter = ppm;
    uint8_t* bits = p + 40 + 4 * hdr->biClrUsed;
    const size_t stride = strideOf(width, hdr->biBitCount);
    for (int y = 0; y < height; ++y) {
        uint8_t* r = bits + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixels.at(static_cast<size_t>(y) * width + x);
            switch (hdr->biBitCount) {
                case 1:
                    if (v)
                        r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                    break;
                case 4:
                    r[x / 2] |= static_cast<uint8_t>(x % 2 ? v & 15 : (v & 15) << 4);
                    break;
                case 8:
                    r[x] = static_cast<uint8_t>(v);
                    break;
                default:
                    r[3 * x] = static_cast<uint8_t>(v);
                    r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                    r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
            }
        }
    }
    GlobalUnlock(h);
    return h;
}

// A 1-bit image from text rows: '#' black (bit 0), '.' white (bit 1).
inline DibHandle makeMono(const std::vector<std::string>& rows) {
    std::vector<uint32_t> px;
    for (const std::string& r : rows)
        for (char c : r) px.push_back(c == '.' ? 1 : 0);
    return makeImage(Mono, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), px);
}

// The rows of a 1-bit image as text, as makeMono takes them.
inline std::vector<std::string> monoRows(DibHandle h) {
    const BITMAPINFOHEADER hdr = headerOf(h);
    const std::vector<uint32_t> px = pixelsOf(h);
    std::vector<std::string> rows;
    for (int y = 0; y < hdr.biHeight; ++y) {
        std::string r;
        for (int x = 0; x < hdr.biWidth; ++x)
            r += px[static_cast<size_t>(y) * hdr.biWidth + x] ? '.' : '#';
        rows.push_back(r);
    }
    return rows;
}

// Writes palette entry i (0xRRGGBB).
inline void setPalette(DibHandle h, unsigned i, uint32_t rgb) {
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    uint8_t* q = p + 40 + 4 * i;
    q[0] = static_cast<uint8_t>(rgb);
    q[1] = static_cast<uint8_t>(rgb >> 8);
    q[2] = static_cast<uint8_t>(rgb >> 16);
    GlobalUnlock(h);
}

// A reproducible pseudo-random pixel table, values below `limit`.
inline std::vector<uint32_t> noise(size_t count, uint32_t limit, uint32_t seed) {
    std::vector<uint32_t> v(count);
    uint32_t s = seed;
    for (uint32_t& x : v) {
        s = s * 1664525u + 1013904223u;
        x = (s >> 8) % limit;
    }
    return v;
}

}  // namespace zentu_test
