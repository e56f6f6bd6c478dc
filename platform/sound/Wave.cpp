// The device core both backends share: one thread per open device takes the
// queued headers in order, moves each through the stream and hands it back
// through the callback.
#include "platform/sound/Wave.h"

#include <atomic>
#include <deque>
#include <set>
#include <thread>

#include "platform/sound/FakeSound.h"
#include "platform/sound/SoundBackend.h"
#include "platform/win32/Clock.h"

// One open device. The mutex guards the queue and the flags; callback, instance and stream are set
// before the thread starts and stay the same afterwards.
struct WaveDevice {
    bool capture = false;
    WaveCallback callback = nullptr;
    DWORD_PTR instance = 0;
    std::unique_ptr<vsound::Stream> stream;
    std::mutex mutex;
    std::condition_variable cv;
    // The caller's headers, not owned. The one being moved stays at the front until its transfer
    // is over.
    std::deque<WAVEHDR*> queue;
    bool started = false;  // capture only; playback runs whenever it has buffers
    bool resetAsked = false;
    bool closeAsked = false;
    bool selfClose = false;  // closed from its own callback: the thread ends it
    bool waitingForWork = false;
    std::thread thread;
};

namespace {

// devicesSettled takes this and then a device's mutex, so it must not be taken while a device's
// mutex is held.
std::mutex g_devicesMutex;
std::set<WaveDevice*> g_devices;
std::atomic<int> g_exiting{0};  // closed from their own callback, thread still ending

// Looks the pointer up without following it, so a handle already closed is refused rather than
// read.
bool isLive(WaveDevice* d) {
    std::lock_guard<std::mutex> g(g_devicesMutex);
    return d != nullptr && g_devices.count(d) != 0;
}

// Capture buffers wait for waveInStart. A reset or close is work even with an empty queue, or the
// thread would sleep through it.
bool hasWork(const WaveDevice& d) {
    return d.closeAsked || (d.resetAsked) || (!d.queue.empty() && (d.started || !d.capture));
}

// Must be called without the device's mutex: the callback may queue, reset or close, and each of
// these takes it.
void notify(WaveDevice& d, UINT msg, WAVEHDR* h) {
    d.callback(&d, msg, d.instance, reinterpret_cast<DWORD_PTR>(h), 0);
}

// Hands every queued header back, the one being moved first.
void returnAll(WaveDevice& d, std::unique_lock<std::mutex>& lk) {
    // The queue is emptied and the request cleared before the lock goes, so headers queued or a
    // reset asked by the callbacks below belong to the next pass. Capture has to be started again
    // after this.
    std::deque<WAVEHDR*> back;
    back.swap(d.queue);
    d.resetAsked = false;
    d.started = false;
    lk.unlock();
    for (WAVEHDR* h : back) {
        // The flags change before the callback, so that it can already unprepare the header or
        // queue it again.
        h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        notify(d, d.capture ? WIM_DATA : WOM_DONE, h);
    }
    lk.lock();
}

void moveFront(WaveDevice& d, std::unique_lock<std::mutex>& lk) {
    WAVEHDR* h = d.queue.front();
    // The header stays in the queue meanwhile, which makes closeDevice answer WAVERR_STILLPLAYING
    // and lets returnAll find it. After a reset its dwBytesRecorded is still the 0 set by enqueue.
    DWORD moved = d.stream->transfer(lk, d.cv, h, [&d] { return d.resetAsked || d.closeAsked; });
    if (d.resetAsked || d.closeAsked)
        return;  // returnAll hands it back
    d.queue.pop_front();
    h->dwBytesRecorded = d.capture ? moved : h->dwBufferLength;
    h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    lk.unlock();
    notify(d, d.capture ? WIM_DATA : WOM_DONE, h);
    lk.lock();
}

void forget(WaveDevice* d) {
    std::lock_guard<std::mutex> g(g_devicesMutex);
    g_devices.erase(d);
}

// The thread of one device: the open message, then buffers until a close, then the close message.
// The callbacks for buffers come from here too, so a slow one holds up the next buffer.
void deviceLoop(WaveDevice* d) {
    notify(*d, d->capture ? WIM_OPEN : WOM_OPEN, nullptr);
    std::unique_lock<std::mutex> lk(d->mutex);
    for (;;) {
        d->waitingForWork = true;
        d->cv.wait(lk, [d] { return hasWork(*d); });
        d->waitingForWork = false;
        // Headers still queued at a close are handed back first; a later pass finds the queue
        // empty and leaves the loop.
        if (d->resetAsked || (d->closeAsked && !d->queue.empty()))
            returnAll(*d, lk);
        else if (d->closeAsked)
            break;
        else
            moveFront(*d, lk);
    }
    bool self = d->selfClose;
    lk.unlock();
    notify(*d, d->capture ? WIM_CLOSE : WOM_CLOSE, nullptr);
    // A thread cannot join itself, so it frees the device here; detaching comes first because
    // destroying a joinable std::thread ends the program. The count drops last, so liveDevices
    // includes the device until it is freed. Otherwise closeDevice joins and deletes.
    if (self) {
        d->thread.detach();
        delete d;
        --g_exiting;
    }
}

// The derived fields must agree with the others: 2 channels of 16 bits at 22050 Hz need a block of
// 4 and 88200 bytes a second. The limits also keep the rate and block from being zero, by which
// the streams divide.
bool validFormat(const WAVEFORMATEX* f) {
    return f != nullptr && f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels >= 1 &&
           f->nChannels <= 8 && (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nSamplesPerSec >= 1000 && f->nSamplesPerSec <= 192000 &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 &&
           f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

MMRESULT openDevice(bool capture, WaveDevice** out, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
    if (out == nullptr || (flags & CALLBACK_FUNCTION) == 0 || callback == 0)
        return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (!validFormat(format))
        return WAVERR_BADFORMAT;
    MMRESULT err = MMSYSERR_NOERROR;
    auto stream = vsound::openStream(capture, *format, err);
    if (!stream)
        return err;
    auto* d = new WaveDevice;
    d->capture = capture;
    d->callback = reinterpret_cast<WaveCallback>(callback);
    d->instance = instance;
    d->stream = std::move(stream);
    {
        std::lock_guard<std::mutex> g(g_devicesMutex);
        // Listed before the thread starts, so calls made from the open callback find the handle
        // live.
        g_devices.insert(d);
    }
    d->thread = std::thread(deviceLoop, d);
    *out = d;
    return MMSYSERR_NOERROR;
}

MMRESULT prepare(WaveDevice* d, WAVEHDR* h, UINT size) {
    if (!isLive(d))
        return MMSYSERR_INVALHANDLE;
    if (h == nullptr || size < sizeof(WAVEHDR) || h->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    if (vsound::fake::shouldFail(vsound::fake::Op::Prepare))
        return MMSYSERR_NOMEM;
    h->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT unprepare(WaveDevice* d, WAVEHDR* h, UINT size) {
    if (!isLive(d))
        return MMSYSERR_INVALHANDLE;
    if (h == nullptr || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (h->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    if (vsound::fake::shouldFail(vsound::fake::Op::Unprepare))
        return MMSYSERR_ERROR;
    h->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// On success the header and its data are lent to the device and must stay in place until the
// callback hands them back.
MMRESULT enqueue(WaveDevice* d, WAVEHDR* h, UINT size, vsound::fake::Op op) {
    if (!isLive(d))
        return MMSYSERR_INVALHANDLE;
    if (h == nullptr || size < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    if (!(h->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (h->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    if (vsound::fake::shouldFail(op))
        return MMSYSERR_NOMEM;
    std::lock_guard<std::mutex> g(d->mutex);
    h->dwFlags = (h->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    h->dwBytesRecorded = 0;
    // The fake device reads this through queuedTick to decide when the buffer begins to play.
    h->reserved = static_cast<DWORD_PTR>(vplat::clock().tickMs());
    d->queue.push_back(h);
    d->cv.notify_all();
    return MMSYSERR_NOERROR;
}

// Only asks: the headers come back later through callbacks on the device's thread, so they may
// still be queued when this returns.
MMRESULT resetDevice(WaveDevice* d) {
    if (!isLive(d))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> g(d->mutex);
    d->resetAsked = true;
    d->cv.notify_all();
    return MMSYSERR_NOERROR;
}

// Refused while headers are queued, so reset first and wait until they have come back. Called from
// another thread, it returns after the close callback has run; from the device's own callback, it
// returns before that.
MMRESULT closeDevice(WaveDevice* d) {
    if (!isLive(d))
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> g(d->mutex);
        if (!d->queue.empty())
            return WAVERR_STILLPLAYING;
        d->closeAsked = true;
        d->selfClose = d->thread.get_id() == std::this_thread::get_id();
        d->cv.notify_all();
    }
    // Counted before the device leaves the list, so liveDevices does not miss it in between.
    if (d->selfClose)
        ++g_exiting;
    forget(d);
    if (d->selfClose)
        return MMSYSERR_NOERROR;  // the thread ends after the running callback
    // Waits for the close callback, so the caller must not hold a lock that the callback needs.
    d->thread.join();
    delete d;
    return MMSYSERR_NOERROR;
}

}  // namespace

namespace vsound {

int liveDevices() {
    std::lock_guard<std::mutex> g(g_devicesMutex);
    return static_cast<int>(g_devices.size()) + g_exiting;
}

bool devicesSettled() {
    std::lock_guard<std::mutex> g(g_devicesMutex);
    if (g_exiting != 0)
        return false;
    for (WaveDevice* d : g_devices) {
        std::lock_guard<std::mutex> dl(d->mutex);
        // waitingForWork stays true from a notify until the thread wakes, so hasWork is asked as
        // well; otherwise a device with a fresh buffer would pass as idle.
        if (!(d->waitingForWork && !hasWork(*d)) && !d->stream->waitsForLater())
            return false;
    }
    return true;
}

}  // namespace vsound

MMRESULT waveInOpen(HWAVEIN* device, UINT, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
    return openDevice(true, device, format, callback, instance, flags);
}
MMRESULT waveInPrepareHeader(HWAVEIN d, WAVEHDR* h, UINT size) {
    return prepare(d, h, size);
}
MMRESULT waveInUnprepareHeader(HWAVEIN d, WAVEHDR* h, UINT size) {
    return unprepare(d, h, size);
}
MMRESULT waveInAddBuffer(HWAVEIN d, WAVEHDR* h, UINT size) {
    return enqueue(d, h, size, vsound::fake::Op::Add);
}
MMRESULT waveInStart(HWAVEIN d) {
    if (!isLive(d) || !d->capture)
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> g(d->mutex);
    // A second start while running must not restart the stream, as that would set the fake
    // device's recording back to offset 0. After a reset, started is false and the recording does
    // begin anew.
    if (!d->started)
        d->stream->start();
    d->started = true;
    d->cv.notify_all();
    return MMSYSERR_NOERROR;
}
MMRESULT waveInReset(HWAVEIN d) {
    return resetDevice(d);
}
MMRESULT waveInClose(HWAVEIN d) {
    return closeDevice(d);
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    return openDevice(false, device, format, callback, instance, flags);
}
MMRESULT waveOutPrepareHeader(HWAVEOUT d, WAVEHDR* h, UINT size) {
    return prepare(d, h, size);
}
MMRESULT waveOutUnprepareHeader(HWAVEOUT d, WAVEHDR* h, UINT size) {
    return unprepare(d, h, size);
}
// Uses its own Op, so tests can make playback writes fail apart from waveInAddBuffer.
MMRESULT waveOutWrite(HWAVEOUT d, WAVEHDR* h, UINT size) {
    return enqueue(d, h, size, vsound::fake::Op::Write);
}
MMRESULT waveOutReset(HWAVEOUT d) {
    return resetDevice(d);
}
MMRESULT waveOutClose(HWAVEOUT d) {
    return closeDevice(d);
}
