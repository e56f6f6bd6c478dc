// Metafiles read whole; a page is at most a few megabytes of records.
#include "printer/convert/EnhMetaFile.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <cstring>

#include "platform/win32/Files.h"

namespace {

uint32_t dword(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

int32_t sdword(const std::string& s, size_t at) {
    return static_cast<int32_t>(dword(s, at));
}

RECT rectAt(const std::string& s, size_t at) {
    return RECT{sdword(s, at), sdword(s, at + 4), sdword(s, at + 8), sdword(s, at + 12)};
}

// libuemf's check of a small text record without a clipping rectangle
// looks for the rectangle all the same; that form is checked here.
bool recordSafe(const uint8_t* rec, uint32_t type, uint32_t size) {
    if (type == U_EMR_SMALLTEXTOUT && size >= 36) {
        uint32_t chars = 0, options = 0;
        std::memcpy(&chars, rec + 16, 4);
        std::memcpy(&options, rec + 20, 4);
        if (options & 0x100)
            return uint64_t(chars) * ((options & 0x200) ? 1 : 2) <= size - 36;
    }
    return U_emf_record_safe(reinterpret_cast<const char*>(rec)) != 0;
}

}  // namespace

std::unique_ptr<EnhMetaFile> EnhMetaFile::open(const char* path) {
    FILE* f = path ? vplat::openFile(path, "rb") : nullptr;
    if (!f)
        return nullptr;
    std::string bytes;
    char block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    std::fclose(f);
    return fromBytes(std::move(bytes));
}

std::unique_ptr<EnhMetaFile> EnhMetaFile::fromBytes(std::string bytes) {
    if (bytes.size() < 88 || dword(bytes, 0) != U_EMR_HEADER ||
        dword(bytes, 40) != U_ENHMETA_SIGNATURE)
        return nullptr;
    const uint32_t headerSize = dword(bytes, 4);
    if (headerSize < 88 || headerSize > bytes.size())
        return nullptr;
    EmfHeaderInfo h;
    h.bounds = rectAt(bytes, 8);
    h.frame = rectAt(bytes, 24);
    h.records = dword(bytes, 52);
    h.devicePixels = SIZE{sdword(bytes, 72), sdword(bytes, 76)};
    h.millimetres = SIZE{sdword(bytes, 80), sdword(bytes, 84)};
    // Sizes the page arithmetic divides by, and a frame it measures.
    if (h.devicePixels.cx <= 0 || h.devicePixels.cy <= 0 || h.millimetres.cx <= 0 ||
        h.millimetres.cy <= 0 || h.frame.right <= h.frame.left || h.frame.bottom <= h.frame.top)
        return nullptr;
    // The page file may carry bytes of the next spool records after the
    // metafile; its own length ends it.
    const uint32_t length = dword(bytes, 48);
    if (length >= headerSize && length < bytes.size())
        bytes.resize(length);
    std::unique_ptr<EnhMetaFile> emf(new EnhMetaFile);
    emf->m_bytes = std::move(bytes);
    emf->m_header = h;
    return emf;
}

int EnhMetaFile::enumerate(
    const std::function<bool(uint32_t type, const uint8_t* record, uint32_t size)>& f) const {
    int skipped = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(m_bytes.data());
    for (size_t at = 0; at + 8 <= m_bytes.size();) {
        const uint32_t type = dword(m_bytes, at), size = dword(m_bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > m_bytes.size() - at) {
            ++skipped;
            break;
        }
        // libuemf's checks read the record in place: counts and offsets
        // inside it against its size.
        if (recordSafe(data + at, type, size)) {
            if (!f(type, data + at, size))
                break;
        } else {
            ++skipped;
        }
        if (type == U_EMR_EOF)
            break;
        at += size;
    }
    return skipped;
}
