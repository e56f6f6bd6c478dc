// The session's connect-and-login timer: started and reset by the window
// thread and the link's thread while the session thread tests it, so every
// call takes one lock and no thread sees a half-written start. Any thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/core/Timer.h"

class SessionTimer {
  public:
    void start(int64_t timeoutMs) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timer.start(timeoutMs);
    }
    // A reset timer never expires.
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timer.reset();
    }
    bool isExpired() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timer.isExpired();
    }

  private:
    std::mutex m_mutex;
    Timer m_timer;
};
