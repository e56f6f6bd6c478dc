// Writing a file so that a failure never destroys the file it was to
// replace: the bytes go to a unique file beside the target, which is flushed
// to disk and renamed over the target only when the whole write succeeded.
// Paths are operating-system paths (UTF-8).
#pragma once

#include <string>

namespace imagekit {

class FileReplacement {
  public:
    // Creates the unique file beside targetPath; ok() tells whether it could.
    explicit FileReplacement(std::string targetPath);
    // Removes the unique file unless commit() succeeded.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Where the new content is written (by path or through fd()).
    const std::string& tempPath() const { return tempPath_; }
    int fd() const { return fd_; }

    // Flushes the new file, renames it over the target and flushes the
    // folder. False (the target untouched) when any step fails.
    bool commit();

  private:
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace imagekit
