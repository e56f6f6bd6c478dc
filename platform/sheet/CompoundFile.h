// The compound file around a workbook: one stream named "Workbook" in a file
// of 512-byte sectors with its allocation table (FAT), the table's index
// (DIFAT, in the header and in sectors of its own once the FAT outgrows the
// header's 109 slots) and the directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vplat::sheet {

// Readers look for a stream smaller than this in the mini stream, which this
// writer never makes: the workbook stream is padded to it instead.
inline constexpr size_t kMiniStreamCutoff = 4096;

// The whole compound file holding stream under the name "Workbook"; the
// stream is padded with zero bytes to kMiniStreamCutoff.
std::string buildCompoundFile(std::string_view stream);

// The bytes of the stream named "Workbook" (or "Book"), found through the
// FAT, or through the mini FAT for a stream under kMiniStreamCutoff bytes;
// nothing for bytes that are no compound file or that point outside
// themselves. Reads outside bytes: every index and chain is checked.
std::optional<std::string> workbookStreamOf(std::string_view file);

}  // namespace vplat::sheet
