// The pack code's file handle and block copy.
#include "client/mailbox/store/PackFile.h"

#include <algorithm>

#include "platform/win32/LastError.h"

// Others may open the file for reading while this handle lives, but not for writing, deleting or
// renaming.
PackFile::PackFile(const char* path, DWORD access, DWORD disposition)
    : m_handle(CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {}

PackFile::~PackFile() {
    close();
}

bool PackFile::close() {
    if (!isOpen())
        return true;
    const bool closed = CloseHandle(m_handle) != 0;
    // Cleared even when CloseHandle fails, so the destructor does not close the same handle again;
    // a later close gives true.
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
}

int64_t PackFile::size() const {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(m_handle, &high);
    // 0xFFFFFFFF is also a valid low half, so only the last error, cleared beforehand, tells a
    // failure from a size.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return -1;
    return int64_t(high) << 32 | low;
}

bool PackFile::seek(int64_t position) {
    // The position is passed in two halves: 2^32 + 5 becomes high 1 and low 5.
    LONG high = static_cast<LONG>(position >> 32);
    SetLastError(NO_ERROR);
    const DWORD low =
        SetFilePointer(m_handle, static_cast<LONG>(position & 0xffffffff), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool copyBlocks(PackFile& source, PackFile& target, int64_t limit, int64_t* copied,
                size_t blockSize) {
    // Static to keep 64 KB off the stack, and one per thread so that parallel copies do not share
    // it.
    static thread_local char block[kExtractBlock];
    const size_t size = std::min(blockSize, sizeof block);
    *copied = 0;
    while (limit < 0 || *copied < limit) {
        const DWORD want =
            limit < 0 ? static_cast<DWORD>(size)
                      : static_cast<DWORD>(std::min<int64_t>(int64_t(size), limit - *copied));
        DWORD got = 0;
        if (!ReadFile(source.handle(), block, want, &got, nullptr))
            return false;
        // The source's end is not a failure, even below the limit; a caller that needs an exact
        // length must compare *copied.
        if (got == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(target.handle(), block, got, &written, nullptr) || written != got)
            return false;
        *copied += got;
    }
    return true;
}
