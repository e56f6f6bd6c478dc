// A page metafile held in memory: opened from a file or from bytes, its
// header checked, its records enumerated after libuemf's checks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32/Types.h"

struct EmfHeaderInfo {
    RECT bounds{};  // device units
    RECT frame{};   // hundredths of a millimetre
    SIZE devicePixels{};
    SIZE millimetres{};
    uint32_t records = 0;
};

class EnhMetaFile {
  public:
    // Nullptr when the file cannot be read or does not begin with a usable
    // header: a header record of the metafile signature, positive device
    // pixels and millimetres and a frame that is not inverted.
    static std::unique_ptr<EnhMetaFile> open(const char* path);
    static std::unique_ptr<EnhMetaFile> fromBytes(std::string bytes);

    const EmfHeaderInfo& header() const { return m_header; }
    const std::string& bytes() const { return m_bytes; }

    // Calls f for every record up to the end record or the header's length,
    // in order, each with its type, its bytes and its size; a record that
    // fails libuemf's checks is skipped (not passed) and counted, and ends
    // the walk when its size cannot be trusted. f returns false to stop.
    // The number of records skipped.
    int enumerate(
        const std::function<bool(uint32_t type, const uint8_t* record, uint32_t size)>& f) const;

  private:
    EnhMetaFile() = default;
    std::string m_bytes;
    EmfHeaderInfo m_header;
};
