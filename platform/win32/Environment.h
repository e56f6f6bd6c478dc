// The environment as the system sees it: names and values in GBK, names
// compared ignoring the case of ASCII letters as on the platform. Any thread
// that goes through these calls.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

// The value's length when it fits with its zero, otherwise the size needed
// with the zero (buffer untouched); 0 with ERROR_ENVVAR_NOT_FOUND for a
// missing name (an empty value gives 0 with ERROR_SUCCESS).
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// value NULL removes the variable.
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

namespace vplat {
// The process environment as "NAME=value" UTF-8 texts, read under the lock
// that SetEnvironmentVariableA takes (for process start).
std::vector<std::string> environmentForChild();
}  // namespace vplat
