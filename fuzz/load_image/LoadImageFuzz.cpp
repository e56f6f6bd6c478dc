// The .bmp and .ico readers of LoadImage on the bytes of a file. The first
// byte picks the reader and, for icons, the size asked for.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/mfc/LoadImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    vplat::mfc::DecodedImage out;
    const bool ok = data[0] & 1 ? vplat::mfc::decodeIcoFile(file, data[0] >> 1, data[0] >> 1, &out)
                                : vplat::mfc::decodeBmpFile(file, &out);
    // A picture that was read is whole.
    if (ok && (out.width <= 0 || out.height <= 0 ||
               out.pixels.size() != static_cast<size_t>(out.width) * out.height))
        std::abort();
    return 0;
}
