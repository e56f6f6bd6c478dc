#include "imaging/dunmere/Dunmere.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/dunmere/JpegTiffHeader.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Files.h"
#include "platform/win32/Paths.h"

namespace dunmere {

namespace {

// Reads at most limit bytes from the start of the file (the whole file for
// SIZE_MAX), placing them at offset `at` of out. False on any open or read
// error.
bool readFile(const char* path, std::vector<uint8_t>& out, size_t at, size_t limit) {
    if (!path)
        return false;
    const int fd = ::open(vplat::osPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    size_t want = static_cast<size_t>(st.st_size);
    if (want > limit)
        want = limit;
    out.assign(at + want, 0);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, out.data() + at + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (limit == SIZE_MAX && got != want)
        return false;  // the file changed under us
    out.resize(at + got);
    return true;
}

// Written beside the target and renamed over it: a failed write never
// leaves half a file in place of the old one.
bool writeFile(const char* path, const uint8_t* bytes, size_t size) {
    return path && vplat::atomicWriteFile(
                       path, std::string_view(reinterpret_cast<const char*>(bytes), size));
}

bool contains(const std::vector<uint8_t>& b, std::string_view word, size_t lastStart) {
    for (size_t i = 0; i <= lastStart && i + word.size() <= b.size(); ++i) {
        if (std::memcmp(b.data() + i, word.data(), word.size()) == 0)
            return true;
    }
    return false;
}

bool isTiffSignature(const std::vector<uint8_t>& b) {
    if (b.size() < 4)
        return false;
    return (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42);
}

}  // namespace

}  // namespace dunmere

using namespace dunmere;

extern "C" DUNMERE_API int IsDunmere(const char* path) {
    // Both words may begin at 0 to 799; nothing further is looked at.
    constexpr size_t kLastStart = 799;
    std::vector<uint8_t> head;
    if (!readFile(path, head, 0, kLastStart + 5))
        return 0;
    // Only a TIFF can be the variant: a JPEG that happens to hold "Kofax"
    // near its start must stay a JPEG.
    if (!isTiffSignature(head))
        return 0;
    return contains(head, "Kofax", kLastStart) && contains(head, "JFIF", kLastStart) ? 1 : 0;
}

extern "C" DUNMERE_API int ConvertTifftoJpeg(const char* tiffPath, const char* jpegPath) {
    std::vector<uint8_t> file;
    if (!readFile(tiffPath, file, 0, SIZE_MAX) || file.size() < kHeaderSize)
        return 0;
    return writeFile(jpegPath, file.data() + kHeaderSize, file.size() - kHeaderSize) ? 1 : 0;
}

extern "C" DUNMERE_API int ConvertJpegtoTiff(const char* tiffPath, const char* jpegPath) {
    std::vector<uint8_t> buffer;
    if (!readFile(jpegPath, buffer, kHeaderSize, SIZE_MAX))
        return 0;
    const size_t jpegSize = buffer.size() - kHeaderSize;
    if (jpegSize > 0x7FFFFFFF - kHeaderSize)
        return 0;
    TiffHeaderInfo info;
    info.byteCount = static_cast<int>(jpegSize);
    if (!scanJpegMarkers(buffer.data() + kHeaderSize, jpegSize, info) || info.width == -1 ||
        info.height == -1)
        return 0;
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::snprintf(info.dateTime, sizeof(info.dateTime), "%4d:%02d:%02d %02d:%02d:%02d", t.wYear,
                  t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const auto header = buildJpegTiffHeader(info);
    std::memcpy(buffer.data(), header.data(), kHeaderSize);
    return writeFile(tiffPath, buffer.data(), buffer.size()) ? 1 : 0;
}
