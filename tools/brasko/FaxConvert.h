// Turns each page or frame of a picture into a fax page, 1728 pixels wide at
// 204 x 196 dpi with its aspect kept, error-diffused to black and white
// (a 1-bit page is only scaled), and writes all pages as one G4 TIFF beside
// the target, renamed over it once whole.
#pragma once

#include <string>

#include "imaging/zentu/DibHandle.h"

namespace brasko {

// The converter's exit codes, which the compose window reads.
enum ConvertResult : int { Converted = 1, Unreadable = 2, WriteFailed = 3 };

constexpr int kFaxWidth = 1728;
constexpr int kFaxXDpi = 204;
constexpr int kFaxYDpi = 196;

// GBK system paths.
ConvertResult convertToFax(const std::string& source, const std::string& target);

// The fax page of one image: a new 1-bit handle the caller frees, or NULL.
DibHandle faxPage(DibHandle image);

// The fax page's height for an image of width x height at xDpi x yDpi (0:
// square pixels).
int faxHeight(int width, int height, int xDpi, int yDpi);

}  // namespace brasko
