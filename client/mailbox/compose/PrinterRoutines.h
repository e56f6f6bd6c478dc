// The printer routines both programs are built with: the client switches the
// default printer for a document print and back, the printer tool copies
// itself into the Windows folder and makes its printer the default. They
// keep no state between calls and show no message; failures are results.
// Any thread. Texts are GBK. The default printer is the print system's
// (platform/spool), through its own get and set functions.
#pragma once

#include <string>

#include "platform/win32/Types.h"

// Copies the running program, replacing, to "<Windows folder>\Tamblet.exe";
// the result is not looked at.
void CopyPrinterTool();
// TRUE with the default printer's name in buffer and *size its length plus
// 1; FALSE when there is none, or (size set to the length plus 1) when the
// name does not fit in *size characters with its terminating zero.
BOOL GetDefaultPrinterName(char* buffer, DWORD* size);
// TRUE when the printer was made the default (and the change announced to
// every top-level window); FALSE for a null name or a printer that is not.
BOOL SetDefaultPrinterName(const char* name);
// The folder of the running program with a trailing backslash; "" for a
// path without one.
std::string GetModuleDirectory();
