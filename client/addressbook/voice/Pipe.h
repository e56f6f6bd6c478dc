// Joins a WAV file to a sound device: plays a file or records into a new one,
// one direction at a time.
#pragma once

#include <memory>
#include <string>

#include "client/addressbook/voice/SoundFile.h"
#include "client/addressbook/voice/SoundIn.h"
#include "client/addressbook/voice/SoundOut.h"
#include "foundation/core/VMutex.h"

class CPipe {
  public:
    CPipe();
    virtual ~CPipe();
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;

    virtual void OnEndOfPlayingFile();

    bool StartRecordingFile(const std::string& path);
    void StopRecordingFile();
    bool StartPlayingFile(const std::string& path);
    void StopPlayingFile();

    static void WriteSoundDataToFile(CBuffer* buffer, void* context);
    static void ReadSoundDataFromFile(CBuffer* buffer, void* context);

    bool IsRecording() const { return m_SoundIn.IsRunning(); }
    bool IsPlaying() const { return m_SoundOut.IsRunning(); }

  private:
    // Ends whatever runs and closes its file.
    void stopAll();
    void closeFile();

    VMutex m_Mutex;
    CSoundOut m_SoundOut;
    CSoundIn m_SoundIn;
    std::unique_ptr<CSoundFile> m_pFile;
};
