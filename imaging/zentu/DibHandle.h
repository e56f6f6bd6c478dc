// DibHandle: the page image that crosses between the client and the image
// libraries. A movable, zero-filled global block holding a packed bitmap:
// 40-byte header (resolution in pixels per metre, image size = bits' bytes),
// exactly 2, 16 or 256 palette entries for 1-, 4- and 8-bit images with
// colours-used saying so, none for 24-bit ones, bottom-up rows padded to 4
// bytes. In a 1-bit image entry 0 is black, so a set bit is white.
//
// Ownership: a handle an export returns is a new block owned by the caller
// (freed with GlobalFree). The libraries never free a handle they are given
// and leave each handle's lock count as they found it.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/imagekit/PackedDib.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Types.h"

using DibHandle = HGLOBAL;

namespace zentu {

using imagekit::dibAllocate;
using imagekit::DibLock;
using imagekit::dibPaletteEntries;
using imagekit::dibStride;

// Dots per inch as the libraries report them: (int)(ppm x 0.0254 + 0.5).
inline int dpiFromPixelsPerMetre(int32_t pixelsPerMetre) {
    return static_cast<int>(pixelsPerMetre * 0.0254 + 0.5);
}

// Pixels per metre as the libraries store a dpi value; 200 dpi gives 7874.
inline int32_t pixelsPerMetreFromDpi(double dpi) {
    return static_cast<int32_t>(std::floor(dpi * 39.37007874015748 + 0.5));
}

// 1-bit code of the libraries reads the bits here: behind the header and the
// two palette entries.
inline uint8_t* monoBits(const DibLock& lock) {
    return lock.data() + lock.header()->biSize + 8;
}

}  // namespace zentu
