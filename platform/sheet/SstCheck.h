// The shared string table as freexl 1.0.6 takes it in: its SST record and
// the CONTINUE records after it, followed string by string with freexl's own
// offsets, so that a table on which freexl would read outside a record (a
// string head cut by a record's end, skip counts pointing past the next
// record, characters past the end) is refused before freexl sees it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vplat::sheet {

class SstCheck {
  public:
    // The SST record; false, with why, when freexl would not take it safely.
    bool first(std::string_view data, std::string& why);
    // A CONTINUE record right after the SST or another of its CONTINUEs.
    bool next(std::string_view data, std::string& why);

    bool seen() const { return m_seen; }
    // Strings freexl holds so far (LABELSST may name only these).
    uint32_t parsed() const { return m_index; }

  private:
    bool finishSplit(std::string_view data, uint64_t& pos, std::string& why);
    bool strings(std::string_view data, uint64_t pos, std::string& why);

    bool m_seen = false;
    uint32_t m_count = 0;
    uint32_t m_index = 0;
    // The string cut by a record's end: its length and characters so far.
    uint32_t m_splitLength = 0;
    uint32_t m_splitDone = 0;
    // Bytes after the current string (rich-text runs, extension), and those
    // of them freexl skips at the next record's start.
    uint32_t m_skip = 0;
    uint32_t m_nextSkip = 0;
};

}  // namespace vplat::sheet
