/*
 * Keeps a PCM format whose derived fields follow its basic ones, and a byte block that may or may
 * not own its memory. The setters go through Update; SetFormat takes all fields as given.
 */
#include "client/addressbook/voice/SoundBase.h"

#include <cstring>
#include <new>

CBuffer::CBuffer(DWORD size, bool autoDelete) : m_bAutoDelete(autoDelete) {
    // At least one byte is allocated, so with size 0 a null ptr still means failure.
    ptr = new (std::nothrow) char[size > 0 ? size : 1]();
    if (ptr != nullptr)
        ByteLen = size;
}

CBuffer::CBuffer(void* data, DWORD size) : ptr(data), ByteLen(size) {}

CBuffer::~CBuffer() {
    if (m_bAutoDelete)
        delete[] static_cast<char*>(ptr);
}

void CBuffer::Clear() {
    if (ptr != nullptr)
        std::memset(ptr, 0, ByteLen);
}

CSoundBase::CSoundBase() {
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.nChannels = 1;
    m_Format.nSamplesPerSec = 22050;
    m_Format.wBitsPerSample = 16;
    m_Format.cbSize = 0;
    Update();
}

// The defaults give 1 * 16 / 8 = 2 bytes per block and 22050 * 2 = 44100 bytes per second.
void CSoundBase::Update() {
    m_Format.nBlockAlign = static_cast<WORD>(m_Format.nChannels * m_Format.wBitsPerSample / 8);
    m_Format.nAvgBytesPerSec = m_Format.nSamplesPerSec * m_Format.nBlockAlign;
}

void CSoundBase::SetBitsPerSample(int bits) {
    m_Format.wBitsPerSample = static_cast<WORD>(bits);
    Update();
}

void CSoundBase::SetNumberOfChannels(int channels) {
    m_Format.nChannels = static_cast<WORD>(channels);
    Update();
}

void CSoundBase::SetSamplesPerSecond(int rate) {
    m_Format.nSamplesPerSec = static_cast<DWORD>(rate);
    Update();
}
