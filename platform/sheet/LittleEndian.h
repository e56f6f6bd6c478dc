// Little-endian fields of compound files and BIFF8 records; the caller has
// checked that the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vplat::sheet {

inline uint16_t get16(std::string_view in, size_t at) {
    return uint16_t(uint8_t(in[at]) | (uint8_t(in[at + 1]) << 8));
}

inline uint32_t get32(std::string_view in, size_t at) {
    return uint32_t(get16(in, at)) | (uint32_t(get16(in, at + 2)) << 16);
}

}  // namespace vplat::sheet
