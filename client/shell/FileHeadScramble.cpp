/*
 * Exclusive-ors up to the first 1024 bytes of a file with a repeating key, in place. The two
 * public functions differ only in how they open the file; toggleHead does the work and closes the
 * file on every path.
 */
#include "client/shell/FileHeadScramble.h"

#include <cstdio>
#include <string>

#include "client/shell/KeySettings.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/Files.h"

namespace {

constexpr size_t kHeadSize = 1024;

}  // namespace

namespace {

bool toggleHead(FILE* f) {
    const std::string key = KeySettings::fileHeadKey();
    unsigned char head[kHeadSize];
    // fread comes back short only at the end of the file or on an error.
    const size_t length = std::fread(head, 1, kHeadSize, f);
    std::printf("read len=[%d]\n", static_cast<int>(length));
    if (std::ferror(f)) {
        std::fclose(f);
        return false;
    }
    // The key starts again at each multiple of its length: with 10 letters, byte 23 takes key[3].
    for (size_t k = 0; k < length; ++k)
        head[k] =
            static_cast<unsigned char>(head[k] ^ static_cast<unsigned char>(key[k % key.size()]));
    bool ok = true;
    if (length > 0) {
        // Besides going back to the start, this seek is what C requires between reading and
        // writing on one update stream.
        ok = std::fseek(f, 0, SEEK_SET) == 0;
        size_t written = 0;
        while (ok && written < length) {
            const size_t n = std::fwrite(head + written, 1, length - written, f);
            std::printf("write len=[%d]\n", static_cast<int>(n));
            written += n;
            ok = n > 0;
        }
        ok = ok && std::fflush(f) == 0;
    }
    std::fflush(stdout);
    // fclose stands first so that the file is closed even when ok is already false.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool unscrambleFileHead(const char* path) {
    FILE* f = path ? vplat::openFile(path, "r+b") : nullptr;
    return f && toggleHead(f);
}

bool unscrambleRegularFileHead(const char* path) {
    FILE* f = path ? vplat::openRegularFile(path, "r+b") : nullptr;
    return f && toggleHead(f);
}
