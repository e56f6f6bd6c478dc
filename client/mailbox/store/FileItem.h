// The two records of a pack's index file: the head (version, label, count)
// and one item per stored file (name, flag, offset, length). Their fields
// are written as length-prefixed texts and integers, little-endian, with no
// alignment and no terminators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads the fields of an index from its bytes. Every length and count is
// checked against the bytes left before anything is taken, so a damaged
// index fails instead of asking for more memory than the file holds.
class PackIndexReader {
  public:
    explicit PackIndexReader(std::string_view bytes) : m_bytes(bytes) {}
    // A 32-bit length and that many bytes; a length of zero or less is an
    // empty text. False when the bytes run out.
    bool readText(std::string* text);
    // A 32-bit length that must be 4, then the 32-bit signed value.
    bool readInt(int32_t* value);
    size_t left() const { return m_bytes.size() - m_at; }

  private:
    bool readRaw(int32_t* value);

    std::string_view m_bytes;
    size_t m_at = 0;
};

// Appends the fields in the index's form.
void writeTextField(std::string& out, std::string_view text);
void writeIntField(std::string& out, int32_t value);

class FileItem {
  public:
    // The smallest item: an empty name field and three integer fields.
    static constexpr size_t kMinimumBytes = 4 + 3 * 8;

    FileItem() = default;
    virtual ~FileItem() = default;

    const std::string& getName() const { return m_name; }
    void setName(std::string_view name) { m_name = name; }
    int getFlag() const { return m_flag; }
    void setFlag(int flag) { m_flag = flag; }
    int getOffset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }
    int getLength() const { return m_length; }
    void setLength(int length) { m_length = length; }

    // False for an item cut short, an integer field not 4 long, or a
    // negative offset or length.
    bool read(PackIndexReader& reader);
    void write(std::string& out) const;

  private:
    std::string m_name;
    int32_t m_flag = 0;
    int32_t m_offset = 0;
    int32_t m_length = 0;
};

class FilePackHead {
  public:
    static constexpr const char* kVersion = "1.0.0";
    // Written into every new index and never compared when read.
    static constexpr const char* kLabel = "VELMORA PACK";

    FilePackHead() = default;
    virtual ~FilePackHead() = default;

    int getCount() const { return m_count; }
    void setCount(int count) { m_count = count; }
    const std::string& getLabel() const { return m_label; }
    void setLabel(std::string_view label) { m_label = label; }
    const std::string& getVersion() const { return m_version; }
    void setVersion(std::string_view version) { m_version = version; }

    // False for a head cut short, a count field not 4 long or a negative
    // count.
    bool read(PackIndexReader& reader);
    void write(std::string& out) const;

  private:
    std::string m_version = kVersion;
    std::string m_label = kLabel;
    int32_t m_count = 0;
};
