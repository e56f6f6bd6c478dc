// Plays to the wave-out device through a ring of three buffers that the data
// callback fills on the device's thread; the device closes itself after the
// last buffer has played.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "client/addressbook/voice/SoundBase.h"
#include "foundation/core/ThreadIf.h"

class CSoundOut : public ThreadIf, public CSoundBase {
  public:
    CSoundOut();
    ~CSoundOut() override;

    virtual void Stop();
    virtual bool Start(const WAVEFORMATEX* format = nullptr);

    void SetDataCallback(SoundDataCallback callback, void* context);
    // Takes the buffer's block; false when it could not be queued (freed).
    bool AddOutputBufferToQueue(CBuffer* buffer);
    void OnWOM_DONE(WAVEHDR* header);

    bool IsRunning() const { return m_bRunning; }
    // Open, or closing with its close notice still to come.
    bool IsOpen();
    int QueuedBuffers() const { return m_QueuedBuffers; }

  protected:
    void body() override {}

  private:
    static void waveOutProc(HWAVEOUT device, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR);
    void closeIfDrained();
    void onClosed();

    SoundDataCallback m_DataCallback = nullptr;
    void* m_Context = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::atomic<HWAVEOUT> m_hWaveOut{nullptr};
    std::atomic<int> m_QueuedBuffers{0};
    std::mutex m_closeMutex;
    std::condition_variable m_closeCv;
    bool m_bOpen = false;  // from open until the device's close notice
};
