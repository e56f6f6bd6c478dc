// Numbers at the start of record texts, read as the C library reads them
// but from texts that need not end in a zero: records are read by the ten
// thousand.
#pragma once

#include <cstddef>
#include <string_view>

namespace mailbox {

// As strtol in base 10: spaces, a sign and digits, the value held at the
// range of long. *used gets the bytes read, 0 when there are no digits (and
// the value is 0).
long leadingLong(std::string_view text, size_t* used);
// As atoi: strtol's value taken as an int.
int leadingInt(std::string_view text);

}  // namespace mailbox
