// One metafile page being recorded: its records in memory, the handle
// numbers of its objects, and the header fixed up when the page ends.
// Layer-internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace vplat::spool {

class EmfWriter {
  public:
    // The reference device: its size in pixels and millimetres.
    EmfWriter(SIZE devicePixels, SIZE millimetres);
    EmfWriter(const EmfWriter&) = delete;
    EmfWriter& operator=(const EmfWriter&) = delete;

    // Appends a record made by libuemf and frees it; false for a record
    // that could not be made.
    bool add(char* record);
    void addBytes(const void* record, size_t size);

    // Object table slots; 0 is the metafile's own.
    uint32_t newHandle();
    void freeHandle(uint32_t handle);

    // The whole metafile: the records with an end record, the header's
    // byte, record and handle counts set.
    std::string finish();

  private:
    std::string m_bytes;
    uint32_t m_records = 0;
    std::vector<bool> m_used{true};
};

}  // namespace vplat::spool
