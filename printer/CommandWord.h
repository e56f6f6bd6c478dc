// The tool's command line: each start performs the one action it names.
#pragma once

#include <string>

// The printer's name, also the command word of a print job.
constexpr const char* kPrinterName = "Lorvane";

enum class TambletAction { Nothing, Install, Uninstall, PrintJob, ShowDialog };

// The first 511 bytes of the command text (never half a double-byte
// character): all of it the tool considers.
std::string ConsideredCommandText(const std::string& commandText);

// "INSTALL", "UNINSTALL", the printer's name, "SHOWDIALOG", in this order,
// each a prefix of the text ignoring case; Nothing for any other text.
TambletAction ParseCommandWord(const std::string& commandText);

// A print job's command cut at its first '*' into the printer's name and
// the document name (which may hold further '*'); false without a '*'.
bool SplitPrintCommand(const std::string& commandText, std::string* printerName,
                       std::string* documentName);
