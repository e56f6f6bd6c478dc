// The per-user socket through which processes find each other's top-level
// windows and post to them, and the handle counter they share.
#include "platform/user/CrossProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/user/State.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Folders.h"

using namespace vplat::user;

namespace {

// Carries window searches, posts, broadcasts and liveness checks between processes as small
// length-prefixed frames, one request and at most one reply per connection. The sending side packs
// a request with Writer, walks the sockets found in the folder or goes to one known socket, and
// unpacks the reply with Reader. The answering side is a single Listener thread that hands each
// request to handleRequest, which works on this process's own windows. Window state is guarded by
// the State mutex, which is not held while a request travels. Handles come in blocks from a locked
// counter file in the same folder.
constexpr uint32_t kFirstHandle = 0x00010000;
constexpr uint32_t kLastHandle = 0xFFFFFF00;
constexpr uint32_t kHandleBlock = 256;
// Upper bound for the length a frame may announce; readFrame checks it before it allocates
// anything.
constexpr size_t kMaxFrame = 64 * 1024;
// Time for one whole exchange, from after the connect to the end of the reply, not for each read
// or write.
constexpr int64_t kPeerTimeoutMs = 5000;

// These values travel on the wire, so processes that talk to each other must agree on them.
enum Op : uint8_t { kFind = 1, kPost = 2, kBroadcast = 3, kIsWindow = 4 };

std::mutex g_baseMutex;
// Empty means the default runtime folder. It is read again on each lookup, so a change takes
// effect at the next call.
std::string g_baseOverride;

std::string folderForBase() {
    std::lock_guard<std::mutex> g(g_baseMutex);
    if (!g_baseOverride.empty())
        return g_baseOverride + "/velmora";
    return vplat::runtimeFolder();
}

// The folder must be ours alone: a real folder (not a link), owned by us,
// closed to everyone else.
bool usableFolder(const std::string& dir) {
    // A folder that already exists is accepted here and judged by the checks that follow.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat looks at the entry itself, so a link to a folder shows up as a link and is refused.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return false;
    // Any permission bit for group or others rules the folder out: mode 0750 leaves 050 after the
    // mask, 0700 leaves 0.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder of the sockets; empty when none can be used (then the process
// neither answers nor finds others).
std::string crossProcessFolder() {
    const std::string dir = folderForBase();
    return !dir.empty() && usableFolder(dir) ? dir : std::string();
}

// --- Frames -----------------------------------------------------------------

struct Writer {
    // Numbers go out lowest byte first whatever the machine's order; 0x00010100 becomes the bytes
    // 00 01 01 00.
    std::string out;
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void str(const char* s) {
        // The leading byte keeps a null string apart from an empty one, which matters to a window
        // search where null means no condition. "ab" takes seven bytes: 01, the length 02 00 00
        // 00, then the two characters.
        u8(s ? 1 : 0);
        const std::string v = s ? s : "";
        u32(static_cast<uint32_t>(v.size()));
        out += v;
    }
};

// Unpacks what Writer packed, in the same order. Once a read runs past the end, ok stays false and
// later numbers read as 0, so a caller can take all fields and test ok once at the end. It refers
// to the string rather than copying it, so the string must outlive the reader.
struct Reader {
    const std::string& in;
    size_t pos = 0;
    bool ok = true;
    bool need(size_t n) {
        ok = ok && pos + n <= in.size();
        return ok;
    }
    uint8_t u8() { return need(1) ? static_cast<uint8_t>(in[pos++]) : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
        return v;
    }
    // False means either a null string or a frame that is too short; only ok tells the two apart.
    // An empty string that was sent as present returns true.
    bool str(std::string* s) {
        const bool present = u8() != 0;
        const uint32_t n = u32();
        if (!need(n))
            return false;
        *s = in.substr(pos, n);
        pos += n;
        return present;
    }
};

// Waits for the socket to become ready on the process clock, in short real
// slices.
bool waitReady(int fd, short events, int64_t deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, 20);
        // A hang-up counts as ready, so that the following recv meets the end of the stream
        // instead of waiting for the deadline.
        if (r > 0)
            return (p.revents & (events | POLLHUP)) != 0;
        if (r < 0 && errno != EINTR)
            return false;
        // The deadline is looked at only after a slice in which nothing became ready, so data that
        // is already there is still taken when time is up.
        if (vplat::clock().tickMs() >= deadline)
            return false;
    }
}

bool writeAll(int fd, const std::string& data, int64_t deadline) {
    size_t done = 0;
    while (done < data.size()) {
        if (!waitReady(fd, POLLOUT, deadline))
            return false;
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
        // peer that has gone away into an error return rather than a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool readAll(int fd, char* buf, size_t size, int64_t deadline) {
    size_t done = 0;
    while (done < size) {
        if (!waitReady(fd, POLLIN, deadline))
            return false;
        const ssize_t n = ::recv(fd, buf + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 means the peer closed early; a partly filled buffer counts as failure.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool sendFrame(int fd, const std::string& body, int64_t deadline) {
    Writer w;
    // The length covers the body alone, not its own four bytes.
    w.u32(static_cast<uint32_t>(body.size()));
    return writeAll(fd, w.out + body, deadline);
}

bool readFrame(int fd, std::string* body, int64_t deadline) {
    char head[4];
    if (!readAll(fd, head, 4, deadline))
        return false;
    const std::string h(head, 4);
    Reader r{h};
    const uint32_t n = r.u32();
    if (n > kMaxFrame)
        return false;
    body->assign(n, '\0');
    return readAll(fd, body->data(), n, deadline);
}

// Asks the kernel for the user at the other end, which the peer cannot state for itself. It serves
// both directions: for a client about to send and for the listener about to answer.
bool peerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

// One request to one socket; checkServer makes sure it is served by our user.
bool request(const std::string& path, const std::string& body, std::string* reply,
             bool checkServer) {
    sockaddr_un addr{};
    // The path needs room for its closing zero too, so a path exactly as long as the field is
    // refused.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved at once, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        // A process that died left its socket behind.
        if (err == ECONNREFUSED && checkServer) {
            // The entry is removed only if it is still a socket and belongs to our user, so an
            // unrelated file of that name stays.
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
                ::unlink(path.c_str());
        }
        return false;
    }
    // The owner of the server is checked before the first byte of the request leaves.
    bool ok = !checkServer || peerIsUs(fd);
    const int64_t deadline = vplat::clock().tickMs() + kPeerTimeoutMs;
    ok = ok && sendFrame(fd, body, deadline) && readFrame(fd, reply, deadline);
    ::close(fd);
    return ok;
}

// The process id keeps the names apart; process 4242 answers on w4242.sock. peerSockets relies on
// this pattern both to recognise peers and to leave this process out.
std::string ownSocketName() {
    return "w" + std::to_string(::getpid()) + ".sock";
}

std::vector<std::string> peerSockets() {
    std::vector<std::string> out;
    const std::string dir = crossProcessFolder();
    if (dir.empty())
        return out;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return out;
    const std::string own = ownSocketName();
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // More than six characters means at least one between the w and .sock, so a bare "w.sock"
        // does not count.
        if (name.size() > 6 && name[0] == 'w' && name.ends_with(".sock") && name != own)
            out.push_back(dir + "/" + name);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the peers be asked in the same order each time. It
    // is text order, so w100.sock comes before w20.sock.
    std::sort(out.begin(), out.end());
    return out;
}

// A registered message may have a different number in each process, so the name decides when one
// came along. The sender's number is used only for messages without a name.
UINT localMessage(UINT msg, const std::string& name) {
    return name.empty() ? msg : RegisterWindowMessageA(name.c_str());
}

// Writes number and name in the order in which the kPost and kBroadcast branches of handleRequest
// read them.
std::string encodeMessage(Writer& w, UINT msg) {
    const std::string name = vplat::registeredMessageName(msg);
    w.u32(msg);
    w.str(name.empty() ? nullptr : name.c_str());
    return name;
}

// --- The server -----------------------------------------------------------

std::string handleRequest(const std::string& body) {
    Reader r{body};
    Writer reply;
    // An empty body reads as 0, which is no operation and ends in the default branch. An empty
    // result makes the listener close without a reply, and the requester then sees a failure.
    const uint8_t op = r.u8();
    switch (op) {
        case kFind: {
            std::string cls, title;
            const bool hasCls = r.str(&cls);
            const bool hasTitle = r.str(&title);
            if (!r.ok)
                return {};
            // A search that finds nothing still replies, with handle 0, so the requester moves on
            // to its next peer.
            reply.u32(
                findLocal(hasCls ? cls.c_str() : nullptr, hasTitle ? title.c_str() : nullptr));
            break;
        }
        case kPost: {
            const uint32_t handle = r.u32();
            const uint32_t msg = r.u32();
            std::string name;
            r.str(&name);
            const uint64_t wp = r.u64();
            const uint64_t lp = r.u64();
            if (!r.ok)
                return {};
            bool ok = false;
            {
                // The lock covers only the lookup and is released before the post. A handle
                // unknown here is answered with 0 and nothing is posted.
                State& s = state();
                std::lock_guard<std::mutex> g(s.mutex);
                ok = find(s, handle) != nullptr;
            }
            ok = ok && PostMessageA(vplat::handleFromValue(handle), localMessage(msg, name),
                                    static_cast<WPARAM>(wp), static_cast<LPARAM>(lp));
            reply.u8(ok ? 1 : 0);
            break;
        }
        case kBroadcast: {
            const uint32_t msg = r.u32();
            std::string name;
            r.str(&name);
            const uint64_t wp = r.u64();
            const uint64_t lp = r.u64();
            if (!r.ok)
                return {};
            postLocalBroadcast(localMessage(msg, name), static_cast<WPARAM>(wp),
                               static_cast<LPARAM>(lp));
            // Tells the sender that the request was taken, not how many windows got the message.
            reply.u8(1);
            break;
        }
        case kIsWindow: {
            const uint32_t handle = r.u32();
            State& s = state();
            std::lock_guard<std::mutex> g(s.mutex);
            reply.u8(find(s, handle) ? 1 : 0);
            break;
        }
        default:
            return {};
    }
    return reply.out;
}

// Owns the socket, the stop pipe and the thread that answers. m_mutex guards the members and is
// held while the thread is joined, so the thread must never take it; for that reason loop is
// static and gets its descriptors as arguments.
class Listener {
  public:
    ~Listener() { stop(); }

    // May be called repeatedly: it does nothing while the socket already stands in the current
    // folder, and moves it when the folder has changed.
    void ensure() {
        std::lock_guard<std::mutex> g(m_mutex);
        const std::string dir = crossProcessFolder();
        if (m_fd >= 0 && dir == m_dir)
            return;
        stopLocked();
        if (dir.empty())
            return;
        // A process that died with the same id may have left this name behind, and bind fails on
        // an existing path, so the name is unlinked before the socket is bound.
        const std::string path = dir + "/" + ownSocketName();
        sockaddr_un addr{};
        if (path.size() >= sizeof addr.sun_path)
            return;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 ||
            ::pipe2(m_stop, O_CLOEXEC) != 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return;
        }
        // Set only after every system call has succeeded, so m_fd >= 0 means that socket, pipe and
        // path are all valid, and stopLocked can release them together.
        m_fd = fd;
        m_dir = dir;
        m_path = path;
        m_thread = std::thread([this, fd, stopFd = m_stop[0]] { loop(fd, stopFd); });
    }

    void stop() {
        std::lock_guard<std::mutex> g(m_mutex);
        stopLocked();
    }

    std::string path() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_fd >= 0 ? m_path : std::string();
    }

  private:
    void stopLocked() {
        if (m_fd < 0)
            return;
        // The thread sleeps in poll without a time limit; a byte in the pipe wakes it.
        const char c = 1;
        (void)!::write(m_stop[1], &c, 1);
        // The descriptors are closed only after the thread has ended. Otherwise it could poll a
        // number the system has already given to another file. A request being served is finished
        // first.
        m_thread.join();
        ::close(m_fd);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
        ::unlink(m_path.c_str());
        m_fd = -1;
        m_path.clear();
        m_dir.clear();
    }

    static void loop(int fd, int stopFd) {
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Tested before the socket, so waiting clients cannot put off a stop.
            if (p[1].revents)
                return;
            if (!(p[0].revents & POLLIN))
                continue;
            const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                continue;
            // Peers of another user are not answered at all.
            if (peerIsUs(conn)) {
                // Connections are served one after another; the deadline keeps a silent client
                // from holding the thread for good.
                const int64_t deadline = vplat::clock().tickMs() + kPeerTimeoutMs;
                std::string body;
                if (readFrame(conn, &body, deadline)) {
                    const std::string reply = handleRequest(body);
                    if (!reply.empty())
                        sendFrame(conn, reply, deadline);
                }
            }
            ::close(conn);
        }
    }

    std::mutex m_mutex;
    int m_fd = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::string m_dir;
    std::string m_path;
};

Listener& listener() {
    static Listener l;
    return l;
}

}  // namespace

namespace vplat::user {

// Hands out handles from a block of 256 and goes to the shared file only when the block is used
// up. With an empty file the first process takes 0x10000 to 0x100FF and stores 0x10100, where the
// next process starts. 0 means that no handle is left.
uint32_t allocateHandle() {
    static std::mutex mutex;
    static uint32_t next = 0;
    static uint32_t end = 0;
    std::lock_guard<std::mutex> g(mutex);
    if (next >= end) {
        // Never below what this process already handed out, so a handle is
        // never seen twice here even when the folder changes.
        uint32_t start = std::max(kFirstHandle, end);
        const std::string dir = crossProcessFolder();
        const int fd = dir.empty() ? -1
                                   : ::open((dir + "/handles").c_str(),
                                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // The file lock spans both the read and the write, so two processes cannot take the same
        // block.
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
            uint32_t stored = 0;
            if (::pread(fd, &stored, sizeof stored, 0) == sizeof stored)
                start = std::max(start, stored);
            // Comparing with the limit less one block keeps the addition from wrapping past 32
            // bits.
            if (start <= kLastHandle - kHandleBlock) {
                const uint32_t after = start + kHandleBlock;
                (void)!::pwrite(fd, &after, sizeof after, 0);
            }
            ::flock(fd, LOCK_UN);
        }
        if (fd >= 0)
            ::close(fd);
        if (start > kLastHandle - kHandleBlock)
            return 0;  // used up
        // Without a usable folder the block simply continues from this process's own last end.
        next = start;
        end = start + kHandleBlock;
    }
    return next++;
}

void ensureListener() {
    listener().ensure();
}

uint32_t remoteFind(const char* className, const char* title) {
    Writer w;
    w.u8(kFind);
    w.str(className);
    w.str(title);
    for (const std::string& path : peerSockets()) {
        std::string reply;
        if (!request(path, w.out, &reply, true))
            continue;
        Reader r{reply};
        const uint32_t handle = r.u32();
        if (r.ok && handle) {
            // The socket that answered is remembered for the handle. The lock is taken only now,
            // after the exchange: the listener threads need the same mutex to answer, so two
            // processes searching each other while holding it would block until the timeout.
            State& s = state();
            std::lock_guard<std::mutex> g(s.mutex);
            s.remote[handle] = path;
            return handle;
        }
    }
    return 0;
}

bool remotePost(const std::string& socketPath, uint32_t handle, UINT msg, WPARAM wParam,
                LPARAM lParam) {
    Writer w;
    w.u8(kPost);
    w.u32(handle);
    encodeMessage(w, msg);
    w.u64(wParam);
    w.u64(static_cast<uint64_t>(lParam));
    std::string reply;
    if (!request(socketPath, w.out, &reply, true))
        return false;
    Reader r{reply};
    // u8 has to run first, since it is what sets ok.
    return r.u8() == 1 && r.ok;
}

void remoteBroadcast(UINT msg, WPARAM wParam, LPARAM lParam) {
    Writer w;
    w.u8(kBroadcast);
    encodeMessage(w, msg);
    w.u64(wParam);
    w.u64(static_cast<uint64_t>(lParam));
    for (const std::string& path : peerSockets()) {
        // Replies are read and dropped. Peers are asked in turn, so a slow one delays those after
        // it, but a failed one does not stop the round.
        std::string reply;
        request(path, w.out, &reply, true);
    }
}

bool remoteIsWindow(const std::string& socketPath, uint32_t handle) {
    Writer w;
    w.u8(kIsWindow);
    w.u32(handle);
    std::string reply;
    if (!request(socketPath, w.out, &reply, true))
        return false;
    Reader r{reply};
    return r.u8() == 1 && r.ok;
}

}  // namespace vplat::user

// The new base is stored before the listener stops and starts again, because ensure reads it. The
// listener removes its old socket by the path it remembered. Known remote handles are forgotten,
// as their paths lead into the old folder.
void vplat::setRuntimeBaseForTesting(const std::string& base) {
    {
        std::lock_guard<std::mutex> g(g_baseMutex);
        g_baseOverride = base;
    }
    listener().stop();
    State& s = state();
    bool hasTopLevel;
    {
        std::lock_guard<std::mutex> g(s.mutex);
        hasTopLevel = !s.topLevel.empty();
        s.remote.clear();
    }
    // A process without top-level windows has nothing to be found and stays without a socket.
    if (hasTopLevel)
        listener().ensure();
}

std::string vplat::listenerPathForTesting() {
    return listener().path();
}

bool vplat::broadcastToSocketForTesting(const std::string& socketPath, const std::string& name,
                                        WPARAM wParam, LPARAM lParam) {
    Writer w;
    w.u8(kBroadcast);
    // Only fills the number field: with a name that is not empty, the receiver takes its own
    // number for that name.
    w.u32(WM_REGISTERED_FIRST);
    w.str(name.c_str());
    w.u64(wParam);
    w.u64(static_cast<uint64_t>(lParam));
    std::string reply;
    if (!request(socketPath, w.out, &reply, false))
        return false;
    Reader r{reply};
    return r.u8() == 1 && r.ok;
}
