// The pages of a PDF on a printer's context inside a started job (pictures
// and text are laid out by the shell's print verb, platform/shell). The
// pages printed, or -1 when the file cannot be read or a page cannot be
// printed.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace printdoc {

// Each page rasterised by pdftoppm at 204 x 196 dpi into a private
// temporary folder and drawn over the whole printer page.
int printPdf(HDC dc, const std::string& path);

}  // namespace printdoc
