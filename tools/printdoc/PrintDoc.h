// Printing a file on a printer of the print system as another program
// would: pictures and GBK text laid out by the shell's print verb, PDFs page
// by page from pdftoppm's rasters.
#pragma once

#include <string>

namespace printdoc {

enum class Kind { Layout, Pdf };

// By the file's extension: ".pdf" a PDF, anything else for the print verb's
// layout (the pictures it knows and ".txt").
Kind kindOf(const std::string& path);

// Prints the file (a system path) as one job on the printer (empty: the
// default printer), under the document name; above 0 when printed (a PDF's
// page count), -1 after a message on the error stream.
int printFile(const std::string& path, const std::string& printer, const std::string& documentName);

}  // namespace printdoc
