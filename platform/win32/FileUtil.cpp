/*
 * Wraps system calls into building blocks that finish what a single call may leave half done:
 * missing parent folders, short reads and writes, and calls interrupted by a signal. Failures of
 * the read and write helpers are left in errno for the caller to translate, while notFoundError
 * picks a platform code itself by looking at the folder parentFolder returns. Two process-wide
 * atomics simulate a full disk: failFileStepForTesting arms them and fileStepFails counts against
 * them.
 */
#include "platform/win32/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"

namespace vplat::detail {

bool makeFolders(const std::string& osFolder, mode_t mode) {
    if (osFolder.empty())
        return false;
    struct stat st {};
    if (::stat(osFolder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t pos = 0;
    // The search starts at pos + 1, so the leading slash of "/a/b" gives no empty part: "/a" is
    // made here and "/a/b" after the loop.
    while ((pos = osFolder.find('/', pos + 1)) != std::string::npos) {
        const std::string part = osFolder.substr(0, pos);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(osFolder.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    // mkdir reports EEXIST for a plain file of that name too, so only this second look tells
    // whether a folder is there.
    return ::stat(osFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parentFolder(const std::string& osPath) {
    std::string p = osPath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

DWORD notFoundError(const std::string& osPath) {
    struct stat st {};
    const std::string parent = parentFolder(osPath);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

bool readOsFile(const std::string& osPath, std::string* out) {
    out->clear();
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read straight into room for the size the file has now; one that grows
    // meanwhile, or tells no size, is read on in steps.
    struct stat st {};
    const size_t expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    size_t got = 0;
    for (;;) {
        // The spare byte lets the read that finds the end run without growing: a file of 1000000
        // bytes gets 1000001, and the second read returns 0.
        if (got == out->size())
            out->resize(std::max(got + got / 2 + 65536, expected + 1));
        const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept because close may overwrite errno, which the caller reads.
            const int e = errno;
            ::close(fd);
            out->clear();
            errno = e;
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out->resize(got);
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool isReadOnlyFile(const std::string& osPath) {
    struct stat st {};
    return ::stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

}  // namespace vplat::detail

namespace vplat::detail {

DWORD copyPathOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace vplat::detail

namespace vplat {

namespace {
std::atomic<int> g_failAt{0};
std::atomic<int> g_steps{0};
}  // namespace

void failFileStepForTesting(int n) {
    g_steps.store(0);
    g_failAt.store(n < 0 ? 0 : n);
}

int fileStepsForTesting() {
    return g_steps.load();
}

namespace detail {

bool fileStepFails() {
    // Counting starts at 1, so a g_failAt of 0 matches no step; with 3 the third call fails and
    // the fourth goes on.
    const int step = ++g_steps;
    if (g_failAt.load() != step)
        return false;
    errno = ENOSPC;
    return true;
}

}  // namespace detail

}  // namespace vplat
