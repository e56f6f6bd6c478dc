/*
 * Runs a poll-driven socket server on one thread: serve() accepts connections, readFrom() splits
 * their bytes into frames, and handleFrame() records a frame and passes it to the command handler
 * or to handleTransfer(). Other threads reach it through state guarded by m_mutex and wake it
 * through a pipe. A send holds m_writeMutex from the look-up of the descriptor to the last byte;
 * where both locks are needed, m_writeMutex is taken first. Callbacks are copied under m_mutex and
 * called without it, so they may use the server's other methods, but not stop(), which joins the
 * thread they run on.
 */
#include "tools/faxserver/FaxServer.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/core/Event.h"
#include "foundation/link/AgentFrame.h"
#include "foundation/link/FileService_Task.h"

namespace faxsrv {

namespace {

// The steady clock keeps deadlines and heartbeats unaffected when the wall clock is set.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sameKey(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// The scan is bounded by the frame's size because a body that fills its last block need not
// contain a zero byte.
std::string ReceivedFrame::text() const {
    if (bytes.size() <= static_cast<size_t>(AgentFrame::kHeaderSize))
        return {};
    const char* p = reinterpret_cast<const char*>(bytes.data() + AgentFrame::kHeaderSize);
    return std::string(p, strnlen(p, bytes.size() - AgentFrame::kHeaderSize));
}

// Parses the whole text again on each call; nothing is cached, so a Command can be copied and kept
// freely.
std::string Command::get(const std::string& key) const {
    MCP::Event e;
    e.parse(text.c_str());
    return e.getString(key.c_str());
}

// With the default handler in place a new server answers at once. Setting an empty handler instead
// leaves commands recorded but unanswered.
FaxServer::FaxServer() : m_commandHandler(&FaxServer::defaultAnswer) {}

FaxServer::~FaxServer() {
    stop();
}

// Fails when the server already runs, the port cannot be opened or the pipe cannot be made; the
// listener is closed again in the last case, so a later start can succeed.
bool FaxServer::start(int port) {
    if (m_thread.joinable() || !m_listener.open(port))
        return false;
    // Non-blocking, so that the loop in serve() that drains the pipe ends when it is empty instead
    // of hanging the thread.
    if (::pipe2(m_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_listener.close();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

// Does nothing when the server is not running, so the destructor may follow an explicit stop.
// Frames, commands and uploads stay readable afterwards, but the connections go and their raw
// bytes with them.
void FaxServer::stop() {
    if (!m_thread.joinable())
        return;
    // The flag is set before the byte is written, so the woken loop finds it. Without the byte the
    // thread could sit in poll for up to 100 ms more.
    m_stop = true;
    const char c = 's';
    (void)!::write(m_wakeFds[1], &c, 1);
    m_thread.join();
    {
        // The server's thread has ended, but another thread may still be inside sendRaw; the write
        // lock waits for it before its descriptor is closed.
        std::lock_guard<std::mutex> w(m_writeMutex);
        std::lock_guard<std::mutex> g(m_mutex);
        for (auto& c : m_connections)
            if (c->open)
                closeFd(c->fd);
        m_connections.clear();
    }
    m_listener.close();
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
    m_wakeFds[0] = m_wakeFds[1] = -1;
}

// Takes effect from the next frame. The server's thread may already have copied the old handler,
// so one last call to it can still be running after this returns; whatever it captured must live
// until then. The same holds for the other callback setters.
void FaxServer::setCommandHandler(CommandHandler handler) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_commandHandler = std::move(handler);
}

void FaxServer::setTransferHandler(TransferHandler handler) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_transferHandler = std::move(handler);
}

void FaxServer::setFileSource(FileSource source) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_fileSource = std::move(source);
}

void FaxServer::setUploadSink(UploadSink sink) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_uploadSink = std::move(sink);
}

void FaxServer::setFrameFilter(FrameFilter filter) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_frameFilter = std::move(filter);
}

// serve() reads the value once per turn, so switching heartbeats on is noticed within about 100
// ms. A beat already scheduled keeps its time, and the new interval counts from there.
void FaxServer::setHeartbeatInterval(int intervalMs) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_heartbeatMs = intervalMs;
}

void FaxServer::defaultAnswer(FaxServer& server, const Command& command) {
    const std::string name = command.get("command");
    if (name.empty())
        return;
    const std::string invokeId = command.get("invokeid");
    std::string answer = "event=" + name + "|result=success|";
    if (sameKey(name, "login")) {
        const std::string user = command.get("loginid");
        answer += "user=" + user + "|netfaxno=" + user + "|remoteaddress=127.0.0.1|emails=|";
    } else if (sameKey(name, "queryfaxlist")) {
        answer += "count=0|hasmore=0|";
    } else if (sameKey(name, "updatefaxuser")) {
        // The server keeps the value it was sent and says which one.
        answer += "type=" + command.get("type") + "|value=" + command.get("value") + "|";
    }
    answer += "invokeid=" + invokeId + "|";
    server.sendAnswer(answer);
}

// Builds in a buffer of the largest frame size and trims it to the length build() reports. The
// session number goes into both session fields.
std::vector<uint8_t> FaxServer::makeFrame(uint8_t type, uint8_t subtype, uint8_t retCode,
                                          const void* body, size_t bodyLen, uint16_t session) {
    std::vector<uint8_t> f(AgentFrame::kMaxBytes);
    const int n = AgentFrame::build(f.data(), session, session, type, subtype, retCode, body,
                                    static_cast<int>(bodyLen));
    f.resize(static_cast<size_t>(n));
    return f;
}

bool FaxServer::writeTo(int fd, const std::vector<uint8_t>& bytes) {
    if (fd < 0)
        return false;
    return writeAll(fd, bytes.data(), bytes.size());
}

// The caller must hold m_mutex. Searching from the back finds the newest open connection: with 1
// and 2 open it is 2, and once 2 has gone it is 1 again.
int FaxServer::currentFd() const {
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it)
        if ((*it)->open)
            return (*it)->fd;
    return -1;
}

// The target is the newest open connection, not the one a command came from, which matters to a
// handler when two clients are connected.
bool FaxServer::sendAnswer(const std::string& pairText, uint16_t session) {
    const std::vector<uint8_t> f =
        makeFrame(AgentFrame::TypeAnswer, 0, 0, pairText.data(), pairText.size(), session);
    return sendRaw(f.data(), f.size());
}

bool FaxServer::pushEvent(const std::string& pairText, int type, uint16_t session) {
    std::vector<uint8_t> f(AgentFrame::kMaxBytes);
    const int n = AgentFrame::buildEvent(f.data(), session, static_cast<uint8_t>(type),
                                         pairText.data(), static_cast<int>(pairText.size()));
    return sendRaw(f.data(), static_cast<size_t>(n));
}

bool FaxServer::offerSession(uint16_t id) {
    const std::vector<uint8_t> f =
        makeFrame(AgentFrame::TypeSession, AgentFrame::SessionOffer, 0, nullptr, 0, id);
    return sendRaw(f.data(), f.size());
}

// Only asks: the connection stays open here until the client closes its end and readFrom() sees
// the end of the stream.
bool FaxServer::requestClose() {
    const std::vector<uint8_t> f =
        makeFrame(AgentFrame::TypeSession, AgentFrame::SessionClose, 0, nullptr, 0);
    return sendRaw(f.data(), f.size());
}

// m_mutex is released before the write, so a slow client does not block the readers of the
// records. m_writeMutex is kept, which stops frames of two threads from mixing and
// dropConnection() from closing the descriptor midway.
bool FaxServer::sendRaw(const void* data, size_t len) {
    std::lock_guard<std::mutex> w(m_writeMutex);
    int fd;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        fd = currentFd();
    }
    return fd >= 0 && writeAll(fd, data, len);
}

// Runs on the server's thread with neither lock held, since it takes both. The entry stays in
// m_connections with open cleared, so pointers to it and its raw bytes remain usable until stop().
void FaxServer::dropConnection(Connection& c, bool cut) {
    // Under the write lock: no writer can hold the descriptor while it goes.
    std::lock_guard<std::mutex> w(m_writeMutex);
    std::lock_guard<std::mutex> g(m_mutex);
    // A connection can be dropped twice in one read, by a filter and then for broken framing. A
    // second close could hit a number already given to another socket.
    if (!c.open)
        return;
    if (cut)
        cutFd(c.fd);
    else
        closeFd(c.fd);
    c.open = false;
    m_changed.notify_all();
}

void FaxServer::closeConnection() {
    std::lock_guard<std::mutex> w(m_writeMutex);
    std::lock_guard<std::mutex> g(m_mutex);
    // An orderly end of stream; the server's thread sees the client's close
    // and lets the connection go.
    const int fd = currentFd();
    if (fd >= 0)
        ::shutdown(fd, SHUT_WR);
}

void FaxServer::cutConnection() {
    Connection* latest = nullptr;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        for (auto it = m_connections.rbegin(); it != m_connections.rend() && !latest; ++it)
            if ((*it)->open)
                latest = it->get();
        if (!latest)
            return;
        // The id is queued rather than the pointer, and serve() looks it up again at the start of
        // its next turn.
        if (std::this_thread::get_id() != m_thread.get_id())
            m_cutRequests.push_back(latest->id);
    }
    // On the server's thread, as in a callback, the cut is made directly; queueing it and waiting
    // would block the very thread that has to do it.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        dropConnection(*latest, true);
        return;
    }
    // The server's thread closes it: it may be reading the descriptor now,
    // and a number closed under it could be reused by another socket.
    const char c = 'c';
    (void)!::write(m_wakeFds[1], &c, 1);
    const int id = latest->id;
    // Waits up to 5 seconds, so that normally the connection is gone when the caller continues. An
    // id no longer listed counts as done, as after stop() has cleared the list.
    waitFor(
        [&] {
            std::lock_guard<std::mutex> g(m_mutex);
            for (const auto& conn : m_connections)
                if (conn->id == id)
                    return !conn->open;
            return true;
        },
        5000);
}

// Each download block looks the file up anew, so replacing it during a download changes the chunks
// still to come.
void FaxServer::serveFile(const std::string& name, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_served[name] = std::move(bytes);
}

// Empty both for an unknown name and for an upload without data; hasUpload() tells them apart. It
// is already true after the first stored block, not only once the file is complete.
std::vector<uint8_t> FaxServer::uploaded(const std::string& name) const {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_uploads.find(name);
    return it == m_uploads.end() ? std::vector<uint8_t>() : it->second;
}

bool FaxServer::hasUpload(const std::string& name) const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_uploads.count(name) != 0;
}

std::vector<ReceivedFrame> FaxServer::frames() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames;
}

std::vector<Command> FaxServer::commands() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_commands;
}

// Also finds connections that have been closed, as they stay listed until stop().
std::vector<uint8_t> FaxServer::rawReceived(int connection) const {
    std::lock_guard<std::mutex> g(m_mutex);
    for (const auto& c : m_connections)
        if (c->id == connection)
            return c->raw;
    return {};
}

// Ids start at 1 and are not reused, so the next id less one is the number accepted so far, closed
// ones included.
int FaxServer::connectionCount() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_nextConnection - 1;
}

bool FaxServer::isConnected() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return currentFd() >= 0;
}

int FaxServer::protocolErrors() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_protocolErrors;
}

// pred runs at least once, even with a timeout of 0. A notification that falls between pred and
// the wait is missed, so the wait is limited to 2 ms and pred is tried again; this also covers
// conditions nobody notifies about.
bool FaxServer::waitFor(const std::function<bool()>& pred, int timeoutMs) const {
    const int64_t end = nowMs() + timeoutMs;
    while (!pred()) {
        if (nowMs() >= end)
            return false;
        std::unique_lock<std::mutex> lk(m_mutex);
        m_changed.wait_for(lk, std::chrono::milliseconds(2));
    }
    return true;
}

// A frame that matches by both keys counts once. The "event" key is what lets heartbeat replies be
// counted.
int FaxServer::countCommands(const std::string& name) const {
    std::lock_guard<std::mutex> g(m_mutex);
    int n = 0;
    for (const Command& c : m_commands)
        if (sameKey(c.get("command"), name) || sameKey(c.get("event"), name))
            ++n;
    return n;
}

bool FaxServer::waitForCommand(const std::string& name, int count, int timeoutMs) const {
    return waitFor([&] { return countCommands(name) >= count; }, timeoutMs);
}

// --- The server's thread

void FaxServer::serve() {
    int64_t nextHeartbeat = 0;
    while (!m_stop) {
        std::vector<pollfd> fds;
        std::vector<Connection*> conns;
        std::vector<Connection*> toCut;
        int heartbeatMs;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // Requests are only collected here and carried out after the lock is released, because
            // dropConnection() locks m_mutex itself.
            for (int id : m_cutRequests)
                for (auto& c : m_connections)
                    if (c->id == id)
                        toCut.push_back(c.get());
            m_cutRequests.clear();
        }
        for (Connection* c : toCut) dropConnection(*c, true);
        {
            std::lock_guard<std::mutex> g(m_mutex);
            heartbeatMs = m_heartbeatMs;
            for (auto& c : m_connections) {
                if (c->open) {
                    // fds and conns grow together, so index i means the same connection in both.
                    // The wake pipe and the listener follow at nConn and nConn + 1, and that order
                    // must be kept.
                    fds.push_back(pollfd{c->fd, POLLIN, 0});
                    conns.push_back(c.get());
                }
            }
        }
        fds.push_back(pollfd{m_wakeFds[0], POLLIN, 0});
        fds.push_back(pollfd{m_listener.fd(), POLLIN, 0});
        int wait = 100;
        if (heartbeatMs > 0) {
            if (nextHeartbeat == 0)
                nextHeartbeat = nowMs() + heartbeatMs;
            // Sleeps until the next beat but at most 100 ms: with 250 ms to go, quiet turns wait
            // about 100, 100 and 50 ms.
            wait = static_cast<int>(std::clamp<int64_t>(nextHeartbeat - nowMs(), 0, 100));
        }
        const int r = ::poll(fds.data(), fds.size(), wait);
        // Checked before the result of poll, so a beat goes out on an idle link too. The next one
        // counts from now, so beats that were delayed do not pile up.
        if (heartbeatMs > 0 && nowMs() >= nextHeartbeat) {
            pushEvent("event=heartbeat|");
            nextHeartbeat = nowMs() + heartbeatMs;
        }
        if (r <= 0)
            continue;
        // Until every ready socket has been read and its frames handled.
        m_handling = true;
        const size_t nConn = conns.size();
        if (fds[nConn].revents & POLLIN) {
            char buf[64];
            while (::read(m_wakeFds[0], buf, sizeof buf) > 0) {
            }
        }
        if (fds[nConn + 1].revents & POLLIN) {
            // A new connection is first polled in the next turn; the loop below covers only those
            // that were in fds.
            const int fd = m_listener.accept(0);
            if (fd >= 0) {
                std::lock_guard<std::mutex> g(m_mutex);
                auto c = std::make_unique<Connection>();
                c->id = m_nextConnection++;
                c->fd = fd;
                m_connections.push_back(std::move(c));
                m_changed.notify_all();
            }
        }
        for (size_t i = 0; i < nConn; ++i) {
            // Hang-ups and errors go to readFrom() as well, where recv reports them and the
            // connection is let go.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(*conns[i]);
        }
        m_handling = false;
    }
}

// Looks at the flag, then at the sockets, then at the flag again. Bytes taken by the server
// between the first two looks leave the sockets quiet while their answers are still being made,
// and only the last look notices that.
bool FaxServer::idle() const {
    if (m_handling)
        return false;
    std::vector<pollfd> fds;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_cutRequests.empty())
            return false;
        for (const auto& c : m_connections)
            if (c->open)
                fds.push_back(pollfd{c->fd, POLLIN, 0});
    }
    fds.push_back(pollfd{m_listener.fd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 0) > 0)
        return false;
    // A turn that began after the first look has read what it waits on.
    return !m_handling;
}

// Reads once per turn, up to 65536 bytes; what is left makes poll report the socket again, so one
// busy client does not starve the others.
void FaxServer::readFrom(Connection& c) {
    uint8_t buf[65536];
    int fd;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!c.open)
            return;
        fd = c.fd;
    }
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero is the client's orderly end of stream, a negative count a real error; both end the
    // connection.
    if (n <= 0) {
        dropConnection(c, false);
        return;
    }
    std::vector<std::vector<uint8_t>> complete;
    bool broken = false;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Kept before any parsing, so that rawReceived() also shows bytes that broke the framing.
        c.raw.insert(c.raw.end(), buf, buf + n);
        c.pending.insert(c.pending.end(), buf, buf + n);
        size_t pos = 0;
        // Three bytes hold the marker and the block count. The count is the first byte of the
        // frame itself, so a count of 2 means 2 * kBlockSize bytes after the marker with the count
        // among them.
        while (c.pending.size() - pos >= 3) {
            if (c.pending[pos] != 'B' || c.pending[pos + 1] != 'F' || c.pending[pos + 2] == 0) {
                ++m_protocolErrors;
                broken = true;
                break;
            }
            const size_t len = static_cast<size_t>(c.pending[pos + 2]) * AgentFrame::kBlockSize;
            // The rest of this frame has not arrived; its beginning stays in pending for the next
            // read.
            if (c.pending.size() - pos - 2 < len)
                break;
            complete.emplace_back(c.pending.begin() + static_cast<long>(pos + 2),
                                  c.pending.begin() + static_cast<long>(pos + 2 + len));
            pos += 2 + len;
        }
        c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<long>(pos));
    }
    // Handled without the lock, since callbacks lock it through the server's methods. Whole frames
    // that came before a framing error are still handled before the connection is cut.
    for (auto& f : complete) {
        if (!c.open)  // a filter cut it: the rest of the stream is gone with it
            break;
        handleFrame(c, std::move(f));
    }
    if (broken)
        dropConnection(c, true);
}

// The order is filter, record, handle: a frame the filter refuses appears in neither frames() nor
// commands().
void FaxServer::handleFrame(Connection& c, std::vector<uint8_t> frame) {
    ReceivedFrame rf;
    rf.connection = c.id;
    rf.bytes = frame;
    FrameFilter filter;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        filter = m_frameFilter;
    }
    if (filter && !filter(rf)) {
        dropConnection(c, true);
        return;
    }
    CommandHandler handler;
    std::optional<Command> command;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_frames.push_back(rf);
        if (rf.kind() == AgentFrame::KindCommand && rf.type() == AgentFrame::TypeCommand) {
            command = Command{c.id, rf.text()};
            // Recorded before the handler runs, so waitForCommand() can return before the answer
            // has been sent; idle() is the check for that.
            m_commands.push_back(*command);
            handler = m_commandHandler;
        }
        m_changed.notify_all();
    }
    if (command && handler)
        handler(*this, *command);
    else if (rf.kind() == AgentFrame::KindCommand && rf.type() == AgentFrame::TypeFile)
        handleTransfer(c, frame);
}

void FaxServer::handleTransfer(Connection& c, const std::vector<uint8_t>& frame) {
    const uint8_t* body = frame.data() + AgentFrame::kHeaderSize;
    const int bodyLen = static_cast<int>(frame.size()) - AgentFrame::kHeaderSize;
    const int subtype = frame[AgentFrame::kOffSubtype];
    // Other file subtypes are recorded but get no reply.
    if (subtype != AgentFrame::FileUpload && subtype != AgentFrame::FileDownload)
        return;
    TransferRequest req;
    req.upload = subtype == AgentFrame::FileUpload;
    req.user = TransferBlock::user(body, bodyLen);
    req.fileName = TransferBlock::fileName(body, bodyLen);
    req.taskId = TransferBlock::taskId(body, bodyLen);
    req.offset = TransferBlock::offset(body, bodyLen);
    req.length = TransferBlock::length(body, bodyLen);
    req.fileLength = TransferBlock::fileLength(body, bodyLen);
    TransferHandler handler;
    FileSource source;
    UploadSink sink;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Counted before the transfer handler decides, so blocks it holds or fails count too.
        // Uploads and downloads are numbered separately from 0, which lets a handler pick, say,
        // the third upload block by index 2.
        req.index = req.upload ? m_uploadBlocks++ : m_downloadBlocks++;
        handler = m_transferHandler;
        source = m_fileSource;
        sink = m_uploadSink;
    }
    const TransferAction action = handler ? handler(req) : TransferAction::Answer;
    switch (action) {
        case TransferAction::Hold:
            return;
        case TransferAction::Close:
            requestClose();
            return;
        case TransferAction::Cut:
            dropConnection(c, true);
            return;
        default:
            break;
    }
    uint8_t block[TransferBlock::kSize];
    const uint8_t returnType =
        req.upload ? AgentFrame::FileUploadReturn : AgentFrame::FileDownloadReturn;
    // Decided before anything is stored, so a failed upload block leaves no bytes behind. The
    // reply repeats the requested offset with length 0.
    if (action == TransferAction::Fail) {
        TransferBlock::fill(block, req.user.c_str(), req.fileName.c_str(), req.taskId, req.offset,
                            0, req.fileLength);
        const auto f =
            makeFrame(AgentFrame::TypeFile, returnType, 0, block, TransferBlock::kOffData);
        sendRaw(f.data(), f.size());
        return;
    }
    if (req.upload) {
        // The length the client states is limited to the data the frame really carries; otherwise
        // the copy below would read past the body.
        const int len = std::clamp(req.length, 0, TransferBlock::dataAvailable(bodyLen));
        std::vector<uint8_t> whole;
        bool complete = false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            std::vector<uint8_t>& file = m_uploads[req.fileName];
            if (req.offset >= 0) {
                const size_t end = static_cast<size_t>(req.offset) + static_cast<size_t>(len);
                // The file only grows. A block at offset 4096 with 100 bytes makes an empty file
                // 4196 bytes long with zeros in front, and a block sent again overwrites its
                // place.
                if (file.size() < end)
                    file.resize(end);
                std::memcpy(file.data() + req.offset, body + TransferBlock::kOffData,
                            static_cast<size_t>(len));
                // Judged by the end of this block: offset 4096 with 904 bytes reaches a file
                // length of 5000. Sending that block again calls the sink again.
                complete = req.fileLength >= 0 && end >= static_cast<size_t>(req.fileLength);
                // Copied under the lock so that the sink can run without it, and only when there
                // is a sink to call.
                if (complete && sink)
                    whole = file;
            }
        }
        if (complete && sink)
            sink(req.fileName, whole);
        // The offset returned is the end of the stored chunk: 4096 and 904 bytes give 5000.
        TransferBlock::fill(block, req.user.c_str(), req.fileName.c_str(), req.taskId,
                            req.offset + len, len, req.fileLength);
        const auto f =
            makeFrame(AgentFrame::TypeFile, returnType, 1, block, TransferBlock::kOffData);
        sendRaw(f.data(), f.size());
        return;
    }
    // Only the chunk asked for is copied out of a served file.
    int size = -1, offset = 0, len = 0;
    std::vector<uint8_t> chunk;
    // Sets size, which stays -1 while no file is found, so an empty file (size 0) is not taken for
    // a missing one.
    auto take = [&](const std::vector<uint8_t>& file) {
        size = static_cast<int>(file.size());
        offset = std::clamp(req.offset, 0, size);
        // For 5000 bytes, offset 4096 and length 2048 the chunk is 904 bytes. An offset past the
        // end or a negative length gives an empty chunk, not a failure.
        len = std::min({size - offset, TransferBlock::kMaxData, std::max(req.length, 0)});
        chunk.assign(file.begin() + offset, file.begin() + offset + len);
    };
    {
        std::lock_guard<std::mutex> g(m_mutex);
        auto it = m_served.find(req.fileName);
        if (it != m_served.end())
            take(it->second);
    }
    // Called without the lock, and for each block: a source file of 5000 bytes fetched in chunks
    // of 2048 is asked for three times.
    if (size < 0 && source) {
        if (std::optional<std::vector<uint8_t>> file = source(req.fileName))
            take(*file);
    }
    if (size < 0) {
        // A missing file is reported by return code 0 together with a file length of -1.
        TransferBlock::fill(block, req.user.c_str(), req.fileName.c_str(), req.taskId, req.offset,
                            0, -1);
        const auto f =
            makeFrame(AgentFrame::TypeFile, returnType, 0, block, TransferBlock::kOffData);
        sendRaw(f.data(), f.size());
        return;
    }
    // Sends the limited offset and length rather than those requested, so the reply describes
    // exactly the bytes it carries.
    TransferBlock::fill(block, req.user.c_str(), req.fileName.c_str(), req.taskId, offset, len,
                        size, chunk.data(), len);
    const auto f = makeFrame(AgentFrame::TypeFile, returnType, 1, block,
                             static_cast<size_t>(TransferBlock::kOffData + len));
    sendRaw(f.data(), f.size());
}

}  // namespace faxsrv
