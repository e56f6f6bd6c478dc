// Texts of the "sendfax" command: the recipient list as the server wants it,
// bare file names, the upload bar's position and the system's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace transfer {

// Cut at every ","; each item keeps at most 255 bytes (never half a
// double-byte character); an empty item between commas counts, a final
// comma adds none; at most maxItems items (0: all).
std::vector<std::string> splitRecipients(std::string_view text, size_t maxItems = 0);
// Every item, "0898" in front of an item that does not begin with "0", each
// followed by ",". Every recipient is kept.
std::string addAreaPrefix(std::string_view recipients);
// The text after the last ':', '\\' or '/' (never inside a double-byte
// character).
std::string bareFileName(std::string_view path);
// offset / length * 100 in single precision, cut toward zero; -1 when the
// length is 0 (the bar stays).
int uploadPercent(long offset, long length);
// "win9x", "win2000_xp_2003", "winnt4.0" or "unknown", from the kernel
// layer's version.
std::string systemName();

}  // namespace transfer
