// Names inside the system's paths, with either separator and never cutting
// a double-byte character: what records and packs check before a name
// enters a path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pathnames {

// The part after the last backslash or slash.
std::string lastName(std::string_view path);
// The parts between separators (empty parts included).
std::vector<std::string_view> parts(std::string_view path);
// Not empty, no separator or drive colon, not "." or "..".
bool isBareName(std::string_view name);

}  // namespace pathnames
