// The fax TIFF writer: every page of a job as one page of a multi-page
// CCITT Group 3 TIFF, 1728 pixels a row, fine (2200 rows, 196 lines per
// inch) or normal (1100 rows, 98), dithered from a colour page or drawn in
// one bit; landscape pages turned clockwise.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/Types.h"
#include "printer/convert/SpoolPages.h"

inline constexpr int kFaxWidth = 1728;
inline constexpr int kFaxRowBytes = 216;

// Writes the whole job. The TIFF is written beside outputPath and renamed
// over it when complete, so a failure leaves no partial file and an older
// one whole. False when the file cannot be made or written, a page bitmap
// cannot be made or memory runs out. A page that cannot be extracted or
// opened becomes a blank page with all its fields.
bool WriteFaxTiff(const char* spoolPath, const char* outputPath, SpoolPageTable* table);
// [format] tiffshpare (dithered when not 0) and tiffresolution (fine when
// not 0).
void ReadTiffSettings(int* dithered, int* fine);
// The fields of one page, in the order libtiff needs them.
void SetFaxTiffTags(int lastPage, int page, int width, int rows, TIFF* tif, float yResolution);
// Turns a bottom-up DIB of at least 8 bits a pixel by 90 degrees clockwise:
// (x, y) from the top left goes to (height - 1 - y, x); the rows become
// height pixels wide, padded to 4 bytes. 0, or -1 under 8 bits a pixel.
int RotatePage90(int width, int height, std::vector<uint8_t>& rows, int bitsPerPixel);
// 24-bit rows to one bit by Floyd-Steinberg: info gets the 1-bit header and
// colour table (black, white), out the packed rows. False for other depths.
bool RGB21HiQuality(const BITMAPINFOHEADER& in, const uint8_t* rows24, std::vector<uint8_t>* info,
                    std::vector<uint8_t>* out);
// The grey plane of 24-bit rows (one byte a pixel, rows padded to 4),
// of the inverted pixels when inverted.
void GreyPlane(const uint8_t* rows24, int width, int height, bool inverted,
               std::vector<uint8_t>* grey);
// The grey of the inverted pixels of one row of a colour bitmap (0x00RRGGBB
// words), by the same weights.
void GreyRowOfInverted(const uint32_t* pixels, int width, uint8_t* grey);
// Dithers the grey rows greyRow hands over for each stored row (the DIB's
// bottom row first, each asked for once, in order) into strip, packed rows
// from the top: the same bits as DitherFloydSteinberg, PackMonochromeDib
// and FlipRows over the whole plane, two rows held at a time.
void DitherToFaxStrip(int width, int height,
                      const std::function<void(int storedRow, uint8_t* grey)>& greyRow,
                      std::vector<uint8_t>* strip);
// Its stages over a grey plane (one byte a pixel, rows padded to 4).
void DitherFloydSteinberg(std::vector<uint8_t>& grey, int width, int height);
void PackMonochromeDib(const std::vector<uint8_t>& grey, int width, int height,
                       std::vector<uint8_t>* info, std::vector<uint8_t>* out);

namespace JpegFile {
// Reverses the order of the rows in place; false for a null buffer.
bool FlipRows(uint8_t* rows, size_t rowBytes, size_t rowCount);
}  // namespace JpegFile
