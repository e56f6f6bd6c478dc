#include "platform/imagekit/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace imagekit {

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t defaultMode() {
    // umask can only be read by setting it; restore it at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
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

}  // namespace

FileReplacement::FileReplacement(std::string targetPath) : target_(std::move(targetPath)) {
    const size_t slash = target_.find_last_of('/');
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string pattern = folderOf(target_) + "/." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = ::mkstemp(buf.data());
    if (fd_ < 0)
        return;
    tempPath_ = buf.data();
    struct stat st {};
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultMode();
    ::fchmod(fd_, mode);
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

bool replaceFileContent(const std::string& path, const void* bytes, size_t size) {
    FileReplacement out(path);
    return out.ok() && writeAll(out.fd(), bytes, size) && out.commit();
}

std::string makeUniqueTempFile(const std::string& prefix, const std::string& suffix) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkstemps(buf.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return buf.data();
}

}  // namespace imagekit
