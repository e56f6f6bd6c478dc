/*
 * Couples one CSoundFile to either the recorder or the player. Starting either direction first
 * stops both devices, then opens the file and starts its device; from there the data moves in the
 * static callbacks, which get the CPipe as their context. m_Mutex guards m_pFile between the
 * callers and the callbacks, and a null m_pFile means there is nothing to transfer.
 */
#include "client/addressbook/voice/Pipe.h"

#include "foundation/core/Log.h"

CPipe::CPipe() {
    m_SoundIn.SetDataCallback(&CPipe::WriteSoundDataToFile, this);
    m_SoundOut.SetDataCallback(&CPipe::ReadSoundDataFromFile, this);
}

CPipe::~CPipe() {
    stopAll();
}

void CPipe::OnEndOfPlayingFile() {
    cpLog(LOG_INFO, "CPipe::OnEndOfPlayingFile");
}

void CPipe::closeFile() {
    VLock lock(m_Mutex);
    m_pFile.reset();
}

void CPipe::stopAll() {
    // The devices are stopped without the lock: a stopping recorder waits for
    // its buffers, whose callback may be waiting for the lock.
    m_SoundIn.Stop();
    m_SoundOut.Stop();
    closeFile();
}

// The new file takes the recorder's current format, and the recorder is then started with that
// same format, so header and samples agree.
bool CPipe::StartRecordingFile(const std::string& path) {
    stopAll();
    VLock lock(m_Mutex);
    auto file = std::make_unique<CSoundFile>(path, &m_SoundIn.GetFormat());
    if (!file->Create())
        return false;
    m_pFile = std::move(file);
    // The lock is still held here, so a buffer that returns early waits in its callback until the
    // start has succeeded or the file is dropped.
    if (!m_SoundIn.Start(&m_pFile->GetFormat())) {
        m_pFile.reset();
        return false;
    }
    return true;
}

void CPipe::StopRecordingFile() {
    m_SoundIn.Stop();
    closeFile();
}

bool CPipe::StartPlayingFile(const std::string& path) {
    stopAll();
    VLock lock(m_Mutex);
    auto file = std::make_unique<CSoundFile>(path);
    if (!file->Open())
        return false;
    m_pFile = std::move(file);
    // Open has replaced the file object's format with the one stored in the file, so the device
    // plays at the file's own rate.
    if (!m_SoundOut.Start(&m_pFile->GetFormat())) {
        m_pFile.reset();
        return false;
    }
    return true;
}

void CPipe::StopPlayingFile() {
    m_SoundOut.Stop();
    closeFile();
}

void CPipe::WriteSoundDataToFile(CBuffer* buffer, void* context) {
    auto* self = static_cast<CPipe*>(context);
    VLock lock(self->m_Mutex);
    if (self->m_pFile == nullptr || self->m_pFile->GetMode() != CSoundFile::kWriting)
        return;
    if (self->m_pFile->Write(buffer))
        return;
    cpLog(LOG_ERR, "Unable to write to file");
    // What was written stays a valid file; the recorder stops without
    // waiting on this thread.
    self->m_pFile.reset();
    self->m_SoundIn.Stop();
}

void CPipe::ReadSoundDataFromFile(CBuffer* buffer, void* context) {
    auto* self = static_cast<CPipe*>(context);
    VLock lock(self->m_Mutex);
    if (self->m_pFile == nullptr || self->m_pFile->GetMode() != CSoundFile::kReading) {
        // Zero bytes tells the player that the data has ended.
        buffer->ByteLen = 0;
        return;
    }
    // A failed Read has already set ByteLen to 0. OnEndOfPlayingFile runs with m_Mutex held and
    // the file still open.
    if (!self->m_pFile->Read(buffer)) {
        self->OnEndOfPlayingFile();
        self->m_pFile.reset();
    }
}
