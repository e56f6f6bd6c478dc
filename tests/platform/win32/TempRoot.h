// A unique temporary folder that holds every named folder and drive of the
// kernel layer for one test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "tests/support/TempFolder.h"

class TempRoot {
  public:
    TempRoot() {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            m_cwd = cwd;
        vplat::setFoldersForTesting(m_dir.path());
    }
    ~TempRoot() {
        vplat::setFoldersForTesting("");
        if (!m_cwd.empty() && ::chdir(m_cwd.c_str()) != 0)
            std::abort();
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // The operating-system path of the root.
    const std::string& os() const { return m_dir.path(); }
    // Where drive C lies, and an operating-system path there from UTF-8 parts.
    std::filesystem::path driveC(const char8_t* rest = u8"") const {
        return std::filesystem::path(m_dir.path()) / "drive_c" / std::filesystem::path(rest);
    }

  private:
    testsupport::TempFolder m_dir;
    std::string m_cwd;
};
