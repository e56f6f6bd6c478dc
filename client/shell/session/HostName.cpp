/*
 * Turns a host name into dotted IPv4 text, falling back to the name itself when the look-up gives
 * nothing. The result lives in a buffer of the calling thread, so a caller that needs it beyond
 * the next call must copy it. Null and empty hosts both give an empty text.
 */
#include "client/shell/session/HostName.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/Gbk.h"

namespace session {

const char* resolveHostText(const char* host) {
    // Per thread: the session thread and a window may look up at once.
    thread_local char text[1024];
    text[0] = '\0';
    if (!host)
        return text;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (*host && ::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        // The address is stored in network byte order, so its bytes in memory are already in the
        // order they are printed.
        const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        ::freeaddrinfo(found);
        return text;
    }
    if (found)
        ::freeaddrinfo(found);
    vplat::gbkCopyCut(host, text, sizeof text);
    return text;
}

}  // namespace session
