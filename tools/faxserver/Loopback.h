// Small POSIX helpers for peers on loopback: the fax server and the fake
// proxies of the tests. Plain descriptors; every wait is bounded in real time
// (these peers run beside a client whose clock a test may have stopped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace faxsrv {

// A listening TCP socket on 127.0.0.1.
class Listener {
  public:
    Listener() = default;
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Port 0 picks a free port. backlog 0 lets a test fill the queue so that
    // further connects hang.
    bool open(int port = 0, int backlog = 16);
    int port() const { return m_port; }
    int fd() const { return m_fd; }
    // A connected descriptor, or -1 when none arrives within timeoutMs.
    int accept(int timeoutMs);
    void close();

  private:
    int m_fd = -1;
    int m_port = 0;
};

// A blocking connection to 127.0.0.1:port, or -1.
int connectLoopback(int port);
bool writeAll(int fd, const void* data, size_t len);
// Reads exactly len bytes; false on end of stream, error or time-out.
bool readExact(int fd, void* data, size_t len, int timeoutMs);
// Bytes read (> 0), 0 at end of stream, -1 on error, -2 on time-out.
int readSome(int fd, void* data, size_t len, int timeoutMs);
// Reads up to and including "\r\n\r\n"; false when it does not come in time.
bool readHttpHead(int fd, std::string* head, int timeoutMs);
// True when the peer has closed the stream (or reset it) within timeoutMs.
bool waitForClose(int fd, int timeoutMs);
// An orderly close.
void closeFd(int fd);
// An abortive close: the peer sees a reset, not an end of stream.
void cutFd(int fd);
// A fresh folder under the system's temp folder; empty on failure.
std::string makeTempDir(const char* prefix);
void removeTree(const std::string& path);

}  // namespace faxsrv
