// The system's texts of the print system's errors, as the console shows
// them.
#pragma once

#include <string>

#include "platform/win32/Types.h"

std::string PrintErrorText(DWORD error);
