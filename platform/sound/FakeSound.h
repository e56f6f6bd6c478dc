// The fake device's controls. Capture yields fakeSignal at the format's byte
// rate of clock time; playback keeps every byte it was given with the clock
// time it began to play; calls can be made to fail and the device to stall.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Types.h"

namespace vsound::fake {

// The captured byte at this offset from the start of a recording.
uint8_t fakeSignal(uint64_t offset);

enum class Op { Open, Prepare, Add, Write, Unprepare, MmioWrite };

// The call of this kind after `skip` more succeed fails `count` times.
void failCall(Op op, int count = 1, int skip = 0);
// A stalled device completes no buffer until it is reset or closed.
void setStalled(bool stalled);

struct Played {
    int64_t tickMs;
    std::vector<uint8_t> bytes;
};
// What the playback devices were given, in order, since the last reset.
std::vector<Played> played();
// Devices open now (capture and playback) and opened since the last reset.
int openDevices();
int devicesOpened();

// Clears failures, stalls and the records above.
void reset();

// Waits (real time, at most 5 s) until every open device has done all that
// its clock allows: each either waits for work or for a later clock time.
bool settle();

// Used by the layer itself.
bool shouldFail(Op op);

}  // namespace vsound::fake
