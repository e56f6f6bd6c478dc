// GBK and UTF-16 (little-endian code units) for the wide texts of printer
// records and metafiles. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace vplat::spool {

// Characters GBK cannot hold become defaultChar.
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view text, char defaultChar = '?');

}  // namespace vplat::spool
