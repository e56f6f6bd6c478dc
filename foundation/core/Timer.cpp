/*
 * Keeps the low 32 bits of the clock from start and compares their distance from now with the
 * time-out.
 */
#include "foundation/core/Timer.h"

#include "platform/win32/Clock.h"

namespace {

// Seconds since 1970 times 1000 plus the milliseconds, in 32 bits that wrap.
uint32_t nowMs32() {
    return static_cast<uint32_t>(vplat::clock().wallMs());
}

}  // namespace

int Timer::start(int64_t timeoutMs) {
    m_startMs = nowMs32();
    m_active = true;
    m_timeoutMs = timeoutMs;
    return 1;
}

int Timer::reset() {
    m_startMs = 0;
    m_timeoutMs = 0;
    m_active = false;
    return 1;
}

int64_t Timer::elapsedMs() const {
    // Unsigned subtraction survives the wrap: start 0xFFFFFFF0 and now 0x10 give 32. Distances
    // stay exact up to 2^31 ms.
    const int64_t diff = static_cast<int32_t>(nowMs32() - static_cast<uint32_t>(m_startMs));
    return diff < 0 ? -diff : diff;
}

bool Timer::isExpired() const {
    return m_active && elapsedMs() >= m_timeoutMs;
}
