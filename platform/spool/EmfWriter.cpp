// Metafile pages built from libuemf's records.
#include "platform/spool/EmfWriter.h"

#include <uemf.h>

#include <cstdlib>
#include <cstring>

namespace vplat::spool {

EmfWriter::EmfWriter(SIZE devicePixels, SIZE millimetres) {
    const U_RECTL bounds{0, 0, devicePixels.cx - 1, devicePixels.cy - 1};
    // The frame spans the whole page, so that the page's size in pixels comes
    // back exactly from frame, pixels and millimetres.
    const U_RECTL frame{0, 0, millimetres.cx * 100, millimetres.cy * 100};
    add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr,
                        U_SIZEL{devicePixels.cx, devicePixels.cy},
                        U_SIZEL{millimetres.cx, millimetres.cy}, 0));
}

bool EmfWriter::add(char* record) {
    if (!record)
        return false;
    const auto* emr = reinterpret_cast<const U_EMR*>(record);
    addBytes(record, emr->nSize);
    std::free(record);
    return true;
}

void EmfWriter::addBytes(const void* record, size_t size) {
    m_bytes.append(static_cast<const char*>(record), size);
    ++m_records;
}

uint32_t EmfWriter::newHandle() {
    for (size_t i = 1; i < m_used.size(); ++i)
        if (!m_used[i]) {
            m_used[i] = true;
            return static_cast<uint32_t>(i);
        }
    m_used.push_back(true);
    return static_cast<uint32_t>(m_used.size() - 1);
}

void EmfWriter::freeHandle(uint32_t handle) {
    if (handle > 0 && handle < m_used.size())
        m_used[handle] = false;
}

std::string EmfWriter::finish() {
    // The end record: no palette; nSizeLast repeats the record's size.
    const uint32_t eof[5] = {U_EMR_EOF, 20, 0, 16, 20};
    addBytes(eof, sizeof eof);
    auto* header = reinterpret_cast<U_EMRHEADER*>(m_bytes.data());
    header->nBytes = static_cast<uint32_t>(m_bytes.size());
    header->nRecords = m_records;
    header->nHandles = static_cast<uint16_t>(m_used.size());
    return std::move(m_bytes);
}

}  // namespace vplat::spool
