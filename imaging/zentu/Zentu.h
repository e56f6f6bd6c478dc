// Zentu's exports: the image access library of the client. Plain C names;
// on the original platform they were reached by ordinal with the standard
// calling convention, which has no meaning here, so the ordinals stand only
// in the table below.
//
// | Ord. | Export                  | Ord. | Export                  |
// |------|-------------------------|------|-------------------------|
// |  1   | ZTUGetLastErrorInfo     | 14   | ZTUImgUnicolor          |
// |  2   | ZTUOpenImageFile        | 15   | ZTUImgCrop              |
// |  3   | ZTUSaveImageToFile      | 16   | ZTUImgSetPixelColor     |
// |  4   | ZTUGetImgInfo           | 17   | ZTUImgGetPixelColor     |
// |  5   | ZTUSetImgInfo           | 18   | ZTUImgHistogram         |
// |  6   | ZTUImgFlip              | 19   | ZTUSaveMultiImageToFile |
// |  7   | ZTUImgMirror            | 20   | ZTUCreateHandle         |
// |  8   | ZTUImgRotate            | 21   | ZTUCopyHandle           |
// |  9   | ZTUImgNegative          | 22   | ZTUImgResample          |
// | 10   | ZTUImgSharpen           | 23   | ZTUImgMark              |
// | 11   | ZTUImgSoften            | 24   | ZTUImgDelete            |
// | 12   | ZTUImgLight             | 25   | ZTUImgGrayScale         |
// | 13   | ZTUImgColorize          |      |                         |
//
// Exports 3 to 19 and 23 empty the error text on entry; 2, 20, 21, 22, 24
// and 25 leave it as it was. Read it only after a failure: it stays valid
// until the next call into the library. Calls must not overlap.
#pragma once

#include <cstdint>

#include "imaging/zentu/DibHandle.h"
#include "imaging/zentu/ImageRecords.h"

#define ZENTU_API __attribute__((visibility("default")))

// The type argument of ZTUCreateHandle.
enum HandleType : int {
    Rgb24 = 1,       // 24 bits, no palette
    Palette256 = 2,  // 8 bits, the fixed 256-colour palette
    Palette16 = 3,   // 4 bits, the 16 standard colours
    Mono = 4,        // 1 bit, black and white
    Gray256 = 5,     // 8 bits, grey ramp
};

extern "C" {

// 1. The error text's address.
ZENTU_API const char* ZTUGetLastErrorInfo();

// 2. Opens path (GBK) and stores up to maxHandles pages as new handles.
// Returns the number stored (at least 1) or -1. info may be NULL.
ZENTU_API int ZTUOpenImageFile(const char* path, ImageFileInfo* info, DibHandle* handles,
                               int maxHandles);
// 3. Saves one page in info->format. 1 saved, 0 failed.
ZENTU_API int ZTUSaveImageToFile(DibHandle image, const char* path, const ImageFileInfo* info);
// 4. Size, bit count and dpi of a handle. 1, or 0.
ZENTU_API int ZTUGetImgInfo(DibHandle image, ImageInfo* info);
// 5. Sets the handle's resolution from info's dpi values. 1, or 0.
ZENTU_API int ZTUSetImgInfo(DibHandle image, const ImageInfo* info);

// 6 to 18: new handles from an image, or values; NULL or 0 on failure.
ZENTU_API DibHandle ZTUImgFlip(DibHandle image);
ZENTU_API DibHandle ZTUImgMirror(DibHandle image);
ZENTU_API DibHandle ZTUImgRotate(DibHandle image, float angle, int whiteBackground);
ZENTU_API DibHandle ZTUImgNegative(DibHandle image);
ZENTU_API DibHandle ZTUImgSharpen(DibHandle image, int centre);
ZENTU_API DibHandle ZTUImgSoften(DibHandle image, int centre);
ZENTU_API DibHandle ZTUImgLight(DibHandle image, int amount);
ZENTU_API DibHandle ZTUImgColorize(DibHandle image, uint8_t mode, int32_t value1, int32_t value2,
                                   int32_t value3);
ZENTU_API DibHandle ZTUImgUnicolor(DibHandle image);
ZENTU_API DibHandle ZTUImgCrop(DibHandle image, int left, int top, int right, int bottom);
ZENTU_API DibHandle ZTUImgSetPixelColor(DibHandle image, int x, int y, const int colour[3]);
ZENTU_API int ZTUImgGetPixelColor(DibHandle image, int x, int y, int colour[3]);
ZENTU_API int ZTUImgHistogram(DibHandle image, uint32_t* red, uint32_t* green, uint32_t* blue);

// 19. Saves info->pageCount handles as one multi-page TIFF (format 6 only).
ZENTU_API int ZTUSaveMultiImageToFile(const DibHandle* handles, const char* path,
                                      const ImageFileInfo* info);

// 20 to 25.
ZENTU_API DibHandle ZTUCreateHandle(unsigned width, unsigned height, HandleType type);
ZENTU_API DibHandle ZTUCopyHandle(DibHandle image);
ZENTU_API DibHandle ZTUImgResample(DibHandle image, int newWidth, int newHeight, uint8_t mode);
ZENTU_API DibHandle ZTUImgMark(DibHandle image, DibHandle mark, int x, int y, int mode);
ZENTU_API DibHandle ZTUImgDelete(DibHandle image, int left, int top, int right, int bottom,
                                 uint32_t colour);
ZENTU_API DibHandle ZTUImgGrayScale(DibHandle image);

}  // extern "C"
