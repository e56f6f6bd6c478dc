// Records the wave-in device through a ring of three buffers; each recorded
// buffer goes to the data callback on the device's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "client/addressbook/voice/SoundBase.h"
#include "foundation/core/ThreadIf.h"

class CSoundIn : public ThreadIf, public CSoundBase {
  public:
    CSoundIn();
    ~CSoundIn() override;

    virtual void Stop();
    virtual bool Start(const WAVEFORMATEX* format = nullptr);

    void SetDataCallback(SoundDataCallback callback, void* context);
    bool AddInputBufferToQueue();
    void OnWIM_DATA(WAVEHDR* header);

    bool IsRunning() const { return m_bRunning; }
    // Open, or closing with its close notice still to come.
    bool IsOpen();
    int QueuedBuffers() const { return m_QueuedBuffers; }

  protected:
    void body() override {}

  private:
    static void waveInProc(HWAVEIN device, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                           DWORD_PTR);
    void bufferBack(WAVEHDR* header);
    // Resets the device, waits (at most 500 ms on the clock) for its
    // buffers and closes it.
    void closeDevice();
    void closeIfDrained();
    void onClosed();

    SoundDataCallback m_DataCallback = nullptr;
    void* m_Context = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::atomic<HWAVEIN> m_hWaveIn{nullptr};
    std::atomic<int> m_QueuedBuffers{0};
    std::mutex m_backMutex;
    std::condition_variable m_backCv;
    bool m_bOpen = false;                          // from open until the close notice
    std::atomic<bool> m_bCloseWhenDrained{false};  // stopped from its own callback
};
