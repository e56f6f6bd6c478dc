/*
 * Makes temporary files and folders whose names are not yet taken. A call that leaves the number
 * open tries names from nameFor until one can be created exclusively, so the file itself reserves
 * the name; a given number only forms a name. makeTempDir leaves the choice to mkdtemp.
 */
#include "platform/win32/TempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/Clock.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace {

std::string nameFor(std::string_view folder, std::string_view prefix, UINT number) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    // At most three bytes of the prefix are used. Prefix "abc" and number 0x1A2B end the path in
    // "abc1A2B.tmp".
    path.append(prefix.substr(0, vplat::gbkSafeCut(prefix, 3)));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X.tmp", number);
    return path + hex;
}

}  // namespace

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string_view pre = prefix ? prefix : "";
    // With a number given, neither the folder nor the file is looked at or created. Only the low
    // 16 bits count: 0x12345 gives "2345.tmp" after the prefix and returns 0x2345.
    if (unique != 0) {
        const std::string name = nameFor(path, pre, unique & 0xFFFF);
        // MAX_PATH includes the ending zero, so the longest name accepted has MAX_PATH - 1 bytes.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(out, name.c_str(), name.size() + 1);
        return unique & 0xFFFF;
    }
    struct stat st {};
    if (::stat(vplat::osPath(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Start where the clock and the process say, so that processes seldom
    // try the same numbers; O_EXCL settles any race.
    static std::atomic<UINT> counter{0};
    const UINT start = static_cast<UINT>(vplat::clock().tickMs()) ^
                       (static_cast<UINT>(::getpid()) << 4) ^ counter.fetch_add(7919);
    for (UINT i = 0; i < 0x10000; ++i) {
        // Counts through the 16-bit numbers and wraps round; 0 is replaced by 1 because a result
        // of 0 means failure.
        const UINT number = ((start + i) & 0xFFFF) == 0 ? 1 : ((start + i) & 0xFFFF);
        const std::string name = nameFor(path, pre, number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // O_EXCL makes the test and the creation one step. The empty file stays behind after the
        // close and keeps the name taken for the caller.
        const int fd =
            ::open(vplat::osPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(out, name.c_str(), name.size() + 1);
            return number;
        }
        // Only a taken name is worth another number; other errors, such as a folder that cannot be
        // written, end the search at once.
        if (errno != EEXIST) {
            vplat::setLastErrorFromErrno(errno);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

namespace vplat {

std::string makeTempDir(std::string_view prefix) {
    std::string folder = tempFolder();
    std::string pattern = osPath(folder) + "/" + gbkToUtf8(prefix) + "XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
    // pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) {
        setLastErrorFromErrno(errno);
        return {};
    }
    // Only the last part is taken from pattern, converted back to GBK and put behind the folder as
    // tempFolder spelled it.
    return folder + utf8ToGbk(pattern.substr(pattern.rfind('/') + 1));
}

}  // namespace vplat
