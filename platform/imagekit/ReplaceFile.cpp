#include "platform/imagekit/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace imagekit {

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileReplacement::FileReplacement(std::string targetPath) : target_(std::move(targetPath)) {
    const size_t slash = target_.find_last_of('/');
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string stem = folderOf(target_) + "/." + name + ".";
    // Created with mode 0666 so that the process's creation mask applies as
    // to any new file; O_EXCL makes the name ours alone.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "%x%04x%08x", unsigned(::getpid()),
                      counter.fetch_add(1) & 0xFFFF, unsigned(random()));
        const std::string candidate = stem + suffix;
        fd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            tempPath_ = candidate;
        else if (errno != EEXIST)
            return;
    }
    struct stat st {};
    if (fd_ >= 0 && ::stat(target_.c_str(), &st) == 0)
        ::fchmod(fd_, st.st_mode & 07777);  // a replaced file keeps its permissions
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

bool FileReplacement::commit() {
    if (fd_ < 0 || committed_)
        return false;
    const bool flushed = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed)
        return false;
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0)
        return false;
    committed_ = true;
    // A failed flush of the folder is a failed save, as a failed flush of the
    // file is, although the new content is already in place.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return false;
    const bool dirFlushed = ::fsync(dir) == 0;
    ::close(dir);
    return dirFlushed;
}

}  // namespace imagekit
