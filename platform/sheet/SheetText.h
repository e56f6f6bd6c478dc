// Texts of the workbook layer: GBK at its interface, UTF-16LE in the
// records, UTF-8 from the reader. The converters keep one iconv handle per
// thread, as a sheet converts each of its cells.
#pragma once

#include <string>
#include <string_view>

namespace vplat::sheet {

// Bytes that do not convert become '?'.
std::u16string utf16FromGbk(std::string_view gbk);
std::string gbkFromUtf8(std::string_view utf8);

// Why a sheet or column name cannot be written ("" when it can): empty, over
// 31 characters, or holding one of ] [ : \ / ? *.
std::string nameProblem(std::string_view gbk);

}  // namespace vplat::sheet
