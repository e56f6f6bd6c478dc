/*
 * Replaces a file's contents by writing a hidden temporary beside it, syncing it to disk and
 * renaming it over the target, so that a reader opening the path finds the old bytes or the new
 * ones, not a mixture. The order matters: a rename before the sync could leave an empty file after
 * a crash. Failures up to the rename remove the temporary and leave the target alone.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

// The process's file creation mask, read without changing it (umask(2)
// would, for a moment, for every thread).
mode_t creationMask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0)
                return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
        return static_cast<mode_t>(022);
    }();
    return mask;
}

bool failWith(int e, const std::string& tempPath) {
    if (!tempPath.empty())
        ::unlink(tempPath.c_str());
    SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : win32ErrorFromErrno(e));
    return false;
}

bool flushFolder(const std::string& folder) {
    if (detail::fileStepFails())
        return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

}  // namespace

bool atomicWriteOsFile(const std::string& os, std::string_view bytes) {
    struct stat st {};
    const bool existed = ::stat(os.c_str(), &st) == 0;
    // The rename needs write access to the folder alone, so without this check a read-only file
    // would be replaced.
    if (existed && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)))
        return failWith(EACCES, {});
    const std::string folder = detail::parentFolder(os);
    const size_t slash = os.rfind('/');
    const std::string name = slash == std::string::npos ? os : os.substr(slash + 1);
    std::string temp = (folder == "/" ? std::string() : folder) + "/." + name + ".XXXXXX";
    if (detail::fileStepFails())
        return failWith(errno, {});
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return failWith(errno, {});
    // mkostemp creates with mode 0600, so the old file's permissions are carried over; a new file
    // under mask 022 gets 0644.
    const mode_t mode = existed ? (st.st_mode & 07777) : (0666 & ~creationMask());
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && !detail::fileStepFails() && detail::writeAll(fd, bytes.data(), bytes.size());
    ok = ok && !detail::fileStepFails() && ::fsync(fd) == 0;
    // Saved first, because close can overwrite errno.
    const int e = errno;
    ::close(fd);
    if (!ok)
        return failWith(e, temp);
    if (detail::fileStepFails() || ::rename(temp.c_str(), os.c_str()) != 0)
        return failWith(errno, temp);
    // The new contents are already in place here, so a failure is reported without undoing the
    // rename.
    if (!flushFolder(folder)) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool atomicWriteFile(std::string_view systemPath, std::string_view bytes) {
    return atomicWriteOsFile(osPath(systemPath), bytes);
}

}  // namespace vplat
