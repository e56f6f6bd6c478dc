// A manual clock whose sleeps move it on at once: the pack code's pauses
// cost no real time, and the time they would take adds up on the clock.
#pragma once

#include "platform/win32/Clock.h"

namespace mailboxtest {

class PauseClock : public vplat::ManualClock {
  public:
    PauseClock() { vplat::setClockForTesting(this); }
    ~PauseClock() override { vplat::setClockForTesting(nullptr); }
    void sleepMs(int64_t ms) override { advance(ms); }
};

}  // namespace mailboxtest
