// The head and item records of a pack's index, and their field reader.
#include "client/mailbox/store/FileItem.h"

// Turns the head and item records of a pack index into bytes and back. readRaw takes four
// little-endian bytes and advances the cursor, and readText and readInt build on it. The records
// chain their field reads with &&, so reading stops at the first bad field, and they write the
// fields in the same order. After a failed read the cursor and some fields may already have
// changed, so neither should be used further.
bool PackIndexReader::readRaw(int32_t* value) {
    if (left() < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
    *value = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                  uint32_t(p[3]) << 24);
    m_at += 4;
    return true;
}

bool PackIndexReader::readText(std::string* text) {
    int32_t length = 0;
    if (!readRaw(&length))
        return false;
    text->clear();
    if (length <= 0)
        return true;
    // length is above zero here, so the cast can't turn a negative number into a huge one.
    if (static_cast<size_t>(length) > left())
        return false;
    text->assign(m_bytes.substr(m_at, static_cast<size_t>(length)));
    m_at += static_cast<size_t>(length);
    return true;
}

bool PackIndexReader::readInt(int32_t* value) {
    int32_t length = 0;
    return readRaw(&length) && length == 4 && readRaw(value);
}

namespace {

void writeRaw(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const char bytes[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff),
                           char(v >> 24 & 0xff)};
    out.append(bytes, 4);
}

}  // namespace

void writeTextField(std::string& out, std::string_view text) {
    // "abc" becomes 03 00 00 00 61 62 63.
    writeRaw(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

void writeIntField(std::string& out, int32_t value) {
    // The value 5 becomes 04 00 00 00 05 00 00 00: the length 4, then the number, 8 bytes in all.
    writeRaw(out, 4);
    writeRaw(out, value);
}

bool FileItem::read(PackIndexReader& reader) {
    return reader.readText(&m_name) && reader.readInt(&m_flag) && reader.readInt(&m_offset) &&
           reader.readInt(&m_length) && m_offset >= 0 && m_length >= 0;
}

void FileItem::write(std::string& out) const {
    writeTextField(out, m_name);
    writeIntField(out, m_flag);
    writeIntField(out, m_offset);
    writeIntField(out, m_length);
}

bool FilePackHead::read(PackIndexReader& reader) {
    return reader.readText(&m_version) && reader.readText(&m_label) && reader.readInt(&m_count) &&
           m_count >= 0;
}

void FilePackHead::write(std::string& out) const {
    writeTextField(out, m_version);
    writeTextField(out, m_label);
    writeIntField(out, m_count);
}
