// The client's locks: a lock interface, a recursive mutex and a scoped lock.
// Every lock in the client is a VMutex taken through a VLock for the length of
// one operation.
#pragma once

#include <mutex>

class Lockable {
  public:
    virtual ~Lockable() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // There is no shared mode: both simply lock.
    virtual void readLock() { lock(); }
    virtual void writeLock() { lock(); }
};

// Recursive: the owning thread may lock again; it is free once unlock has been
// called as often as lock.
class VMutex : public Lockable {
  public:
    VMutex() = default;
    ~VMutex() override = default;
    VMutex(const VMutex&) = delete;
    VMutex& operator=(const VMutex&) = delete;

    void lock() override;
    void unlock() override;

  private:
    std::recursive_mutex m_mutex;
};

class VLock {
  public:
    explicit VLock(Lockable& lockable) : m_lockable(lockable) { m_lockable.lock(); }
    virtual ~VLock() { m_lockable.unlock(); }
    VLock(const VLock&) = delete;
    VLock& operator=(const VLock&) = delete;

  private:
    Lockable& m_lockable;
};
