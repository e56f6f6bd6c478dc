/*
 * Carries out the platform's file and folder calls with POSIX ones. Names passed in are checked
 * for null or empty and converted by osPath, and failures are turned into a last error, mostly
 * through fail and failErrno. The owner's write bit plays the part of the read-only attribute,
 * which deleting, copying and replacing have to test for themselves. Moves go through MoveFileExA,
 * which tries a rename first and uses copyOsFile, the code behind CopyFileA, when the target lies
 * on another file system.
 */
#include "platform/win32/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/win32/FileUtil.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace {

using vplat::detail::notFoundError;

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// ENOENT is the one error whose code depends on the path, so os must be the path that the failing
// call used.
BOOL failErrno(int e, const std::string& os) {
    return fail(e == ENOENT ? notFoundError(os) : vplat::win32ErrorFromErrno(e));
}

bool valid(LPCSTR name) {
    return name && *name;
}

// Device and inode together identify a file, so two hard links or two spellings of one path count
// as the same.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies an existing regular file; the target is created or truncated.
BOOL copyOsFile(const std::string& from, const std::string& to, bool failIfExists) {
    struct stat src {};
    if (::stat(from.c_str(), &src) != 0)
        return failErrno(errno, from);
    // Regular files only: opening a FIFO for reading would wait for a writer.
    if (!S_ISREG(src.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    struct stat dst {};
    if (::stat(to.c_str(), &dst) == 0) {
        if (failIfExists)
            return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR))
            return fail(ERROR_ACCESS_DENIED);
        // Opening the target truncates it, which would empty the source if both names lead to one
        // file.
        if (sameFile(src, dst))
            return fail(ERROR_SHARING_VIOLATION);
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failErrno(errno, from);
    // With failIfExists, O_EXCL also catches a target created after the stat above; that case
    // comes back as EEXIST.
    const int out =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
               src.st_mode & 07777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e == EEXIST ? fail(ERROR_FILE_EXISTS) : failErrno(e, to);
    }
    bool ok = !vplat::detail::fileStepFails();
    char buf[65536];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the end of the file and means success; a negative count is a read error.
            ok = n == 0;
            break;
        }
        ok = vplat::detail::writeAll(out, buf, static_cast<size_t>(n));
    }
    // Saved at once, because the calls below may overwrite errno.
    int e = errno;
    if (ok) {
        // Set after the last write, which would otherwise change the modification time again. The
        // fchmod that follows restores mode bits that the umask removed at creation.
        const struct timespec times[2] = {src.st_atim, src.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, src.st_mode & 07777);
    }
    // Some file systems report a failed write only at close, so the copy counts as done only after
    // this succeeds.
    if (::close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
        return fail(vplat::win32ErrorFromErrno(e));
    }
    return TRUE;
}

// A rename changes the entries of a folder, so it is the folder that gets synced, not the file.
bool flushFolderOf(const std::string& os) {
    const int fd =
        ::open(vplat::detail::parentFolder(os).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
    if (!valid(existingName) || !valid(newName))
        return fail(ERROR_PATH_NOT_FOUND);
    return copyOsFile(vplat::osPath(existingName), vplat::osPath(newName), failIfExists != 0);
}

BOOL MoveFileA(LPCSTR existingName, LPCSTR newName) {
    return MoveFileExA(existingName, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags) {
    if (!valid(existingName) || !valid(newName))
        return fail(ERROR_INVALID_PARAMETER);
    const std::string from = vplat::osPath(existingName);
    const std::string to = vplat::osPath(newName);
    struct stat src {};
    // lstat examines a link itself, as rename does, so a link whose target is missing can still be
    // renamed.
    if (::lstat(from.c_str(), &src) != 0)
        return failErrno(errno, from);
    struct stat dst {};
    const bool targetExists = ::lstat(to.c_str(), &dst) == 0;
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (targetExists && !sameFile(src, dst)) {
        if (!replace)
            return fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(src.st_mode) || S_ISDIR(dst.st_mode) ||
            (S_ISREG(dst.st_mode) && !(dst.st_mode & S_IWUSR)))
            return fail(ERROR_ACCESS_DENIED);
    }
    int r;
    if (replace) {
        r = vplat::detail::fileStepFails() ? -1 : ::rename(from.c_str(), to.c_str());
    } else {
        // The kernel refuses an existing target in the same step as the rename, which covers one
        // that appeared after the check above.
        r = vplat::detail::fileStepFails()
                ? -1
                : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (r != 0 && errno == EINVAL) {
            // A file system without no-replace renames: the check above stands.
            r = ::rename(from.c_str(), to.c_str());
        }
    }
    if (r != 0) {
        const int e = errno;
        if (e == EEXIST)
            return fail(ERROR_ALREADY_EXISTS);
        // The source was found earlier, so ENOENT here is reported against the target's path.
        if (e != EXDEV)
            return failErrno(e, e == ENOENT ? to : from);
        // A rename cannot cross file systems. Only a non-folder can be copied instead, and only if
        // the caller allowed it.
        if (S_ISDIR(src.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED))
            return fail(ERROR_NOT_SAME_DEVICE);
        if (!copyOsFile(from, to, !replace))
            return FALSE;
        // If the source cannot be removed, the copy is deleted so that the file does not end up in
        // both places.
        if (::unlink(from.c_str()) != 0) {
            const int ue = errno;
            ::unlink(to.c_str());
            return fail(vplat::win32ErrorFromErrno(ue));
        }
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) && !flushFolderOf(to))
        return fail(vplat::win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
    if (!valid(name))
        return fail(ERROR_PATH_NOT_FOUND);
    const std::string os = vplat::osPath(name);
    struct stat st {};
    if (::lstat(os.c_str(), &st) != 0)
        return failErrno(errno, os);
    // unlink goes by the permissions of the folder, not of the file, so a read-only file has to be
    // refused here.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)))
        return fail(ERROR_ACCESS_DENIED);
    if (::unlink(os.c_str()) != 0)
        return failErrno(errno, os);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
    if (!valid(name))
        return fail(ERROR_PATH_NOT_FOUND);
    const std::string os = vplat::osPath(name);
    if (::mkdir(os.c_str(), 0777) != 0) {
        const int e = errno;
        if (e == EEXIST)
            return fail(ERROR_ALREADY_EXISTS);
        // For mkdir, ENOENT means that a folder leading to the new one is missing.
        return fail(e == ENOENT ? ERROR_PATH_NOT_FOUND : vplat::win32ErrorFromErrno(e));
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name) {
    if (!valid(name))
        return fail(ERROR_PATH_NOT_FOUND);
    const std::string os = vplat::osPath(name);
    if (::rmdir(os.c_str()) != 0) {
        const int e = errno;
        // POSIX allows either error for a folder that still has entries.
        if (e == ENOTEMPTY || e == EEXIST)
            return fail(ERROR_DIR_NOT_EMPTY);
        if (e == ENOTDIR) {
            struct stat st {};
            // ENOTDIR has two causes. If stat succeeds, the name itself is something other than a
            // folder; if it fails, an earlier part of the path is.
            return fail(::stat(os.c_str(), &st) == 0 ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
        }
        return failErrno(e, os);
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
    if (!valid(name)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string os = vplat::osPath(name);
    struct stat st {};
    if (::stat(os.c_str(), &st) != 0) {
        failErrno(errno, os);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // Hidden means a last name with a leading dot. "/home/.cfg/" loses its trailing slash and
    // gives ".cfg", which is hidden; "." and ".." are not.
    std::string base = os;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
    if (base.size() > 1 && base[0] == '.' && base != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
    if (!valid(name))
        return fail(ERROR_PATH_NOT_FOUND);
    const std::string os = vplat::osPath(name);
    struct stat st {};
    if (::stat(os.c_str(), &st) != 0)
        return failErrno(errno, os);
    // Folders keep their mode, and the call still reports success.
    if (S_ISDIR(st.st_mode))
        return TRUE;
    // Only the read-only attribute has an effect. Setting it turns 0644 into 0444 by clearing all
    // three write bits; leaving it out gives the owner's bit back, so 0444 becomes 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IWUSR;
    if (::chmod(os.c_str(), mode) != 0)
        return failErrno(errno, os);
    return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR name) {
    if (!valid(name))
        return fail(ERROR_PATH_NOT_FOUND);
    const std::string os = vplat::osPath(name);
    if (::chdir(os.c_str()) != 0) {
        const int e = errno;
        if (e == ENOTDIR)
            return fail(ERROR_DIRECTORY);
        return fail(e == ENOENT ? ERROR_FILE_NOT_FOUND : vplat::win32ErrorFromErrno(e));
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        vplat::setLastErrorFromErrno(errno);
        return 0;
    }
    // The folder is converted to a system path first, so the size is judged on the text the caller
    // receives.
    return vplat::detail::copyPathOut(vplat::systemPath(cwd), buffer, size);
}
