// A file handle of the kernel layer that closes itself, and the block copy
// the pack code shares.
#pragma once

#include <cstdint>

#include "platform/win32/Files.h"

class PackFile {
  public:
    PackFile() = default;
    // CreateFileA with the access and disposition given.
    PackFile(const char* path, DWORD access, DWORD disposition);
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_handle; }
    // -1 when it cannot be told.
    int64_t size() const;
    bool seek(int64_t position);
    bool flush() { return FlushFileBuffers(m_handle) != 0; }
    bool close();

  private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Adding copies in blocks of 4096 bytes; extraction in larger ones.
constexpr size_t kAddBlock = 4096;
constexpr size_t kExtractBlock = 65536;

// Copies from the source's position to the target's in blocks of the given
// size (at most kExtractBlock): at most limit bytes, or to the source's end
// when limit is -1. *copied is what was written. False when a read or write
// fails.
bool copyBlocks(PackFile& source, PackFile& target, int64_t limit, int64_t* copied,
                size_t blockSize = kAddBlock);
