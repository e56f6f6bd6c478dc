/*
 * Implements the platform's file handles on top of file descriptors. CreateFileA checks the
 * request, opens the descriptor and stores it in a FileObject behind a handle; the other calls
 * turn the handle back into that object through fileOf, or through fileFor where the access asked
 * for at opening matters. The file position lives in the descriptor, so reads, writes,
 * SetFilePointer and SetEndOfFile on one handle affect each other. Failures are reported through
 * the last error, translated from errno. openFile is separate and gives a C stream instead of a
 * handle.
 */
#include "platform/win32/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win32/FileUtil.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

// Owns the descriptor and remembers the access granted at opening, because the permission checks
// in fileFor answer from these flags and not from the system. The path is kept for the removal on
// close.
class FileObject : public KernelObject {
  public:
    FileObject(int fd, bool canRead, bool canWrite, std::string osPath, bool deleteOnClose)
        : fd(fd),
          canRead(canRead),
          canWrite(canWrite),
          osPath(std::move(osPath)),
          deleteOnClose(deleteOnClose) {}
    ~FileObject() override { closed(); }
    // Setting fd to -1 makes a second call do nothing, so the destructor can follow an earlier
    // closed() without closing a descriptor number that has since been reused. The name is removed
    // only after the close.
    void closed() override {
        if (fd < 0)
            return;
        ::close(fd);
        fd = -1;
        if (deleteOnClose)
            ::unlink(osPath.c_str());
    }

    int fd;
    const bool canRead;
    const bool canWrite;
    const std::string osPath;
    const bool deleteOnClose;
};

std::shared_ptr<FileObject> fileOf(HANDLE h) {
    std::shared_ptr<FileObject> f = findHandleAs<FileObject>(h);
    // An object whose descriptor is already closed counts as an invalid handle, just like a handle
    // of another kind.
    if (!f || f->fd < 0)
        SetLastError(ERROR_INVALID_HANDLE);
    return f && f->fd >= 0 ? f : nullptr;
}

// The file behind a handle when it was opened for writing (or reading);
// null with the last error set otherwise.
std::shared_ptr<FileObject> fileFor(HANDLE h, bool write) {
    std::shared_ptr<FileObject> f = fileOf(h);
    if (f && !(write ? f->canWrite : f->canRead)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return f;
}

// The same for a read or write, which clear their count first and have no
// overlapped form.
std::shared_ptr<FileObject> fileForTransfer(HANDLE h, bool write, LPDWORD count,
                                            LPOVERLAPPED overlapped) {
    if (count)
        *count = 0;
    if (overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return fileFor(h, write);
}

void setOpenError(int e, const std::string& os) {
    // ENOENT alone does not say whether the file or its folder is missing, so notFoundError looks
    // at the folder. Other codes are translated directly.
    SetLastError(e == ENOENT ? detail::notFoundError(os) : win32ErrorFromErrno(e));
}

}  // namespace

FILE* openFile(std::string_view systemPath, const char* mode) {
    if (!mode) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string m;
    bool writes = false;
    for (const char* p = mode; *p; ++p) {
        if (*p == ',')
            break;  // ",ccs=..." of the platform's library
        // These letters are dropped because the C library here would not give them the platform's
        // meaning: "rt" becomes "r", and "w+b" stays as it is.
        if (*p == 't' || *p == 'c' || *p == 'n' || *p == 'N' || *p == 'S' || *p == 'R' ||
            *p == 'T' || *p == 'D')
            continue;
        writes = writes || *p == 'w' || *p == 'a' || *p == '+';
        m += *p;
    }
    // The letter for close-on-exec, so that a started program does not inherit the stream. "rb" is
    // opened as "rbe".
    m += 'e';
    const std::string os = osPath(systemPath);
    // Must come before fopen: a privileged process would be let through, and a 'w' mode would
    // empty the file at once.
    if (writes && detail::isReadOnlyFile(os)) {
        errno = EACCES;
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    FILE* f = std::fopen(os.c_str(), m.c_str());
    if (!f) {
        // setOpenError may call stat, which can change errno, so the value is saved and put back
        // for the caller.
        const int e = errno;
        setOpenError(e, os);
        errno = e;
    }
    return f;
}

}  // namespace vplat

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
    if (!name || !*name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool canRead = (access & GENERIC_READ) != 0;
    const bool canWrite = (access & GENERIC_WRITE) != 0;
    // Access with neither bit still opens for reading, since a descriptor needs some mode. Both
    // flags stay false, so ReadFile and WriteFile are refused while GetFileSize works.
    int flags = O_CLOEXEC | (canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY);
    bool truncate = false;
    switch (disposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT;
            truncate = true;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            if (!canWrite) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            truncate = true;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    const std::string os = vplat::osPath(name);
    struct stat st {};
    // Looked up before the open, because a successful open with O_CREAT does not tell whether the
    // file was already there, and the final last error depends on it.
    const bool existed = ::stat(os.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // CREATE_NEW is left out so that an existing read-only file reaches the open, fails there with
    // EEXIST and is reported as ERROR_FILE_EXISTS.
    if (existed && disposition != CREATE_NEW && (canWrite || truncate) && !(st.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // O_TRUNC has no defined effect on a descriptor opened only for reading. CREATE_ALWAYS without
    // write access is therefore emptied by path after the open.
    if (truncate && canWrite)
        flags |= O_TRUNC;
    // The mode matters only when the open creates the file, and the process's umask still applies.
    // With 0444 the new descriptor can be written even though later opens for writing are refused.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = ::open(os.c_str(), flags, mode);
    if (fd < 0) {
        const int e = errno;
        if (e == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            vplat::setOpenError(e, os);
        return INVALID_HANDLE_VALUE;
    }
    if (truncate && !canWrite && ::truncate(os.c_str(), 0) != 0) {
        const int e = errno;
        ::close(fd);
        vplat::setLastErrorFromErrno(e);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<vplat::FileObject>(
        fd, canRead, canWrite, os, (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0);
    HANDLE h = vplat::addHandle(std::move(file));
    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // Set last, after addHandle, so that success also leaves a definite value: CREATE_ALWAYS on an
    // existing file gives ERROR_ALREADY_EXISTS, OPEN_EXISTING gives ERROR_SUCCESS.
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
    auto f = vplat::fileForTransfer(h, false, read, overlapped);
    if (!f)
        return FALSE;
    char* p = static_cast<char*>(buffer);
    DWORD done = 0;
    // One read may return less than asked, so it repeats until the buffer is full or the file
    // ends. Asking for 4096 bytes of a 100-byte file reads 100, then 0, and returns TRUE with a
    // count of 100.
    while (done < toRead) {
        const ssize_t n = ::read(f->fd, p + done, toRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            vplat::setLastErrorFromErrno(errno);
            if (read)
                *read = done;
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
    auto f = vplat::fileForTransfer(h, true, written, overlapped);
    if (!f)
        return FALSE;
    // The simulated failure comes first, so such a step writes nothing; it sets errno just as
    // writeAll does, and one branch handles both. The count then stays at the 0 set by
    // fileForTransfer.
    if (vplat::detail::fileStepFails() || !vplat::detail::writeAll(f->fd, buffer, toWrite)) {
        vplat::setLastErrorFromErrno(errno);
        return FALSE;
    }
    if (written)
        *written = toWrite;
    return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
    auto f = vplat::fileOf(h);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // With a high part the two halves form one signed 64-bit distance: high -1 and low -10 give
    // -10, but high 0 and low -10 give 4294967286. The casts to uint32_t keep the sign of the low
    // half out of the high one. Without a high part, distance is signed by itself.
    int64_t offset = distanceHigh
                         ? static_cast<int64_t>(
                               (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                               static_cast<uint32_t>(distance))
                         : static_cast<int64_t>(distance);
    int whence;
    switch (method) {
        case FILE_BEGIN:
            whence = SEEK_SET;
            break;
        case FILE_CURRENT:
            whence = SEEK_CUR;
            break;
        case FILE_END:
            whence = SEEK_END;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
    }
    // Turned into an absolute start so that a target before the file can be recognised:
    // FILE_CURRENT at position 5 with distance -10 gives -5 and ERROR_NEGATIVE_SEEK.
    const off_t base = whence == SEEK_SET ? 0 : ::lseek(f->fd, 0, whence);
    if (base < 0 || base + offset < 0) {
        SetLastError(base < 0 ? vplat::win32ErrorFromErrno(errno) : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t pos = ::lseek(f->fd, base + offset, SEEK_SET);
    if (pos < 0) {
        vplat::setLastErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (!distanceHigh && pos > 0xFFFFFFFFll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    const DWORD low = static_cast<DWORD>(static_cast<uint64_t>(pos) & 0xFFFFFFFFu);
    // Position 4294967295 has the same low half as the failure value. Clearing the last error lets
    // the caller tell this success from a failure.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(NO_ERROR);
    return low;
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh) {
    auto f = vplat::fileOf(h);
    if (!f)
        return INVALID_FILE_SIZE;
    struct stat st {};
    if (::fstat(f->fd, &st) != 0) {
        vplat::setLastErrorFromErrno(errno);
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    // A size of 5368709120 gives high 1 and low 1073741824. As in SetFilePointer, a low half equal
    // to the failure value needs a cleared last error.
    const DWORD low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    if (low == INVALID_FILE_SIZE)
        SetLastError(NO_ERROR);
    return low;
}

BOOL FlushFileBuffers(HANDLE h) {
    auto f = vplat::fileFor(h, true);
    if (!f)
        return FALSE;
    if (vplat::detail::fileStepFails() || ::fsync(f->fd) != 0) {
        vplat::setLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL SetEndOfFile(HANDLE h) {
    auto f = vplat::fileFor(h, true);
    if (!f)
        return FALSE;
    // The current position becomes the size and does not move: at 100, a 40-byte file grows by 60
    // zero bytes and a longer one is cut.
    const off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
        vplat::setLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
