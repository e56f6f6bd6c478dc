// The records and format codes of Zentu's file interface. Layouts are the
// ones the client's callers were built against (natural alignment).
#pragma once

#include <cstddef>
#include <cstdint>

// Filled by ZTUOpenImageFile, read by the two save exports.
struct ImageFileInfo {
    int16_t reserved;       // never read or written by the library
    uint16_t format;        // ImageFormat code of the file
    uint32_t encodeOption;  // the kit's encode option (TIFF: its compression)
    uint8_t jpegQuality;    // 0 to 100
    int32_t pageCount;      // pages of the file; on multi-page save, handles to write
};
static_assert(sizeof(ImageFileInfo) == 16);
static_assert(offsetof(ImageFileInfo, format) == 2);
static_assert(offsetof(ImageFileInfo, encodeOption) == 4);
static_assert(offsetof(ImageFileInfo, jpegQuality) == 8);
static_assert(offsetof(ImageFileInfo, pageCount) == 12);

// Filled by ZTUGetImgInfo; ZTUSetImgInfo reads only the two dpi values.
struct ImageInfo {
    int32_t reserved;  // never read or written by the library
    int32_t xDpi;
    int32_t yDpi;
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;  // 1, 4, 8 or 24
};
static_assert(sizeof(ImageInfo) == 24);
static_assert(offsetof(ImageInfo, bitsPerPixel) == 20);

// Format codes: the kit's type numbers, passed to it unchanged, plus 17.
// 9, 12 and 13 name no format; 10 (WMF) opens but is never saved.
enum ImageFormat : uint16_t {
    ImageFormatBmp = 1,
    ImageFormatGif = 2,
    ImageFormatJpeg = 3,
    ImageFormatPng = 4,
    ImageFormatIco = 5,
    ImageFormatTiff = 6,
    ImageFormatTga = 7,
    ImageFormatPcx = 8,
    ImageFormatWmf = 10,
    ImageFormatJ2k = 11,
    ImageFormatPgx = 14,
    ImageFormatPnm = 15,
    ImageFormatRas = 16,
    ImageFormatJpegInTiff = 17,  // opened as, and reported as, 3
};
