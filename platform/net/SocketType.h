// The socket handle alone, for headers that keep a socket but make no calls.
#pragma once

#include <cstdint>

namespace vplat::net {

// Unsigned as on the original platform; INVALID_SOCKET is all bits set.
using SOCKET = uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);

}  // namespace vplat::net
