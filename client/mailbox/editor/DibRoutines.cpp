// Packed-DIB routines of the page views and the fax image document.
#include "client/mailbox/editor/DibRoutines.h"

#include <cstring>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"

namespace {

// Copies the bytes, so the offset need not be aligned. No bounds are checked: the caller must know
// that four bytes are there.
uint32_t read32(const void* p, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const BYTE*>(p) + at, 4);
    return v;
}

uint16_t read16(const void* p, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, static_cast<const BYTE*>(p) + at, 2);
    return v;
}

// The two header kinds differ in field widths and in colour entry size, so the readers below
// choose their offsets by this test; anything but 40 is read as a core header.
bool isInfoHeader(const void* header) {
    return read32(header, 0) == 40;
}

// Locks a handle that passed the fit check for the life of the object.
class LockedDib {
  public:
    // A rejected or unlockable handle leaves p_ null, which is what the routines below test
    // through get().
    explicit LockedDib(DibHandle h) : h_(DibFitsBlock(h) ? h : nullptr) {
        p_ = h_ ? GlobalLock(h_) : nullptr;
    }
    ~LockedDib() {
        if (p_)
            GlobalUnlock(h_);
    }
    // A copy would unlock the same block a second time.
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;
    const void* get() const { return p_; }

  private:
    DibHandle h_;
    void* p_ = nullptr;
};

}  // namespace

DWORD DibPixelWidth(const void* header) {
    return isInfoHeader(header) ? read32(header, 4) : read16(header, 4);
}

// Returned as stored: a negative height, which marks top-down rows, appears as a large unsigned
// number. DibFitsBlock therefore reads the sign itself.
DWORD DibPixelHeight(const void* header) {
    return isInfoHeader(header) ? read32(header, 8) : read16(header, 6);
}

// A colour count written in the information header wins over the depth. Without one, 1, 4 and 8
// bits give 2, 16 and 256 entries, and 24 bits give none.
WORD DibTableEntries(const void* header) {
    if (isInfoHeader(header) && read32(header, 32) != 0)
        return static_cast<WORD>(read32(header, 32) & 0xFFFF);
    switch (read16(header, isInfoHeader(header) ? 14 : 10)) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

// Entries take four bytes after an information header and three after a core header: 256 colours
// need 1024 or 768 bytes.
DWORD DibTableBytes(const void* header) {
    return DibTableEntries(header) * (isInfoHeader(header) ? 4u : 3u);
}

// The rows follow the header and table directly: for a two-colour bitmap with a 40-byte header
// they start at 40 + 8 = 48.
const BYTE* DibPixelRows(const void* header) {
    return static_cast<const BYTE*>(header) + read32(header, 0) + DibTableBytes(header);
}

bool DibFitsBlock(DibHandle dib) {
    const SIZE_T size = dib ? GlobalSize(dib) : 0;
    // Twelve bytes is the shorter header, so the size field and the core fields can be read once
    // this has passed.
    if (size < 12)
        return false;
    const void* p = GlobalLock(dib);
    if (!p)
        return false;
    const uint32_t headerSize = read32(p, 0);
    bool fits = headerSize == 40 ? size >= 40 : headerSize == 12;
    if (fits) {
        const uint64_t depth = read16(p, headerSize == 40 ? 14 : 10);
        // The sign is extended to 64 bits before the height is negated, so even the lowest 32-bit
        // value has a positive counterpart.
        const int64_t rawHeight = headerSize == 40 ? static_cast<int32_t>(read32(p, 8))
                                                   : static_cast<int16_t>(read16(p, 6));
        const uint64_t width = DibPixelWidth(p);
        const uint64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
        // Rows are padded to whole 32-bit words: 1728 pixels of 1 bit give 54 words or 216 bytes,
        // and 1729 pixels give 55 words or 220 bytes.
        const uint64_t stride = (width * depth + 31) / 32 * 4;
        const uint64_t need = headerSize + uint64_t{DibTableBytes(p)} + stride * height;
        // A larger block is accepted, since GlobalSize may report more than was asked for.
        fits = need <= size;
    }
    GlobalUnlock(dib);
    return fits;
}

WORD DibBitDepth(DibHandle dib) {
    const LockedDib locked(dib);
    return locked.get() ? read16(locked.get(), 14) : 0xFFFF;
}

bool MakeDibPalette(DibHandle dib, CPalette* palette) {
    const LockedDib locked(dib);
    const void* header = locked.get();
    if (!header || !palette)
        return false;
    const WORD n = DibTableEntries(header);
    if (n == 0)
        return false;
    // LOGPALETTE already holds one entry, so only n - 1 more are added; n is at least 1 here.
    const size_t bytes = sizeof(LOGPALETTE) + (n - 1) * sizeof(PALETTEENTRY);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* log = block ? static_cast<LOGPALETTE*>(GlobalLock(block)) : nullptr;
    if (!log) {
        if (block)
            GlobalFree(block);
        return false;
    }
    log->palVersion = 0x300;
    log->palNumEntries = n;
    const bool info = isInfoHeader(header);
    const BYTE* table = static_cast<const BYTE*>(header) + read32(header, 0);
    for (WORD i = 0; i < n; ++i) {
        const BYTE* e = table + i * (info ? 4 : 3);
        // The bitmap stores blue, green, red, while a palette entry begins with red, so the bytes
        // are taken in reverse.
        log->palPalEntry[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
    }
    // The palette object has to let go of its old handle before it can take a new one. The earlier
    // failures return before this and leave the old palette in place.
    palette->DeleteObject();
    const bool made = palette->CreatePalette(log) != FALSE;
    GlobalUnlock(block);
    GlobalFree(block);
    return made;
}

bool DrawDibHandle(HDC hdc, const RECT& dest, DibHandle dib, const RECT& source,
                   CPalette* palette) {
    const LockedDib locked(dib);
    const void* header = locked.get();
    // The GDI calls below get the header as a BITMAPINFO, so core-header bitmaps are refused.
    if (!header || !isInfoHeader(header))
        return false;
    const BYTE* rows = DibPixelRows(header);
    HPALETTE old = nullptr;
    if (palette && palette->GetSafeHandle())
        old = ::SelectPalette(hdc, *palette, TRUE);
    const auto* bmi = static_cast<const BITMAPINFO*>(header);
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    int done = 0;
    if (dw == sw && dh == sh) {
        // SetDIBitsToDevice counts the source row from the bottom of a bottom-up bitmap: with
        // height 100, top 10 and 20 rows, the start is 100 - 10 - 20 = 70.
        const int height = static_cast<int>(DibPixelHeight(header));
        done = ::SetDIBitsToDevice(hdc, dest.left, dest.top, dw, dh, source.left,
                                   height - source.top - sh, 0, static_cast<WORD>(height), rows,
                                   bmi, DIB_RGB_COLORS);
    } else {
        done = ::StretchDIBits(hdc, dest.left, dest.top, dw, dh, source.left, source.top, sw, sh,
                               rows, bmi, DIB_RGB_COLORS, SRCCOPY);
    }
    // Puts the former palette back, so the caller's palette is not left selected in the device
    // context and can be deleted later.
    if (old)
        ::SelectPalette(hdc, old, TRUE);
    return done != 0;
}
