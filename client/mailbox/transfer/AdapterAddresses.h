// The current IP address of each Ethernet adapter of the machine, in the
// system's order, joined with ","; an adapter without one gives an empty
// item. Empty when the adapters cannot be listed.
#pragma once

#include <string>

namespace transfer {

std::string adapterIpAddresses();

}  // namespace transfer
