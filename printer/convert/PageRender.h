// How a page metafile becomes a bitmap: its size in pixels, the page
// bitmap it is drawn on, the page's pixels read back as a DIB, and the
// names of the per-page output files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "printer/convert/EnhMetaFile.h"

// The page's size in pixels of its reference device; false when the header
// cannot be read.
bool GetEmfPixelSize(const EnhMetaFile* emf, int* width, int* height);
// 743 x 1052, for pages above 4999 x 5999.
void DefaultPageSize(int* width, int* height);

// A memory context holding the page bitmap (colour, or one bit), with the
// white brush, black text and transparent text background.
struct PageBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;
    // A colour page's own pixels (0x00RRGGBB words, rows from the top, width
    // words a row), to be read after GdiFlush; null for one bit.
    uint32_t* pixels = nullptr;
};

// Pages larger than this many pixels are refused.
inline constexpr int64_t kMaxPagePixels = int64_t{6000} * 6000;

// True when the context was made, the bitmap selected into it. Sizes of 0
// or less, or above the cap, give false.
bool CreatePageBitmap(int width, int height, PageBitmap* page, bool colour);
void DeletePageBitmap(PageBitmap* page);
// Fills the whole bitmap with its white brush.
void ClearPageBitmap(PageBitmap& page);

// The depth the page is read back at without a depth asked for: the
// display's, 24 by default (1, 4, 8 or 24).
int DisplayDepth();
void SetDisplayDepth(int bits);

// Bytes of a DIB's rows: ((width x bits + 31) / 32) x 4 x height.
uint32_t DibImageSize(int width, int height, int bits);

// The page's pixels as a DIB of the depth (0: the display's; 1, 4, 8 take
// their colour table, 4 and 8 the 16 standard colours and a fixed table of
// 256), bottom-up rows padded to 4 bytes, into info (40 bytes and the
// colour table) and bits; with extra, bits has one more row and 10 bytes
// of room. The image bytes, 0 on failure.
uint32_t GetBitmapDib(PageBitmap& page, int bits, std::vector<uint8_t>* info,
                      std::vector<uint8_t>* rows, bool extra = false);

// Bottom-up 24-bit rows (blue, green, red) to packed top-down red, green,
// blue rows of width x 3 bytes; empty when memory runs out.
std::vector<uint8_t> DibToRgbTopDown(const uint8_t* bits, uint32_t imageBytes, int width,
                                     int height);

// Page 1: the output path; page p >= 2: "<base>_<p in three digits or
// more><extension>", the extension from the file name's last '.'.
void MakePageFileName(const char* outputPath, char* pageName, uint32_t page);

// Draws page metafile pageFile for the image writers: scaled by 0.96 with
// an even white border (the layout every image writer shares); false when the
// metafile cannot be opened or the bitmap made.
bool DrawPageForImage(const char* pageFile, bool colour, PageBitmap* page);
