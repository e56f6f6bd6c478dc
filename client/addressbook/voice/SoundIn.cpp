/*
 * Records from the default wave input and hands each filled buffer to the data callback. Start
 * opens the device and queues three buffers; every returned buffer comes through waveInProc to
 * OnWIM_DATA, which delivers and requeues it while m_bRunning is set and frees it afterwards. Stop
 * clears that flag and resets the device so that the buffers come back, and the device is closed
 * once m_QueuedBuffers is 0. m_bOpen stays set until the driver reports the close, and m_backMutex
 * with m_backCv lets other threads wait for both.
 */
#include "client/addressbook/voice/SoundIn.h"

#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"

namespace {

// Upper limit for each wait on the driver, so a device that never answers cannot hang the caller.
const int64_t kStopWaitMs = 500;

// The recorder whose callback runs on this thread, if any.
thread_local const CSoundIn* t_inCallbackOf = nullptr;

void freeBuffer(WAVEHDR* header) {
    delete[] header->lpData;
    delete header;
}

}  // namespace

CSoundIn::CSoundIn() = default;

CSoundIn::~CSoundIn() {
    Stop();
    // The handle is still set if an earlier close failed, or if the recorder was stopped from its
    // own callback and has not drained yet.
    if (m_hWaveIn.load() != nullptr)
        closeDevice();
    std::unique_lock<std::mutex> lk(m_backMutex);
    vplat::Clock& clock = vplat::clock();
    // The driver's close message still uses this object, so destruction waits for it, within the
    // limit.
    if (!clock.waitUntil(lk, m_backCv, clock.tickMs() + kStopWaitMs, [this] { return !m_bOpen; }))
        cpLog(LOG_ERR, "sound input did not close");
}

void CSoundIn::SetDataCallback(SoundDataCallback callback, void* context) {
    m_DataCallback = callback;
    m_Context = context;
}

bool CSoundIn::IsOpen() {
    std::lock_guard<std::mutex> g(m_backMutex);
    return m_bOpen;
}

bool CSoundIn::Start(const WAVEFORMATEX* format) {
    // A callback and a non-null context must be set first. IsOpen also refuses a restart while the
    // previous device has not yet reported its close.
    if (m_bRunning || IsOpen() || m_DataCallback == nullptr || m_Context == nullptr)
        return false;
    if (format != nullptr)
        m_Format = *format;
    {
        std::lock_guard<std::mutex> g(m_backMutex);
        // Set before the open call, because the driver's messages may come on another thread;
        // onClosed takes it back if the open fails.
        m_bOpen = true;
    }
    m_bCloseWhenDrained = false;
    HWAVEIN device = nullptr;
    if (waveInOpen(&device, WAVE_MAPPER, &m_Format, reinterpret_cast<DWORD_PTR>(&waveInProc),
                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        onClosed();
        return false;
    }
    // Stored before the buffers are queued, since AddInputBufferToQueue and OnWIM_DATA take the
    // device from here.
    m_hWaveIn = device;
    // Set before the buffers go out, so that none comes back to a stopped
    // recorder and is freed.
    m_bRunning = true;
    // With several buffers queued, the device can go on filling one while another is in the
    // callback. In the default format each holds 1000 samples, 2000 bytes or about 45 ms.
    for (int i = 0; i < 3; ++i) AddInputBufferToQueue();
    if (waveInStart(device) != MMSYSERR_NOERROR) {
        // Cleared first, so that the buffers returned by the reset in closeDevice are freed
        // instead of queued again.
        m_bRunning = false;
        closeDevice();
        return false;
    }
    return true;
}

bool CSoundIn::AddInputBufferToQueue() {
    auto* header = new WAVEHDR{};
    header->lpData = new char[BufferBytes()]();
    header->dwBufferLength = BufferBytes();
    HWAVEIN device = m_hWaveIn;
    if (waveInPrepareHeader(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        cpLog(LOG_INFO, "waveInPrepareHeader failed");
        freeBuffer(header);
        return false;
    }
    // Counted before the device gets it, as it may come back on the device's thread before
    // waveInAddBuffer returns.
    ++m_QueuedBuffers;
    if (waveInAddBuffer(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        cpLog(LOG_INFO, "waveInAddBuffer failed");
        waveInUnprepareHeader(device, header, sizeof(WAVEHDR));
        bufferBack(header);
        return false;
    }
    return true;
}

void CSoundIn::waveInProc(HWAVEIN, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    cpLog(LOG_INFO, "waveInProc , msg=<%ld> ", long(msg));
    auto* self = reinterpret_cast<CSoundIn*>(instance);
    if (msg == WIM_OPEN)
        return;
    if (msg == WIM_DATA) {
        // Marks this thread for the length of the callback, so that a Stop called from inside it
        // knows not to wait.
        t_inCallbackOf = self;
        self->OnWIM_DATA(reinterpret_cast<WAVEHDR*>(param1));
        t_inCallbackOf = nullptr;
        return;
    }
    cpLog(LOG_INFO, "waveInProc default");
    if (msg == WIM_CLOSE)
        self->onClosed();
}

// Frees first and counts down second, so a count of 0 means that the memory is released too.
// Changing the count under the lock keeps a waiter in closeDevice from missing the wake-up.
void CSoundIn::bufferBack(WAVEHDR* header) {
    freeBuffer(header);
    std::lock_guard<std::mutex> g(m_backMutex);
    --m_QueuedBuffers;
    m_backCv.notify_all();
}

void CSoundIn::OnWIM_DATA(WAVEHDR* header) {
    HWAVEIN device = m_hWaveIn;
    if (waveInUnprepareHeader(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        // Counted as back all the same, so that the device can still close.
        cpLog(LOG_INFO, "waveInUnprepareHeader failed");
        bufferBack(header);
    } else if (!m_bRunning) {
        bufferBack(header);
    } else {
        // Wraps only the bytes actually recorded and does not own them; the data is valid only
        // during the callback.
        CBuffer buffer(header->lpData, header->dwBytesRecorded);
        m_DataCallback(&buffer, m_Context);
        header->dwBytesRecorded = 0;
        header->dwFlags = 0;
        // m_bRunning is read again because the callback itself may have called Stop, as CPipe does
        // after a failed write.
        if (!m_bRunning ||
            waveInPrepareHeader(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
            waveInAddBuffer(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            waveInUnprepareHeader(device, header, sizeof(WAVEHDR));
            bufferBack(header);
        }
    }
    closeIfDrained();
}

void CSoundIn::Stop() {
    // The exchange lets just one caller go on to close the device; later calls return at once.
    if (!m_bRunning.exchange(false))
        return;
    if (t_inCallbackOf == this) {
        // The device's own thread cannot wait for its buffers: they come
        // back after this callback, and the last one closes the device.
        m_bCloseWhenDrained = true;
        waveInReset(m_hWaveIn);
        return;
    }
    closeDevice();
}

void CSoundIn::closeIfDrained() {
    if (!m_bCloseWhenDrained || m_QueuedBuffers != 0)
        return;
    // Taking the handle out makes sure that only one caller closes it. If the close fails it is
    // put back, and the destructor tries again.
    HWAVEIN device = m_hWaveIn.exchange(nullptr);
    if (device != nullptr && waveInClose(device) != MMSYSERR_NOERROR) {
        cpLog(LOG_ERR, "waveInClose failed");
        m_hWaveIn = device;
    }
}

// Needs m_bRunning to be false already, or the reset buffers would be queued again. The wait gives
// them time to come back, because waveInClose refuses while buffers are outstanding. After a
// timeout the close is tried anyway, and on failure the handle is kept.
void CSoundIn::closeDevice() {
    HWAVEIN device = m_hWaveIn;
    if (waveInReset(device) != MMSYSERR_NOERROR) {
        cpLog(LOG_ERR, "waveInReset failed");
        return;
    }
    {
        std::unique_lock<std::mutex> lk(m_backMutex);
        vplat::Clock& clock = vplat::clock();
        clock.waitUntil(lk, m_backCv, clock.tickMs() + kStopWaitMs,
                        [this] { return m_QueuedBuffers == 0; });
    }
    MMRESULT rc = waveInClose(device);
    if (rc != MMSYSERR_NOERROR) {
        cpLog(LOG_ERR, "waveInClose failed:%d", int(rc));
        return;
    }
    m_hWaveIn = nullptr;
}

// Notifies with the lock held, so a waiting destructor cannot go on to destroy the mutex and
// condition before this call is done with them.
void CSoundIn::onClosed() {
    std::lock_guard<std::mutex> g(m_backMutex);
    m_bOpen = false;
    m_backCv.notify_all();
}
