// Helpers of the layer's own file code, on operating-system paths. Not for
// the system: it goes through the platform calls.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/win32/Types.h"

namespace vplat::detail {

// mkdir -p; true when the folder exists afterwards.
bool makeFolders(const std::string& osFolder, mode_t mode = 0777);
// The folder part of a path ("." for a bare name, "/" for a file in the root).
std::string parentFolder(const std::string& osPath);
// ERROR_PATH_NOT_FOUND when the folder of the path is missing, else
// ERROR_FILE_NOT_FOUND: the platform tells the two apart.
DWORD notFoundError(const std::string& osPath);
// The whole file; false with errno set when it cannot be read.
bool readOsFile(const std::string& osPath, std::string* out);
// Writes all bytes, repeating short writes; false with errno set.
bool writeAll(int fd, const void* data, size_t size);
// True when the file exists and its owner may not write it: the platform's
// read-only attribute, kept even for a process that the operating system
// would let through.
bool isReadOnlyFile(const std::string& osPath);

}  // namespace vplat::detail

namespace vplat::detail {

// Copies text into a caller's buffer the way the platform's path getters do:
// the length without the terminating zero when it fits, otherwise the size
// needed with the zero and the buffer untouched.
DWORD copyPathOut(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace vplat::detail

namespace vplat::detail {

// One write, flush or rename of the layer's file code. True when the step
// must fail because a test asked for it (errno is then ENOSPC).
bool fileStepFails();

}  // namespace vplat::detail
