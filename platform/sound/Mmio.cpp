/*
 * Reads and writes RIFF chunks on top of a stdio stream, whose file position is the only record of
 * where the caller stands. To write, a chunk is created with a size of zero, filled, and ascended
 * from, which goes back to store the real size. To read, descending searches forward from the
 * current position for a matching chunk and ascending jumps past it. Nested chunks have to be
 * ascended from the inside out, since each size is measured from the position at that moment.
 */
#include "platform/sound/Mmio.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/sound/FakeSound.h"

struct MmioFile {
    FILE* file = nullptr;
    bool writing = false;
};

namespace {

const FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
const FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');

// Flushes first, so bytes still in the stream's buffer count towards the size.
long fileSize(FILE* f) {
    struct stat st {};
    fflush(f);
    return fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Leaves the position at the chunk's data. The four size bytes are copied as they are, which fits
// RIFF's little-endian order on a little-endian machine.
bool readHeader(MmioFile* m, MMCKINFO* ck) {
    BYTE h[8];
    if (fread(h, 1, 8, m->file) != 8)
        return false;
    std::memcpy(&ck->ckid, h, 4);
    std::memcpy(&ck->cksize, h + 4, 4);
    ck->dwDataOffset = static_cast<DWORD>(ftell(m->file));
    ck->fccType = 0;
    ck->dwFlags = 0;
    return true;
}

bool writeDword(FILE* f, DWORD v) {
    return fwrite(&v, 1, 4, f) == 4;
}

// The chunk must lie within the file and within its parent.
bool fits(const MMCKINFO& ck, long size, const MMCKINFO* parent) {
    // Added in 64 bits, since a damaged size could wrap in 32: offset 20 plus 0xFFFFFFFF would
    // come out as 19 and seem to fit.
    uint64_t end = uint64_t(ck.dwDataOffset) + ck.cksize;
    if (end > uint64_t(size))
        return false;
    return parent == nullptr || end <= uint64_t(parent->dwDataOffset) + parent->cksize;
}

bool isContainer(FOURCC id) {
    return id == kRiff || id == kList;
}

}  // namespace

HMMIO mmioOpen(LPSTR fileName, MMIOINFO* info, DWORD flags) {
    bool create = (flags & MMIO_CREATE) != 0;
    bool writing = (flags & (MMIO_WRITE | MMIO_READWRITE)) != 0;
    FILE* f = fileName == nullptr ? nullptr
                                  : fopen(fileName, create    ? "w+b"
                                                    : writing ? "r+b"
                                                              : "rb");
    // LOCK_NB makes a file locked elsewhere fail at once instead of waiting. The lock goes when
    // the file is closed.
    if (f != nullptr && (flags & MMIO_EXCLUSIVE) && flock(fileno(f), LOCK_EX | LOCK_NB) != 0) {
        fclose(f);
        f = nullptr;
    }
    if (f == nullptr) {
        if (info != nullptr)
            info->wErrorRet = create ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    // setvbuf has to come before the first read or write on the stream.
    if (flags & MMIO_ALLOCBUF)
        setvbuf(f, nullptr, _IOFBF, 8192);
    auto* m = new MmioFile;
    m->file = f;
    m->writing = writing || create;
    return m;
}

// The handle is gone even when this reports an error. Closing writes out buffered data, so a full
// disk may first show here.
MMRESULT mmioClose(HMMIO m, UINT) {
    if (m == nullptr)
        return MMSYSERR_INVALHANDLE;
    bool ok = fclose(m->file) == 0;
    delete m;
    return ok ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

// A short count means the end of the file was reached; at the end it is 0.
LONG mmioRead(HMMIO m, char* data, LONG length) {
    if (m == nullptr || length < 0)
        return -1;
    size_t n = fread(data, 1, static_cast<size_t>(length), m->file);
    return ferror(m->file) ? -1 : static_cast<LONG>(n);
}

LONG mmioWrite(HMMIO m, const char* data, LONG length) {
    if (m == nullptr || length < 0 || !m->writing)
        return -1;
    if (vsound::fake::shouldFail(vsound::fake::Op::MmioWrite))
        return -1;
    size_t n = fwrite(data, 1, static_cast<size_t>(length), m->file);
    return n == static_cast<size_t>(length) ? length : -1;
}

// The caller fills in ckid for a plain chunk, or fccType for a RIFF or LIST. A RIFF at the start
// of a file puts its id at 0, a zero size at 4 and its type at 8; dwDataOffset is 8, so the type
// counts as part of the data.
MMRESULT mmioCreateChunk(HMMIO m, MMCKINFO* ck, UINT flags) {
    if (m == nullptr || ck == nullptr || !m->writing)
        return MMSYSERR_INVALPARAM;
    if (flags & MMIO_CREATERIFF)
        ck->ckid = kRiff;
    else if (flags & MMIO_CREATELIST)
        ck->ckid = kList;
    bool container = (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0;
    if (vsound::fake::shouldFail(vsound::fake::Op::MmioWrite) || !writeDword(m->file, ck->ckid) ||
        !writeDword(m->file, 0))
        return MMIOERR_CANNOTWRITE;
    ck->dwDataOffset = static_cast<DWORD>(ftell(m->file));
    ck->cksize = 0;
    ck->dwFlags = MMIO_DIRTY;
    if (container && !writeDword(m->file, ck->fccType))
        return MMIOERR_CANNOTWRITE;
    return MMSYSERR_NOERROR;
}

// What to look for is taken from *ck, which is overwritten on a match and left alone otherwise. A
// failed search still moves the file position, so seek or ascend before searching again.
MMRESULT mmioDescend(HMMIO m, MMCKINFO* ck, const MMCKINFO* parent, UINT flags) {
    if (m == nullptr || ck == nullptr)
        return MMSYSERR_INVALPARAM;
    long size = fileSize(m->file);
    FOURCC wantId = ck->ckid, wantType = ck->fccType;
    if (flags & MMIO_FINDRIFF)
        wantId = kRiff;
    else if (flags & MMIO_FINDLIST)
        wantId = kList;
    bool find = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST | MMIO_FINDCHUNK)) != 0;
    for (;;) {
        // Stops when the parent has no room left for another 8-byte header, so the search does not
        // stray into the parent's siblings.
        if (parent != nullptr &&
            uint64_t(ftell(m->file)) + 8 > uint64_t(parent->dwDataOffset) + parent->cksize)
            return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found{};
        if (!readHeader(m, &found) || !fits(found, size, parent))
            return MMIOERR_CHUNKNOTFOUND;
        if (isContainer(found.ckid)) {
            if (found.cksize < 4 || fread(&found.fccType, 1, 4, m->file) != 4)
                return MMIOERR_CHUNKNOTFOUND;
        }
        // Without a find flag the next chunk is taken whatever it is; MMIO_FINDCHUNK compares the
        // id alone.
        bool match =
            !find || (found.ckid == wantId &&
                      (!(flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) || found.fccType == wantType));
        if (match) {
            *ck = found;
            return MMSYSERR_NOERROR;
        }
        // Chunks start on even offsets: data at 20 with size 5 puts the next header at 26.
        long next = long(found.dwDataOffset) + long(found.cksize) + long(found.cksize & 1);
        if (fseek(m->file, next, SEEK_SET) != 0)
            return MMIOERR_CHUNKNOTFOUND;
    }
}

MMRESULT mmioAscend(HMMIO m, MMCKINFO* ck, UINT) {
    if (m == nullptr || ck == nullptr)
        return MMSYSERR_INVALPARAM;
    // The position must be at the end of the chunk's data. With data at 20 and the position at 25,
    // size 5 is stored at 16, a pad byte goes to 25 and writing goes on at 26. The pad is not in
    // this chunk's size but does count in its parent's.
    if (ck->dwFlags & MMIO_DIRTY) {
        long end = ftell(m->file);
        DWORD size = static_cast<DWORD>(end - long(ck->dwDataOffset));
        if (fseek(m->file, long(ck->dwDataOffset) - 4, SEEK_SET) != 0 ||
            !writeDword(m->file, size) || fseek(m->file, end, SEEK_SET) != 0)
            return MMIOERR_CANNOTSEEK;
        if ((size & 1) && fputc(0, m->file) == EOF)
            return MMIOERR_CANNOTWRITE;
        ck->cksize = size;
        ck->dwFlags &= ~MMIO_DIRTY;
        return MMSYSERR_NOERROR;
    }
    long next = long(ck->dwDataOffset) + long(ck->cksize) + long(ck->cksize & 1);
    return fseek(m->file, next, SEEK_SET) == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}
