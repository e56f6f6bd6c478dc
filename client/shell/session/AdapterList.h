// The machine's network adapters as the login's netfaxflag describes them:
// the hardware addresses of the Ethernet adapters, in the system's order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace session {

// The adapter types of the platform's adapter list that matter here.
constexpr int kAdapterOther = 1;
constexpr int kAdapterEthernet = 6;
constexpr int kAdapterLoopback = 24;

struct NetAdapter {
    int type = kAdapterOther;
    std::vector<unsigned char> address;  // the hardware address
};

// Fills the list in the system's order; false when the system cannot tell.
using AdapterSource = std::function<bool(std::vector<NetAdapter>* adapters)>;

// The adapters of the machine (getifaddrs), or of the installed source.
bool listAdapters(std::vector<NetAdapter>* adapters);
// A test's own adapters; an empty source restores the system's. Any thread.
void setAdapterSourceForTesting(AdapterSource source);

// The first six bytes of each Ethernet adapter's address as
// "%02X-%02X-%02X-%02X-%02X-%02X", joined with ","; adapters with a shorter
// address are skipped.
std::string netFaxFlagText(const std::vector<NetAdapter>& adapters);
// The same for the machine's adapters; empty when they cannot be listed.
std::string machineNetFaxFlag();

}  // namespace session
