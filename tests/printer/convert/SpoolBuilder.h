// Spool files made record by record for the walk's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace converttest {

inline void putDword(std::string& s, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}

// A record: id, size field, then data bytes of its own (any count).
inline std::string record(uint32_t id, uint32_t size, const std::string& data = {}) {
    std::string r;
    putDword(r, id);
    putDword(r, size);
    return r + data;
}

// The header record as the print system writes it, without a name.
inline std::string spoolHeader() {
    std::string data(8, '\0');
    return record(0x00010000, 16, data);
}

// A page record of the metafile bytes.
inline std::string pageRecord(const std::string& emf) {
    return record(12, uint32_t(emf.size()), emf);
}

}  // namespace converttest
