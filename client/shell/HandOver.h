// Files handed to the client on its command line: taken over as a copy in
// the program's temp folder, whose path is appended to addfile.temp in the
// account's data directory, from which the next compose window attaches
// them. Appends and the reading of the list share one lock file, so that two
// quick hand-overs both arrive and a reader never sees half a list.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace handover {

// The source file's path from the command line (argument 0 excluded): a
// first argument beginning with "=" names a printer tool's file (quotation
// marks removed, further arguments ignored); otherwise all arguments joined
// with single blanks. An operating-system path becomes a system path.
// printerFile tells which form it was.
std::string sourcePath(const std::vector<std::string>& args, bool* printerFile);

// "<program folder>\temp\<name><mm><ss><mmm>.tif": the name is the source's
// file name (after its last ':' or backslash) cut at its first '.'.
std::string copyPath(const std::string& programFolder, const std::string& source,
                     const SYSTEMTIME& now);

// addfile.temp in the data directory, and its lock file beside it.
std::string listPath(const std::string& dataDirectory);

// Appends one line under the lock; false when the list cannot be opened.
bool appendToList(const std::string& dataDirectory, const std::string& path);
// Every line of the list (line feeds end lines, carriage returns are left
// out), then the list is removed, under the same lock. Empty when there is
// no list.
std::vector<std::string> takeList(const std::string& dataDirectory);

enum class TakeOver { Added, CopyFailed, ListFailed };
// Takes the file over: unscrambles a printer tool's file in place (a regular
// file only), copies it under copyPath (the temp folder made when missing)
// and appends the copy to the list. A copy that fails is logged and not
// listed. outSource gets the source path.
TakeOver takeOverFile(const std::vector<std::string>& args, const std::string& programFolder,
                      const std::string& dataDirectory, std::string* outSource);

}  // namespace handover
