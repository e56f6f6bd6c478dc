// The one clock of the process. Everything that waits, times out or reads the
// local time goes through it, so that tests can install a ManualClock and
// move time forward without sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/win32/Types.h"

namespace vplat {

class Clock {
  public:
    virtual ~Clock() = default;
    // Steady milliseconds since an arbitrary origin; never goes backwards.
    virtual int64_t tickMs() = 0;
    // Wall time in milliseconds since 1970-01-01 00:00 UTC; may be set backwards.
    virtual int64_t wallMs() = 0;
    // The local time of a wall time.
    virtual SYSTEMTIME localTime(int64_t wallMs) = 0;
    // Waits on cv (lk held) until pred() holds or tickMs() reaches deadlineTick.
    // Returns pred(). Spurious wake-ups are absorbed.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                           int64_t deadlineTick, const std::function<bool()>& pred) = 0;
    // Blocks the calling thread for ms on this clock.
    virtual void sleepMs(int64_t ms);
};

// The production clock: steady and system clocks of the operating system.
class SystemClock : public Clock {
  public:
    int64_t tickMs() override;
    int64_t wallMs() override;
    SYSTEMTIME localTime(int64_t wallMs) override;
    bool waitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                   int64_t deadlineTick, const std::function<bool()>& pred) override;
    // A plain sleep on the steady clock: no lock or condition to set up, as
    // loops that turn every few milliseconds would pay for at every turn.
    void sleepMs(int64_t ms) override;
};

// A clock that moves only when a test says so. Local time is the wall time
// shifted by a fixed offset (0 by default). Waiters on it wake within about a
// millisecond of real time after an advance that passes their deadline.
class ManualClock : public Clock {
  public:
    explicit ManualClock(int64_t wallMs = 1704067200000);  // 2024-01-01 00:00:00 UTC
    int64_t tickMs() override;
    int64_t wallMs() override;
    SYSTEMTIME localTime(int64_t wallMs) override;
    bool waitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                   int64_t deadlineTick, const std::function<bool()>& pred) override;

    // Moves tick and wall time forward together. Any thread.
    void advance(int64_t ms);
    void advance(std::chrono::milliseconds d) { advance(d.count()); }
    // Sets the wall time alone (backwards too); the tick is not touched.
    void setWallMs(int64_t wallMs);
    // Sets the wall time from a local date and time.
    void setLocal(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    void setLocalOffsetMinutes(int minutes);
    // Threads waiting on this clock now. Tests use it to know that a thread
    // has reached its wait before they advance the clock.
    int waiters() const { return m_waiters.load(); }
    // Spins (real time, at most 10 s) until at least n threads wait; false if not.
    bool awaitWaiters(int n);
    // Threads whose wait has reached its deadline but that have not yet
    // left it. Tests use it to know that an advance has been taken up.
    int dueWaiters();
    // The thread (its kernel id) waits on this clock for a deadline still to
    // come.
    bool isParked(DWORD threadId);

  private:
    std::atomic<int> m_waiters{0};
    std::mutex m_mutex;
    std::multiset<int64_t> m_deadlines;
    std::multimap<DWORD, int64_t> m_parked;  // thread, deadline
    int64_t m_tick = 0;
    int64_t m_wall;
    int m_offsetMinutes = 0;
};

// The installed clock; the SystemClock unless a test installed another.
Clock& clock();
// Installs a clock for the whole process (nullptr restores the system clock).
// The caller keeps ownership and must restore before destroying it.
void setClockForTesting(Clock* c);

// Installs a ManualClock for the lifetime of the object.
class ScopedManualClock {
  public:
    explicit ScopedManualClock(int64_t wallMs = 1704067200000) : m_clock(wallMs) {
        setClockForTesting(&m_clock);
    }
    ~ScopedManualClock() { setClockForTesting(nullptr); }
    ManualClock* operator->() { return &m_clock; }
    ManualClock& get() { return m_clock; }

  private:
    ManualClock m_clock;
};

// Civil date helpers shared by the clocks.
SYSTEMTIME systemTimeFromUnixMs(int64_t ms);
int64_t unixMsFromSystemTime(const SYSTEMTIME& st);

}  // namespace vplat

// Platform time calls, all on vplat::clock().
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
void Sleep(DWORD ms);
