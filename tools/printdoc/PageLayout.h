// The pages of each kind of file on a printer's context inside a started
// job. Each gives the pages printed, or -1 when the file cannot be read or
// a page cannot be printed.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace printdoc {

// Every page of the picture (every frame of a TIFF or GIF) on a page of
// its own: at its own size from its resolution, shrunk to fit inside
// half-inch margins, centred.
int printPicture(HDC dc, const std::string& path);
// GBK text in 宋体 of 12 points inside one-inch margins, long lines
// wrapped, a form feed or a full page starting the next page.
int printText(HDC dc, const std::string& path);
// Each page rasterised by pdftoppm at 204 x 196 dpi into a private
// temporary folder and drawn over the whole printer page.
int printPdf(HDC dc, const std::string& path);

}  // namespace printdoc
