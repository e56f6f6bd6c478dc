/*
 * Appends seal-use lines to a log that one writer at a time may hold. The constructor takes the
 * lock, opens the file and moves to its end; Write relies on that position, and Close gives up
 * both handles. Failures travel as LogInitFailed up to logSealUse, which turns them into a message
 * and a false result.
 */
#include "client/mailbox/seals/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "platform/mfc/App.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"

namespace {

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

CLogFile::CLogFile(const char* path) {
    // The lock rides on a descriptor of its own; the lines go through the
    // file layer like every other write of the client.
    const std::string os = vplat::osPath(path);
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    m_lockFd = ::open(os.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_lockFd < 0)
        throw LogInitFailed();
    // LOCK_NB fails at once instead of waiting while another writer holds the lock.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        // A throwing constructor gets no destructor call, so the descriptor is closed by hand on
        // each failure path.
        closeFd(m_lockFd);
        throw LogInitFailed();
    }
    HANDLE h =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        closeFd(m_lockFd);
        throw LogInitFailed();
    }
    m_file = h;
    // Seek only once the lock is held: no other lock holder can then move the end.
    SetFilePointer(m_file, 0, nullptr, FILE_END);
}

CLogFile::~CLogFile() {
    Close();
}

void CLogFile::Write(const char* first, const char* second) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The first call only measures. The buffer gets one more byte for the terminator, which the
    // later resize drops. Numbers are not padded: 9:07 is written as "9:7".
    const int n = std::snprintf(nullptr, 0, "%d-%d-%d %d:%d  %s, %s\r\n", now.wYear, now.wMonth,
                                now.wDay, now.wHour, now.wMinute, first, second);
    std::string line(size_t(n) + 1, '\0');
    std::snprintf(line.data(), line.size(), "%d-%d-%d %d:%d  %s, %s\r\n", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, first, second);
    line.resize(size_t(n));

    LONG high = 0;
    // The position before the write is the length to cut back to; high carries the upper 32 bits.
    const DWORD low = SetFilePointer(m_file, 0, &high, FILE_CURRENT);
    DWORD written = 0;
    if (!WriteFile(m_file, line.data(), DWORD(line.size()), &written, nullptr) ||
        written != line.size()) {
        // No half line stays behind.
        SetFilePointer(m_file, LONG(low), &high, FILE_BEGIN);
        SetEndOfFile(m_file);
        throw LogInitFailed();
    }
}

void CLogFile::Close() {
    // May be called twice: both handles are reset, so the destructor does nothing after an
    // explicit Close. The file closes before the lock is released.
    if (m_file != 0)
        CloseHandle(m_file);
    m_file = 0;
    closeFd(m_lockFd);
}

std::string sealLogPath() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path = module;
    const size_t slash = path.rfind('\\');
    // "C:\App\client.exe" becomes "C:\App" and the result "C:\App\LogIt.txt".
    path.resize(slash == std::string::npos ? 0 : slash);
    return path + "\\LogIt.txt";
}

bool logSealUse(const std::string& pagePath, const std::string& sealPath) {
    try {
        CLogFile log(sealLogPath().c_str());
        log.Write(pagePath.c_str(), sealPath.c_str());
        log.Close();
        return true;
    } catch (const LogInitFailed&) {
        AfxMessageBox("日志文件操作失败!");
        return false;
    }
}
