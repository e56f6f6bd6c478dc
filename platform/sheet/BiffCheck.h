// Whether a workbook stream may go to freexl. freexl 1.0.6 trusts the
// lengths and counts inside the records: this walks the records as freexl
// does, both of its passes, and refuses every stream on which it would read
// or write outside a record or a table, lose memory (a cell given twice, a
// second DIMENSIONS), or spend seconds on one cell (a date far past 9999).
// What it accepts is a well-formed BIFF5 or BIFF8 workbook, as every other
// program writes one.
#pragma once

#include <string>
#include <string_view>

namespace vplat::sheet {

// stream: the bytes exactly as freexl will read them. False, with the
// reason in why, for a stream freexl must not be given.
bool readerCanTake(std::string_view stream, std::string& why);

}  // namespace vplat::sheet
