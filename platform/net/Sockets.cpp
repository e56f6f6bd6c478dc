// POSIX side first: the libc values are captured before their macros are
// removed, so the platform's names of Sockets.h can be declared below.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace posix {
// From here on a posix:: constant is what goes to a libc call, and a plain name such as AF_INET is
// the value of Sockets.h that callers pass in. The two may differ, so each value has to be
// translated when it crosses over.
constexpr int kAfInet = AF_INET;
constexpr int kSockStream = SOCK_STREAM;
constexpr int kSolSocket = SOL_SOCKET;
constexpr int kSoSndBuf = SO_SNDBUF;
constexpr int kSoRcvBuf = SO_RCVBUF;
constexpr int kSoError = SO_ERROR;
constexpr int kMsgOob = MSG_OOB;
constexpr int kMsgPeek = MSG_PEEK;
constexpr int kMsgNoSignal = MSG_NOSIGNAL;
constexpr unsigned long kFionread = FIONREAD;
using SockaddrIn = ::sockaddr_in;
using Sockaddr = ::sockaddr;
}  // namespace posix

#undef AF_INET
#undef SOCK_STREAM
#undef IPPROTO_TCP
#undef SOL_SOCKET
#undef SO_SNDBUF
#undef SO_RCVBUF
#undef SO_ERROR
#undef MSG_OOB
#undef MSG_PEEK
#undef FIONBIO
#undef FIONREAD
#undef INADDR_ANY
#undef INADDR_NONE
#undef htons
#undef ntohs
#undef htonl
#undef ntohl

#include "platform/net/Sockets.h"

namespace vplat::net {

namespace {

// Set when a call fails and left alone when one succeeds, so it says something only directly after
// a failure on the same thread.
thread_local int t_lastError = 0;
// Startups not yet matched by a WSACleanup. Atomic, since the count is shared by the whole
// process.
std::atomic<int> g_startups{0};

// Used for errno and also for the pending error that getsockopt reads with SO_ERROR. For the
// latter 0 must stay 0, meaning no error. A value without a case comes out as WSAEINVAL.
int wsaErrorOf(int e) {
    switch (e) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        // A descriptor that is no longer open is, for the caller, simply not a socket: the same
        // answer as for ENOTSOCK.
        case EBADF:
            return WSAENOTSOCK;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
        case EAGAIN:
            return WSAEWOULDBLOCK;
        case EINPROGRESS:
            return WSAEWOULDBLOCK;  // the platform's answer to a non-blocking connect
        case EALREADY:
            return WSAEALREADY;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EPROTONOSUPPORT:
            return WSAEPROTONOSUPPORT;
        case EOPNOTSUPP:
            return WSAEOPNOTSUPP;
        case EAFNOSUPPORT:
            return WSAEAFNOSUPPORT;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
        // With MSG_NOSIGNAL set in flagsOf, a send into a broken connection ends here instead of
        // raising a signal.
        case EPIPE:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return WSAEINVAL;
    }
}

// Call it directly after the failed libc call, before anything else can change errno. The fixed
// result lets callers return it as their own.
int failWithErrno() {
    t_lastError = wsaErrorOf(errno);
    return SOCKET_ERROR;
}

// The descriptor behind a handle, or -1 for one that cannot be a descriptor.
int fdOf(SOCKET s) {
    // SOCKET is as wide as a pointer. Without the upper limit the cast could cut a bad handle down
    // to a valid descriptor: 0x100000003 would become 3.
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT32_MAX))
        return -1;
    return static_cast<int>(s);
}

// Translates the level and name of an option; socket level and three names are known. The outputs
// count only when the result is true, because an unknown name is refused after the level has been
// written.
bool optionOf(int level, int optName, int* posixLevel, int* posixName) {
    if (level != SOL_SOCKET)
        return false;
    *posixLevel = posix::kSolSocket;
    switch (optName) {
        case SO_SNDBUF:
            *posixName = posix::kSoSndBuf;
            return true;
        case SO_RCVBUF:
            *posixName = posix::kSoRcvBuf;
            return true;
        case SO_ERROR:
            *posixName = posix::kSoError;
            return true;
        default:
            return false;
    }
}

// Starts from no-signal, since SIGPIPE would by default end the process when the peer has gone.
// Bits other than MSG_OOB and MSG_PEEK are dropped without an error.
int flagsOf(int flags) {
    int out = posix::kMsgNoSignal;
    if (flags & MSG_OOB)
        out |= posix::kMsgOob;
    if (flags & MSG_PEEK)
        out |= posix::kMsgPeek;
    return out;
}

// Look-up results of one thread: the record and the storage it points into.
struct HostStorage {
    // Points into the vectors below, so a result handed out holds until the next look-up on the
    // same thread refills them.
    hostent entry{};
    std::vector<char> name;
    // In network byte order, as the resolver gives them; addressList points at these elements.
    std::vector<uint32_t> addresses;
    std::vector<char*> addressList;
    // An empty list that still has its terminator, so a caller can walk h_aliases without testing
    // it for null first.
    char* noAliases[1] = {nullptr};
};
thread_local HostStorage t_host;

struct ServStorage {
    // The platform's record, filled with pointers taken from posixEntry. The strings themselves
    // lie in buf, so the next service look-up on this thread overwrites them.
    servent entry{};
    ::servent posixEntry{};
    // An entry too large for this makes the look-up fail, which the caller sees as WSANO_DATA.
    char buf[1024];
    char* noAliases[1] = {nullptr};
};
thread_local ServStorage t_serv;

struct ProtoStorage {
    // Same arrangement as ServStorage: the strings are in buf and last until this thread's next
    // protocol look-up.
    protoent entry{};
    ::protoent posixEntry{};
    char buf[1024];
    char* noAliases[1] = {nullptr};
};
thread_local ProtoStorage t_proto;

}  // namespace

// Resets the count alone; old handles stay in the array but are no longer read.
void socketSetZero(SocketSet* set) {
    if (set)
        set->fd_count = 0;
}

// A null set, a duplicate and a full set are all ignored silently, so the caller isn't told when a
// socket did not fit.
void socketSetAdd(SOCKET s, SocketSet* set) {
    if (!set || socketSetHas(s, set) || set->fd_count >= kSocketSetSize)
        return;
    set->fd_array[set->fd_count++] = s;
}

bool socketSetHas(SOCKET s, const SocketSet* set) {
    if (!set)
        return false;
    // The second limit keeps the loop inside the array even when a caller has written a larger
    // fd_count.
    for (unsigned i = 0; i < set->fd_count && i < kSocketSetSize; ++i)
        if (set->fd_array[i] == s)
            return true;
    return false;
}

// Reports failure through its result alone; WSAGetLastError is not changed.
int WSAStartup(WORD versionRequested, WSADATA* data) {
    // The major version is the low byte: 0x0101 is 1.1, and 0x0002 is 2.0.
    const BYTE major = static_cast<BYTE>(versionRequested & 0xff);
    if (!data)
        return WSAEFAULT;
    std::memset(data, 0, sizeof *data);
    data->wHighVersion = makeWord(2, 2);
    // A refused request still learns the version on offer, but is not counted as a startup.
    if (major < 1) {
        data->wVersion = makeWord(2, 2);
        return WSAVERNOTSUPPORTED;
    }
    // A 1.x request is echoed back; 2.0 and everything above it is answered with 2.2, so a request
    // for 3.0 also gets 2.2.
    data->wVersion = major >= 2 ? makeWord(2, 2) : versionRequested;
    std::strcpy(data->szDescription, "vplat sockets");
    std::strcpy(data->szSystemStatus, "Running");
    ++g_startups;
    return 0;
}

int WSACleanup() {
    int n = g_startups.load();
    // Lowers the count only while it is above zero. A failed exchange reloads n, so the test is
    // repeated on the fresh value and two threads can't take the count below zero.
    while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
    }
    return 0;
}

int WSAGetLastError() {
    return t_lastError;
}

void WSASetLastError(int error) {
    t_lastError = error;
}

// Makes IPv4 TCP sockets and nothing else. The handle is the descriptor number itself, which fdOf
// turns back.
SOCKET socket(int af, int type, int protocol) {
    if (af != AF_INET || type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
        t_lastError = af != AF_INET ? WSAEAFNOSUPPORT : WSAEPROTONOSUPPORT;
        return INVALID_SOCKET;
    }
    // Close-on-exec keeps the socket from being inherited by programs this process starts.
    // Protocol 0 means TCP for this family and type.
    const int fd = ::socket(posix::kAfInet, posix::kSockStream | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failWithErrno();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
    const int fd = fdOf(s);
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // Not repeated on EINTR, unlike the calls below: on Linux the descriptor is already released,
    // and a second close could hit one that another thread has just opened.
    return ::close(fd) == 0 ? 0 : failWithErrno();
}

int shutdown(SOCKET s, int how) {
    const int fd = fdOf(s);
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // An unknown value maps to SHUT_RDWR here, but the check that follows returns before it is
    // used.
    const int posixHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
    if (how != SD_RECEIVE && how != SD_SEND && how != SD_BOTH) {
        t_lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    return ::shutdown(fd, posixHow) == 0 ? 0 : failWithErrno();
}

int connect(SOCKET s, const sockaddr* name, int nameLen) {
    const int fd = fdOf(s);
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (!name || nameLen < static_cast<int>(sizeof(sockaddr_in))) {
        t_lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(name);
    if (in->sin_family != AF_INET) {
        t_lastError = WSAEAFNOSUPPORT;
        return SOCKET_ERROR;
    }
    // Rebuilt field by field because the platform's sockaddr_in and the libc one are separate
    // types. Port and address are in network order in both and are copied unchanged.
    posix::SockaddrIn addr{};
    addr.sin_family = posix::kAfInet;
    addr.sin_port = in->sin_port;
    addr.sin_addr.s_addr = in->sin_addr.s_addr;
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<const posix::Sockaddr*>(&addr), sizeof addr);
    } while (r != 0 && errno == EINTR);
    // On a non-blocking socket a connection under way is reported as WSAEWOULDBLOCK. The outcome
    // then shows in select: the write set on success, the except set on failure.
    return r == 0 ? 0 : failWithErrno();
}

int send(SOCKET s, const char* buf, int len, int flags) {
    const int fd = fdOf(s);
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // A null buffer is accepted when the length is zero.
    if (len < 0 || (!buf && len > 0)) {
        t_lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    ssize_t n;
    do {
        n = ::send(fd, buf, static_cast<size_t>(len), flagsOf(flags));
    } while (n < 0 && errno == EINTR);
    // May be less than len, above all on a non-blocking socket; the caller has to send the rest.
    return n < 0 ? failWithErrno() : static_cast<int>(n);
}

int recv(SOCKET s, char* buf, int len, int flags) {
    const int fd = fdOf(s);
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (len < 0 || (!buf && len > 0)) {
        t_lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    ssize_t n;
    do {
        // The no-signal flag concerns sending only, so it is taken out again.
        n = ::recv(fd, buf, static_cast<size_t>(len), flagsOf(flags) & ~posix::kMsgNoSignal);
    } while (n < 0 && errno == EINTR);
    // With a len above zero, 0 means the peer has closed its side.
    return n < 0 ? failWithErrno() : static_cast<int>(n);
}

// Built on ppoll: the sets are merged into one list, waited on, and then rewritten to hold the
// ready sockets. The first argument is ignored. A socket ready in two sets counts twice in the
// result.
int select(int, SocketSet* readFds, SocketSet* writeFds, SocketSet* exceptFds,
           const timeval* timeout) {
    // One poll entry per distinct socket, with what each set asks of it. On
    // the stack: the link polls twice every turn.
    pollfd fds[3 * kSocketSetSize];
    // Runs parallel to fds: index k is the same socket in both. The size covers three full sets
    // with no socket in common.
    SOCKET handles[3 * kSocketSetSize];
    size_t used = 0;
    auto addAll = [&](SocketSet* set, short events) -> bool {
        if (!set)
            return true;
        for (unsigned i = 0; i < set->fd_count && i < kSocketSetSize; ++i) {
            const int fd = fdOf(set->fd_array[i]);
            if (fd < 0)
                return false;
            size_t k = 0;
            while (k < used && handles[k] != set->fd_array[i]) ++k;
            // Not found, so a new entry is started. A socket in both the read and write sets ends
            // with one entry asking for POLLIN and POLLOUT.
            if (k == used) {
                handles[used] = set->fd_array[i];
                fds[used++] = pollfd{fd, 0, 0};
            }
            fds[k].events |= events;
        }
        return true;
    };
    if (!addAll(readFds, POLLIN) || !addAll(writeFds, POLLOUT) || !addAll(exceptFds, POLLPRI)) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (used == 0) {
        t_lastError = WSAEINVAL;  // the platform refuses a select without sockets
        return SOCKET_ERROR;
    }
    timespec ts{};
    timespec* tsp = nullptr;
    // Without a timeout tsp stays null and ppoll waits indefinitely; a timeout of zero only looks
    // and returns.
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
            t_lastError = WSAEINVAL;
            return SOCKET_ERROR;
        }
        // Whole seconds are carried over, as ppoll refuses a nanosecond part of a second or more:
        // 1 s and 2500000 us become 3 s and 500000000 ns.
        ts.tv_sec = timeout->tv_sec + timeout->tv_usec / 1000000;
        ts.tv_nsec = (timeout->tv_usec % 1000000) * 1000;
        tsp = &ts;
    }
    int r;
    do {
        r = ::ppoll(fds, used, tsp, nullptr);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return failWithErrno();
    // A pass of its own before the sets are touched, so that a closed descriptor fails the call
    // with the caller's sets intact.
    for (size_t k = 0; k < used; ++k) {
        if (fds[k].revents & POLLNVAL) {
            t_lastError = WSAENOTSOCK;
            return SOCKET_ERROR;
        }
    }
    // The request and the answer share the same sets, so the request is copied before they are
    // emptied. After a timeout they stay empty and the result is 0.
    SocketSet inRead{}, inWrite{}, inExcept{};
    if (readFds)
        inRead = *readFds;
    if (writeFds)
        inWrite = *writeFds;
    if (exceptFds)
        inExcept = *exceptFds;
    socketSetZero(readFds);
    socketSetZero(writeFds);
    socketSetZero(exceptFds);
    int count = 0;
    for (size_t k = 0; k < used; ++k) {
        const short ev = fds[k].revents;
        // A refused connect typically raises POLLOUT together with POLLERR. It must not look
        // writable, so it goes to the read and except sets instead.
        const bool failed = ev & POLLERR;
        // A hang-up counts as readable because recv then returns at once, with what is left or
        // with the end of the stream.
        if (readFds && socketSetHas(handles[k], &inRead) && (ev & (POLLIN | POLLHUP | POLLERR))) {
            socketSetAdd(handles[k], readFds);
            ++count;
        }
        if (writeFds && socketSetHas(handles[k], &inWrite) && (ev & POLLOUT) && !failed) {
            socketSetAdd(handles[k], writeFds);
            ++count;
        }
        if (exceptFds && socketSetHas(handles[k], &inExcept) && (ev & (POLLPRI | POLLERR))) {
            socketSetAdd(handles[k], exceptFds);
            ++count;
        }
    }
    return count;
}

int setsockopt(SOCKET s, int level, int optName, const char* optVal, int optLen) {
    const int fd = fdOf(s);
    int posixLevel = 0, posixName = 0;
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    // SO_ERROR is known to optionOf but can only be read, so it is refused here.
    if (!optionOf(level, optName, &posixLevel, &posixName) || optName == SO_ERROR) {
        t_lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    if (!optVal || optLen < static_cast<int>(sizeof(int))) {
        t_lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    int value;
    // Copied, since a char pointer need not be aligned for an int.
    std::memcpy(&value, optVal, sizeof value);
    return ::setsockopt(fd, posixLevel, posixName, &value, sizeof value) == 0 ? 0 : failWithErrno();
}

int getsockopt(SOCKET s, int level, int optName, char* optVal, int* optLen) {
    const int fd = fdOf(s);
    int posixLevel = 0, posixName = 0;
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (!optionOf(level, optName, &posixLevel, &posixName)) {
        t_lastError = WSAEINVAL;
        return SOCKET_ERROR;
    }
    if (!optVal || !optLen || *optLen < static_cast<int>(sizeof(int))) {
        t_lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    int value = 0;
    socklen_t len = sizeof value;
    if (::getsockopt(fd, posixLevel, posixName, &value, &len) != 0)
        return failWithErrno();
    // The kernel holds the pending error as an errno value, while callers compare with WSA codes.
    // Reading it also clears it, so a second call gives 0.
    if (optName == SO_ERROR)
        value = wsaErrorOf(value);
    std::memcpy(optVal, &value, sizeof value);
    *optLen = sizeof value;
    return 0;
}

int ioctlsocket(SOCKET s, long cmd, unsigned long* arg) {
    const int fd = fdOf(s);
    if (fd < 0) {
        t_lastError = WSAENOTSOCK;
        return SOCKET_ERROR;
    }
    if (!arg) {
        t_lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    if (cmd == FIONBIO) {
        // F_SETFL replaces the whole set of flags, so the current ones are read first and only the
        // non-blocking bit is changed.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0)
            return failWithErrno();
        const int wanted = *arg ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
        return ::fcntl(fd, F_SETFL, wanted) == 0 ? 0 : failWithErrno();
    }
    if (cmd == FIONREAD) {
        // The kernel writes an int, while arg may be wider; going through n sets all of its bytes.
        int n = 0;
        if (::ioctl(fd, posix::kFionread, &n) != 0)
            return failWithErrno();
        *arg = static_cast<unsigned long>(n);
        return 0;
    }
    t_lastError = WSAEINVAL;
    return SOCKET_ERROR;
}

// The result is in network byte order. Null or unreadable text gives INADDR_NONE without touching
// the last error.
uint32_t inet_addr(const char* cp) {
    ::in_addr a{};
    if (!cp || ::inet_aton(cp, &a) == 0)
        return INADDR_NONE;
    return a.s_addr;
}

hostent* gethostbyname(const char* name) {
    if (!name) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    ::addrinfo hints{};
    hints.ai_family = posix::kAfInet;
    // Without a socket type the resolver lists each address once for every type.
    hints.ai_socktype = posix::kSockStream;
    hints.ai_flags = AI_CANONNAME;
    ::addrinfo* list = nullptr;
    const int r = ::getaddrinfo(name, nullptr, &hints, &list);
    if (r != 0 || !list) {
        // Leaves t_host as it was, so an earlier result of this thread survives a failed look-up.
        t_lastError = r == EAI_AGAIN  ? WSATRY_AGAIN
                      : r == EAI_FAIL ? WSANO_RECOVERY
                                      : WSAHOST_NOT_FOUND;
        return nullptr;
    }
    HostStorage& h = t_host;
    h.addresses.clear();
    for (const ::addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family != posix::kAfInet || !p->ai_addr)
            continue;
        const uint32_t a = reinterpret_cast<const posix::SockaddrIn*>(p->ai_addr)->sin_addr.s_addr;
        bool seen = false;
        // Drops repeated addresses and keeps the resolver's order, which callers that take the
        // first one depend on.
        for (uint32_t b : h.addresses) seen = seen || b == a;
        if (!seen)
            h.addresses.push_back(a);
    }
    const char* canon = list->ai_canonname ? list->ai_canonname : name;
    // The canonical name belongs to list, so it is copied, with its terminating zero, before the
    // list is freed.
    h.name.assign(canon, canon + std::strlen(canon) + 1);
    ::freeaddrinfo(list);
    if (h.addresses.empty()) {
        t_lastError = WSANO_DATA;
        return nullptr;
    }
    h.addressList.clear();
    // Done only after the last push_back, because growing the vector could move the elements and
    // leave these pointers dangling.
    for (uint32_t& a : h.addresses) h.addressList.push_back(reinterpret_cast<char*>(&a));
    h.addressList.push_back(nullptr);
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.noAliases;
    h.entry.h_addrtype = static_cast<short>(AF_INET);
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.addressList.data();
    return &h.entry;
}

servent* getservbyname(const char* name, const char* proto) {
    if (!name) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    ServStorage& s = t_serv;
    ::servent* found = nullptr;
    // No match is reported as success with found left null, so both are tested. A null proto
    // matches any protocol.
    if (::getservbyname_r(name, proto, &s.posixEntry, s.buf, sizeof s.buf, &found) != 0 || !found) {
        t_lastError = WSANO_DATA;
        return nullptr;
    }
    s.entry.s_name = found->s_name;
    s.entry.s_aliases = found->s_aliases ? found->s_aliases : s.noAliases;
    // The cast keeps the 16 bits but may turn them negative: port 443 is 0xBB01 on a little-endian
    // machine, or -17663 as a short. Convert to unsigned 16 bits before widening.
    s.entry.s_port = static_cast<short>(found->s_port);  // both in network order
    s.entry.s_proto = found->s_proto;
    return &s.entry;
}

protoent* getprotobyname(const char* name) {
    if (!name) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    ProtoStorage& p = t_proto;
    ::protoent* found = nullptr;
    if (::getprotobyname_r(name, &p.posixEntry, p.buf, sizeof p.buf, &found) != 0 || !found) {
        // A system without /etc/protocols still speaks TCP.
        if (std::strcmp(name, "tcp") != 0) {
            t_lastError = WSANO_DATA;
            return nullptr;
        }
        // Static, so the pointer stays valid after the return; all threads share this one copy.
        static char tcpName[] = "tcp";
        p.entry.p_name = tcpName;
        p.entry.p_aliases = p.noAliases;
        p.entry.p_proto = static_cast<short>(IPPROTO_TCP);
        return &p.entry;
    }
    p.entry.p_name = found->p_name;
    p.entry.p_aliases = found->p_aliases ? found->p_aliases : p.noAliases;
    p.entry.p_proto = static_cast<short>(found->p_proto);
    return &p.entry;
}

}  // namespace vplat::net
