/*
 * Checks the Winsock-style socket layer against real loopback connections and the system's name
 * look-ups. The fixture starts the layer and opens a listener; most tests connect a client socket
 * through the layer and drive the other end as a plain descriptor with the fax server's helpers.
 * They pin down the results, error numbers and select rules that callers written for Winsock rely
 * on, including where these differ from the POSIX calls.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/net/Sockets.h"
#include "tools/faxserver/Loopback.h"

namespace net = vplat::net;

namespace {

class SocketsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        net::WSADATA data;
        ASSERT_EQ(net::WSAStartup(net::makeWord(2, 2), &data), 0);
        // The low byte is the major version and the high byte the minor, so 2.2 reads 0x0202.
        EXPECT_EQ(data.wVersion, 0x0202);
        ASSERT_TRUE(m_listener.open());
    }

    net::sockaddr_in loopback(int port) {
        net::sockaddr_in a{};
        a.sin_family = net::AF_INET;
        a.sin_port = net::htons(static_cast<uint16_t>(port));
        // inet_addr already yields network byte order, so unlike the port it needs no conversion.
        a.sin_addr.s_addr = net::inet_addr("127.0.0.1");
        return a;
    }

    // Returns the client end and puts the accepted end in *peer; the caller closes both.
    // Connecting before accepting works on one thread, because the system completes the connection
    // while it waits in the listener's queue.
    net::SOCKET connected(int* peer) {
        net::SOCKET s = net::socket(net::AF_INET, net::SOCK_STREAM, net::IPPROTO_TCP);
        EXPECT_NE(s, net::INVALID_SOCKET);
        net::sockaddr_in a = loopback(m_listener.port());
        EXPECT_EQ(net::connect(s, reinterpret_cast<net::sockaddr*>(&a), sizeof a), 0);
        *peer = m_listener.accept(5000);
        EXPECT_GE(*peer, 0);
        return s;
    }

    // True only if the socket itself is marked within the time. The set is built anew for each
    // call, since select overwrites it with its result.
    static bool readable(net::SOCKET s, long usec) {
        net::SocketSet set;
        net::socketSetZero(&set);
        net::socketSetAdd(s, &set);
        timeval tv{0, usec};
        // The first argument is 0 because Winsock's select ignores the count of descriptors.
        return net::select(0, &set, nullptr, nullptr, &tv) == 1 && net::socketSetHas(s, &set);
    }

    faxsrv::Listener m_listener;
};

TEST_F(SocketsTest, CarriesBytesBothWaysAndSeesTheEndOfStream) {
    int peer = -1;
    net::SOCKET s = connected(&peer);
    const int size = 65535;
    EXPECT_EQ(net::setsockopt(s, net::SOL_SOCKET, net::SO_RCVBUF,
                              reinterpret_cast<const char*>(&size), sizeof size),
              0);
    EXPECT_EQ(net::setsockopt(s, net::SOL_SOCKET, net::SO_SNDBUF,
                              reinterpret_cast<const char*>(&size), sizeof size),
              0);

    EXPECT_FALSE(readable(s, 1));
    ASSERT_EQ(net::send(s, "BFhello", 7, 0), 7);
    char buf[16] = {};
    ASSERT_TRUE(faxsrv::readExact(peer, buf, 7, 5000));
    EXPECT_STREQ(buf, "BFhello");

    ASSERT_TRUE(faxsrv::writeAll(peer, "abc", 3));
    EXPECT_TRUE(readable(s, 1000000));
    // Without this the bytes of "BFhello" would remain and the text would read "abcello".
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(net::recv(s, buf, 1, 0), 1);
    // A receive returns what is there, here 2 bytes, and doesn't wait to fill the 15 it was
    // offered.
    EXPECT_EQ(net::recv(s, buf + 1, sizeof buf - 1, 0), 2);
    EXPECT_STREQ(buf, "abc");

    faxsrv::closeFd(peer);
    EXPECT_TRUE(readable(s, 1000000));  // an ended stream counts as readable
    // Zero bytes is how a receive reports the orderly end of the stream.
    EXPECT_EQ(net::recv(s, buf, sizeof buf, 0), 0);
    EXPECT_EQ(net::closesocket(s), 0);
}

TEST_F(SocketsTest, SendToAResetPeerFailsWithoutASignal) {
    struct sigaction old {};
    struct sigaction dfl {};
    // The default action is set for the test, so a signal can't go unnoticed through a handler or
    // an ignore set earlier; the old action is put back at the end.
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, &old);  // a SIGPIPE would end the test program
    int peer = -1;
    net::SOCKET s = connected(&peer);
    faxsrv::cutFd(peer);
    char block[4096] = {};
    int r = 0;
    // A send may still succeed before the reset is noticed, so up to 50 blocks are tried and the
    // first failure ends the loop.
    for (int i = 0; i < 50 && r != net::SOCKET_ERROR; ++i) r = net::send(s, block, sizeof block, 0);
    EXPECT_EQ(r, net::SOCKET_ERROR);
    EXPECT_EQ(net::WSAGetLastError(), net::WSAECONNRESET);
    net::closesocket(s);
    sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(SocketsTest, ShutdownWakesABlockedReceive) {
    int peer = -1;
    net::SOCKET s = connected(&peer);
    // A receive of one byte can't return 99, so the value shows whether it was overwritten. It is
    // read only after the join, which keeps the two threads apart.
    int got = 99;
    std::thread reader([&] {
        char c;
        got = net::recv(s, &c, 1, 0);
    });
    // Gives the reader time to block. Should it be late, its receive finds the socket shut down
    // and still returns 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(net::shutdown(s, net::SD_BOTH), 0);
    reader.join();
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(faxsrv::waitForClose(peer, 5000));
    net::closesocket(s);
    faxsrv::closeFd(peer);
}

TEST_F(SocketsTest, ConnectFailuresCarryThePlatformNumbers) {
    // The port is noted before the listener closes; afterwards nobody listens there and a connect
    // is refused.
    const int port = m_listener.port();
    m_listener.close();
    net::SOCKET s = net::socket(net::AF_INET, net::SOCK_STREAM, 0);
    net::sockaddr_in a = loopback(port);
    EXPECT_EQ(net::connect(s, reinterpret_cast<net::sockaddr*>(&a), sizeof a), net::SOCKET_ERROR);
    EXPECT_EQ(net::WSAGetLastError(), net::WSAECONNREFUSED);
    net::closesocket(s);

    // Non-blocking: the attempt is under way, then fails in the except set.
    s = net::socket(net::AF_INET, net::SOCK_STREAM, 0);
    unsigned long on = 1;
    ASSERT_EQ(net::ioctlsocket(s, net::FIONBIO, &on), 0);
    ASSERT_EQ(net::connect(s, reinterpret_cast<net::sockaddr*>(&a), sizeof a), net::SOCKET_ERROR);
    // Fetched straight after the connect, as a later call may change the last error.
    const int first = net::WSAGetLastError();
    // On loopback the refusal may arrive at once or only after the call has returned; both are
    // accepted.
    ASSERT_TRUE(first == net::WSAEWOULDBLOCK || first == net::WSAECONNREFUSED) << first;
    if (first == net::WSAEWOULDBLOCK) {
        net::SocketSet w, x;
        net::socketSetZero(&w);
        net::socketSetZero(&x);
        net::socketSetAdd(s, &w);
        net::socketSetAdd(s, &x);
        timeval tv{5, 0};
        // Winsock reports a failed connect in the except set and not in the write set, whereas
        // POSIX select marks the socket writable. The socket is in both sets, but the result
        // counts it once.
        EXPECT_EQ(net::select(0, nullptr, &w, &x, &tv), 1);
        EXPECT_FALSE(net::socketSetHas(s, &w));
        EXPECT_TRUE(net::socketSetHas(s, &x));
        int err = 0;
        int len = sizeof err;
        EXPECT_EQ(
            net::getsockopt(s, net::SOL_SOCKET, net::SO_ERROR, reinterpret_cast<char*>(&err), &len),
            0);
        EXPECT_EQ(err, net::WSAECONNREFUSED);
    }
    net::closesocket(s);
}

TEST_F(SocketsTest, NonBlockingConnectBecomesWritable) {
    net::SOCKET s = net::socket(net::AF_INET, net::SOCK_STREAM, 0);
    unsigned long on = 1;
    ASSERT_EQ(net::ioctlsocket(s, net::FIONBIO, &on), 0);
    net::sockaddr_in a = loopback(m_listener.port());
    const int r = net::connect(s, reinterpret_cast<net::sockaddr*>(&a), sizeof a);
    EXPECT_TRUE(r == 0 || net::WSAGetLastError() == net::WSAEWOULDBLOCK);
    net::SocketSet w;
    net::socketSetZero(&w);
    net::socketSetAdd(s, &w);
    timeval tv{5, 0};
    EXPECT_EQ(net::select(0, nullptr, &w, nullptr, &tv), 1);
    // Starts at -1, so the 0 expected below must have been written by getsockopt.
    int err = -1;
    int len = sizeof err;
    EXPECT_EQ(
        net::getsockopt(s, net::SOL_SOCKET, net::SO_ERROR, reinterpret_cast<char*>(&err), &len), 0);
    // A writable socket with no pending error is a connected one.
    EXPECT_EQ(err, 0);
    const int peer = m_listener.accept(5000);
    EXPECT_GE(peer, 0);
    // Back to blocking: a receive with nothing to read waits again.
    unsigned long off = 0;
    EXPECT_EQ(net::ioctlsocket(s, net::FIONBIO, &off), 0);
    // Starts at 7 so that the 0 for an empty receive queue must have been written.
    unsigned long pending = 7;
    EXPECT_EQ(net::ioctlsocket(s, net::FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0u);
    net::closesocket(s);
    faxsrv::closeFd(peer);
}

TEST_F(SocketsTest, SelectRefusesClosedSocketsAndServesHighDescriptors) {
    net::SOCKET s = net::socket(net::AF_INET, net::SOCK_STREAM, 0);
    net::closesocket(s);
    net::SocketSet set;
    net::socketSetZero(&set);
    net::socketSetAdd(s, &set);
    timeval tv{0, 0};
    // A closed socket in the set is an error at once, not a socket that never becomes ready.
    EXPECT_EQ(net::select(0, &set, nullptr, nullptr, &tv), net::SOCKET_ERROR);
    EXPECT_EQ(net::WSAGetLastError(), net::WSAENOTSOCK);

    // A descriptor beyond the bit map of the libc select still works.
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // Raises only the soft limit, and only where the hard limit allows it. The new limit holds for
    // the rest of the process.
    if (lim.rlim_cur < 1200 && lim.rlim_max >= 1200) {
        lim.rlim_cur = 1200;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    int peer = -1;
    net::SOCKET low = connected(&peer);
    // Asks for the lowest free descriptor from 1100 up, past the usual 1024 bits of fd_set. It is
    // a second name for the same connection, so a byte sent to the one is readable through the
    // other.
    const int high = fcntl(static_cast<int>(low), F_DUPFD_CLOEXEC, 1100);
    if (high < 0)
        GTEST_SKIP() << "descriptor limit below 1100";
    ASSERT_TRUE(faxsrv::writeAll(peer, "x", 1));
    EXPECT_TRUE(readable(static_cast<net::SOCKET>(high), 1000000));
    close(high);
    net::closesocket(low);
    faxsrv::closeFd(peer);
}

TEST(SocketNames, DottedAddressesAndLookUps) {
    struct Case {
        const char* text;
        uint32_t hostOrder;
    };
    const Case cases[] = {
        {"127.0.0.1", 0x7f000001u}, {"10.1.2.3", 0x0a010203u}, {"0.0.0.0", 0},
        {"", 0xffffffffu},          {"abc", 0xffffffffu},      {"256.1.1.1", 0xffffffffu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::ntohl(net::inet_addr(c.text)), c.hostOrder) << c.text;
    EXPECT_EQ(net::inet_addr(nullptr), net::INADDR_NONE);

    net::hostent* h = net::gethostbyname("localhost");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_length, 4);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    uint32_t first;
    // Copied out because the entry is a char pointer, with no promise of alignment for a 32-bit
    // read.
    std::memcpy(&first, h->h_addr_list[0], 4);
    EXPECT_EQ(net::ntohl(first), 0x7f000001u);
    // The top-level name "invalid" is reserved and never resolves.
    EXPECT_EQ(net::gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(net::WSAGetLastError(), net::WSAHOST_NOT_FOUND);

    net::servent* sv = net::getservbyname("http", "tcp");
    ASSERT_NE(sv, nullptr);
    // s_port holds the port in network order, in a field that may be wider, so it is cut to 16
    // bits before the swap.
    EXPECT_EQ(net::ntohs(static_cast<uint16_t>(sv->s_port)), 80);
    // Only service names are looked up; a number given as text is not taken as a port.
    EXPECT_EQ(net::getservbyname("8080", "tcp"), nullptr);
    net::protoent* p = net::getprotobyname("tcp");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->p_proto, net::IPPROTO_TCP);
}

}  // namespace
