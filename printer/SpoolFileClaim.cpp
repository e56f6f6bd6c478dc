#include "printer/SpoolFileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/spool/Spool.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Find.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"
#include "printer/CommandWord.h"
#include "printer/TambletLog.h"

namespace {

std::string handedSpoolPath() {
    char path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA(vplat::spool::kSpoolFileVariable, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

// A .spl file right in the folder: the only files the tool converts and
// deletes.
bool isSpoolFileIn(const std::string& path, const std::string& folder) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return false;
    const std::string name = path.substr(slash + 1);
    return vplat::gbkEqualsNoCase(path.substr(0, slash), folder) && name.size() > 4 &&
           vplat::gbkEqualsNoCase(name.substr(name.size() - 4), ".spl");
}

}  // namespace

bool SpoolFileClaim::Take(const std::string& path) {
    Release();
    const int fd = ::open(vplat::osPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void SpoolFileClaim::Release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool FindSpoolFile(std::string* outPath, SpoolFileClaim* claim) {
    const std::string handed = handedSpoolPath();
    if (!handed.empty()) {
        if (!isSpoolFileIn(handed, vplat::spool::spoolFolder(kPrinterName)) ||
            !claim->Take(handed)) {
            LogText("spool file refused", handed.c_str());
            return false;
        }
        *outPath = handed;
        return true;
    }
    const std::string folder = vplat::windowsFolder();
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*.spl").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool taken = false;
    do {
        const std::string path = folder + "\\" + found.cFileName;
        taken = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && claim->Take(path);
        if (taken)
            *outPath = path;
    } while (!taken && FindNextFileA(search, &found));
    FindClose(search);
    return taken;
}
