// Locks and opens that guard files several processes of the user share.
// Any thread.
#pragma once

#include <cstdio>
#include <string_view>

namespace vplat {

// An exclusive lock on a lock file (a system path; created when missing,
// never followed when it is a link), held from construction to destruction
// against every other FileLock on the same file in any process. locked()
// is false when the lock file could not be had.
class FileLock {
  public:
    explicit FileLock(std::string_view systemPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// fopen of a file that must be a regular file reached without following a
// link in its last step: nullptr (with the last error set) for a link, a
// folder, a device or a missing file. The caller fcloses.
FILE* openRegularFile(std::string_view systemPath, const char* mode);

}  // namespace vplat
