// The client end of the fax server protocol: one TCP connection (direct or
// through an HTTP, SOCKS4 or SOCKS5 proxy), framed messages both ways, a send
// queue, a worker thread that receives, sends and moves files, and the
// listeners that hear answers, events, transfer notices and disconnections.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/core/ThreadIf.h"
#include "foundation/core/VMutex.h"
#include "foundation/link/AgentFrame.h"
#include "platform/net/SocketType.h"

namespace MCP {
class Event;
}
class ClientEventListener;
class FileService_Task;

using vplat::net::SOCKET;

// The base of the link's client; the socket operations are free functions.
class Socket {
  public:
    virtual ~Socket() = default;
};

// A connected, blocking TCP socket, or INVALID_SOCKET. The attempt gives up
// after 15 s on the process clock.
SOCKET tcpConnect(const char* host, const char* port);
// The same with a deadline in ticks of the process clock.
SOCKET tcpConnectBy(const char* host, const char* port, int64_t deadlineTick);
void shutdownSocket(SOCKET s);
// The first IPv4 address of host as "a.b.c.d", or host itself when it does
// not resolve. The text is the calling thread's, valid until its next call.
const char* dottedAddress(const char* host);

class Client : public Socket, public ThreadIf {
  public:
    enum ProxyType { ProxyNone = 0, ProxyHttp = 1, ProxySocks4 = 2, ProxySocks5 = 3 };
    // Results of one receive turn.
    static constexpr int kReceived = 0;
    static constexpr int kNothing = -2;
    static constexpr int kBroken = -4;
    // Connect and proxy handshake together give up after this long.
    static constexpr int kConnectTimeoutMs = 15000;
    // How long stop lets the send queue drain before it disconnects.
    static constexpr int kStopDrainMs = 1000;

    Client();
    // Stops the worker and frees what the link still holds; listeners are
    // not told.
    ~Client() override;

    // --- Connection settings and connecting; the calling thread blocks.
    // Host texts longer than the fields are cut.
    void setServer(const char* host, int port);
    void setProxy(int type, const char* host, int port, const char* user, const char* password);
    // 0 or -1. A link already open is settled first, as disconnect does.
    int connectToServer();
    int connectServer(const char* host, int port);
    SOCKET connectHttpProxy(const char* host, int port);
    SOCKET connectSocks4Proxy(const char* host, int port);
    SOCKET connectSocks5Proxy(const char* host, int port);
    // One line of a proxy's answer into buffer (4096 bytes): 0 or -1.
    int readLine(SOCKET s, char* buffer);

    // --- Listeners. Any thread, also from inside a callback; a listener
    // removed is never called after removeEventListener has returned.
    bool addEventListener(ClientEventListener* listener);
    bool removeEventListener(ClientEventListener* listener);
    void removeAllEventListeners();

    // --- Commands. Any thread.
    // Takes the command on success. false (the caller keeps it) for null or
    // for a command whose pair text does not fit in one frame.
    bool queueEvent(MCP::Event* command);
    bool sendEvent(MCP::Event* command);
    // The worker's step: sends the head of the queue, removes it when sent.
    void sendQueued();

    // Closes the connection (when one is open) and tells every listener.
    // Transfers waiting for a return end with their failure events, which
    // the listeners hear on the worker thread while it runs. 1.
    int disconnect();
    // Lets the queue drain briefly, disconnects, ends the worker and waits
    // for it. Never from inside a callback.
    void stop();
    bool isRunning() const { return !m_ended.load(); }
    bool isConnected() const { return m_connected.load(); }
    uint16_t sessionId() const { return m_sessionId.load(); }

    // --- File transfer. Any thread.
    int upLoadFile(int invokeId, const char* user, const char* localPath);
    int downLoadFile(int invokeId, const char* user, const char* remoteName,
                     const char* localTarget);
    bool removeTask(int taskId);
    bool deleteTask(int taskId);
    // The listed task, or null. The worker may end it at any time: only for
    // the worker thread and for tests of an idle link.
    FileService_Task* findTask(int taskId);

    // Starts the worker; -1 while it runs or once it has run.
    int run() override;

    // Called in every transfer step before its file and socket work, on the
    // worker thread.
    void setTransferIoHookForTesting(std::function<void()> hook);

    // The pair texts of the queued commands, in order.
    std::vector<std::string> queuedTextsForTesting();
    // Frees the queued commands unsent.
    void discardQueuedForTesting();
    size_t taskCountForTesting();

  protected:
    void body() override;

  private:
    struct ListenerEntry {
        ClientEventListener* listener;
        bool alive;
    };
    // Replaced whole by every change, so that a dispatch holds the list it
    // started with at the cost of one reference, not a copy per event.
    using ListenerList = std::vector<std::shared_ptr<ListenerEntry>>;
    enum class Fire { Receive, Process };
    struct Outgoing;  // an event to send once the transfer lock is released
    void sendOutgoing(Outgoing& event);
    void sendOutgoing(std::vector<Outgoing>& events);

    // Worker steps.
    int receiveFrame();
    int dispatchFrame(const uint8_t* frame, int length, uint64_t generation);
    // The pair text of the frame in the receive buffer, from offset.
    void deliverText(int offset, bool isAnswer);
    void dispatchEvent(MCP::Event* event);
    void fireEvent(MCP::Event* event, Fire how);
    void fireDisconnect();
    int handleSessionControl(const uint8_t* frame, uint64_t generation);
    struct StepWork;  // what one step reads and sends, copied off its task
    void transferStep();
    bool takeStep(StepWork& work);
    void finishStep(StepWork& work, uint64_t generation);
    void handleTransferReturn(const uint8_t* frame, int length);
    // The waiting transfers of a link that is gone end with their failure
    // events, told on the worker thread while it runs.
    void endWaitingTransfers();
    void reportLostTransfers();
    void settleHeldLink();

    // A frame built where it leaves from: the marker goes in front of it, so
    // nothing is copied on the way out.
    struct Wire {
        uint8_t bytes[sizeof AgentFrame::kMarker + AgentFrame::kMaxBytes];
        uint8_t* frame() { return bytes + sizeof AgentFrame::kMarker; }
    };
    // Sends "BF" and the frame in wire whole. NotNow when the socket is not
    // writable at once; Broken when the send failed (the caller reports the
    // loss of that generation, outside its own locks).
    enum class SendResult { Sent, NotNow, Broken };
    SendResult trySend(Wire& wire, int length, uint64_t* generation);
    bool sendFrame(Wire& wire, int length);
    void closeLocked();  // m_closeMutex held
    void closeSocket();
    // Closes the socket of a generation found broken; false when another
    // thread has already closed it.
    bool closeSocketIf(uint64_t generation);
    void connectionLost(uint64_t generation);
    void adoptSocket(SOCKET s);

    // Handshake helpers, bounded by m_deadline.
    bool waitReadable(SOCKET s);
    bool recvExact(SOCKET s, uint8_t* buf, int len);
    bool recvSocks5Reply(SOCKET s);
    bool sendAll(SOCKET s, const void* buf, int len);
    bool resolveIpv4(const char* host, uint32_t* address);
    SOCKET connectProxy();
    // The proxy's socket for a SOCKS request to host, whose address it
    // resolves first (the request carries it); INVALID_SOCKET on failure.
    SOCKET connectSocksProxy(const char* host, uint32_t* address);
    SOCKET failHandshake(SOCKET s);  // closes s; INVALID_SOCKET

    // Connection settings.
    char m_serverHost[128] = {};
    int m_serverPort = 0;
    int m_proxyType = ProxyNone;
    char m_proxyHost[256] = {};
    int m_proxyPort = 0;
    char m_proxyUser[256] = {};
    char m_proxyPassword[256] = {};
    long m_recvPollUs = 1;
    long m_sendPollUs = 0;
    int64_t m_deadline = 0;    // of the connect under way
    bool m_lineEnded = false;  // readLine met the end of the stream

    // The socket: closers take m_closeMutex; socket calls run under
    // m_ioMutex, so the descriptor is never closed under a call on it.
    VMutex m_closeMutex;
    VMutex m_ioMutex;
    std::atomic<SOCKET> m_socket;
    std::atomic<uint64_t> m_generation{0};  // changes with every open and close
    std::atomic<bool> m_connected{false};
    std::atomic<uint16_t> m_sessionId{0};

    uint8_t m_recvBuf[4096] = {};

    VMutex m_listenerMutex;
    std::shared_ptr<const ListenerList> m_listeners = std::make_shared<ListenerList>();

    VMutex m_queueMutex;
    std::deque<MCP::Event*> m_queue;

    VMutex m_taskMutex;
    std::list<FileService_Task*> m_tasks;
    std::function<void()> m_transferIoHook;
    bool m_workerReports = false;  // under m_taskMutex: the worker tells lost transfers
    std::atomic<bool> m_lostTransfers{false};

    std::atomic<bool> m_ended{true};
    std::atomic<bool> m_stop{false};
};
