#include "client/addressbook/voice/SoundOut.h"

#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"

namespace {

// How long a destroyed player waits for its device to hand back its buffers.
const int64_t kDestroyWaitMs = 2000;

void freeBlock(void* block) {
    delete[] static_cast<char*>(block);
}

}  // namespace

CSoundOut::CSoundOut() = default;

CSoundOut::~CSoundOut() {
    Stop();
    if (!IsOpen())
        return;
    HWAVEOUT device = m_hWaveOut;
    if (device != nullptr)
        waveOutReset(device);
    std::unique_lock<std::mutex> lk(m_closeMutex);
    vplat::Clock& clock = vplat::clock();
    if (!clock.waitUntil(lk, m_closeCv, clock.tickMs() + kDestroyWaitMs,
                         [this] { return !m_bOpen; }))
        cpLog(LOG_ERR, "sound output did not close");
}

void CSoundOut::SetDataCallback(SoundDataCallback callback, void* context) {
    m_DataCallback = callback;
    m_Context = context;
}

bool CSoundOut::IsOpen() {
    std::lock_guard<std::mutex> g(m_closeMutex);
    return m_bOpen;
}

bool CSoundOut::Start(const WAVEFORMATEX* format) {
    if (m_bRunning || IsOpen() || m_DataCallback == nullptr || m_Context == nullptr)
        return false;
    if (format != nullptr)
        m_Format = *format;
    {
        std::lock_guard<std::mutex> g(m_closeMutex);
        m_bOpen = true;
    }
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &m_Format, reinterpret_cast<DWORD_PTR>(&waveOutProc),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        onClosed();
        return false;
    }
    m_hWaveOut = device;
    m_bRunning = true;
    // The count is raised before each write, so that the early buffers that
    // come back cannot see an empty device and close it under this loop.
    ++m_QueuedBuffers;
    bool queued = false;
    for (int i = 0; i < 3 && m_bRunning; ++i) {
        CBuffer buffer(BufferBytes(), false);
        if (buffer.ptr == nullptr)
            break;
        m_DataCallback(&buffer, m_Context);
        queued = AddOutputBufferToQueue(&buffer) || queued;
    }
    if (!queued)
        m_bRunning = false;
    --m_QueuedBuffers;
    closeIfDrained();
    return queued;
}

bool CSoundOut::AddOutputBufferToQueue(CBuffer* buffer) {
    auto* header = new WAVEHDR{};
    header->lpData = static_cast<char*>(buffer->ptr);
    header->dwBufferLength = buffer->ByteLen;
    HWAVEOUT device = m_hWaveOut;
    if (waveOutPrepareHeader(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        cpLog(LOG_INFO, "waveOutPrepareHeader Failed");
        freeBlock(header->lpData);
        delete header;
        return false;
    }
    ++m_QueuedBuffers;
    if (waveOutWrite(device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        cpLog(LOG_INFO, "waveOutWrite  ");
        --m_QueuedBuffers;
        waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
        freeBlock(header->lpData);
        delete header;
        return false;
    }
    return true;
}

void CSoundOut::waveOutProc(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* self = reinterpret_cast<CSoundOut*>(instance);
    if (msg == WOM_DONE)
        self->OnWOM_DONE(reinterpret_cast<WAVEHDR*>(param1));
    else if (msg == WOM_CLOSE)
        self->onClosed();
}

void CSoundOut::OnWOM_DONE(WAVEHDR* header) {
    HWAVEOUT device = m_hWaveOut;
    MMRESULT rc = waveOutUnprepareHeader(device, header, sizeof(WAVEHDR));
    if (rc != MMSYSERR_NOERROR)
        cpLog(LOG_ERR, "waveOutUnprepareHeader Failed:%d", int(rc));  // freed all the same
    --m_QueuedBuffers;
    if (rc == MMSYSERR_NOERROR && m_bRunning) {
        CBuffer buffer(header->lpData, header->dwBufferLength);
        m_DataCallback(&buffer, m_Context);
        if (buffer.ByteLen > 0) {
            bool requeued = AddOutputBufferToQueue(&buffer);
            delete header;
            if (requeued)
                return;
            m_bRunning = false;  // a buffer that cannot go out ends the playing
            closeIfDrained();
            return;
        }
        cpLog(LOG_INFO, "Stop");
        Stop();
    }
    freeBlock(header->lpData);
    delete header;
    closeIfDrained();
}

void CSoundOut::closeIfDrained() {
    if (m_QueuedBuffers != 0)
        return;
    // With no buffer out, nothing can come back to go on playing.
    m_bRunning = false;
    HWAVEOUT device = m_hWaveOut.exchange(nullptr);
    if (device == nullptr)
        return;
    cpLog(LOG_INFO, "Close wave");
    // Called on the device's own thread, the close takes effect once this
    // callback has returned; the close notice then marks the player idle.
    if (waveOutClose(device) != MMSYSERR_NOERROR) {
        cpLog(LOG_ERR, "waveOutClose failed");
        m_hWaveOut = device;
    }
}

void CSoundOut::onClosed() {
    std::lock_guard<std::mutex> g(m_closeMutex);
    m_bOpen = false;
    m_closeCv.notify_all();
}

void CSoundOut::Stop() {
    m_bRunning = false;
}
