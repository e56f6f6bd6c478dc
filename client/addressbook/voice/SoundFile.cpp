/*
 * Writes and reads WAV files through the Windows mmio functions. Create lays down the RIFF header
 * and the format and leaves the data chunk open for Write; Open walks the same chunks and leaves
 * the position at the first sample for Read. m_Mode decides which of the two is accepted. A
 * written file gets its final sizes only in Close, which the destructor also calls, so the object
 * must be closed or destroyed before the file is complete.
 */
#include "client/addressbook/voice/SoundFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/core/Log.h"

namespace {

// The fields from wFormatTag through cbSize as laid out below: 2 + 2 + 4 + 4 + 2 + 2 + 2 bytes.
const DWORD kFormatBytes = 18;

// RIFF numbers are little-endian: 0x1234 is stored as 34 12.
void putWord(BYTE* at, WORD v) {
    at[0] = BYTE(v);
    at[1] = BYTE(v >> 8);
}

void putDword(BYTE* at, DWORD v) {
    putWord(at, WORD(v));
    putWord(at + 2, WORD(v >> 16));
}

WORD getWord(const BYTE* at) {
    return WORD(at[0] | (at[1] << 8));
}

DWORD getDword(const BYTE* at) {
    return DWORD(getWord(at)) | (DWORD(getWord(at + 2)) << 16);
}

// Places the fields at fixed offsets, so the bytes in the file do not depend on how the compiler
// pads the structure. PCM has cbSize 0 and so gives exactly 18 bytes.
std::vector<BYTE> formatBytes(const WAVEFORMATEX& f) {
    std::vector<BYTE> b(kFormatBytes + f.cbSize, 0);
    putWord(&b[0], f.wFormatTag);
    putWord(&b[2], f.nChannels);
    putDword(&b[4], f.nSamplesPerSec);
    putDword(&b[8], f.nAvgBytesPerSec);
    putWord(&b[12], f.nBlockAlign);
    putWord(&b[14], f.wBitsPerSample);
    putWord(&b[16], f.cbSize);
    return b;
}

WAVEFORMATEX parseFormat(const BYTE* b) {
    WAVEFORMATEX f{};
    f.wFormatTag = getWord(b);
    f.nChannels = getWord(b + 2);
    f.nSamplesPerSec = getDword(b + 4);
    f.nAvgBytesPerSec = getDword(b + 8);
    f.nBlockAlign = getWord(b + 12);
    f.wBitsPerSample = getWord(b + 14);
    f.cbSize = getWord(b + 16);
    return f;
}

}  // namespace

// Without a format the object keeps the defaults of CSoundBase.
CSoundFile::CSoundFile(const std::string& fileName, const WAVEFORMATEX* format)
    : m_FileName(fileName) {
    if (format != nullptr)
        m_Format = *format;
}

CSoundFile::~CSoundFile() {
    Close();
}

// Replaces an existing file of that name. On failure nothing stays open and the mode remains
// kClosed.
bool CSoundFile::Create() {
    Close();
    m_hFile = mmioOpen(m_FileName.data(), nullptr,
                       MMIO_CREATE | MMIO_WRITE | MMIO_EXCLUSIVE | MMIO_ALLOCBUF);
    if (m_hFile == nullptr)
        return false;
    m_MMCKInfoParent = {};
    m_MMCKInfoParent.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    m_MMCKInfoChild = {};
    m_MMCKInfoChild.ckid = mmioFOURCC('f', 'm', 't', ' ');
    std::vector<BYTE> fmt = formatBytes(m_Format);
    // The chain stops at the first failing step. Ascending out of the format chunk completes it,
    // so that the data chunk can follow beside it and not inside it.
    bool ok = mmioCreateChunk(m_hFile, &m_MMCKInfoParent, MMIO_CREATERIFF) == MMSYSERR_NOERROR &&
              mmioCreateChunk(m_hFile, &m_MMCKInfoChild, 0) == MMSYSERR_NOERROR &&
              mmioWrite(m_hFile, reinterpret_cast<const char*>(fmt.data()), LONG(fmt.size())) ==
                  LONG(fmt.size()) &&
              mmioAscend(m_hFile, &m_MMCKInfoChild, 0) == MMSYSERR_NOERROR;
    if (ok) {
        // This chunk is left open on purpose: Write appends to it, and Close needs the same two
        // chunk records to fill in the sizes.
        m_MMCKInfoChild = {};
        m_MMCKInfoChild.ckid = mmioFOURCC('d', 'a', 't', 'a');
        ok = mmioCreateChunk(m_hFile, &m_MMCKInfoChild, 0) == MMSYSERR_NOERROR;
    }
    if (!ok) {
        cpLog(LOG_ERR, "cannot create sound file %s", m_FileName.c_str());
        mmioClose(m_hFile, 0);
        m_hFile = nullptr;
        return false;
    }
    m_Mode = kWriting;
    return true;
}

// Shared way out for Open once the file handle exists; it always returns false so that callers can
// return its result.
bool CSoundFile::openFail(const char* what) {
    cpLog(LOG_ERR, "%s", what);
    mmioClose(m_hFile, 0);
    m_hFile = nullptr;
    m_Mode = kClosed;
    return false;
}

bool CSoundFile::Open() {
    Close();
    m_hFile = mmioOpen(m_FileName.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (m_hFile == nullptr)
        return false;
    m_MMCKInfoParent = {};
    m_MMCKInfoParent.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(m_hFile, &m_MMCKInfoParent, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return openFail("Error ascending in File");
    m_MMCKInfoChild = {};
    m_MMCKInfoChild.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // The search is confined to the RIFF form found above and skips other chunks on the way.
    if (mmioDescend(m_hFile, &m_MMCKInfoChild, &m_MMCKInfoParent, MMIO_FINDCHUNK) !=
        MMSYSERR_NOERROR)
        return openFail("Error ascending in File");
    BYTE fmt[kFormatBytes] = {};
    // Older PCM files have a format chunk of 16 bytes without cbSize. Then only 16 are read, and
    // the zeroed array makes cbSize 0. Of a longer chunk the first 18 are taken, and the ascend
    // skips the rest.
    LONG want = LONG(std::min<DWORD>(m_MMCKInfoChild.cksize, kFormatBytes));
    if (mmioRead(m_hFile, reinterpret_cast<char*>(fmt), want) != want ||
        mmioAscend(m_hFile, &m_MMCKInfoChild, 0) != MMSYSERR_NOERROR)
        return openFail("Error ascending in File");
    m_Format = parseFormat(fmt);
    m_MMCKInfoChild = {};
    m_MMCKInfoChild.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(m_hFile, &m_MMCKInfoChild, &m_MMCKInfoParent, MMIO_FINDCHUNK) !=
        MMSYSERR_NOERROR)
        return openFail("error reading data chunk");
    m_DataLeft = m_MMCKInfoChild.cksize;
    m_Mode = kReading;
    return true;
}

bool CSoundFile::Write(CBuffer* buffer) {
    if (m_Mode != kWriting || buffer == nullptr)
        return false;
    LONG n = LONG(buffer->ByteLen);
    // A short write counts as failure.
    return mmioWrite(m_hFile, static_cast<const char*>(buffer->ptr), n) == n;
}

// Gives at most ByteLen bytes and sets ByteLen to what was read. With 2500 bytes left and a
// 2000-byte buffer, the calls yield 2000, then 500, then false with 0. An mmio read error ends the
// same way as the end of the data.
bool CSoundFile::Read(CBuffer* buffer) {
    if (m_Mode != kReading || buffer == nullptr)
        return false;
    // Bounded by the data chunk, so that chunks stored after it are not played as sound.
    LONG want = LONG(std::min<DWORD>(buffer->ByteLen, m_DataLeft));
    LONG got = want > 0 ? mmioRead(m_hFile, static_cast<char*>(buffer->ptr), want) : 0;
    if (got <= 0) {
        buffer->ByteLen = 0;
        return false;
    }
    m_DataLeft -= DWORD(got);
    buffer->ByteLen = DWORD(got);
    return true;
}

// Does nothing when no file is open, so repeated calls and the one in the destructor do no harm.
void CSoundFile::Close() {
    if (m_hFile == nullptr)
        return;
    if (m_Mode == kWriting) {
        // The inner chunk is finished first, since the size of the RIFF form covers the data
        // chunk. Ascending is what writes the real sizes into the headers.
        if (mmioAscend(m_hFile, &m_MMCKInfoChild, 0) != MMSYSERR_NOERROR ||
            mmioAscend(m_hFile, &m_MMCKInfoParent, 0) != MMSYSERR_NOERROR)
            cpLog(LOG_ERR, "cannot write the sizes of %s", m_FileName.c_str());
    }
    if (mmioClose(m_hFile, 0) != MMSYSERR_NOERROR)
        cpLog(LOG_ERR, "cannot close sound file %s", m_FileName.c_str());
    m_hFile = nullptr;
    m_Mode = kClosed;
}
