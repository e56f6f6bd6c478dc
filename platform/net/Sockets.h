// The socket service as the system calls it: start-up, stream sockets,
// name look-ups, select, send and receive, with the platform's error numbers
// (WSAGetLastError) and its constant values. Built over POSIX sockets.
//
// Everything lives in vplat::net. The libc socket headers define several of
// the same names as macros with other values, so a file that includes this
// header must not include <sys/socket.h>, <netinet/in.h> or <netdb.h>.
#pragma once

#if defined(AF_INET) || defined(SOL_SOCKET) || defined(SO_RCVBUF) || defined(INADDR_NONE)
#error "platform/net/Sockets.h does not mix with the libc socket headers in one file"
#endif

#include <sys/time.h>  // struct timeval, the time-out of select

#include <cstddef>
#include <cstdint>

#include "platform/net/SocketType.h"
#include "platform/win32/Types.h"

namespace vplat::net {

inline constexpr int SOCKET_ERROR = -1;

// Error numbers of the platform, as WSAGetLastError reports them.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

// Constants, with the platform's values (not the libc ones).
inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int SOL_SOCKET = 0xffff;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
inline constexpr int SO_ERROR = 0x1007;
inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;
inline constexpr int MSG_OOB = 1;
inline constexpr int MSG_PEEK = 2;
inline constexpr long FIONBIO = static_cast<long>(0x8004667EUL);
inline constexpr long FIONREAD = 0x4004667FL;
inline constexpr uint32_t INADDR_ANY = 0;
inline constexpr uint32_t INADDR_NONE = 0xffffffffu;

inline constexpr WORD makeWord(BYTE low, BYTE high) {
    return static_cast<WORD>(low | (high << 8));
}

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

struct in_addr {
    uint32_t s_addr;  // network order
};

struct sockaddr {
    uint16_t sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    uint16_t sin_family;
    uint16_t sin_port;  // network order
    in_addr sin_addr;
    char sin_zero[8];
};

// Results of the look-ups live in storage of the calling thread, valid until
// that thread's next call of the same function.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;  // null-terminated list of h_length-byte addresses
};

struct servent {
    char* s_name;
    char** s_aliases;
    short s_port;  // network order
    char* s_proto;
};

struct protoent {
    char* p_name;
    char** p_aliases;
    short p_proto;
};

// The socket set of select: a count and a list, as on the platform (no bit
// map, so descriptors of any number fit). The libc macros FD_SET etc. keep
// their names, so the helpers here have their own.
inline constexpr unsigned kSocketSetSize = 64;
struct SocketSet {
    unsigned fd_count;
    SOCKET fd_array[kSocketSetSize];
};
void socketSetZero(SocketSet* set);
void socketSetAdd(SOCKET s, SocketSet* set);
bool socketSetHas(SOCKET s, const SocketSet* set);

// Byte order.
inline uint16_t htons(uint16_t v) {
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
inline uint16_t ntohs(uint16_t v) {
    return htons(v);
}
inline uint32_t htonl(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}
inline uint32_t ntohl(uint32_t v) {
    return htonl(v);
}

// Start-up and clean-up; the library counts start-ups. Any thread.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
// The error of the calling thread's last failed call.
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int connect(SOCKET s, const sockaddr* name, int nameLen);
// Never raises SIGPIPE: a send to a closed peer is an error (WSAECONNRESET).
int send(SOCKET s, const char* buf, int len, int flags);
// 0 when the peer has closed the stream in order.
int recv(SOCKET s, char* buf, int len, int flags);
// nfds is ignored. Readable: data, a closed or failed connection, a pending
// accept. Writable: connected with room to send. Except: a failed connect.
// A null time-out waits without limit. Returns the count of sockets ready.
int select(int nfds, SocketSet* readFds, SocketSet* writeFds, SocketSet* exceptFds,
           const timeval* timeout);
int setsockopt(SOCKET s, int level, int optName, const char* optVal, int optLen);
int getsockopt(SOCKET s, int level, int optName, char* optVal, int* optLen);
// FIONBIO (non-blocking on/off) and FIONREAD (bytes readable).
int ioctlsocket(SOCKET s, long cmd, unsigned long* arg);

// A dotted IPv4 text ("a.b.c.d", also the short forms) in network order;
// INADDR_NONE when the text is not one.
uint32_t inet_addr(const char* cp);
// IPv4 addresses only; null when the name does not resolve.
hostent* gethostbyname(const char* name);
servent* getservbyname(const char* name, const char* proto);
protoent* getprotobyname(const char* name);

}  // namespace vplat::net
