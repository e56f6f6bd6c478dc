/*
 * Connects the link through HTTP, SOCKS4 and SOCKS5 proxies and checks the handshake bytes it
 * sends, the answers it accepts or refuses, its time limits and its log lines. Most tests start a
 * fake proxy with a handler that plays the proxy's side of the handshake; the handler returns true
 * to have the connection carried on to the test server and false to end it. The fixture's record,
 * guarded by a mutex, brings what the handler read back to the test's thread. A proxy must be
 * started before its port is given to the link, and the link must be running before a login can be
 * answered. The last tests repeat the handshakes against installed proxy programs and skip when
 * these are absent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "foundation/core/Log.h"
#include "platform/net/Sockets.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Console.h"
#include "tests/foundation/link/LinkTestSupport.h"
#include "tests/foundation/link/ProxySupport.h"

namespace net = vplat::net;

namespace {

using linktest::FakeProxy;
using linktest::RecordingListener;

// Builds a binary string from byte values. Going through push_back keeps zero bytes, which a C
// string literal would end at, and the cast keeps the bit pattern of values above 127, so 0x90
// stays 0x90 on the wire even where char is signed.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// The port in network order, high byte first, as both SOCKS versions carry it: 8080 gives 0x1f,
// 0x90.
std::string portBytes(int port) {
    return bytes({(port >> 8) & 0xff, port & 0xff});
}

// Shares one fake proxy, and a record of what it read, among the tests. Handlers capture the
// fixture by reference and use it from outside the test's thread, so TearDown stops the proxy
// before the members go away.
class ProxyTest : public linktest::LinkTest {
  protected:
    void SetUp() override {
        cpLogSetPriority(LOG_DEBUG);
        LinkTest::SetUp();
    }
    void TearDown() override {
        // The link goes first, so that it never sees the proxy vanish.
        link.removeAllEventListeners();
        link.stop();
        proxy.stop();
        LinkTest::TearDown();
    }
    void useProxy(int type, const char* user = "", const char* password = "") {
        link.setProxy(type, "127.0.0.1", proxy.port(), user, password);
    }
    // The connection carries the protocol: a login is answered.
    void expectLoginAnswered() {
        // A failed ASSERT leaves this helper but not the test that called it. The value 1 is
        // asserted for run, so the helper suits a link that has not been started yet.
        ASSERT_EQ(link.run(), 1);
        link.resetParams();
        link.setParam("command", "login");
        link.setParam("loginid", "user1");
        link.setIntParam("invokeid", 9);
        ASSERT_TRUE(link.invoke());
        // An answer can come back only if the handshake consumed exactly the proxy's bytes and the
        // stream then reached the real server, so this wait checks the whole path.
        ASSERT_TRUE(listener.waitFor("R:event=login|result=success|"));
    }
    // What the fake read, for checks on the test's thread.
    void record(const std::string& s) {
        // Appends, so the messages of a handshake with several steps end up as one string in the
        // order they were read.
        std::lock_guard<std::mutex> g(mu);
        got += s;
    }
    std::string received() {
        std::lock_guard<std::mutex> g(mu);
        return got;
    }
    // Reads n bytes into the record; false when they do not come.
    bool take(int fd, size_t n) {
        std::string s(n, '\0');
        // A short read leaves the record untouched, so received() holds complete messages and no
        // fragments.
        if (!faxsrv::readExact(fd, s.data(), n, 5000))
            return false;
        record(s);
        return true;
    }

    void expectReplyReadToItsEnd(const std::string& bound);

    FakeProxy proxy;
    std::mutex mu;
    std::string got;
};

TEST_F(ProxyTest, HttpConnectSendsOneRequestAndLeavesTheServersFirstFrame) {
    // 12 is the length of "event=hello|" without its terminating zero.
    const auto hello = faxsrv::FaxServer::makeFrame(2, 0, 0, "event=hello|", 12);
    ASSERT_TRUE(proxy.start(
        [&](int fd) {
            std::string head;
            if (!faxsrv::readHttpHead(fd, &head, 5000))
                return false;
            record(head);
            // The answer and the server's first frame in one piece.
            std::string reply = "HTTP/1.1 200 Connection established\r\nProxy-agent: fake\r\n\r\n";
            // Sent in one write, the frame can arrive in the same read as the proxy's answer. A
            // client that reads past the empty line would swallow the start of the frame, and the
            // hello event would be lost.
            reply.append(hello.begin(), hello.end());
            return faxsrv::writeAll(fd, reply.data(), reply.size());
        },
        server.port()));
    useProxy(Client::ProxyHttp, "alice", "s3cret");
    ASSERT_EQ(link.connectToServer(), 0);
    // Compares the whole head, so an additional header line, a different order or a missing empty
    // line at the end fails the test as well.
    EXPECT_EQ(received(), "CONNECT 127.0.0.1:" + std::to_string(server.port()) +
                              " HTTP/1.1\r\n"
                              "Proxy-authorization: Basic YWxpY2U6czNjcmV0\r\n"
                              "\r\n");
    expectLoginAnswered();
    // The first event heard must be the hello, ahead of the login's answer, which shows that the
    // frame behind the proxy's answer survived.
    EXPECT_EQ(listener.heardWith("R:")[0], "R:event=hello|");
}

TEST_F(ProxyTest, HttpConnectWithoutUserStillCarriesTheAuthorisationLine) {
    ASSERT_TRUE(proxy.start(
        [&](int fd) {
            std::string head;
            if (!faxsrv::readHttpHead(fd, &head, 5000))
                return false;
            record(head);
            const char reply[] = "HTTP/1.0 200 OK\r\n\r\n";
            // The size of the array counts the terminating zero; it is left out, since it would
            // otherwise land in front of the server's first frame.
            return faxsrv::writeAll(fd, reply, sizeof reply - 1);
        },
        server.port()));
    useProxy(Client::ProxyHttp);
    ASSERT_EQ(link.connectToServer(), 0);
    // The line breaks on both sides are part of the search: the header has to stand on a line of
    // its own and be the last one before the empty line.
    EXPECT_NE(received().find("\r\nProxy-authorization: Basic Og==\r\n\r\n"), std::string::npos);
    expectLoginAnswered();
}

TEST_F(ProxyTest, HttpRefusalsAndBadAnswersFail) {
    struct Case {
        const char* reply;
        const char* logged;  // a line the attempt logs
    };
    // The cases cover two well-formed refusals, a line that is not HTTP, an answer with an empty
    // status line, and a success status whose head is never finished. The last one shows that a
    // 200 alone does not count until the empty line has come.
    const Case cases[] = {
        {"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n",
         "connect http proxy server[127.0.0.1]"},
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", "...Failed"},
        {"SSH-2.0-OpenSSH\r\n\r\n", "unable to parse received line"},
        {"\r\n\r\n", "connect http proxy server"},
        // The proxy ends the stream before the answer's empty line.
        {"HTTP/1.1 200 Connection established\r\n", "connect http proxy server"},
    };
    for (const Case& c : cases) {
        // A new fake for each case gives each attempt its own listener and handler, so nothing is
        // left over from the case before.
        FakeProxy fake;
        ASSERT_TRUE(fake.start([&](int fd) {
            std::string head;
            faxsrv::readHttpHead(fd, &head, 5000);
            faxsrv::writeAll(fd, c.reply, std::strlen(c.reply));
            return false;  // and closes
        }));
        link.setProxy(Client::ProxyHttp, "127.0.0.1", fake.port(), "", "");
        // The capture lives for one pass of the loop, so a line logged by an earlier case cannot
        // satisfy this one.
        vplat::ScopedStderrCaptureForTesting log;
        cpLogSetPriority(LOG_DEBUG);
        EXPECT_EQ(link.connectToServer(), -1) << c.reply;
        EXPECT_FALSE(link.isConnected());
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.reply;
        fake.stop();
    }
}

// The nine bytes are version 4, command 1, two bytes of port, four of address and the zero that
// ends an empty user name: 1 + 1 + 2 + 4 + 1.
TEST_F(ProxyTest, Socks4SendsNineBytesAndWaitsForTheWholeReply) {
    ASSERT_TRUE(proxy.start(
        [&](int fd) {
            if (!take(fd, 9))
                return false;
            // The reply in three pieces: a short read is no failure.
            const std::string reply = bytes({0, 90, 0, 0, 0, 0, 0, 0});
            // The eight bytes go as 1, 4 and 3. The pauses make it likely that the client sees
            // them as separate reads, so it has to keep reading until all eight are there; 90 in
            // the second byte grants the request.
            faxsrv::writeAll(fd, reply.data(), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            faxsrv::writeAll(fd, reply.data() + 1, 4);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            return faxsrv::writeAll(fd, reply.data() + 5, 3);
        },
        server.port()));
    useProxy(Client::ProxySocks4);
    ASSERT_EQ(link.connectToServer(), 0);
    EXPECT_EQ(received(), bytes({4, 1}) + portBytes(server.port()) + bytes({127, 0, 0, 1, 0}));
    expectLoginAnswered();
}

TEST_F(ProxyTest, Socks4RefusalFails) {
    ASSERT_TRUE(proxy.start([&](int fd) {
        // The request is read before the answer is sent and the connection closed. Closing a TCP
        // socket with unread input can reset it, and the client might then lose the refusal
        // itself.
        take(fd, 9);
        // The same reply as in the granted case but for the second byte, 91 instead of 90, so the
        // failure comes from that code.
        const std::string reply = bytes({0, 91, 0, 0, 0, 0, 0, 0});
        faxsrv::writeAll(fd, reply.data(), reply.size());
        return false;
    }));
    useProxy(Client::ProxySocks4);
    vplat::ScopedStderrCaptureForTesting log;
    EXPECT_EQ(link.connectToServer(), -1);
    // The address and port in this line are the proxy's, not those of the server behind it.
    EXPECT_NE(log.text().find("connect sock4 proxy server[127.0.0.1]:[" +
                              std::to_string(proxy.port()) + "]... ...Failed"),
              std::string::npos);
}

// Without a user the greeting is three bytes: version 5, a count of one method, and method 0 for
// no authentication.
TEST_F(ProxyTest, Socks5WithoutUserOffersOnlyNoAuthentication) {
    ASSERT_TRUE(proxy.start(
        [&](int fd) {
            // The literals hold a zero byte, so the length 2 is passed explicitly. The steps are
            // joined with ||, which ends the handshake at the first one that fails.
            if (!take(fd, 3) || !faxsrv::writeAll(fd, "\x05\x00", 2) || !take(fd, 10))
                return false;
            const std::string reply = bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90});
            // The split falls after the address type: the client first gets the four bytes that
            // tell how long the rest is, then the address and port, six bytes for IPv4.
            faxsrv::writeAll(fd, reply.data(), 4);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            return faxsrv::writeAll(fd, reply.data() + 4, 6);
        },
        server.port()));
    useProxy(Client::ProxySocks5);
    ASSERT_EQ(link.connectToServer(), 0);
    // The record holds the greeting of 3 bytes followed by the connect request of 10: eight bytes
    // up to the end of the address, then the port.
    EXPECT_EQ(received(),
              bytes({5, 1, 0}) + bytes({5, 1, 0, 1, 127, 0, 0, 1}) + portBytes(server.port()));
    expectLoginAnswered();
}

TEST_F(ProxyTest, Socks5WithUserAndPassword) {
    ASSERT_TRUE(proxy.start(
        [&](int fd) {
            // With a user the greeting is four bytes, offering method 2 ahead of method 0. The
            // next message is 3 + 5 + 6 = 14 bytes: a version, two length bytes, "alice" and
            // "s3cret". The connect request may follow only after the second byte of the answer,
            // zero, has accepted them.
            if (!take(fd, 4) || !faxsrv::writeAll(fd, "\x05\x02", 2) || !take(fd, 3 + 5 + 6) ||
                !faxsrv::writeAll(fd, "\x01\x00", 2) || !take(fd, 10))
                return false;
            // The bound address and port are all zero here, and the link must still connect: they
            // are not needed to reach the server.
            const std::string reply = bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
            return faxsrv::writeAll(fd, reply.data(), reply.size());
        },
        server.port()));
    useProxy(Client::ProxySocks5, "alice", "s3cret");
    ASSERT_EQ(link.connectToServer(), 0);
    EXPECT_EQ(received(), bytes({5, 2, 2, 0}) + bytes({1, 5}) + "alice" + bytes({6}) + "s3cret" +
                              bytes({5, 1, 0, 1, 127, 0, 0, 1}) + portBytes(server.port()));
    expectLoginAnswered();
}

// The proxy's reply with the given address type, address and port, and the
// server's first frame in the same piece: the frame must reach the link whole.
void ProxyTest::expectReplyReadToItsEnd(const std::string& bound) {
    const auto hello = faxsrv::FaxServer::makeFrame(2, 0, 0, "event=hello|", 12);
    ASSERT_TRUE(proxy.start(
        [&](int fd) {
            if (!take(fd, 3) || !faxsrv::writeAll(fd, "\x05\x00", 2) || !take(fd, 10))
                return false;
            // bound starts with the address type, which decides how many bytes the client has to
            // read. Reading too few leaves reply bytes in front of the hello frame, and reading
            // too many cuts into it; either way the first event would not be the hello.
            std::string reply = bytes({5, 0, 0}) + bound;
            reply.append(hello.begin(), hello.end());
            return faxsrv::writeAll(fd, reply.data(), reply.size());
        },
        server.port()));
    useProxy(Client::ProxySocks5);
    ASSERT_EQ(link.connectToServer(), 0);
    expectLoginAnswered();
    EXPECT_EQ(listener.heardWith("R:")[0], "R:event=hello|");
}

// The shortest of the three forms: 4 + 4 + 2 = 10 bytes, with port 8080 as 0x1f, 0x90.
TEST_F(ProxyTest, Socks5ReplyWithAnIpv4Address) {
    expectReplyReadToItsEnd(bytes({1, 10, 0, 0, 1, 0x1f, 0x90}));
}

// A domain name carries its own length, here 13 for "proxy.example", so the reply is 4 + 1 + 13 +
// 2 = 20 bytes. A client that took a fixed 10 would leave half of it in the stream.
TEST_F(ProxyTest, Socks5ReplyWithADomainName) {
    expectReplyReadToItsEnd(bytes({3, 13}) + "proxy.example" + bytes({0x1f, 0x90}));
}

// Sixteen address bytes make the reply 4 + 16 + 2 = 22 bytes long.
TEST_F(ProxyTest, Socks5ReplyWithAnIpv6Address) {
    expectReplyReadToItsEnd(
        bytes({4, 0x20, 1, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x1f, 0x90}));
}

TEST_F(ProxyTest, Socks5ReplyOfAnUnknownAddressTypeFails) {
    ASSERT_TRUE(proxy.start([&](int fd) {
        char buf[64];
        if (!faxsrv::readExact(fd, buf, 3, 5000) || !faxsrv::writeAll(fd, "\x05\x00", 2) ||
            !faxsrv::readExact(fd, buf, 10, 5000))
            return false;
        // The reply code is 0, success, so only the address type 7 can make the attempt fail. Its
        // length is unknown, so the client could not tell where the reply ends.
        const std::string reply = bytes({5, 0, 0, 7, 0, 0, 0, 0, 0, 0});
        faxsrv::writeAll(fd, reply.data(), reply.size());
        return false;
    }));
    useProxy(Client::ProxySocks5);
    EXPECT_EQ(link.connectToServer(), -1);
    EXPECT_FALSE(link.isConnected());
}

TEST_F(ProxyTest, Socks5FailuresFail) {
    // A script for one failing handshake. An empty auth or reply means that the fake does not take
    // that step and closes the connection instead.
    struct Case {
        const char* name;
        const char* user;
        std::string choice;  // the proxy's answer to the greeting
        std::string auth;    // its answer to the user and password, if asked
        std::string reply;   // its answer to the connect request
    };
    // Each script goes as far as the step that has to fail. For "wrong password" the choice 5, 2
    // asks for the credentials, 1, 1 rejects them and the fake closes; for "reply cut short" the
    // connect reply starts with success but stops after 4 of its 10 bytes.
    const Case cases[] = {
        {"wrong password", "alice", bytes({5, 2}), bytes({1, 1}), ""},
        {"method 2 without a user offered", "", bytes({5, 2}), "", ""},
        {"nothing acceptable", "alice", bytes({5, 255}), "", ""},
        {"a method never offered", "alice", bytes({5, 1}), "", ""},
        {"connect refused", "", bytes({5, 0}), "", bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})},
        {"reply cut short", "", bytes({5, 0}), "", bytes({5, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        FakeProxy fake;
        ASSERT_TRUE(fake.start([&](int fd) {
            char buf[600];
            // Takes whatever arrives instead of an exact count, since the length depends on the
            // case: the greeting is 3 bytes without a user and 4 with one.
            faxsrv::readSome(fd, buf, sizeof buf, 5000);
            faxsrv::writeAll(fd, c.choice.data(), c.choice.size());
            if (!c.auth.empty()) {
                faxsrv::readSome(fd, buf, sizeof buf, 5000);
                faxsrv::writeAll(fd, c.auth.data(), c.auth.size());
            }
            if (!c.reply.empty()) {
                faxsrv::readSome(fd, buf, sizeof buf, 5000);
                faxsrv::writeAll(fd, c.reply.data(), c.reply.size());
            }
            return false;
        }));
        // The password is set in all cases, so in those with an empty user it is the missing user
        // alone that keeps method 2 from being offered.
        link.setProxy(Client::ProxySocks5, "127.0.0.1", fake.port(), c.user, "pw");
        vplat::ScopedStderrCaptureForTesting log;
        EXPECT_EQ(link.connectToServer(), -1) << c.name;
        EXPECT_NE(log.text().find("connect sock5 proxy server[127.0.0.1]"), std::string::npos)
            << c.name;
        EXPECT_FALSE(link.isConnected());
        fake.stop();
    }
}

TEST_F(ProxyTest, UnresolvableServerFailsSocksBeforeAnyProxyConnection) {
    // This handler has no handshake to play: the test expects that no connection arrives.
    ASSERT_TRUE(proxy.start([](int) { return false; }));
    for (int type : {Client::ProxySocks4, Client::ProxySocks5}) {
        useProxy(type);
        // Cleared on each pass, so that the code checked below must come from this attempt and not
        // from the pass before.
        net::WSASetLastError(0);
        // The name ends in .invalid, a domain reserved so that it does not resolve. A SOCKS
        // request here carries the server's address as four bytes, so without one there is nothing
        // to ask the proxy for.
        EXPECT_EQ(link.connectServer("no-such-host.invalid", server.port()), -1);
        EXPECT_EQ(net::WSAGetLastError(), 10022);
    }
    // Checked after both attempts, so it holds for SOCKS4 and SOCKS5 alike.
    EXPECT_FALSE(proxy.accepted());
}

TEST_F(ProxyTest, UnknownProxyTypeAndDirectFailuresAreLogged) {
    vplat::ScopedStderrCaptureForTesting log;
    // The value 4 matches no proxy type the link knows. It fails and logs the address and port it
    // was given all the same.
    link.setProxy(4, "127.0.0.1", 1080, "", "");
    EXPECT_EQ(link.connectToServer(), -1);
    EXPECT_NE(log.text().find("connect Unknown proxy server[127.0.0.1]:[1080]... ...Failed"),
              std::string::npos);

    // A port on which nothing listens, so the direct connection is refused at once. The capture
    // still holds the first attempt's line, but that one reads "Unknown proxy server" and cannot
    // match the text searched for below.
    const int closed = linktest::freePort();
    link.setProxy(Client::ProxyNone, "", 0, "", "");
    EXPECT_EQ(link.connectServer("127.0.0.1", closed), -1);
    EXPECT_NE(
        log.text().find("connect server[127.0.0.1]:[" + std::to_string(closed) + "]... ...Failed"),
        std::string::npos);
}

// Runs attempt on a thread while the manual clock moves on in steps of 1 s;
// the clock's time (from the start) at which the attempt was seen to end, or
// -1 when it did not end. Up to 15 s it moves on as soon as the attempt has
// had a look at the clock (it does so every 10 ms of real time); beyond that
// only slowly, for an attempt that began late.
int64_t tickWhenDone(vplat::ManualClock& clock, const std::function<void()>& attempt) {
    // Atomic because the attempt's thread sets it while this one polls it.
    std::atomic<bool> done{false};
    const int64_t start = clock.tickMs();
    std::thread t([&] {
        attempt();
        done = true;
    });
    int64_t doneAt = -1;
    for (int step = 0; step < 20 && doneAt < 0; ++step) {
        // 15 ms of real time is longer than the attempt's 10 ms between looks at the clock, so
        // each fast step is likely to be seen. After fifteen steps the clock stands at 15000 and
        // the wait grows to 1000 turns of about 1 ms each, so an attempt with a 15 s limit is
        // normally seen to end before the clock moves much further.
        const int waitMs = clock.tickMs() - start < 15000 ? 15 : 1000;
        for (int i = 0; i < waitMs && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The time is taken before any further advance, so it is the clock's value during the step
        // in which the end was seen. An end after the last advance is not looked for and gives -1.
        if (done)
            doneAt = clock.tickMs() - start;
        else
            clock.advance(1000);
    }
    // Joined even when the result is -1, because the attempt refers to variables of the caller and
    // must not outlive them. It also makes what the attempt wrote visible to the caller.
    t.join();
    return doneAt;
}

TEST_F(ProxyTest, ConnectToADeadAddressGivesUpAfterFifteenSeconds) {
    // A full accept queue: the kernel drops further handshakes, so a
    // connect neither succeeds nor fails by itself.
    faxsrv::Listener full;
    ASSERT_TRUE(full.open(0, 0));
    // This connection is not accepted, so it keeps the queue full. It has to stay open until the
    // attempt is over.
    const int filler = faxsrv::connectLoopback(full.port());
    ASSERT_GE(filler, 0);
    vplat::ScopedManualClock clock;
    int result = 0, error = 0;
    const int64_t at = tickWhenDone(clock.get(), [&] {
        result = link.connectServer("127.0.0.1", full.port());
        // Read on the thread that made the call, straight after it, since Winsock keeps the last
        // error per thread.
        error = net::WSAGetLastError();
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, net::WSAETIMEDOUT);
    EXPECT_GE(at, 15000);
    // The two seconds above the limit leave room for an attempt that started after the clock had
    // already moved on a step or two.
    EXPECT_LE(at, 17000);
    faxsrv::closeFd(filler);
}

TEST_F(ProxyTest, SilentProxiesGiveUpAfterFifteenSeconds) {
    for (int type : {Client::ProxyHttp, Client::ProxySocks4, Client::ProxySocks5}) {
        FakeProxy fake;
        ASSERT_TRUE(fake.start([&](int fd) {
            // Reads what comes and never answers, until the client gives up.
            faxsrv::waitForClose(fd, 10000);
            return false;
        }));
        link.setProxy(type, "127.0.0.1", fake.port(), "", "");
        vplat::ScopedManualClock clock;
        int result = 0;
        // Port 9 on the far side is not reached: the proxy stays silent, so the handshake with it
        // is what runs out of time.
        const int64_t at =
            tickWhenDone(clock.get(), [&] { result = link.connectServer("127.0.0.1", 9); });
        EXPECT_EQ(result, -1) << type;
        EXPECT_GE(at, 15000) << type;
        EXPECT_LE(at, 17000) << type;
        fake.stop();
    }
}

TEST_F(ProxyTest, NoSecretReachesTheLog) {
    // One capture spans both passes, and its text is read after the last of them, so the lines of
    // both proxies and both logins are searched together.
    vplat::ScopedStderrCaptureForTesting log;
    cpLogSetPriority(LAST_PRIORITY);
    // HTTP with credentials, then SOCKS5 with credentials; a login with its
    // password goes out on each.
    for (int type : {Client::ProxyHttp, Client::ProxySocks5}) {
        FakeProxy fake;
        ASSERT_TRUE(fake.start(
            [&](int fd) {
                if (type == Client::ProxyHttp) {
                    std::string head;
                    faxsrv::readHttpHead(fd, &head, 5000);
                    const char reply[] = "HTTP/1.1 200 OK\r\n\r\n";
                    return faxsrv::writeAll(fd, reply, sizeof reply - 1);
                }
                char buf[600];
                // The fake ignores the contents and reads just enough to stay in step: 4 bytes of
                // greeting, 3 + 5 + 11 = 19 of credentials for "alice" and "proxySecret", and 10
                // of the connect request.
                faxsrv::readSome(fd, buf, 4, 5000);
                faxsrv::writeAll(fd, "\x05\x02", 2);
                faxsrv::readExact(fd, buf, 3 + 5 + 11, 5000);
                faxsrv::writeAll(fd, "\x01\x00", 2);
                faxsrv::readExact(fd, buf, 10, 5000);
                const std::string reply = bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
                return faxsrv::writeAll(fd, reply.data(), reply.size());
            },
            server.port()));
        link.setProxy(type, "127.0.0.1", fake.port(), "alice", "proxySecret");
        ASSERT_EQ(link.connectToServer(), 0);
        // disconnect at the end of the first pass need not stop the link, so run is called only
        // when it is not running.
        if (!link.isRunning()) {
            ASSERT_EQ(link.run(), 1);
        }
        link.resetParams();
        link.setParam("command", "login");
        link.setParam("password", "faxPassword77");
        ASSERT_TRUE(link.invoke());
        // The server's count goes on across the passes, hence 1 and then 2. Waiting here makes
        // sure that the login went out before the link is disconnected and the log is read.
        ASSERT_TRUE(server.waitForCommand("login", type == Client::ProxyHttp ? 1 : 2));
        link.disconnect();
        fake.stop();
    }
    const std::string text = log.text();
    // Shows that the log was captured at all; with an empty text the searches below would pass
    // without proving anything.
    EXPECT_NE(text.find("Send Http Proxy Request"), std::string::npos);
    for (const char* secret : {"proxySecret", "YWotF8A1bLKtiEeCFBTnJND=", "faxPassword77"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

// --- The real proxies

TEST_F(ProxyTest, ThroughTinyproxy) {
    const std::string program =
        linktest::findProgram({"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy"});
    if (program.empty())
        GTEST_SKIP() << "tinyproxy is not installed";
    linktest::ProxyProcess tiny;
    ASSERT_TRUE(tiny.start(program,
                           "Port @PORT@\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                           "LogLevel Info\nLogFile \"@DIR@/tinyproxy.log\"\n"
                           "BasicAuth alice s3cret\n",
                           {"-d", "-c", "@CONF@"}))
        << tiny.output();
    // The wrong password goes first. Its refusal shows that this proxy does check the credentials,
    // which gives the success below its meaning, and that a failed attempt leaves the link fit for
    // another.
    link.setProxy(Client::ProxyHttp, "localhost", tiny.port(), "alice", "wrong");
    EXPECT_EQ(link.connectToServer(), -1);
    link.setProxy(Client::ProxyHttp, "localhost", tiny.port(), "alice", "s3cret");
    ASSERT_EQ(link.connectToServer(), 0);
    expectLoginAnswered();
}

TEST_F(ProxyTest, ThroughDanteWithSocks4AndSocks5) {
    const std::string program = linktest::findProgram({"/usr/sbin/danted", "/usr/bin/danted"});
    if (program.empty())
        GTEST_SKIP() << "danted is not installed";
    // The user and password method of danted checks system accounts, which a
    // test cannot make; it is covered by the fake above.
    linktest::ProxyProcess dante;
    ASSERT_TRUE(dante.start(program,
                            "logoutput: stderr\n"
                            "internal: 127.0.0.1 port = @PORT@\n"
                            "external: 127.0.0.1\n"
                            "clientmethod: none\nsocksmethod: none\n"
                            "user.privileged: root\nuser.unprivileged: root\n"
                            "client pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
                            "socks pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n"
                            " command: connect\n protocol: tcp\n}\n"
                            "socks block {\n from: 0.0.0.0/0 to: 0.0.0.0/0\n}\n",
                            {"-f", "@CONF@", "-N", "1", "-p", "@DIR@/danted.pid"}))
        << dante.output();
    link.setProxy(Client::ProxySocks4, "127.0.0.1", dante.port(), "", "");
    ASSERT_EQ(link.connectToServer(), 0);
    expectLoginAnswered();
    link.disconnect();

    link.setProxy(Client::ProxySocks5, "127.0.0.1", dante.port(), "", "");
    ASSERT_EQ(link.connectToServer(), 0);
    // The link is still running from the login above, so the helper, which starts it, is not used
    // again. The command has a name of its own because the listener has already heard a login
    // succeed.
    link.queueEvent(linktest::command("command=again|invokeid=3|"));
    ASSERT_TRUE(listener.waitFor("R:event=again|"));
    // A proxy that refuses the target: a closed port behind it.
    link.disconnect();
    // The link still has its SOCKS5 settings, so the connection to the proxy itself works and the
    // failure comes from the proxy's answer.
    EXPECT_EQ(link.connectServer("127.0.0.1", linktest::freePort()), -1);
}

}  // namespace
