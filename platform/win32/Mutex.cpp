#include "platform/win32/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/Clock.h"
#include "platform/win32/Folders.h"
#include "platform/win32/LastError.h"

namespace vplat {

namespace {

// One mutex object of this process; every handle to it shares it.
struct MutexState {
    ~MutexState() {
        for (int fd : {ownerFd, existFd}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    std::mutex mutex;
    std::condition_variable cv;
    std::thread::id owner;
    int count = 0;
    int existFd = -1;  // shared lock while this process holds the object
    int ownerFd = -1;  // exclusive lock while a thread of this process owns it
};

class MutexObject : public KernelObject {
  public:
    explicit MutexObject(std::shared_ptr<MutexState> s) : state(std::move(s)) {}
    DWORD wait(DWORD milliseconds) override;
    std::shared_ptr<MutexState> state;
};

std::mutex g_namesMutex;
std::map<std::string, std::weak_ptr<MutexState>> g_names;

// A file name for any mutex name: safe bytes kept, the others as %XX; a
// long name keeps its head and a hash of the whole.
std::string fileStem(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.size() > 150) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, 120) + tail;
    }
    return "mutex-" + out;
}

int openLockFile(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int flockRetry(int fd, int op) {
    int r;
    while ((r = ::flock(fd, op)) != 0 && errno == EINTR) {
    }
    return r;
}

// Opens the lock files of a named mutex and takes the shared lock of
// existence. *existed tells whether another process held it already.
bool openNamed(MutexState& s, const std::string& name, bool* existed) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::string stem = folder + "/" + fileStem(name);
    // Creators pass one at a time, so that the test for other holders and
    // the shared lock taken after it are one step for everyone else.
    const int guard = openLockFile(stem + ".guard");
    s.existFd = openLockFile(stem + ".lock");
    s.ownerFd = openLockFile(stem + ".owner");
    if (guard < 0 || s.existFd < 0 || s.ownerFd < 0 || flockRetry(guard, LOCK_EX) != 0) {
        setLastErrorFromErrno(errno);
        if (guard >= 0)
            ::close(guard);
        return false;
    }
    *existed = flockRetry(s.existFd, LOCK_EX | LOCK_NB) != 0;
    const bool ok = flockRetry(s.existFd, LOCK_SH) == 0;
    const int e = errno;
    ::close(guard);
    if (!ok)
        setLastErrorFromErrno(e);
    return ok;
}

// Takes the lock of ownership across processes; lock of s held.
bool tryOwnAcrossProcesses(MutexState& s) {
    return s.ownerFd < 0 || flockRetry(s.ownerFd, LOCK_EX | LOCK_NB) == 0;
}

DWORD MutexObject::wait(DWORD milliseconds) {
    MutexState& s = *state;
    std::unique_lock<std::mutex> lk(s.mutex);
    const std::thread::id me = std::this_thread::get_id();
    if (s.count > 0 && s.owner == me) {
        ++s.count;
        return WAIT_OBJECT_0;
    }
    const int64_t deadline = deadlineAfter(milliseconds);
    auto free = [&s] { return s.count == 0; };
    while (!free()) {
        if (clock().tickMs() >= deadline)
            return WAIT_TIMEOUT;
        clock().waitUntil(lk, s.cv, deadline, free);
    }
    // Claimed here; another process may still own it. Its release is seen by
    // trying again in short steps of the clock.
    s.owner = me;
    s.count = 1;
    bool owned = false;
    auto tryOwn = [&] { return owned = owned || tryOwnAcrossProcesses(s); };
    while (!tryOwn()) {
        const int64_t now = clock().tickMs();
        if (now >= deadline) {
            s.count = 0;
            s.owner = {};
            s.cv.notify_all();
            return WAIT_TIMEOUT;
        }
        clock().waitUntil(lk, s.cv, std::min(deadline, now + 5), tryOwn);
    }
    return WAIT_OBJECT_0;
}

}  // namespace

}  // namespace vplat

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    using namespace vplat;
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (name && *name) {
        std::lock_guard<std::mutex> g(g_namesMutex);
        std::erase_if(g_names, [](const auto& entry) { return entry.second.expired(); });
        state = g_names[name].lock();
        if (state) {
            existed = true;
        } else {
            state = std::make_shared<MutexState>();
            if (!openNamed(*state, name, &existed))
                return nullptr;
            g_names[name] = state;
        }
    } else {
        state = std::make_shared<MutexState>();
    }
    HANDLE h = addHandle(std::make_shared<MutexObject>(state));
    if (initialOwner && !existed)
        WaitForSingleObject(h, INFINITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = vplat::findHandleAs<vplat::MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    vplat::MutexState& s = *object->state;
    std::lock_guard<std::mutex> g(s.mutex);
    if (s.count == 0 || s.owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--s.count == 0) {
        s.owner = {};
        if (s.ownerFd >= 0)
            vplat::flockRetry(s.ownerFd, LOCK_UN);
        s.cv.notify_all();
    }
    return TRUE;
}
