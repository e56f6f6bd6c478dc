// A millisecond time-out on the wall clock. One thread uses it; no lock.
#pragma once

#include <cstdint>

class Timer {
  public:
    Timer() = default;
    virtual ~Timer() = default;

    // Start time := now, active, time-out := timeoutMs; 1.
    int start(int64_t timeoutMs);
    // Start time, time-out and active flag := 0; 1.
    int reset();
    // True when active and at least the time-out has elapsed.
    bool isExpired() const;

  private:
    // Milliseconds since start: the absolute 32-bit difference of the wall
    // clock, so a clock set backwards counts as elapsed time.
    int64_t elapsedMs() const;

    int64_t m_startMs = 0;
    int64_t m_timeoutMs = 0;
    bool m_active = false;
};
