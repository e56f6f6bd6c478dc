// Temporary files and folders in the temporary folder (Folders.h) or any
// other. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Types.h"

// Writes "<path>\<first 3 of prefix><hex>.tmp" into out (MAX_PATH bytes).
// unique 0: a name no file has, whose empty file is created at once (never
// an existing file, whatever other processes do); the result is the number
// used. unique not 0: that number, nothing created. 0 with the last error
// when path is not a folder (ERROR_DIRECTORY) or no file can be made.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);

namespace vplat {
// Makes a new folder of its own ("<prefix>XXXXXX") in the temporary folder
// and gives its system path without a trailing backslash; empty with the
// last error on failure. The caller removes it.
std::string makeTempDir(std::string_view prefix = "tmp");
}  // namespace vplat
