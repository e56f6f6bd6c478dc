#include "tools/faxserver/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace faxsrv {

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits until fd has the events or the time is up; the revents, 0 on time-out.
short waitFd(int fd, short events, int timeoutMs) {
    // The deadline is fixed once, so a poll cut short by a signal resumes with the remainder: of
    // 500 ms with a signal after 200, the next poll gets about 300.
    const int64_t end = nowMs() + timeoutMs;
    for (;;) {
        pollfd p{fd, events, 0};
        const int64_t left = end - nowMs();
        // A spent deadline still polls once with 0, so a timeoutMs of 0 reports what is ready at
        // this moment.
        const int r = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r > 0)
            return p.revents;
        if (r == 0 || (r < 0 && errno != EINTR) || left <= 0)
            return 0;
    }
}

}  // namespace

Listener::~Listener() {
    close();
}

bool Listener::open(int port, int backlog) {
    // Opening again would otherwise leak the descriptor of the earlier socket.
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // Without this a restart on a fixed port can fail while old connections sit in TIME_WAIT.
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // getsockname overwrites a with the bound address, which is how port 0 turns into the number
    // the system picked.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_fd, backlog) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close();
        return false;
    }
    m_port = ntohs(a.sin_port);
    return true;
}

int Listener::accept(int timeoutMs) {
    if (m_fd < 0 || !(waitFd(m_fd, POLLIN, timeoutMs) & POLLIN))
        return -1;
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        // Small writes go out at once instead of waiting for earlier ones to be acknowledged.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

void Listener::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting the descriptor makes a second close do nothing, as when the destructor follows an
    // explicit close.
    m_fd = -1;
    m_port = 0;
}

int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const void* data, size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the process. send may take just part of the data, hence the loop.
        const ssize_t n = ::send(fd, p, len, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

int readSome(int fd, void* data, size_t len, int timeoutMs) {
    // Hang-up and error count as ready, so that recv reports them as 0 or -1 rather than as a
    // time-out.
    if (!(waitFd(fd, POLLIN, timeoutMs) & (POLLIN | POLLHUP | POLLERR)))
        return -2;
    for (;;) {
        const ssize_t n = ::recv(fd, data, len, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : static_cast<int>(n);
    }
}

bool readExact(int fd, void* data, size_t len, int timeoutMs) {
    // One deadline covers the whole read, so bytes that trickle in do not extend it. On false,
    // data may already hold the first part.
    const int64_t end = nowMs() + timeoutMs;
    char* p = static_cast<char*>(data);
    while (len > 0) {
        const int64_t left = end - nowMs();
        if (left <= 0)
            return false;
        const int n = readSome(fd, p, len, static_cast<int>(left));
        if (n <= 0)
            return false;
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool readHttpHead(int fd, std::string* head, int timeoutMs) {
    const int64_t end = nowMs() + timeoutMs;
    head->clear();
    // Reading byte by byte leaves whatever follows the blank line in the socket for the next
    // reader. The size limit ends a head that never finishes.
    while (head->size() < 65536) {
        char c;
        const int64_t left = end - nowMs();
        if (left <= 0 || !readExact(fd, &c, 1, static_cast<int>(left)))
            return false;
        head->push_back(c);
        if (head->size() >= 4 && head->compare(head->size() - 4, 4, "\r\n\r\n") == 0)
            return true;
    }
    return false;
}

bool waitForClose(int fd, int timeoutMs) {
    const int64_t end = nowMs() + timeoutMs;
    char buf[4096];
    for (;;) {
        const int64_t left = end - nowMs();
        if (left <= 0)
            return false;
        const int n = readSome(fd, buf, sizeof buf, static_cast<int>(left));
        // Data that arrives first is thrown away and the wait goes on. A reset shows up as a recv
        // error, so -1 counts as closed too.
        if (n == 0 || n == -1)
            return true;
        if (n == -2)
            return false;
    }
}

void closeFd(int fd) {
    if (fd >= 0)
        ::close(fd);
}

void cutFd(int fd) {
    if (fd < 0)
        return;
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

std::string makeTempDir(const char* prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        return {};
    return std::string(buf.data());
}

void removeTree(const std::string& path) {
    // Failures to delete are ignored, and the empty path that makeTempDir returns on failure is
    // skipped.
    std::error_code ec;
    if (!path.empty())
        std::filesystem::remove_all(path, ec);
}

}  // namespace faxsrv
