// Which device the wave calls drive: the sound card through ALSA, or a fake
// device on the one clock (tests, machines without sound). The setting holds
// for devices opened afterwards.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/sound/Wave.h"

namespace vsound {

enum class Backend { Alsa, Fake };

// The default is ALSA unless VELMORA_SOUND=fake is in the environment.
Backend backend();
void setBackend(Backend b);

// The clock tick at which a header was queued (kept in its reserved field).
inline int64_t queuedTick(const WAVEHDR* h) {
    return static_cast<int64_t>(h->reserved);
}

// One open stream of a device. transfer moves one buffer (blocking); it is
// called with lk held and may release it while it waits; it gives up early
// once aborted() holds and returns the bytes moved so far.
class Stream {
  public:
    virtual ~Stream() = default;
    virtual DWORD transfer(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                           WAVEHDR* header, const std::function<bool()>& aborted) = 0;
    // Capture begins (waveInStart).
    virtual void start() {}
    // Waits inside transfer for a clock time still to come (called with the
    // device's lock held).
    virtual bool waitsForLater() const { return false; }
};

// Open devices now; true when none can go on at the present clock time.
int liveDevices();
bool devicesSettled();

// Opens a stream of the chosen backend; nullptr with err set when it cannot.
std::unique_ptr<Stream> openStream(bool capture, const WAVEFORMATEX& format, MMRESULT& err);
std::unique_ptr<Stream> openFakeStream(bool capture, const WAVEFORMATEX& format, MMRESULT& err);
std::unique_ptr<Stream> openAlsaStream(bool capture, const WAVEFORMATEX& format, MMRESULT& err);

}  // namespace vsound
