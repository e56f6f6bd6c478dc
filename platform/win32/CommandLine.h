// The program's command line as the system sees it: GBK texts, joined and
// split by the platform's C library rules (blanks part arguments, double
// quotes group them, a backslash escapes a quote). Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Types.h"

namespace vplat {

// The arguments of the running program converted to GBK, argument 0 (the
// program, as a system path) first. Other arguments are converted as text
// only: an operating-system path among them stays one (systemPath converts).
std::vector<std::string> commandLineArgs();
// Replaces the arguments for the rest of the process (GBK, argument 0
// first); an empty list restores the real ones.
void setCommandLineForTesting(std::vector<std::string> gbkArgs);

// One command line from which splitCommandLine gives args back unchanged.
std::string joinCommandLine(const std::vector<std::string>& args);
// The arguments of a command line, argument 0 split by its simpler rule
// (quotes only, no escapes).
std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace vplat

// The joined command line; the text stays valid until the arguments are
// replaced for testing.
LPSTR GetCommandLineA();
