// Little-endian fields of compound files and BIFF8 records; the caller has
// checked that the bytes are there (for a write: that out holds them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vplat::sheet {

inline uint16_t get16(std::string_view in, size_t at) {
    return uint16_t(uint8_t(in[at]) | (uint8_t(in[at + 1]) << 8));
}

inline uint32_t get32(std::string_view in, size_t at) {
    return uint32_t(get16(in, at)) | (uint32_t(get16(in, at + 2)) << 16);
}

inline void put16(std::string& out, size_t at, uint16_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}

inline void put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace vplat::sheet
