// The multimedia file calls over RIFF files: chunks are entered (descend)
// and left (ascend); a chunk made for writing gets its size, and its pad
// byte when odd, on ascending. Every size read is checked against the file.
#pragma once

#include "platform/sound/Wave.h"

using FOURCC = DWORD;
struct MmioFile;
using HMMIO = MmioFile*;

#define mmioFOURCC(a, b, c, d)                                               \
    ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | \
     ((DWORD)(BYTE)(d) << 24))

#define MMIO_READ 0x00000000u
#define MMIO_WRITE 0x00000001u
#define MMIO_READWRITE 0x00000002u
#define MMIO_EXCLUSIVE 0x00000010u
#define MMIO_CREATE 0x00001000u
#define MMIO_ALLOCBUF 0x00010000u

#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040
#define MMIO_CREATERIFF 0x0020
#define MMIO_CREATELIST 0x0040

#define MMIO_DIRTY 0x10000000u

#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTCLOSE (MMIOERR_BASE + 4)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTWRITE (MMIOERR_BASE + 6)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CANNOTEXPAND (MMIOERR_BASE + 8)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_INVALIDFILE (MMIOERR_BASE + 16)

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;

// Only the error field is used: it says why an open failed.
struct MMIOINFO {
    DWORD dwFlags;
    UINT wErrorRet;
};

HMMIO mmioOpen(LPSTR fileName, MMIOINFO* info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read or written; -1 on failure.
LONG mmioRead(HMMIO file, char* data, LONG length);
LONG mmioWrite(HMMIO file, const char* data, LONG length);
MMRESULT mmioCreateChunk(HMMIO file, MMCKINFO* chunk, UINT flags);
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);
