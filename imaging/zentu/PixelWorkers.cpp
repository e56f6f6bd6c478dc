/*
 * Turns a locked memory block into a Dib view, and builds new blocks laid out as header, palette,
 * then pixel rows. LockedDib fills its view only once readDibLayout accepts the block, and the
 * view's pointers lead into that block, so they are good only while the lock lasts. The palette
 * and padding routines work on such a view in place.
 */
#include "imaging/zentu/PixelWorkers.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace zentu {

LockedDib::LockedDib(HGLOBAL h) : lock_(h) {
    vplat::DibLayout layout;
    // On failure the view keeps its null pointers and zero sizes, so ok() must be tested before
    // dib() is used.
    if (!lock_.data() || !vplat::readDibLayout(lock_.data(), lock_.blockSize(), &layout))
        return;
    BITMAPINFOHEADER* hdr = lock_.header();
    dib_.header = hdr;
    dib_.palette = reinterpret_cast<RGBQUAD*>(lock_.data() + hdr->biSize);
    dib_.bits = lock_.data() + layout.bitsOffset;
    dib_.width = layout.width;
    dib_.height = layout.height;
    dib_.bitCount = layout.bitCount;
    dib_.entries = layout.paletteEntries;
    dib_.stride = layout.stride;
    ok_ = true;
}

HGLOBAL allocateDib(const BITMAPINFOHEADER& header, int64_t width, int64_t height,
                    unsigned bitCount, const RGBQUAD* palette, unsigned entries) {
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return nullptr;
    const uint64_t bitsSize = uint64_t{dibStride(width, bitCount)} * static_cast<uint64_t>(height);
    // biSizeImage is a 32-bit field; a larger product would be cut when stored below.
    if (bitsSize > UINT32_MAX)
        return nullptr;
    const uint64_t total = uint64_t{header.biSize} + uint64_t{entries} * 4u + bitsSize;
    // GHND memory comes zeroed, which is what leaves the pixel bits, and a palette that was not
    // passed, at zero.
    HGLOBAL h = GlobalAlloc(GHND, static_cast<SIZE_T>(total));
    if (!h)
        return nullptr;
    uint8_t* p = static_cast<uint8_t*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    // Reads biSize bytes from the reference, so a header longer than 40 bytes must have its
    // remaining fields behind it in memory.
    std::memcpy(p, &header, header.biSize);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hdr->biWidth = static_cast<LONG>(width);
    hdr->biHeight = static_cast<LONG>(height);
    hdr->biBitCount = static_cast<WORD>(bitCount);
    hdr->biSizeImage = static_cast<DWORD>(bitsSize);
    hdr->biClrUsed = entries;
    if (palette && entries)
        std::memcpy(p + header.biSize, palette, entries * sizeof(RGBQUAD));
    GlobalUnlock(h);
    return h;
}

BITMAPINFOHEADER plainHeader(int32_t xPelsPerMeter, int32_t yPelsPerMeter) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = xPelsPerMeter;
    h.biYPelsPerMeter = yPelsPerMeter;
    return h;
}

unsigned NearestPaletteIndex(const Dib& d, uint32_t c) {
    const int r = static_cast<int>(colourRed(c));
    const int g = static_cast<int>(colourGreen(c));
    const int b = static_cast<int>(colourBlue(c));
    unsigned best = 0;
    int bestDistance = 200000;
    for (unsigned i = 0; i < d.entries; ++i) {
        const RGBQUAD& q = d.palette[i];
        const int dr = q.rgbRed - r;
        const int dg = q.rgbGreen - g;
        const int db = q.rgbBlue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return i;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool IsGrayRampPalette(const Dib& d) {
    if (d.entries == 0)
        return false;
    for (unsigned i = 0; i < d.entries; ++i) {
        const RGBQUAD& q = d.palette[i];
        // Level must equal index, so a two-entry black and white palette fails: its entry 1 holds
        // 255, not 1.
        if (q.rgbBlue != i || q.rgbGreen != i || q.rgbRed != i)
            return false;
    }
    return true;
}

void DibClearRowPadding(const Dib& d) {
    const uint64_t usedBits = uint64_t{static_cast<uint32_t>(d.width)} * d.bitCount;
    const size_t fullBytes = static_cast<size_t>(usedBits / 8);
    const unsigned tailBits = static_cast<unsigned>(usedBits % 8);
    for (int32_t y = 0; y < d.height; ++y) {
        uint8_t* r = d.row(y);
        size_t from = fullBytes;
        if (tailBits) {
            // Keeps the used high bits: a 1-bit row 10 pixels wide has one full byte and 2 tail
            // bits, and 0xFF00 >> 2 cut to a byte is 0xC0.
            r[fullBytes] &= static_cast<uint8_t>(0xFF00u >> tailBits);
            ++from;
        }
        if (from < d.stride)
            std::memset(r + from, 0, d.stride - from);
    }
}

}  // namespace zentu
