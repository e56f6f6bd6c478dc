// The wave format the sound classes share, and the byte block their data
// callbacks exchange.
#pragma once

#include "platform/sound/Wave.h"

class CBuffer {
  public:
    // Allocates size bytes (zeroed); an allocation that fails leaves the
    // buffer empty. The memory is freed with the buffer only when owned.
    CBuffer(DWORD size, bool autoDelete);
    // Wraps the caller's memory without owning it.
    CBuffer(void* data, DWORD size);
    ~CBuffer();
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    void Clear();

    void* ptr = nullptr;
    DWORD ByteLen = 0;

  private:
    bool m_bAutoDelete = false;
};

// A data callback: the input's gets each recorded buffer; the output's fills
// the buffer and sets ByteLen to the bytes it gave, 0 at the end of the data.
using SoundDataCallback = void (*)(CBuffer* buffer, void* context);

class CSoundBase {
  public:
    CSoundBase();
    virtual ~CSoundBase() = default;

    void SetBitsPerSample(int bits);
    int GetBitsPerSample() const { return m_Format.wBitsPerSample; }
    void SetNumberOfChannels(int channels);
    int GetNumberOfChannels() const { return m_Format.nChannels; }
    void SetSamplesPerSecond(int rate);
    int GetSamplesPerSecond() const { return static_cast<int>(m_Format.nSamplesPerSec); }
    int GetBufferSize() const { return m_BufferSize; }

    void SetFormat(const WAVEFORMATEX& format) { m_Format = format; }
    const WAVEFORMATEX& GetFormat() const { return m_Format; }
    // Bytes of one device buffer: block align × buffer length.
    DWORD BufferBytes() const { return DWORD(m_Format.nBlockAlign) * DWORD(m_BufferSize); }

  protected:
    void Update();

    WAVEFORMATEX m_Format{};
    int m_BufferSize = 1000;  // samples
};
