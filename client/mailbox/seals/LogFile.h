// The seal-use log: one line in LogIt.txt for every seal placed on a page.
// Only written, never read. A writer lives for one use: open, write, close.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/win32/Types.h"

class LogInitFailed : public std::runtime_error {
  public:
    LogInitFailed() : std::runtime_error("Open File Failed!") {}
};

class CLogFile {
  public:
    // Opens the file for appending, created when missing, held under an
    // exclusive lock so that a second writer fails instead of interleaving.
    explicit CLogFile(const char* path);
    ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Appends "y-m-d h:m  first, second\r\n" in local time. A failed write
    // cuts the file back to its old length and throws LogInitFailed.
    void Write(const char* first, const char* second);
    void Close();
    bool IsOpen() const { return m_file != 0; }

  private:
    HANDLE m_file = 0;
    int m_lockFd = -1;
};

// "<folder of the program file>\LogIt.txt".
std::string sealLogPath();
// Logs one stamp of seal on page; on failure tells the user
// "日志文件操作失败!" and returns false.
bool logSealUse(const std::string& pagePath, const std::string& sealPath);
