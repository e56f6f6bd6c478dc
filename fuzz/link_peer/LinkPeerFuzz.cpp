// The server link against a peer on loopback that answers with the input's
// bytes and then stops sending: the proxy's answer to the handshake (HTTP,
// SOCKS4, SOCKS5) and the frames of the server after it, read by the link's
// worker with an upload and a download waiting. The first byte picks the
// way of connecting.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/Event.h"
#include "foundation/link/Client.h"
#include "foundation/link/ClientEventListener.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Console.h"
#include "platform/win32/Paths.h"

namespace {

// Accepts one connection at a time, sends it the current input, ends its
// sending side and reads until the link closes.
class Peer {
  public:
    Peer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        m_port = ntohs(a.sin_port);
        std::thread([this] { serve(); }).detach();  // lives as long as the process
    }
    int port() const { return m_port; }
    void setAnswer(const uint8_t* data, size_t size) {
        std::lock_guard<std::mutex> g(m_mutex);
        m_answer.assign(data, data + size);
    }

  private:
    void serve() {
        for (;;) {
            const int s = ::accept(m_listen, nullptr, nullptr);
            if (s < 0)
                continue;
            std::vector<uint8_t> answer;
            {
                std::lock_guard<std::mutex> g(m_mutex);
                answer = m_answer;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t n =
                    ::send(s, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::shutdown(s, SHUT_WR);
            char sink[4096];
            while (::recv(s, sink, sizeof sink, 0) > 0) {
            }
            ::close(s);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<uint8_t> m_answer;
};

class DisconnectListener : public ClientEventListener {
  public:
    int onDisconnect() override {
        m_disconnected = true;
        return 1;
    }
    int onReceive(MCP::Event* event) override {
        event->toString();
        return 1;
    }
    int onProcess(MCP::Event* event) override {
        event->getInt("offset");
        return 1;
    }
    bool disconnected() const { return m_disconnected.load(); }

  private:
    std::atomic<bool> m_disconnected{false};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Peer* const peer = [] {
        vplat::setStderrSinkForTesting([](std::string_view) {});  // the worker logs every byte
        static vplat::ManualClock clock;
        vplat::setClockForTesting(&clock);
        return new Peer;
    }();
    static vplat::ManualClock& clock = static_cast<vplat::ManualClock&>(vplat::clock());
    static const std::string upload = vplat::systemPath(
        fuzzsupport::writeFile("page.tif", reinterpret_cast<const uint8_t*>("II*\0page"), 8));
    static const std::string download =
        vplat::systemPath(fuzzsupport::scratchFolder() + "/remote.download");

    fuzzsupport::InputReader in(data, size);
    const int proxy = in.byte() % 4;
    peer->setAnswer(in.rest(), in.restSize());

    // The clock runs while the link works: the worker turns every 10 ms of
    // it, and stop waits on it for the worker.
    std::atomic<bool> ticking{true};
    std::thread ticker([&] {
        while (ticking) {
            clock.advance(10);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    struct StopTicker {
        std::atomic<bool>& ticking;
        std::thread& ticker;
        ~StopTicker() {
            ticking = false;
            ticker.join();
        }
    } stopTicker{ticking, ticker};

    Client client;
    DisconnectListener listener;
    client.addEventListener(&listener);
    if (proxy != Client::ProxyNone)
        client.setProxy(proxy, "127.0.0.1", peer->port(), "user", "secret");
    if (client.connectServer("127.0.0.1", peer->port()) != 0)
        return 0;
    client.upLoadFile(7, "0898", upload.c_str());
    client.downLoadFile(7, "0898", "remote.tif", download.c_str());
    client.run();
    // The peer's end of sending ends the connection, and so the worker's
    // reading.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!listener.disconnected() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!listener.disconnected())
        std::abort();  // a peer that stopped sending must end the link
    client.stop();
    client.removeAllEventListeners();
    return 0;
}
