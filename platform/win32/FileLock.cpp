/*
 * Takes a whole-file lock with flock for the lifetime of a FileLock, and opens existing regular
 * files as stdio streams. Both refuse a link in the last step of the path through O_NOFOLLOW.
 */
#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

FileLock::FileLock(std::string_view systemPath) {
    const std::string os = osPath(systemPath);
    m_fd = ::open(os.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    // Blocks until the holder lets go; a signal that interrupts the wait only restarts it.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

// Closing the descriptor releases the lock; the lock file itself stays.
FileLock::~FileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FILE* openRegularFile(std::string_view systemPath, const char* mode) {
    const std::string os = osPath(systemPath);
    const bool writes =
        mode && (std::string_view(mode).find_first_of("wa+") != std::string_view::npos);
    // Not blocking: opening a FIFO for reading would wait for a writer.
    const int fd =
        ::open(os.c_str(), (writes ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st {};
    // Checked on the open descriptor, so the file examined is the very one the stream will use.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor, and fclose closes both.
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return f;
}

}  // namespace vplat
