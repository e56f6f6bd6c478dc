// The server side of the link protocol on loopback, for tests and the demo.
//
// It reads the client's frames ("BF" and whole blocks), answers commands
// through a script, keeps uploads, serves downloads, and lets a test push
// events, offer a session, ask the client to close, or close or cut the
// connection at any point. It runs its own thread on real time: a test may
// stop the client's clock without stopping the server.
//
// Where the protocol leaves the server's side open it takes the simplest form
// the client accepts: transfer returns are kind 1 type 6; an upload return
// carries the block without data and, as its offset, the bytes received up to
// the end of the chunk; a download return carries the whole file length, the
// chunk asked for (at most 2048 bytes) and, for a missing file, return code 0.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/faxserver/Loopback.h"

namespace faxsrv {

// One frame as the client sent it, without the marker.
struct ReceivedFrame {
    int connection = 0;  // 1 for the first accepted connection, and so on
    std::vector<uint8_t> bytes;

    int blocks() const { return bytes.empty() ? 0 : bytes[0]; }
    int kind() const { return at(1); }
    int type() const { return at(12); }
    int subtype() const { return at(13); }
    int retCode() const { return at(14); }
    uint16_t session() const { return static_cast<uint16_t>(at(8) | at(9) << 8); }
    uint16_t session2() const { return static_cast<uint16_t>(at(10) | at(11) << 8); }
    // The body of a kind 1 frame up to its first zero byte.
    std::string text() const;

  private:
    int at(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
};

// A command frame's pair text, read.
struct Command {
    int connection = 0;
    std::string text;
    // The first value of key, ignoring case; empty when absent.
    std::string get(const std::string& key) const;
};

// One transfer block from the client.
struct TransferRequest {
    bool upload = false;
    std::string user;
    std::string fileName;
    int taskId = 0;
    int offset = 0;
    int length = 0;
    int fileLength = 0;
    int index = 0;  // the count of earlier blocks of this kind in this process of the server
};

enum class TransferAction {
    Answer,  // as the protocol wants
    Fail,    // return code 0
    Hold,    // no return at all
    Close,   // a session close request instead of a return
    Cut,     // reset the connection instead of a return
};

class FaxServer {
  public:
    using CommandHandler = std::function<void(FaxServer&, const Command&)>;
    using TransferHandler = std::function<TransferAction(const TransferRequest&)>;
    using FileSource = std::function<std::optional<std::vector<uint8_t>>(const std::string&)>;
    using UploadSink = std::function<void(const std::string&, const std::vector<uint8_t>&)>;
    // Sees every frame of the client before it is recorded or handled; false
    // cuts the connection instead (the frame is dropped).
    using FrameFilter = std::function<bool(const ReceivedFrame&)>;

    FaxServer();
    ~FaxServer();
    FaxServer(const FaxServer&) = delete;
    FaxServer& operator=(const FaxServer&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one) and starts serving.
    bool start(int port = 0);
    void stop();
    int port() const { return m_listener.port(); }

    // Called on the server's thread for every command frame; it answers with
    // sendAnswer (or does nothing). The default is defaultAnswer.
    void setCommandHandler(CommandHandler handler);
    // The demo's answers ("updatefaxuser" echoes its "type" and "value"):
    // "login", "logout", "queryfaxlist" and any other
    // "command" get result success with the command's "invokeid"; frames
    // without "command" (the heartbeat reply) get nothing.
    static void defaultAnswer(FaxServer& server, const Command& command);
    void setTransferHandler(TransferHandler handler);
    // Downloads are served from serveFile's files, then from the source.
    void setFileSource(FileSource source);
    // Called with the whole file when an upload reaches its file length.
    void setUploadSink(UploadSink sink);
    void setFrameFilter(FrameFilter filter);
    // Pushes "event=heartbeat|" every intervalMs (0: never).
    void setHeartbeatInterval(int intervalMs);

    // To the latest connection; false when there is none. Any thread.
    bool sendAnswer(const std::string& pairText, uint16_t session = 0);
    bool pushEvent(const std::string& pairText, int type = 1, uint16_t session = 0);
    bool offerSession(uint16_t id);
    bool requestClose();
    bool sendRaw(const void* data, size_t len);
    void closeConnection();
    void cutConnection();

    // A server frame of kind 1 whose body starts at offset 15.
    static std::vector<uint8_t> makeFrame(uint8_t type, uint8_t subtype, uint8_t retCode,
                                          const void* body, size_t bodyLen, uint16_t session = 0);

    void serveFile(const std::string& name, std::vector<uint8_t> bytes);
    // What has arrived of an upload (by the name in its blocks).
    std::vector<uint8_t> uploaded(const std::string& name) const;
    bool hasUpload(const std::string& name) const;

    std::vector<ReceivedFrame> frames() const;
    std::vector<Command> commands() const;
    // Every byte a connection sent, marker included.
    std::vector<uint8_t> rawReceived(int connection) const;
    int connectionCount() const;
    bool isConnected() const;
    // Streams that broke the framing (a missing "BF" or a block count of 0).
    int protocolErrors() const;

    // Waits in real time until pred holds or timeoutMs passed; pred runs
    // without the server's lock. For tests.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs = 10000) const;
    // Until a command whose "command" (or "event") is name has arrived, and
    // count of them when count > 1.
    bool waitForCommand(const std::string& name, int count = 1, int timeoutMs = 10000) const;
    int countCommands(const std::string& name) const;
    // No byte a client sent waits unread or unhandled and no connection
    // waits to be taken: every answer to what arrived has gone out. Tests on
    // a manual clock wait for it before the clock moves on. Any thread.
    bool idle() const;

  private:
    struct Connection {
        int id;
        int fd;
        std::vector<uint8_t> pending;
        std::vector<uint8_t> raw;
        bool open = true;
    };

    void serve();
    void readFrom(Connection& c);
    void handleFrame(Connection& c, std::vector<uint8_t> frame);
    void handleTransfer(Connection& c, const std::vector<uint8_t>& frame);
    bool writeTo(int fd, const std::vector<uint8_t>& bytes);
    int currentFd() const;
    void dropConnection(Connection& c, bool cut);

    Listener m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_handling{false};
    int m_wakeFds[2] = {-1, -1};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextConnection = 1;
    std::vector<int> m_cutRequests;  // connections the server's thread is to cut
    std::vector<ReceivedFrame> m_frames;
    std::vector<Command> m_commands;
    std::map<std::string, std::vector<uint8_t>> m_served;
    std::map<std::string, std::vector<uint8_t>> m_uploads;
    int m_uploadBlocks = 0;
    int m_downloadBlocks = 0;
    int m_protocolErrors = 0;
    int m_heartbeatMs = 0;
    CommandHandler m_commandHandler;
    TransferHandler m_transferHandler;
    FileSource m_fileSource;
    UploadSink m_uploadSink;
    FrameFilter m_frameFilter;

    std::mutex m_writeMutex;
};

}  // namespace faxsrv
