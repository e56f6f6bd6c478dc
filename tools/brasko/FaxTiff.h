// The fax TIFF of the converter: each 1-bit page coded as one G4 strip on
// its own (any thread, pages at once), then the strips laid into one
// multi-page file, which replaces the target only once it is whole on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/zentu/DibHandle.h"

namespace brasko {

struct CodedPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> strip;  // G4, min-is-white
};

// The G4 strip of a 1-bit page whose palette entry 1 is white; false when
// it is no such page or libtiff failed. Any thread.
bool codePage(DibHandle page, CodedPage* out);

// The pages at 204 x 196 dpi as one TIFF at the GBK system path; false when
// it could not be written (the old file then stays).
bool writeFaxTiff(const std::string& path, const std::vector<CodedPage>& pages);

}  // namespace brasko
