// A pack: writing stored files back out.
#include "client/mailbox/store/FilePack.h"
#include "client/mailbox/store/PackFile.h"
#include "foundation/core/Log.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"

namespace {

// The parts of an item name between separators of either kind (never
// inside a double-byte character).
std::vector<std::string_view> nameParts(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && vplat::isGbkLeadByte(static_cast<unsigned char>(name[i])) &&
            i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Makes the folders of the item's name below the directory.
void makeFolders(const std::string& directory, std::string_view name) {
    const auto parts = nameParts(name);
    std::string folder = directory;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].empty() || parts[i] == ".")
            continue;
        folder += "\\" + std::string(parts[i]);
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryA(folder.c_str(), nullptr);
    }
}

}  // namespace

bool FilePack::isSafeItemName(std::string_view name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/')
        return false;
    for (const std::string_view part : nameParts(name)) {
        if (part == ".." || part.find(':') != std::string_view::npos)
            return false;
    }
    return true;
}

bool FilePack::extractFile(const char* name, const char* destination, bool durable) {
    VLock lock(m_lock);
    const FileItem* item = findItem(name);
    if (!item || !destination || !*destination)
        return false;
    PackFile data(m_dataPath.c_str(), GENERIC_READ, OPEN_EXISTING);
    if (!data.isOpen() || !data.seek(item->getOffset()))
        return false;
    const std::string target = destination;
    const std::string part = target + ".part";
    PackFile out(part.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    if (!out.isOpen())
        return false;
    int64_t copied = 0;
    const bool ok = copyBlocks(data, out, item->getLength(), &copied) &&
                    copied == item->getLength() && (!durable || out.flush()) && out.close() &&
                    MoveFileExA(part.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0));
    if (!ok) {
        out.close();
        DeleteFileA(part.c_str());
        cpLog(LOG_ERR, "pack: %s not written to %s", item->getName().c_str(), destination);
    }
    return ok;
}

int FilePack::extractItems(const std::string& directory, bool createFolders,
                           const std::function<bool(const std::string& name)>& accept) {
    VLock lock(m_lock);
    int failed = 0;
    for (const auto& item : m_items) {
        const std::string& name = item->getName();
        if (!isSafeItemName(name)) {
            cpLog(LOG_WARNING, "pack: item <%s> names a place outside; skipped", name.c_str());
            continue;
        }
        if (accept && !accept(name))
            continue;
        if (createFolders)
            makeFolders(directory, name);
        if (!extractFile(name.c_str(), (directory + "\\" + name).c_str()))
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
    return extractItems(directory, createFolders, accept) == 0;
}
