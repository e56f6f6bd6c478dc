// A WAV file: PCM samples in the "data" chunk of a RIFF "WAVE" form.
#pragma once

#include <string>

#include "client/addressbook/voice/SoundBase.h"
#include "platform/sound/Mmio.h"

class CSoundFile : public CSoundBase {
  public:
    enum Mode { kClosed = 0, kReading = 1, kWriting = 2 };

    // The format is the one written by Create; Open reads the file's own.
    explicit CSoundFile(const std::string& fileName, const WAVEFORMATEX* format = nullptr);
    ~CSoundFile() override;
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    bool Create();
    bool Open();
    bool Write(CBuffer* buffer);
    bool Read(CBuffer* buffer);
    void Close();

    int GetMode() const { return m_Mode; }
    const std::string& GetFileName() const { return m_FileName; }

  private:
    bool openFail(const char* what);

    std::string m_FileName;
    HMMIO m_hFile = nullptr;
    MMCKINFO m_MMCKInfoParent{};
    MMCKINFO m_MMCKInfoChild{};
    int m_Mode = kClosed;
    DWORD m_DataLeft = 0;  // bytes of the data chunk not yet read
};
