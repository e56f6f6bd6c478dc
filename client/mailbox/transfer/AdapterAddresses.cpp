/*
 * Walks the interface list once, noting Ethernet names from the link-layer entries and an IPv4
 * address per name from the internet entries, then joins the two by name.
 */
#include "client/mailbox/transfer/AdapterAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <map>
#include <vector>

namespace transfer {

std::string adapterIpAddresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::vector<std::string> ethernet;
    std::map<std::string, std::string> ipOf;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs may give an entry without an address, which must be skipped before its family
        // is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            if (link->sll_hatype == ARPHRD_ETHER)
                ethernet.emplace_back(a->ifa_name);
        } else if (a->ifa_addr->sa_family == AF_INET && !ipOf.count(a->ifa_name)) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                ipOf[a->ifa_name] = text;
        }
    }
    ::freeifaddrs(list);
    std::string joined;
    for (size_t i = 0; i < ethernet.size(); ++i) {
        if (i)
            joined += ',';
        // Indexing the map creates an empty string for a name without an address, so the commas
        // still match the adapters' positions.
        joined += ipOf[ethernet[i]];
    }
    return joined;
}

}  // namespace transfer
