// A thread handle and a thread object with a virtual body.
//
// The platform gives no way to terminate a thread from outside, so ending a
// thread early is always cooperative: ThreadIf::kill and the destructor of a
// ThreadIf ask the body to stop (the shutdown flag) and wait for it.
#pragma once

#include <pthread.h>

#include <mutex>

#include "foundation/core/VMutex.h"
#include "platform/win32/Types.h"

typedef DWORD (*VThreadRoutine)(void* arg);

class VThread {
  public:
    VThread() = default;
    // Gives up a held handle; the thread itself runs on to its end.
    virtual ~VThread();
    VThread(const VThread&) = delete;
    VThread& operator=(const VThread&) = delete;

    // Starts a thread running routine(arg). 1, or -1 while a handle is held
    // or when the thread cannot be created.
    int spawn(VThreadRoutine routine, void* arg);
    // Waits without a time limit until the thread has ended; 0. Keeps the
    // handle, so a second join returns at once. Any thread but the held one.
    int join();
    // Forgets a held handle. A thread that has not ended is detached and runs
    // on to its end by itself (it cannot be terminated from outside).
    void kill();

    bool holdsHandle() const;
    // The id of the held thread (the kernel's thread id); 0 when none.
    DWORD id() const;
    // True when called on the held thread itself.
    bool isCurrent() const;
    // The calling thread's id (the kernel's thread id, as the log writes it).
    static DWORD selfId();

  private:
    std::mutex m_joinMutex;  // one joiner at a time; never held with m_mutex waiting
    mutable std::mutex m_mutex;
    pthread_t m_handle{};
    bool m_held = false;
    bool m_joined = false;
    unsigned m_generation = 0;         // which spawn m_handle belongs to
    unsigned m_joiningGeneration = 0;  // the spawn a join is waiting for; 0 none
    DWORD m_id = 0;
};

// A thread object: run starts body on a new thread, at most once in the
// object's life.
//
// A subclass whose body uses members of the subclass calls kill() (or
// shutdown() and join()) in its own destructor: by the time this base
// destructor stops the thread, the subclass's part is already gone.
class ThreadIf {
  public:
    ThreadIf() = default;
    // A thread still held is asked to stop and waited for before the members
    // go (from inside the body itself it is only asked to stop).
    virtual ~ThreadIf();
    ThreadIf(const ThreadIf&) = delete;
    ThreadIf& operator=(const ThreadIf&) = delete;

    // 1, or -1 when a thread was already started (even one that has ended)
    // or cannot be created.
    virtual int run();
    virtual int join();
    // Asks the body to stop, waits for it (unless called from the body) and
    // forgets the handle; run may then start the body again.
    virtual void kill();

    void shutdown();
    bool isShutdown();

    DWORD threadId() const { return m_thread.id(); }

  protected:
    // The work of the thread; ends by itself, normally when isShutdown says so.
    virtual void body() = 0;

  private:
    static DWORD startRoutine(void* self);
    void stopAndForget();

    VThread m_thread;
    bool m_shutdown = false;
    VMutex m_shutdownMutex;
};
