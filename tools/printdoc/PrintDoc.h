// Printing a file on a printer of the print system as another program
// would: pictures and GBK text laid out as the shell's print verb lays them
// out, PDFs page by page from pdftoppm's rasters.
#pragma once

#include <string>

namespace printdoc {

enum class Kind { Picture, Text, Pdf };

// By the file's extension: ".txt" text, ".pdf" a PDF, anything else a
// picture the image kit may decode.
Kind kindOf(const std::string& path);

// Prints the file (a system path) as one job on the printer (empty: the
// default printer), under the document name; the pages printed, or -1
// after a message on the error stream.
int printFile(const std::string& path, const std::string& printer, const std::string& documentName);

}  // namespace printdoc
