/*
 * Hands the reader a temporary unscrambled copy of a stored seal and removes it afterwards, so the
 * path is good only during the call.
 */
#include <sys/stat.h>

#include <filesystem>

#include "client/mailbox/seals/SealStore.h"
#include "client/shell/FileHeadScramble.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"
#include "platform/win32/TempFiles.h"

bool readSealImage(const std::string& storedPath,
                   const std::function<bool(const std::string& plainPath)>& reader) {
    // The folder is the user's own (0700); the copy inside is 0600 as well.
    const std::string folder = vplat::makeTempDir("seal");
    if (folder.empty())
        return false;
    const std::string copy = folder + "\\image";
    // Permissions are narrowed before the head is unscrambled, so the plain image is never in a
    // file others may read.
    bool ok = CopyFileA(storedPath.c_str(), copy.c_str(), TRUE) &&
              ::chmod(vplat::osPath(copy).c_str(), 0600) == 0 && unscrambleFileHead(copy.c_str());
    ok = ok && reader(copy);
    // With an error code a failed removal neither throws nor changes the result.
    std::error_code ec;
    std::filesystem::remove_all(vplat::osPath(folder), ec);
    return ok;
}
