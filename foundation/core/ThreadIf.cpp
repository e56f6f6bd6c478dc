#include "foundation/core/ThreadIf.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>

#include "platform/win32/Faults.h"

namespace {

struct StartInfo {
    VThreadRoutine routine;
    void* arg;
    std::mutex mutex;
    std::condition_variable started;
    DWORD id = 0;
};

void* trampoline(void* p) {
    StartInfo* info = static_cast<StartInfo*>(p);
    VThreadRoutine routine = info->routine;
    void* arg = info->arg;
    {
        // The spawner waits for the id, as the platform's thread creation
        // hands it back at once; info is gone as soon as this block ends.
        std::lock_guard<std::mutex> g(info->mutex);
        info->id = VThread::selfId();
        info->started.notify_one();
    }
    // A stack overflow of the routine still reaches the fault filter.
    vplat::prepareThreadForFaults();
    routine(arg);
    vplat::releaseThreadFaultStack();
    return nullptr;
}

}  // namespace

VThread::~VThread() {
    kill();
}

int VThread::spawn(VThreadRoutine routine, void* arg) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_held || !routine)
        return -1;
    StartInfo info{routine, arg, {}, {}, 0};
    pthread_t handle;
    if (pthread_create(&handle, nullptr, trampoline, &info) != 0)
        return -1;
    {
        std::unique_lock<std::mutex> lk(info.mutex);
        info.started.wait(lk, [&] { return info.id != 0; });
    }
    m_handle = handle;
    m_held = true;
    ++m_generation;
    m_joined = false;
    m_id = info.id;
    return 1;
}

int VThread::join() {
    if (isCurrent())
        return 0;  // waiting for oneself would never end
    std::lock_guard<std::mutex> jg(m_joinMutex);
    pthread_t handle;
    unsigned generation;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_held || m_joined)
            return 0;
        handle = m_handle;
        generation = m_generation;
        m_joiningGeneration = generation;
    }
    // Outside m_mutex, so that the thread may still ask for its own id meanwhile.
    pthread_join(handle, nullptr);
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_joiningGeneration == generation)
        m_joiningGeneration = 0;
    if (m_held && m_generation == generation)
        m_joined = true;
    return 0;
}

void VThread::kill() {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_held)
        return;
    // A join under way reclaims the thread itself; otherwise it is let go.
    if (!m_joined && m_joiningGeneration != m_generation)
        pthread_detach(m_handle);
    m_held = false;
    m_joined = false;
    m_id = 0;
}

bool VThread::holdsHandle() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_held;
}

DWORD VThread::id() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_id;
}

bool VThread::isCurrent() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_held && pthread_equal(m_handle, pthread_self());
}

DWORD VThread::selfId() {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

ThreadIf::~ThreadIf() {
    stopAndForget();
}

DWORD ThreadIf::startRoutine(void* self) {
    static_cast<ThreadIf*>(self)->body();
    return 0;
}

int ThreadIf::run() {
    return m_thread.spawn(&ThreadIf::startRoutine, this);
}

int ThreadIf::join() {
    return m_thread.join();
}

void ThreadIf::kill() {
    stopAndForget();
}

void ThreadIf::stopAndForget() {
    if (!m_thread.holdsHandle())
        return;
    shutdown();
    if (!m_thread.isCurrent())
        m_thread.join();
    m_thread.kill();
}

void ThreadIf::shutdown() {
    VLock lock(m_shutdownMutex);
    m_shutdown = true;
}

bool ThreadIf::isShutdown() {
    VLock lock(m_shutdownMutex);
    return m_shutdown;
}
