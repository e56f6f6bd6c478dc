// The installer's driver list, as the spreadsheet code looks its driver up,
// and the connection text that names a workbook through that driver.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Types.h"

namespace vplat::sheet {

// The one driver installed: this layer.
inline constexpr const char* kDriverName = "Velmora Excel Driver (*.xls)";

// The workbook (DBQ) of a connection text whose DRIVER is this layer's;
// false with a reason otherwise. Values may be quoted "..." or braced {...}.
bool workbookOfConnection(std::string_view connectText, std::string& path, std::string& error);

}  // namespace vplat::sheet

// Fills buffer with the names of the installed drivers, each ended by a zero
// byte, the list ended by an empty name; cut to size bytes when short (the
// last name and the list still ended). *sizeOut gets the bytes used. FALSE
// without a buffer.
BOOL SQLGetInstalledDrivers(LPSTR buffer, WORD size, WORD* sizeOut);
