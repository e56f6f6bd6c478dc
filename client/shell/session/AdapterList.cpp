// The adapter list over getifaddrs, replaceable by tests.
#include "client/shell/session/AdapterList.h"

#include <ifaddrs.h>
#include <linux/if_arp.h>
#include <linux/if_packet.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace session {
namespace {

// Guards g_source, and is held just long enough to copy or replace it.
std::mutex g_sourceMutex;
AdapterSource g_source;

int adapterType(unsigned short hardwareType) {
    switch (hardwareType) {
        case ARPHRD_ETHER:
            return kAdapterEthernet;
        case ARPHRD_LOOPBACK:
            return kAdapterLoopback;
        default:
            return kAdapterOther;
    }
}

// Each interface has one link-layer entry, in the kernel's order.
bool systemAdapters(std::vector<NetAdapter>* adapters) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface may come without an address, so the pointer is tested before its family is
        // read. Entries of other families, such as the IPv4 and IPv6 ones, carry no hardware
        // address.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        NetAdapter adapter;
        adapter.type = adapterType(link->sll_hatype);
        // The length is capped at the size of the address field, because some link types report
        // more bytes than the field holds.
        const size_t n = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
        adapter.address.assign(link->sll_addr, link->sll_addr + n);
        adapters->push_back(std::move(adapter));
    }
    ::freeifaddrs(list);
    return true;
}

}  // namespace

bool listAdapters(std::vector<NetAdapter>* adapters) {
    // The list is cleared here because systemAdapters appends to what it is given.
    adapters->clear();
    AdapterSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        // The source is copied under the lock and called after its release, so a slow source
        // blocks nobody and one that installs another source does not deadlock.
        source = g_source;
    }
    return source ? source(adapters) : systemAdapters(adapters);
}

void setAdapterSourceForTesting(AdapterSource source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

std::string netFaxFlagText(const std::vector<NetAdapter>& adapters) {
    std::string text;
    for (const NetAdapter& adapter : adapters) {
        if (adapter.type != kAdapterEthernet || adapter.address.size() < 6)
            continue;
        const unsigned char* a = adapter.address.data();
        // Six pairs of digits, five dashes and the closing zero make exactly 18.
        char one[18];
        std::snprintf(one, sizeof one, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3],
                      a[4], a[5]);
        if (!text.empty())
            text += ',';
        text += one;
    }
    return text;
}

std::string machineNetFaxFlag() {
    std::vector<NetAdapter> adapters;
    // A failed listing and a machine with no Ethernet adapter both end as an empty text, so
    // callers cannot tell them apart.
    if (!listAdapters(&adapters))
        return {};
    return netFaxFlagText(adapters);
}

}  // namespace session
