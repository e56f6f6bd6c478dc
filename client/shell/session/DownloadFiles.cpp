/*
 * Turns a server's file name into a free local name and brings a finished download to it. A caller
 * reduces the remote name with bareFileName, picks a name with freeFileName, writes to
 * temporaryPath of the result and ends with moveDownloaded. The functions share no state beyond
 * the disk itself, and failures come back as false.
 */
#include "client/shell/session/DownloadFiles.h"

#include "foundation/core/Log.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"

namespace session {

bool bareFileName(std::string_view remote, std::string* name) {
    size_t start = 0;
    for (size_t i = 0; i < remote.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(remote[i]);
        // The second byte of a double-byte character can have the value of a backslash, so it is
        // skipped with its lead byte. For "C:\in\a.tif" start moves to 2, 3 and 6, leaving
        // "a.tif".
        if (vplat::isGbkLeadByte(c) && i + 1 < remote.size())
            ++i;
        else if (c == '\\' || c == '/' || c == ':')
            start = i + 1;
    }
    *name = std::string(remote.substr(start));
    return !name->empty() && *name != "." && *name != "..";
}

bool fileExists(const std::string& path) {
    // Folders have attributes too, so a folder of that name also counts as existing.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ensureFolder(const std::string& folder) {
    if (!fileExists(folder))
        CreateDirectoryA(folder.c_str(), nullptr);
    // The disk is asked again instead of trusting the create call, so a folder that another thread
    // made in between counts as success.
    return fileExists(folder);
}

std::string temporaryPath(const std::string& finalPath) {
    return finalPath + ".download";
}

std::string freeFileName(const std::string& folder, const std::string& name) {
    const auto taken = [&](const std::string& candidate) {
        const std::string path = folder + "\\" + candidate;
        return fileExists(path) || fileExists(temporaryPath(path));
    };
    if (!taken(name))
        return name;
    // The number goes before the extension, so the file keeps its type.
    const size_t dot = name.rfind('.');
    // A dot in first place starts a name, not an extension: ".cfg" becomes ".cfg(2)", while
    // "a.tar.gz" becomes "a.tar(2).gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    for (int n = 2;; ++n) {
        const std::string candidate = stem + "(" + std::to_string(n) + ")" + extension;
        if (!taken(candidate))
            return candidate;
    }
}

bool removeLeftover(const std::string& path) {
    if (!fileExists(path))
        return true;
    if (DeleteFileA(path.c_str()))
        return true;
    cpLog(LOG_WARNING, "cannot remove the leftover file <%s>", path.c_str());
    return false;
}

bool moveDownloaded(const std::string& tempPath, const std::string& finalPath) {
    if (MoveFileA(tempPath.c_str(), finalPath.c_str()))
        return true;
    cpLog(LOG_ERR, "cannot move <%s> to <%s>", tempPath.c_str(), finalPath.c_str());
    removeLeftover(tempPath);
    return false;
}

}  // namespace session
