// A pack: writing stored files back out.
#include "client/mailbox/store/FilePack.h"
#include "client/mailbox/store/PackFile.h"
#include "client/mailbox/store/PathNames.h"
#include "foundation/core/Log.h"
#include "platform/win32/FileSystem.h"

namespace {

// Makes the folders of the item's name below the directory.
void makeFolders(const std::string& directory, std::string_view name) {
    // Works from the outermost folder inward, since CreateDirectoryA makes one level at a time.
    // Results are not checked here: a folder that could not be made shows when the ".part" file
    // inside it fails to open.
    const auto parts = pathnames::parts(name);
    std::string folder = directory;
    // The last part is the file's own name, so the loop stops before it: "a\b\x.tif" makes "a",
    // then "a\b".
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].empty() || parts[i] == ".")
            continue;
        folder += "\\" + std::string(parts[i]);
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryA(folder.c_str(), nullptr);
    }
}

}  // namespace

// A colon is refused in any part, not just the first, which covers both "C:" and a stream name
// such as "x.tif:s". A "." part passes, because backup names begin with one.
bool FilePack::isSafeItemName(std::string_view name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/')
        return false;
    for (const std::string_view part : pathnames::parts(name)) {
        if (part == ".." || part.find(':') != std::string_view::npos)
            return false;
    }
    return true;
}

bool FilePack::extractItem(PackFile& data, const FileItem& item, const std::string& destination,
                           bool durable) {
    // Seeking first means that a bad offset fails before a ".part" file is created.
    if (destination.empty() || !data.seek(item.getOffset()))
        return false;
    const std::string part = destination + ".part";
    PackFile out(part.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    if (!out.isOpen())
        return false;
    int64_t copied = 0;
    // The order matters. copyBlocks also gives true when the data file ends early, so the length
    // is compared as well. The flush needs the handle still open, while the rename needs it
    // closed, because PackFile does not share delete access.
    const bool ok = copyBlocks(data, out, item.getLength(), &copied, kExtractBlock) &&
                    copied == item.getLength() && (!durable || out.flush()) && out.close() &&
                    MoveFileExA(part.c_str(), destination.c_str(),
                                MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0));
    if (!ok) {
        // Closing again does no harm if the chain already closed it, and DeleteFileA needs the
        // handle gone.
        out.close();
        DeleteFileA(part.c_str());
        cpLog(LOG_ERR, "pack: %s not written to %s", item.getName().c_str(), destination.c_str());
    }
    return ok;
}

bool FilePack::extractFile(const char* name, const char* destination, bool durable) {
    // Held to the end, because findItem gives a pointer into the list the pack owns.
    VLock lock(m_lock);
    const FileItem* item = findItem(name);
    if (!item || !destination)
        return false;
    PackFile data(m_dataPath.c_str(), GENERIC_READ, OPEN_EXISTING);
    return data.isOpen() && extractItem(data, *item, destination, durable);
}

int FilePack::extractItems(const std::string& directory, bool createFolders,
                           const std::function<bool(const std::string& name)>& accept) {
    VLock lock(m_lock);
    PackFile data(m_dataPath.c_str(), GENERIC_READ, OPEN_EXISTING);
    int failed = 0;
    std::string lastFolder;
    for (const auto& item : m_items) {
        const std::string& name = item->getName();
        if (!isSafeItemName(name)) {
            cpLog(LOG_WARNING, "pack: item <%s> names a place outside; skipped", name.c_str());
            continue;
        }
        if (accept && !accept(name))
            continue;
        // Keeps the trailing separator: "faxbox\x.tif" gives "faxbox\", and a name without a
        // folder gives "", which equals the initial lastFolder, so no folders are made for it.
        const std::string folder = name.substr(0, name.size() - pathnames::lastName(name).size());
        if (createFolders && folder != lastFolder) {
            makeFolders(directory, name);
            lastFolder = folder;
        }
        if (!data.isOpen() || !extractItem(data, *item, directory + "\\" + name, false))
            ++failed;
    }
    return failed;
}

bool FilePack::extractAll(const char* directory) {
    if (itemCount() == 0)
        return false;
    extractItems(directory ? directory : "", false, nullptr);
    return true;
}

bool FilePack::extractEach(const std::string& directory, bool createFolders,
                           const std::function<bool(const std::string& name)>& accept) {
    if (itemCount() == 0)
        return false;
    // Names refused as unsafe or by accept are not failures, so an accept that refuses everything
    // still gives true.
    return extractItems(directory, createFolders, accept) == 0;
}
