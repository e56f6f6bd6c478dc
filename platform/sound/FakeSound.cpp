// The fake device on the one clock.
#include "platform/sound/FakeSound.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/sound/SoundBackend.h"
#include "platform/win32/Clock.h"

namespace vsound {

namespace {

// Guards g_failures and g_played; the other globals are atomics.
std::mutex g_mutex;
struct Failure {
    int skip = 0;
    int count = 0;
};
std::map<fake::Op, Failure> g_failures;
std::atomic<bool> g_stalled{false};
std::vector<fake::Played> g_played;
std::atomic<int> g_opened{0};
// -1 until setBackend is called; while it is, backend() looks at the environment.
std::atomic<int> g_backend{-1};

// Rounds up, so a buffer does not end early: at 8000 bytes a second, 1 byte takes 1 ms and 16000
// bytes take exactly 2000.
int64_t bytesToMs(uint64_t bytes, DWORD rate) {
    return static_cast<int64_t>((bytes * 1000 + rate - 1) / rate);
}

class FakeStream : public Stream {
  public:
    FakeStream(bool capture, const WAVEFORMATEX& f)
        : m_capture(capture), m_rate(f.nAvgBytesPerSec) {}

    void start() override {
        m_startTick = vplat::clock().tickMs();
        m_moved = 0;
    }

    // A stalled wait has a deadline far in the future, so devicesSettled counts a stalled device
    // as settled too.
    bool waitsForLater() const override {
        return m_waitingUntil >= 0 && m_waitingUntil > vplat::clock().tickMs();
    }

    DWORD transfer(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, WAVEHDR* h,
                   const std::function<bool()>& aborted) override {
        return m_capture ? capture(lk, cv, h->lpData, h->dwBufferLength, aborted)
                         : play(lk, cv, h, aborted);
    }

  private:
    // Returns true only when the wait ended through a reset or close. The stall flag picks the
    // deadline once on entry, so a stall set later does not hold up a wait already under way.
    bool waitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int64_t due,
                 const std::function<bool()>& aborted) {
        int64_t until = g_stalled ? INT64_MAX / 4 : due;
        m_waitingUntil = until;
        bool stopped = vplat::clock().waitUntil(lk, cv, until, [&] {
            return aborted() || (g_stalled.load() == false && until == INT64_MAX / 4);
        });
        m_waitingUntil = -1;
        return stopped && aborted();
    }

    DWORD capture(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, char* data,
                  DWORD length, const std::function<bool()>& aborted) {
        // The due time is reckoned from the start of the recording, not from the previous buffer,
        // so rounding does not add up. At 8000 bytes a second, with 8000 bytes moved, a buffer of
        // 800 is due 1100 ms after the start.
        int64_t due = m_startTick + bytesToMs(m_moved + length, m_rate);
        if (waitFor(lk, cv, due, aborted))
            return 0;
        for (DWORD i = 0; i < length; ++i)
            data[i] = static_cast<char>(fake::fakeSignal(m_moved + i));
        m_moved += length;
        return length;
    }

    // A buffer plays once it is queued and the one before it has ended.
    DWORD play(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, WAVEHDR* h,
               const std::function<bool()>& aborted) {
        const char* data = h->lpData;
        DWORD length = h->dwBufferLength;
        // Playing begins at the later of the queue time and the previous end: after an end at 500,
        // a buffer queued at 300 begins at 500 and one queued at 700 begins at 700.
        if (m_playedUntil < queuedTick(h))
            m_playedUntil = queuedTick(h);
        {
            // Recorded before the wait, so a buffer cut short by a reset still appears in played()
            // with all its bytes.
            std::lock_guard<std::mutex> g(g_mutex);
            g_played.push_back({m_playedUntil, std::vector<uint8_t>(data, data + length)});
        }
        m_playedUntil += bytesToMs(length, m_rate);
        waitFor(lk, cv, m_playedUntil, aborted);
        return length;
    }

    bool m_capture;
    DWORD m_rate;
    int64_t m_startTick = 0;
    uint64_t m_moved = 0;
    int64_t m_playedUntil = 0;
    int64_t m_waitingUntil = -1;
};

}  // namespace

Backend backend() {
    int b = g_backend.load();
    if (b < 0) {
        const char* env = std::getenv("VELMORA_SOUND");
        return env != nullptr && std::strcmp(env, "fake") == 0 ? Backend::Fake : Backend::Alsa;
    }
    return static_cast<Backend>(b);
}

void setBackend(Backend b) {
    g_backend = static_cast<int>(b);
}

// The failure test comes before the choice of backend, so a failure set for Op::Open hits ALSA as
// well.
std::unique_ptr<Stream> openStream(bool capture, const WAVEFORMATEX& format, MMRESULT& err) {
    if (fake::shouldFail(fake::Op::Open)) {
        err = MMSYSERR_ALLOCATED;
        return nullptr;
    }
    return backend() == Backend::Fake ? openFakeStream(capture, format, err)
                                      : openAlsaStream(capture, format, err);
}

std::unique_ptr<Stream> openFakeStream(bool capture, const WAVEFORMATEX& format, MMRESULT&) {
    ++g_opened;
    return std::make_unique<FakeStream>(capture, format);
}

namespace fake {

// The offset / 256 term shifts the pattern from one 256-byte block to the next, so a lost or
// repeated block shows: offset 0 gives 0, offset 256 gives 1.
uint8_t fakeSignal(uint64_t offset) {
    return static_cast<uint8_t>((offset * 37 + offset / 256) & 0xFF);
}

// Replaces whatever was still pending for this kind of call.
void failCall(Op op, int count, int skip) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_failures[op] = {skip, count};
}

void setStalled(bool stalled) {
    g_stalled = stalled;
}

// Uses up the skips first, then the failures: with skip 2 and count 1, two calls pass, the third
// fails and the fourth passes.
bool shouldFail(Op op) {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_failures.find(op);
    if (it == g_failures.end() || it->second.count == 0)
        return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    --it->second.count;
    return true;
}

std::vector<Played> played() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_played;
}

int openDevices() {
    return liveDevices();
}

int devicesOpened() {
    return g_opened;
}

// Leaves the chosen backend and the open devices as they are.
void reset() {
    std::lock_guard<std::mutex> g(g_mutex);
    g_failures.clear();
    g_stalled = false;
    g_played.clear();
    g_opened = 0;
}

bool settle() {
    for (int i = 0; i < 5000; ++i) {
        if (devicesSettled())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace fake
}  // namespace vsound
