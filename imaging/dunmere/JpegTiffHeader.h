// The fixed 768-byte header of the JPEG-in-TIFF file and the marker scan
// that finds a JPEG's size; separate from the exports so tests reach them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dunmere {

constexpr size_t kHeaderSize = 768;

// The work record of one wrap.
struct TiffHeaderInfo {
    int width = -1;
    int height = -1;
    int byteCount = 0;
    int headerSize = static_cast<int>(kHeaderSize);
    char dateTime[256] = {};
};

// The header with the four changing values patched in by tag (256, 257,
// 279, and the 20 bytes of 306).
std::array<uint8_t, kHeaderSize> buildJpegTiffHeader(const TiffHeaderInfo& info);

// Finds width and height in the frame header of a baseline JPEG, walking the
// bytes as the files of the capture software require (segments are not
// skipped by length; the start of scan must lie within the first 2000
// bytes). Never reads outside [jpeg, jpeg + size). False when the scan fails
// or the precision is not 8; width and height stay as given when absent.
bool scanJpegMarkers(const uint8_t* jpeg, size_t size, TiffHeaderInfo& info);

}  // namespace dunmere
