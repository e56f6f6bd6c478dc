// The per-page writers beside the fax TIFF: BMP, JPEG and EMF files, and
// the text of all pages as one text file. Each per-page writer extracts its
// page, draws it and names its file after the page.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "printer/convert/PageRender.h"
#include "printer/convert/SpoolPages.h"

// --- BMP ([format] bmpcolor: 0 one bit, 1 four, 2 eight, else 24)
bool WriteBmpPage(const char* spoolPath, const char* outputPath, uint32_t page,
                  SpoolPageTable* table);
// Draws the page metafile file and writes it; the metafile file is deleted.
bool RenderBmpPage(const char* pageFile, const char* fileName);
// bits 0: the display's depth. False when the file cannot be created.
bool SaveBitmapAsBmp(PageBitmap& page, const char* fileName, int bits);

// --- JPEG ([format] jpgcompresspos, 90 by default)
bool WriteJpegPage(const char* spoolPath, const char* outputPath, uint32_t page,
                   SpoolPageTable* table);
bool SaveJpeg(const uint8_t* rgbRows, const char* fileName, bool colour, int quality, int width,
              int height);

namespace JpegFile {
// Top-down RGB rows (width x 3 bytes each) as a baseline JPEG; without
// the colour flag a grey one.
bool WriteRgbFile(const char* fileName, const uint8_t* rows, int width, int height, bool colour,
                  int quality);
// Swaps the first and third byte of every 3-byte pixel.
void SwapRedBlue(uint8_t* pixels, size_t bytes);
}  // namespace JpegFile

// --- EMF: the page metafile file copied to the page's name (written back
// into outputPath, MAX_PATH bytes); true when the copy worked.
bool WriteEmfPage(const char* pageFile, char* outputPath, uint32_t page, SpoolPageTable* table);

// --- text ([format] textcode 0: UTF-16 little-endian after FF FE; else GBK)
bool WriteTextFile(const char* spoolPath, const char* fileName, SpoolPageTable* table,
                   int textCode);
struct TextContext {
    HANDLE file = nullptr;
    int textCode = 0;
};
bool WriteTextPage(const char* pageFile, const char* fileName, TextContext* context);
// One record of a page: the text of records 84, 83 and 108, at most 255
// characters each, written in the file's text code. Always continues.
bool EnumTextRecordProc(uint32_t type, const uint8_t* record, uint32_t size, TextContext* context);
