#include "platform/sheet/SstCheck.h"

#include "platform/sheet/LittleEndian.h"

namespace vplat::sheet {

namespace {

// freexl gives up on more strings than this.
constexpr uint32_t kMostStrings = 1024 * 1024;

bool fail(std::string& why, const char* text) {
    why = text;
    return false;
}

// What freexl carries into the next record once pos has run past its end.
uint32_t overrun(uint64_t pos, size_t size) {
    return pos >= size ? uint32_t(pos - size) : 0;
}

}  // namespace

bool SstCheck::first(std::string_view data, std::string& why) {
    if (m_seen)
        return fail(why, "a second string table");
    m_seen = true;
    if (data.size() < 8)
        return fail(why, "a cut string table");
    m_count = get32(data, 4);
    if (m_count > kMostStrings)
        return fail(why, "too many shared strings");
    return strings(data, 8, why);
}

bool SstCheck::next(std::string_view data, std::string& why) {
    uint64_t pos = 0;
    if (m_splitLength > 0 && !finishSplit(data, pos, why))
        return false;
    return strings(data, pos, why);
}

// The rest of a string cut by the previous record's end: an option byte,
// then the remaining characters, which freexl copies without a bound.
bool SstCheck::finishSplit(std::string_view data, uint64_t& pos, std::string& why) {
    if (data.empty())
        return fail(why, "an empty string table record");
    const bool wide = (uint8_t(data[0]) & 0x01) != 0;
    const uint64_t rest = uint64_t(m_splitLength - m_splitDone) * (wide ? 2 : 1);
    if (1 + rest > data.size())
        return fail(why, "a shared string past its record");
    pos = 1 + rest + m_skip;
    // freexl keeps this overrun where no later string reads it.
    m_skip = overrun(pos, data.size());
    m_nextSkip = 0;
    m_splitLength = 0;
    m_splitDone = 0;
    ++m_index;
    return true;
}

bool SstCheck::strings(std::string_view data, uint64_t pos, std::string& why) {
    const size_t size = data.size();
    for (; m_index < m_count; ++m_index) {
        if (pos >= size)
            return true;
        pos += m_nextSkip;
        if (pos + 3 > size)
            return fail(why, "a shared string's head past its record");
        const uint16_t length = get16(data, pos);
        const uint8_t options = uint8_t(data[pos + 2]);
        pos += 3;
        const uint64_t head = (options & 0x08 ? 2 : 0) + (options & 0x04 ? 4 : 0);
        if (pos + head > size)
            return fail(why, "a shared string's head past its record");
        const uint32_t runs = options & 0x08 ? get16(data, pos) : 0;
        const uint32_t extension = options & 0x04 ? get32(data, pos + (options & 0x08 ? 2 : 0)) : 0;
        pos += head;
        m_skip = extension + runs * 4;
        m_nextSkip = 0;
        const bool wide = (options & 0x01) != 0;
        const uint64_t bytes = uint64_t(length) * (wide ? 2 : 1);
        const uint64_t available = size - pos;
        if (bytes > available) {
            m_splitLength = length;
            m_splitDone = uint32_t(wide ? available / 2 : available);
            return true;
        }
        if (length == 0)
            return fail(why, "an empty shared string");
        pos += bytes + m_skip;
        m_nextSkip = overrun(pos, size);
        m_skip = 0;
    }
    return true;
}

}  // namespace vplat::sheet
