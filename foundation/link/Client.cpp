// The link's worker, its frames, listeners, send queue and closing.
#include "foundation/link/Client.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentFrame.h"
#include "foundation/link/ClientEventListener.h"
#include "foundation/link/FileService_Task.h"
#include "foundation/link/LogMask.h"
#include "platform/net/Sockets.h"
#include "platform/win32/Clock.h"

namespace net = vplat::net;

namespace {

constexpr int kMaxAnswerText = 4095;

bool onThread(DWORD id) {
    return id != 0 && id == VThread::selfId();
}

}  // namespace

Client::Client() : m_socket(net::INVALID_SOCKET) {}

Client::~Client() {
    {
        VLock lock(m_listenerMutex);
        for (auto& entry : *m_listeners) entry->alive = false;
        m_listeners = std::make_shared<ListenerList>();
    }
    stop();
    ThreadIf::join();
    closeSocket();
    {
        VLock lock(m_queueMutex);
        for (MCP::Event* e : m_queue) MCP::Event::destroy(e);
        m_queue.clear();
    }
    VLock lock(m_taskMutex);
    for (FileService_Task* t : m_tasks) delete t;
    m_tasks.clear();
}

int Client::run() {
    if (isRunning())
        return -1;
    // Marked running before the thread exists, so that a stop right after
    // run does wait for the loop.
    m_ended = false;
    const int r = ThreadIf::run();
    if (r != 1)
        m_ended = true;
    return r;
}

// --- Listeners

bool Client::addEventListener(ClientEventListener* listener) {
    if (!listener)
        return false;
    VLock lock(m_listenerMutex);
    auto list = std::make_shared<ListenerList>(*m_listeners);
    list->push_back(std::make_shared<ListenerEntry>(ListenerEntry{listener, true}));
    m_listeners = std::move(list);
    cpLog(LOG_INFO, "addEventListener ... ... Success!");
    return true;
}

bool Client::removeEventListener(ClientEventListener* listener) {
    VLock lock(m_listenerMutex);
    cpLog(LOG_INFO, "removeEventListener ... ...");
    if (m_listeners->empty())
        return false;
    for (auto it = m_listeners->begin(); it != m_listeners->end(); ++it) {
        if ((*it)->listener == listener) {
            (*it)->alive = false;  // a dispatch under way skips it from now on
            auto list = std::make_shared<ListenerList>(*m_listeners);
            list->erase(list->begin() + (it - m_listeners->begin()));
            m_listeners = std::move(list);
            cpLog(LOG_INFO, "removeEventListener ... ... Success!");
            return true;
        }
    }
    cpLog(LOG_INFO, "removeEventListener ... ... Failed!");
    return false;
}

void Client::removeAllEventListeners() {
    VLock lock(m_listenerMutex);
    cpLog(LOG_INFO, "removeEventListener ... ...");
    if (m_listeners->empty())
        return;
    for (auto& entry : *m_listeners) entry->alive = false;
    m_listeners = std::make_shared<ListenerList>();
    cpLog(LOG_INFO, "removeEventListener ... ... Success!");
}

void Client::fireEvent(MCP::Event* event, Fire how) {
    VLock lock(m_listenerMutex);
    // The list as it stands, so that callbacks may add and remove listeners;
    // removed entries are marked and skipped.
    const std::shared_ptr<const ListenerList> snapshot = m_listeners;
    for (const auto& entry : *snapshot) {
        if (!entry->alive)
            continue;
        if (how == Fire::Receive)
            entry->listener->onReceive(event);
        else
            entry->listener->onProcess(event);
    }
}

void Client::fireDisconnect() {
    VLock lock(m_listenerMutex);
    const std::shared_ptr<const ListenerList> snapshot = m_listeners;
    for (const auto& entry : *snapshot)
        if (entry->alive)
            entry->listener->onDisconnect();
}

void Client::dispatchEvent(MCP::Event* event) {
    VLock lock(m_listenerMutex);
    if (strcasecmp(event->getString("event"), "heartbeat") == 0) {
        MCP::Event* reply = new (std::nothrow) MCP::Event;
        if (!reply)
            return;
        reply->setString("event", "heartbeat");
        reply->setString("eventclass", "system");
        if (!queueEvent(reply))
            MCP::Event::destroy(reply);
        return;
    }
    fireEvent(event, Fire::Receive);
}

// --- Commands

bool Client::queueEvent(MCP::Event* command) {
    if (!command)
        return false;
    // Refused rather than cut: a cut command would reach the server as
    // another command.
    if (std::strlen(command->toString()) > static_cast<size_t>(AgentFrame::kMaxBody)) {
        cpLog(LOG_ERR, "queueEvent: command of %zu bytes does not fit in one frame, refused",
              std::strlen(command->toString()));
        return false;
    }
    VLock lock(m_queueMutex);
    m_queue.push_back(command);
    return true;
}

bool Client::sendEvent(MCP::Event* command) {
    if (!command || !m_connected)
        return false;
    const char* text = command->toString();
    const size_t len = std::strlen(text);
    if (len > static_cast<size_t>(AgentFrame::kMaxBody))
        return false;
    Wire wire;
    const uint16_t sid = m_sessionId;
    const int n = AgentFrame::build(wire.frame(), sid, sid, AgentFrame::TypeCommand, 0, 0, text,
                                    static_cast<int>(len));
    return sendFrame(wire, n);
}

void Client::sendQueued() {
    if (!m_connected)
        return;
    MCP::Event* head;
    {
        VLock lock(m_queueMutex);
        if (m_queue.empty())
            return;
        head = m_queue.front();
    }
    if (!sendEvent(head))
        return;  // stays first; tried again next turn
    {
        VLock lock(m_queueMutex);
        m_queue.pop_front();
    }
    MCP::Event::destroy(head);
}

std::vector<std::string> Client::queuedTextsForTesting() {
    VLock lock(m_queueMutex);
    std::vector<std::string> out;
    // From copies: the worker may be sending the first one, reading its text
    // buffer outside this lock, and toString rewrites that buffer.
    for (MCP::Event* e : m_queue) {
        MCP::Event copy;
        e->copyTo(&copy);
        out.emplace_back(copy.toString());
    }
    return out;
}

void Client::discardQueuedForTesting() {
    VLock lock(m_queueMutex);
    for (MCP::Event* e : m_queue) MCP::Event::destroy(e);
    m_queue.clear();
}

// --- The socket

Client::SendResult Client::trySend(Wire& wire, int length, uint64_t* generation) {
    VLock io(m_ioMutex);
    *generation = m_generation;
    const SOCKET s = m_socket;
    if (s == net::INVALID_SOCKET)
        return SendResult::NotNow;
    net::SocketSet set;
    net::socketSetZero(&set);
    net::socketSetAdd(s, &set);
    timeval tv{0, m_sendPollUs};
    if (net::select(0, nullptr, &set, nullptr, &tv) <= 0 || !net::socketSetHas(s, &set))
        return SendResult::NotNow;
    // The marker and the frame leave together and whole: a part of a frame
    // would shift every later frame on the server's side.
    const uint8_t* out = wire.bytes;
    wire.bytes[0] = AgentFrame::kMarker[0];
    wire.bytes[1] = AgentFrame::kMarker[1];
    const int total = length + static_cast<int>(sizeof AgentFrame::kMarker);
    int sent = 0;
    while (sent < total) {
        const int n = net::send(s, reinterpret_cast<const char*>(out + sent), total - sent, 0);
        if (n <= 0) {
            cpLog(LOG_ERR, "send failed, error=<%d>", net::WSAGetLastError());
            return SendResult::Broken;
        }
        sent += n;
    }
    return SendResult::Sent;
}

bool Client::sendFrame(Wire& wire, int length) {
    uint64_t generation = 0;
    const SendResult r = trySend(wire, length, &generation);
    if (r == SendResult::Broken)
        connectionLost(generation);
    return r == SendResult::Sent;
}

void Client::closeLocked() {
    const SOCKET s = m_socket;
    if (s != net::INVALID_SOCKET) {
        // Shut down first, outside the I/O lock: it wakes a worker blocked in
        // a receive on this socket, which then lets go of the lock. The
        // descriptor is closed only once no call is using it.
        net::shutdown(s, net::SD_BOTH);
        VLock io(m_ioMutex);
        net::closesocket(s);
        m_socket = net::INVALID_SOCKET;
        ++m_generation;
    }
    m_connected = false;
}

void Client::closeSocket() {
    VLock closer(m_closeMutex);
    closeLocked();
}

bool Client::closeSocketIf(uint64_t generation) {
    VLock closer(m_closeMutex);
    if (m_generation != generation || m_socket == net::INVALID_SOCKET)
        return false;
    closeLocked();
    return true;
}

void Client::connectionLost(uint64_t generation) {
    // Only the first to notice tells the listeners.
    if (!closeSocketIf(generation))
        return;
    endWaitingTransfers();
    fireDisconnect();
}

void Client::adoptSocket(SOCKET s) {
    VLock closer(m_closeMutex);
    if (m_socket != net::INVALID_SOCKET) {
        cpLog(LOG_WARNING, "connect while a socket is held: the old one is closed");
        closeLocked();
    }
    VLock io(m_ioMutex);
    m_socket = s;
    ++m_generation;
    m_recvPollUs = 1;
    m_sendPollUs = 0;
    m_connected = true;
}

// A connect while connected ends the old link as a disconnect would: its
// waiting transfers fail and the listeners hear onDisconnect once.
void Client::settleHeldLink() {
    {
        VLock closer(m_closeMutex);
        if (m_socket == net::INVALID_SOCKET)
            return;
        cpLog(LOG_WARNING, "connect while connected: the old link is closed");
        closeLocked();
    }
    endWaitingTransfers();
    fireDisconnect();
}

int Client::disconnect() {
    closeSocket();
    endWaitingTransfers();
    fireDisconnect();
    return 1;
}

// --- Receiving

int Client::receiveFrame() {
    uint64_t generation;
    int length = 0;
    bool broken = false;
    {
        VLock io(m_ioMutex);
        generation = m_generation;
        const SOCKET s = m_socket;
        if (s == net::INVALID_SOCKET)
            return kNothing;
        net::SocketSet set;
        net::socketSetZero(&set);
        net::socketSetAdd(s, &set);
        timeval tv{0, m_recvPollUs};
        if (net::select(0, &set, nullptr, nullptr, &tv) <= 0 || !net::socketSetHas(s, &set))
            return kNothing;
        cpLog(LOG_INFO, "Rcv Data Begin...");
        std::memset(m_recvBuf, 0, sizeof m_recvBuf);
        int n = net::recv(s, reinterpret_cast<char*>(m_recvBuf), 1, 0);
        cpLog(LOG_DEBUG, "-[%d]", n);
        if (n <= 0) {
            broken = true;
        } else {
            length = m_recvBuf[0] == 0 ? 1 : m_recvBuf[0] * AgentFrame::kBlockSize;
            int got = 1;
            while (got < length) {
                n = net::recv(s, reinterpret_cast<char*>(m_recvBuf + got), length - got, 0);
                cpLog(LOG_DEBUG, "-[%d]", n);
                if (n <= 0) {
                    broken = true;
                    break;
                }
                got += n;
            }
        }
    }
    if (broken) {
        connectionLost(generation);
        return kBroken;
    }
    cpLog(LOG_INFO, "Recv Data , End...");
    if (length < AgentFrame::kBlockSize)
        return kReceived;  // a block count of 0: that one byte, ignored
    return dispatchFrame(m_recvBuf, length, generation);
}

void Client::deliverText(int offset, bool isAnswer) {
    // The pair text up to its zero or the end of the frame. The buffer is
    // cleared before each frame and is longer than any frame, so a zero
    // always follows: the text is read where it lies.
    static_assert(sizeof m_recvBuf > AgentFrame::kMaxBytes);
    static_assert(kMaxAnswerText >= AgentFrame::kMaxBytes - AgentFrame::kEventTextOffset);
    const char* pairs = reinterpret_cast<const char*>(m_recvBuf + offset);
    MCP::Event* event = new (std::nothrow) MCP::Event;
    if (!event)
        return;
    event->parse(pairs);
    if (isAnswer)
        cpLog(LOG_INFO, "Ans Data=<%s>", maskSecretPairs(pairs).c_str());
    dispatchEvent(event);
    MCP::Event::destroy(event);
}

int Client::dispatchFrame(const uint8_t* frame, int length, uint64_t generation) {
    const int kind = AgentFrame::kind(frame);
    const int type = AgentFrame::type(frame);
    if (kind == AgentFrame::KindCommand && type == AgentFrame::TypeAnswer) {
        deliverText(AgentFrame::kHeaderSize, true);
    } else if (kind == AgentFrame::KindEvent && type >= 1 && type <= 5) {
        deliverText(AgentFrame::kEventTextOffset, false);
    } else if (kind == AgentFrame::KindCommand &&
               (type == AgentFrame::TypeTransfer3 || type == AgentFrame::TypeTransfer4 ||
                type == AgentFrame::TypeFile)) {
        handleTransferReturn(frame, length);
    } else if (kind == AgentFrame::KindCommand && type == AgentFrame::TypeSession) {
        return handleSessionControl(frame, generation);
    }
    return kReceived;
}

int Client::handleSessionControl(const uint8_t* frame, uint64_t generation) {
    switch (AgentFrame::subtype(frame)) {
        case AgentFrame::SessionOffer: {
            // Accepted: the offered id is used from now on, also after a
            // reconnection.
            const uint16_t offered = AgentFrame::session(frame);
            m_sessionId = offered;
            Wire reply;
            const int n =
                AgentFrame::build(reply.frame(), offered, offered, AgentFrame::TypeSession,
                                  AgentFrame::SessionReply, 1, nullptr, 0);
            cpLog(LOG_INFO, "Session Offer=<%d> Accepted", offered);
            if (!sendFrame(reply, n))
                cpLog(LOG_ERR, "Session Offer=<%d>, reply not sent", offered);
            return m_generation == generation ? kReceived : kBroken;
        }
        case AgentFrame::SessionClose:
            cpLog(LOG_INFO, "Session Close Request");
            connectionLost(generation);
            return kBroken;
        default:
            return kReceived;
    }
}

// --- The worker

void Client::body() {
    cpLogSetPriority(LOG_DEBUG);
    cpLog(LOG_INFO, "Thead Is Run");
    m_ended = false;
    {
        VLock lock(m_taskMutex);
        m_workerReports = true;
    }
    while (!m_stop && !isShutdown()) {
        reportLostTransfers();
        if (m_connected) {
            if (receiveFrame() == kBroken)
                cpLog(LOG_INFO, "NetWork Broken,shutdown... ...");
            sendQueued();
            transferStep();
            vplat::clock().sleepMs(10);
        } else {
            vplat::clock().sleepMs(50);
        }
    }
    cpLog(LOG_INFO, "Thread Is Shutdown!");
    {
        VLock lock(m_taskMutex);
        m_workerReports = false;
    }
    reportLostTransfers();  // what a last disconnect left
    shutdown();
    m_ended = true;  // last: stop may return and the owner go on at once
}

void Client::stop() {
    cpLog(LOG_INFO, "stop1!");
    if (m_ended)
        return;
    cpLog(LOG_INFO, "stop2!");
    const bool fromWorker = onThread(threadId());
    if (!fromWorker) {
        // Lets the worker send what is queued (the logout) for a short while.
        vplat::Clock& clock = vplat::clock();
        const int64_t deadline = clock.tickMs() + kStopDrainMs;
        for (;;) {
            bool empty;
            {
                VLock lock(m_queueMutex);
                empty = m_queue.empty();
            }
            if (empty || !m_connected || m_ended || clock.tickMs() >= deadline)
                break;
            clock.sleepMs(1);
        }
    }
    disconnect();
    cpLog(LOG_INFO, "stop3!");
    shutdown();
    cpLog(LOG_INFO, "stop4!");
    m_stop = true;
    cpLog(LOG_INFO, "stop5!");
    while (!fromWorker && !m_ended) vplat::clock().sleepMs(1);
    cpLog(LOG_INFO, "stop6!");
}
