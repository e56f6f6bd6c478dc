// Opening the link: direct, or through an HTTP, SOCKS4 or SOCKS5 proxy.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "foundation/link/Client.h"
#include "platform/net/Sockets.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Gbk.h"

namespace net = vplat::net;

namespace {

// Waits on a socket poll in steps this long, checking the deadline between.
constexpr long kWaitStepUs = 10000;

// One buffer per thread behind dottedAddress. The next call on the same thread overwrites it, so a
// caller uses or copies the text before calling again.
thread_local char t_dotted[1024];

// A null text is copied as the empty string, so the setters and connectServer accept null.
void copyCut(char* field, size_t size, const char* text) {
    vplat::gbkCopyCut(text ? text : "", field, size);
}

// The deadline tick itself already counts as past. The last error is set here, so a wait that runs
// out reads as a timeout to whoever asks WSAGetLastError afterwards.
bool pastDeadline(int64_t deadline) {
    if (vplat::clock().tickMs() < deadline)
        return false;
    net::WSASetLastError(net::WSAETIMEDOUT);
    return true;
}

// Waits for a socket in the sets asked for; 1 ready, 0 failed or timed out.
int waitSocket(SOCKET s, bool forWrite, int64_t deadline) {
    // select overwrites its sets, so they are rebuilt on each turn. A turn with nothing ready
    // returns 0 after at most 10 ms and comes back to the deadline check.
    for (;;) {
        if (pastDeadline(deadline))
            return 0;
        net::SocketSet main, except;
        net::socketSetZero(&main);
        net::socketSetZero(&except);
        net::socketSetAdd(s, &main);
        net::socketSetAdd(s, &except);
        timeval tv{0, kWaitStepUs};
        // Winsock ignores the first argument. It reports a failed non-blocking connect in the
        // except set, which is why the write wait watches that set too.
        const int r = forWrite ? net::select(0, nullptr, &main, &except, &tv)
                               : net::select(0, &main, nullptr, nullptr, &tv);
        if (r < 0)
            return 0;
        if (forWrite && net::socketSetHas(s, &except))
            return 0;
        if (r > 0 && net::socketSetHas(s, &main))
            return 1;
    }
}

// A blocking connect that gives up at the deadline.
bool connectBy(SOCKET s, uint32_t address, uint16_t portNet, int64_t deadline) {
    net::sockaddr_in a{};
    a.sin_family = net::AF_INET;
    a.sin_port = portNet;
    a.sin_addr.s_addr = address;
    unsigned long on = 1, off = 0;
    // Non-blocking only while connecting: a blocking connect would wait for the system's own
    // timeout and not for the deadline.
    if (net::ioctlsocket(s, net::FIONBIO, &on) != 0)
        return false;
    if (net::connect(s, reinterpret_cast<net::sockaddr*>(&a), sizeof a) != 0) {
        // WSAEWOULDBLOCK means the connect is under way; other errors are final. A connect that
        // succeeds at once skips the wait altogether.
        if (net::WSAGetLastError() != net::WSAEWOULDBLOCK)
            return false;
        if (!waitSocket(s, true, deadline)) {
            int err = 0;
            int len = sizeof err;
            // A refused connect leaves its reason in SO_ERROR, and it is passed on as the last
            // error. After a timeout err is normally 0, and the timeout code is then not replaced.
            if (net::getsockopt(s, net::SOL_SOCKET, net::SO_ERROR, reinterpret_cast<char*>(&err),
                                &len) == 0 &&
                err != 0)
                net::WSASetLastError(err);
            return false;
        }
        int err = 0;
        int len = sizeof err;
        // Being writable is not yet proof of a connection, so the pending socket error has the
        // final word.
        if (net::getsockopt(s, net::SOL_SOCKET, net::SO_ERROR, reinterpret_cast<char*>(&err),
                            &len) != 0 ||
            err != 0) {
            net::WSASetLastError(err);
            return false;
        }
    }
    // The socket goes back to blocking mode, as callers of tcpConnectBy are promised. If that
    // fails, the attempt counts as failed and the caller closes the socket.
    return net::ioctlsocket(s, net::FIONBIO, &off) == 0;
}

// readLine drops the newline but keeps the carriage return, so the line "\r\n" arrives here as
// "\r".
bool isEmptyLine(const char* line) {
    return line[0] == '\0' || (line[0] == '\r' && line[1] == '\0');
}

// The volatile writes keep the compiler from dropping the clearing of a buffer that is not read
// again.
void wipe(void* p, size_t n) {
    volatile unsigned char* q = static_cast<volatile unsigned char*>(p);
    while (n--) *q++ = 0;
}

}  // namespace

// --- The socket functions

SOCKET tcpConnect(const char* host, const char* port) {
    // The relative limit becomes an absolute tick here, so the waits of the attempt share one
    // budget.
    return tcpConnectBy(host, port, vplat::clock().tickMs() + Client::kConnectTimeoutMs);
}

SOCKET tcpConnectBy(const char* host, const char* port, int64_t deadlineTick) {
    net::WSADATA data;
    if (net::WSAStartup(net::makeWord(2, 2), &data) != 0)
        return net::INVALID_SOCKET;
    if (!host || !port)
        return net::INVALID_SOCKET;
    uint32_t address;
    // The name lookup comes first and the numeric reading is the fallback. Only a four-byte
    // address is taken, since it is copied into a 32-bit field.
    if (net::hostent* h = net::gethostbyname(host); h && h->h_length == 4 && h->h_addr_list[0]) {
        std::memcpy(&address, h->h_addr_list[0], 4);
    } else {
        address = net::inet_addr(host);
        if (address == net::INADDR_NONE)
            return net::INVALID_SOCKET;
    }
    uint16_t portNet;
    // A service name is tried before a number. s_port is already in network order, so only the
    // numeric branch needs htons.
    if (net::servent* sv = net::getservbyname(port, "tcp")) {
        portNet = static_cast<uint16_t>(sv->s_port);
    } else {
        // Text without a leading number gives 0 and is refused along with everything outside 1 to
        // 65535.
        const int p = std::atoi(port);
        if (p <= 0 || p > 65535)
            return net::INVALID_SOCKET;
        portNet = net::htons(static_cast<uint16_t>(p));
    }
    net::protoent* proto = net::getprotobyname("tcp");
    if (!proto)
        return net::INVALID_SOCKET;
    const SOCKET s = net::socket(net::AF_INET, net::SOCK_STREAM, proto->p_proto);
    if (s == net::INVALID_SOCKET)
        return net::INVALID_SOCKET;
    const int size = 65535;
    // The buffer sizes are set before the connect because TCP agrees on window scaling while it
    // opens the connection. From here on the socket is owned, so each failure closes it.
    if (net::setsockopt(s, net::SOL_SOCKET, net::SO_RCVBUF, reinterpret_cast<const char*>(&size),
                        sizeof size) != 0 ||
        net::setsockopt(s, net::SOL_SOCKET, net::SO_SNDBUF, reinterpret_cast<const char*>(&size),
                        sizeof size) != 0 ||
        !connectBy(s, address, portNet, deadlineTick)) {
        net::closesocket(s);
        return net::INVALID_SOCKET;
    }
    return s;
}

// Ends traffic both ways but keeps the descriptor: closesocket is still needed to release it.
void shutdownSocket(SOCKET s) {
    net::shutdown(s, net::SD_BOTH);
}

const char* dottedAddress(const char* host) {
    if (!host)
        host = "";
    net::hostent* h = net::gethostbyname(host);
    if (h && h->h_length == 4 && h->h_addr_list[0]) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(h->h_addr_list[0]);
        std::snprintf(t_dotted, sizeof t_dotted, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    } else {
        copyCut(t_dotted, sizeof t_dotted, host);
    }
    return t_dotted;
}

// --- Settings and connecting

void Client::setServer(const char* host, int port) {
    copyCut(m_serverHost, sizeof m_serverHost, host);
    m_serverPort = port;
}

void Client::setProxy(int type, const char* host, int port, const char* user,
                      const char* password) {
    m_proxyType = type;
    // The proxy name is resolved now, while the settings are made, and the address is kept. A name
    // that does not resolve is stored as given, and tcpConnectBy tries it again when connecting.
    copyCut(m_proxyHost, sizeof m_proxyHost, dottedAddress(host));
    m_proxyPort = port;
    copyCut(m_proxyUser, sizeof m_proxyUser, user);
    copyCut(m_proxyPassword, sizeof m_proxyPassword, password);
}

int Client::connectToServer() {
    net::WSADATA data;
    // Winsock must be up before connectServer: a SOCKS connect resolves the target host before it
    // reaches the startup in tcpConnectBy.
    net::WSAStartup(net::makeWord(2, 2), &data);
    return connectServer(m_serverHost, m_serverPort);
}

int Client::connectServer(const char* host, int port) {
    char serverHost[128];
    copyCut(serverHost, sizeof serverHost, host);
    // One deadline for the TCP connect and the proxy handshake together: if the connect takes 6 s
    // of the 15, the handshake has 9 s left.
    m_deadline = vplat::clock().tickMs() + kConnectTimeoutMs;
    cpLog(LOG_INFO, "try connect server[%s]:[%d]... ...", serverHost, port);
    SOCKET s = net::INVALID_SOCKET;
    const char* failure = nullptr;
    switch (m_proxyType) {
        case ProxyNone: {
            char portText[16];
            std::snprintf(portText, sizeof portText, "%d", port);
            s = tcpConnectBy(serverHost, portText, m_deadline);
            // The direct case logs its own failure and returns, so failure is set whenever the
            // shared check below finds an invalid socket.
            if (s == net::INVALID_SOCKET) {
                cpLog(LOG_INFO, "connect server[%s]:[%d]... ...Failed", serverHost, port);
                return -1;
            }
            break;
        }
        case ProxyHttp:
            s = connectHttpProxy(serverHost, port);
            failure = "connect http proxy server[%s]:[%d]... ...Failed";
            break;
        case ProxySocks4:
            s = connectSocks4Proxy(serverHost, port);
            failure = "connect sock4 proxy server[%s]:[%d]... ...Failed";
            break;
        case ProxySocks5:
            s = connectSocks5Proxy(serverHost, port);
            failure = "connect sock5 proxy server[%s]:[%d]... ...Failed";
            break;
        default:
            cpLog(LOG_INFO, "connect Unknown proxy server[%s]:[%d]... ...Failed", m_proxyHost,
                  m_proxyPort);
            return -1;
    }
    if (s == net::INVALID_SOCKET) {
        cpLog(LOG_INFO, failure, m_proxyHost, m_proxyPort);
        return -1;
    }
    // Reached only with a finished connection, so a failed attempt leaves the link held so far
    // untouched. The old link is settled before adoptSocket, or the settling would meet the new
    // socket.
    settleHeldLink();
    adoptSocket(s);
    cpLog(LOG_INFO, "connected to server[%s]:[%d]", serverHost, port);
    return 0;
}

// --- Handshake helpers

bool Client::waitReadable(SOCKET s) {
    // Uses m_deadline, so the handshake helpers work only after connectServer has set it.
    return waitSocket(s, false, m_deadline) == 1;
}

bool Client::recvExact(SOCKET s, uint8_t* buf, int len) {
    // A reply may come in pieces; only its whole count is an answer.
    int got = 0;
    while (got < len) {
        if (!waitReadable(s))
            return false;
        // Asks for no more than is still missing, so bytes behind the reply stay in the socket. An
        // 8-byte reply arriving as 3 and 5 takes two turns; a closed stream (0) fails.
        const int n = net::recv(s, reinterpret_cast<char*>(buf + got), len - got, 0);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

bool Client::sendAll(SOCKET s, const void* buf, int len) {
    const char* p = static_cast<const char*>(buf);
    while (len > 0) {
        if (waitSocket(s, true, m_deadline) != 1)
            return false;
        // send may take only part of the data; the pointer and the count move on by what was
        // taken, and the rest waits for the socket to be writable again.
        const int n = net::send(s, p, len, 0);
        if (n <= 0)
            return false;
        p += n;
        len -= n;
    }
    return true;
}

bool Client::resolveIpv4(const char* host, uint32_t* address) {
    *address = net::inet_addr(host);
    // INADDR_NONE means the text is not a numeric address; only then is a name lookup made.
    if (*address != net::INADDR_NONE)
        return true;
    net::hostent* h = net::gethostbyname(host);
    if (!h || h->h_length != 4 || !h->h_addr_list[0])
        return false;
    std::memcpy(address, h->h_addr_list[0], 4);
    return true;
}

SOCKET Client::connectProxy() {
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", m_proxyPort);
    return tcpConnectBy(m_proxyHost, portText, m_deadline);
}

// Takes over the socket: callers return the result directly and must not use s again.
SOCKET Client::failHandshake(SOCKET s) {
    net::closesocket(s);
    return net::INVALID_SOCKET;
}

// Reads one byte per recv, so nothing behind the newline is consumed. The end of the stream also
// returns 0, with the text so far and m_lineEnded set, so callers that need a whole line check
// both.
int Client::readLine(SOCKET s, char* buffer) {
    int n = 0;
    m_lineEnded = false;
    for (;;) {
        if (!waitReadable(s))
            return -1;
        char c;
        const int r = net::recv(s, &c, 1, 0);
        if (r < 0)
            return -1;
        if (r == 0) {
            m_lineEnded = true;
            break;
        }
        cpLog(LOG_DEBUG, "+[%d]", static_cast<unsigned char>(c));
        if (c == '\n')
            break;
        // 4095 characters and the terminator fill the caller's 4096 bytes; a longer line fails
        // instead of being cut.
        if (n >= 4095)
            return -1;
        buffer[n++] = c;
    }
    buffer[n] = '\0';
    return 0;
}

// --- The handshakes

SOCKET Client::connectHttpProxy(const char* host, int port) {
    cpLog(LOG_INFO, "Connect Http Proxy...");
    const SOCKET s = connectProxy();
    if (s == net::INVALID_SOCKET) {
        cpLog(LOG_INFO, "connect Http Proxy server[%s]:[%d]... ...Failed", m_proxyHost,
              m_proxyPort);
        return net::INVALID_SOCKET;
    }
    cpLog(LOG_INFO, "Connect Http Proxy...ok");

    // Both fields hold at most 255 characters, so the text is at most 511 with its colon and
    // always fits. Its Base64 form needs 684 characters, within encoded.
    char credentials[sizeof m_proxyUser + sizeof m_proxyPassword + 1];
    const int credLen =
        std::snprintf(credentials, sizeof credentials, "%s:%s", m_proxyUser, m_proxyPassword);
    char encoded[1024];
    encodeBase64(encoded, sizeof encoded, credentials, credLen);
    // The plain and encoded credentials and the finished request are each cleared as soon as they
    // have been used, on the failure paths too.
    wipe(credentials, sizeof credentials);
    char request[4096];
    // One empty line ends the request: a second one would reach the fax
    // server as the start of a frame.
    const char* target = dottedAddress(host);
    const int len = std::snprintf(request, sizeof request,
                                  "CONNECT %s:%d HTTP/1.1\r\n"
                                  "Proxy-authorization: Basic %s\r\n"
                                  "\r\n",
                                  target, port, encoded);
    wipe(encoded, sizeof encoded);
    if (len < 0 || len >= static_cast<int>(sizeof request)) {
        wipe(request, sizeof request);
        return failHandshake(s);
    }
    // Only the CONNECT line is logged, since the request also carries the credentials.
    cpLog(LOG_INFO, "Send Http Proxy Request: CONNECT %s:%d HTTP/1.1", target, port);
    const bool sent = sendAll(s, request, len);
    wipe(request, sizeof request);
    if (!sent)
        return failHandshake(s);

    char line[4096];
    // A stream that ends inside the answer's head is a failure, even if some text came before the
    // end.
    if (readLine(s, line) != 0 || m_lineEnded)
        return failHandshake(s);
    cpLog(LOG_DEBUG, "-> %s", line);
    int major = 0, minor = 0, status = 0;
    // "HTTP/1.1 200 OK" sets status to 200. A line that is empty or breaks off before the code
    // leaves it at 0, which the check for 2xx below refuses.
    if (line[0] && std::sscanf(line, "HTTP/%d.%d %d", &major, &minor, &status) < 1) {
        cpLog(LOG_DEBUG, "unable to parse received line");
        return failHandshake(s);
    }
    // This line is either the first header or already the empty line; in the second case the loop
    // below does not run.
    if (readLine(s, line) != 0 || m_lineEnded)
        return failHandshake(s);
    cpLog(LOG_DEBUG, "-> %s", line);
    if (status / 100 != 2)
        return failHandshake(s);
    // The rest of the answer, up to its empty line and not a byte further:
    // what follows is the fax server's.
    while (!isEmptyLine(line)) {
        if (readLine(s, line) != 0 || m_lineEnded)
            return failHandshake(s);
        cpLog(LOG_DEBUG, "-> %s", line);
    }
    return s;
}

SOCKET Client::connectSocksProxy(const char* host, uint32_t* address) {
    // The target is resolved before the proxy is contacted, so a bad host fails without opening a
    // socket.
    if (!resolveIpv4(host, address)) {
        net::WSASetLastError(net::WSAEINVAL);
        return net::INVALID_SOCKET;
    }
    return connectProxy();
}

SOCKET Client::connectSocks4Proxy(const char* host, int port) {
    uint32_t address;
    const SOCKET s = connectSocksProxy(host, &address);
    if (s == net::INVALID_SOCKET)
        return net::INVALID_SOCKET;
    // Version 4, command 1 (connect), then the port with its high byte first: 8080 becomes 31,
    // 144. The ninth byte ends an empty user id.
    uint8_t request[9] = {
        4, 1, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0, 0, 0, 0, 0};
    std::memcpy(request + 4, &address, 4);  // already in network order
    uint8_t reply[8];
    // All 8 bytes of the reply are read, though only the code is checked (90 means granted); bytes
    // left behind would be taken for the server's first frame.
    if (!sendAll(s, request, sizeof request) || !recvExact(s, reply, sizeof reply) ||
        reply[1] != 90)
        return failHandshake(s);
    return s;
}

SOCKET Client::connectSocks5Proxy(const char* host, int port) {
    uint32_t address;
    const SOCKET s = connectSocksProxy(host, &address);
    if (s == net::INVALID_SOCKET)
        return net::INVALID_SOCKET;
    const bool withUser = m_proxyUser[0] != '\0';
    // Version, number of methods, then the methods: 2 is user name and password, 0 is no
    // authentication. The first is offered only when a user is set.
    const uint8_t greetUser[4] = {5, 2, 2, 0};
    const uint8_t greetNone[3] = {5, 1, 0};
    const bool greeted = withUser ? sendAll(s, greetUser, sizeof greetUser)
                                  : sendAll(s, greetNone, sizeof greetNone);
    uint8_t choice[2];
    if (!greeted || !recvExact(s, choice, sizeof choice))
        return failHandshake(s);
    // The proxy decides: even with a user set it may choose 0, and the credentials are then not
    // sent.
    if (choice[1] == 2) {
        if (!withUser)
            return failHandshake(s);
        const size_t userLen = std::strlen(m_proxyUser);
        const size_t passLen = std::strlen(m_proxyPassword);
        // User "ab" with password "xyz" gives 1, 2, a, b, 3, x, y, z. The 256-byte fields keep
        // each length at 255 or less, so it fits its single length byte.
        uint8_t auth[3 + sizeof m_proxyUser + sizeof m_proxyPassword];
        size_t n = 0;
        auth[n++] = 1;
        auth[n++] = static_cast<uint8_t>(userLen);
        std::memcpy(auth + n, m_proxyUser, userLen);
        n += userLen;
        auth[n++] = static_cast<uint8_t>(passLen);
        std::memcpy(auth + n, m_proxyPassword, passLen);
        n += passLen;
        const bool sent = sendAll(s, auth, static_cast<int>(n));
        // Cleared before the result is looked at, so a failed send leaves no credentials behind
        // either.
        wipe(auth, sizeof auth);
        uint8_t status[2];
        if (!sent || !recvExact(s, status, sizeof status) || status[1] != 0)
            return failHandshake(s);
    } else if (choice[1] != 0) {
        return failHandshake(s);  // 255: nothing acceptable; others were not offered
    }
    // Version 5, connect, a reserved 0 and address type 1 (IPv4), followed by the four address
    // bytes and the port, high byte first.
    uint8_t request[10] = {
        5, 1, 0, 1, 0, 0, 0, 0, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    std::memcpy(request + 4, &address, 4);
    if (!sendAll(s, request, sizeof request) || !recvSocks5Reply(s))
        return failHandshake(s);
    return s;
}

// The reply to the connect request, read to its end: its bound address is
// as long as its address type says, and the server's first frame follows it.
bool Client::recvSocks5Reply(SOCKET s) {
    uint8_t head[4];
    if (!recvExact(s, head, sizeof head) || head[1] != 0)
        return false;
    // Sized for the longest case, a 255-byte name and its two port bytes.
    uint8_t rest[255 + 2];
    int length = 0;
    switch (head[3]) {
        case 1:
            length = 4 + 2;
            break;
        case 3:
            // A name is preceded by its length byte: 11 there means 13 more bytes, port included.
            // The length is taken out before rest is filled again.
            if (!recvExact(s, rest, 1))
                return false;
            length = rest[0] + 2;
            break;
        case 4:
            length = 16 + 2;
            break;
        default:
            // The length of an unknown address type cannot be told, so the start of the server's
            // data could not be found either.
            return false;
    }
    return recvExact(s, rest, length);
}
