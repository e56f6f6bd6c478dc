// A pack: its index (reading, creating, rewriting) and the adding of files.
#include "client/mailbox/store/FilePack.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "client/mailbox/store/PackFile.h"
#include "client/mailbox/store/PathNames.h"
#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Find.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

// Names compare ignoring the case of ASCII letters, never folding the trail
// byte of a double-byte character.
std::string caseKey(std::string_view name) {
    std::string key(name);
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        // The trail byte of a double-byte character can lie in the range of 'A' to 'Z' (0x41 to
        // 0x5A). Lowering it would turn the character into another one, so it is stepped over. A
        // lead byte at the very end has no trail byte to skip.
        if (vplat::isGbkLeadByte(c) && i + 1 < key.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            key[i] = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Must equal what FileItem::write appends: a 7-byte name takes 28 + 7 = 35 bytes.
int64_t itemBytes(const FileItem& item) {
    return int64_t(FileItem::kMinimumBytes + item.getName().size());
}

}  // namespace

// On failure items is empty, but head may hold values already read, so the caller has to reset it.
// Bytes after the last counted item are ignored, which is what lets appendToIndex write an item
// before raising the count.
bool readPackIndex(std::string_view bytes, int64_t dataSize, FilePackHead* head,
                   std::vector<std::unique_ptr<FileItem>>* items) {
    items->clear();
    PackIndexReader reader(bytes);
    if (!head->read(reader))
        return false;
    // Checked before any item is made: a huge count cannot ask for memory.
    if (static_cast<size_t>(head->getCount()) > reader.left() / FileItem::kMinimumBytes)
        return false;
    for (int i = 0; i < head->getCount(); ++i) {
        auto item = std::make_unique<FileItem>();
        // Added as 64-bit numbers, since two valid 32-bit values such as 2000000000 each would
        // overflow an int.
        if (!item->read(reader) ||
            int64_t(item->getOffset()) + int64_t(item->getLength()) > dataSize) {
            items->clear();
            return false;
        }
        items->push_back(std::move(item));
    }
    return true;
}

FilePack::FilePack() {
    cpLogSetPriority(10);
}

FilePack::~FilePack() = default;

// Only notes the path; the items stay as they are until load. With m_indexBytes at 0, the next
// append writes the whole index to the new path.
int FilePack::setIndexPath(const char* path) {
    m_index.reset();
    m_indexBytes = 0;
    m_indexPath = path ? path : "";
    return 1;
}

int FilePack::setDataPath(const char* path) {
    m_data.reset();
    m_dataPath = path ? path : "";
    return 1;
}

bool FilePack::open(const char* indexPath) {
    setIndexPath(indexPath);
    return load();
}

// Drops the items and open handles first, so a failed load leaves an empty pack. An index that
// does not exist yet is created empty and counts as success.
bool FilePack::load() {
    VLock lock(m_lock);
    m_data.reset();
    m_index.reset();
    m_indexBytes = 0;
    m_items.clear();
    m_byName.clear();
    m_head = FilePackHead();
    if (m_indexPath.empty())
        return false;
    if (GetFileAttributesA(m_indexPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return writeIndex(false);
    PackFile index(m_indexPath.c_str(), GENERIC_READ, OPEN_EXISTING);
    const int64_t size = index.isOpen() ? index.size() : -1;
    if (size < 0 || size > INT_MAX)
        return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    DWORD got = 0;
    if (size > 0 &&
        (!ReadFile(index.handle(), bytes.data(), DWORD(size), &got, nullptr) || got != DWORD(size)))
        return false;
    // Items are checked against the size of the data file, so the data path has to be set before
    // loading. With an empty path the size is 0, and an index with a non-empty item is refused as
    // damaged.
    if (!readPackIndex(bytes, getFileSize(m_dataPath.c_str()), &m_head, &m_items)) {
        cpLog(LOG_ERR, "pack index %s is damaged", m_indexPath.c_str());
        m_head = FilePackHead();
        return false;
    }
    // The length of the head: two prefixed texts and the 8-byte count field. A 5-byte version and
    // a 12-byte label give 4 + 5 + 4 + 12 + 8 = 33, where the first item starts.
    m_indexBytes = int64_t(4 + m_head.getVersion().size() + 4 + m_head.getLabel().size() + 8);
    for (const auto& item : m_items) {
        m_byName.emplace(caseKey(item->getName()), item.get());
        m_indexBytes += itemBytes(*item);
    }
    cpLog(LOG_DEBUG, "head , version=<%s> num=<%ld>", m_head.getVersion().c_str(),
          long(m_head.getCount()));
    for (size_t i = 0; i < m_items.size(); ++i)
        cpLog(LOG_DEBUG, "Item[%d] Name=<%s> offset=<%ld> len=<%ld>", int(i),
              m_items[i]->getName().c_str(), long(m_items[i]->getOffset()),
              long(m_items[i]->getLength()));
    return true;
}

bool FilePack::writeIndex(bool durable) {
    if (m_indexPath.empty())
        return false;
    // The handle kept for appending is closed first, as it could block the replacement of the
    // file. m_indexBytes stays 0 until the write succeeds, so after a failure the next append
    // writes the index whole.
    m_index.reset();
    m_indexBytes = 0;
    m_head.setCount(static_cast<int>(m_items.size()));
    std::string bytes;
    m_head.write(bytes);
    for (const auto& item : m_items) item->write(bytes);
    bool ok = false;
    if (durable) {
        ok = vplat::atomicWriteFile(m_indexPath, bytes);
    } else {
        // Beside the index and renamed over it: never half an index.
        const std::string part = m_indexPath + ".part";
        PackFile file(part.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
        DWORD written = 0;
        // The file is closed before the rename, and a failed close counts as a failed write.
        ok = file.isOpen() &&
             WriteFile(file.handle(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
             written == bytes.size() && file.close() &&
             MoveFileExA(part.c_str(), m_indexPath.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!ok) {
            // The chain above may have stopped before its own close, and a file still open could
            // not be deleted.
            file.close();
            DeleteFileA(part.c_str());
        }
    }
    if (ok)
        m_indexBytes = int64_t(bytes.size());
    return ok;
}

// The item after the last one, then the count: cut between the two, the
// index still reads as before.
bool FilePack::appendToIndex(const FileItem& item) {
    // Zero means the length of the file on disk is not known. The caller has already listed the
    // item, so a full rewrite includes it.
    if (m_indexBytes == 0)
        return writeIndex(false);
    if (!m_index) {
        m_index = std::make_unique<PackFile>(m_indexPath.c_str(), GENERIC_WRITE, OPEN_EXISTING);
        if (!m_index->isOpen()) {
            m_index.reset();
            return writeIndex(false);
        }
    }
    std::string bytes;
    item.write(bytes);
    std::string count;
    writeIntField(count, static_cast<int32_t>(m_items.size()));
    // Where the count field begins, 8 bytes before the first item: 4 + 5 + 4 + 12 = 25 for a
    // 5-byte version and a 12-byte label.
    const int64_t countAt = int64_t(4 + m_head.getVersion().size() + 4 + m_head.getLabel().size());
    DWORD written = 0;
    const bool ok =
        m_index->seek(m_indexBytes) &&
        WriteFile(m_index->handle(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
        written == bytes.size() && m_index->seek(countAt) &&
        WriteFile(m_index->handle(), count.data(), DWORD(count.size()), &written, nullptr) &&
        written == count.size();
    if (!ok) {
        // Whatever reached the file, the next change writes it whole.
        m_indexBytes = 0;
        return false;
    }
    m_head.setCount(static_cast<int>(m_items.size()));
    m_indexBytes += int64_t(bytes.size());
    return true;
}

bool FilePack::saveIndex() {
    VLock lock(m_lock);
    return writeIndex(false);
}

bool FilePack::flush() {
    VLock lock(m_lock);
    m_data.reset();
    m_index.reset();
    // The data is flushed before the index, so that the durable index does not describe bytes that
    // never reached the disk. A data file that does not exist yet is no error.
    if (!m_dataPath.empty() && GetFileAttributesA(m_dataPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        PackFile data(m_dataPath.c_str(), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        if (!data.isOpen() || !data.flush())
            return false;
    }
    return writeIndex(true);
}

// Takes ownership of the item. Its name must be set by now, because the key is made here and does
// not follow a later setName. The caller holds m_lock.
void FilePack::listItem(FileItem* item) {
    m_items.emplace_back(item);
    m_byName.emplace(caseKey(item->getName()), item);
}

// Changes only the list in memory; the index file follows with the next full write, such as
// saveIndex. The pack owns the item from here on.
bool FilePack::addItem(FileItem* item) {
    if (!item)
        return false;
    VLock lock(m_lock);
    listItem(item);
    return true;
}

// The pack keeps ownership, and the pointer dies when the item is dropped or the index is loaded
// again. addFile calls this with m_lock held, so the lock must let the same thread in twice.
FileItem* FilePack::findItem(const char* name) {
    VLock lock(m_lock);
    const auto it = m_byName.find(caseKey(name ? name : ""));
    return it == m_byName.end() ? nullptr : it->second;
}

int FilePack::itemCount() {
    VLock lock(m_lock);
    return static_cast<int>(m_items.size());
}

int64_t FilePack::getFileSize(const char* path) {
    if (!path || !*path)
        return 0;
    PackFile file(path, GENERIC_READ, OPEN_EXISTING);
    const int64_t size = file.isOpen() ? file.size() : 0;
    return size < 0 ? 0 : size;
}

// The handle stays open from one added file to the next, until load, flush or setDataPath closes
// it. One that failed to open is not kept, so the next call tries again.
PackFile* FilePack::openDataForAdding() {
    if (!m_data) {
        auto data = std::make_unique<PackFile>(m_dataPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                               OPEN_ALWAYS);
        if (!data->isOpen())
            return nullptr;
        m_data = std::move(data);
    }
    return m_data.get();
}

bool FilePack::addFile(const char* name, const char* sourcePath) {
    if (!sourcePath || !*sourcePath || m_dataPath.empty())
        return false;
    PackFile source(sourcePath, GENERIC_READ, OPEN_EXISTING);
    if (!source.isOpen())
        return false;
    VLock lock(m_lock);
    PackFile* data = openDataForAdding();
    if (!data)
        return false;
    const int64_t size = source.size();
    const int64_t end = data->size();
    if (size < 0 || end < 0)
        return false;

    FileItem* item = findItem(name);
    // A new version that fits goes over the old bytes. With an old length of 100, a file of 80 is
    // written at the same offset and the item shrinks to 80; a file of 120 goes to the end of the
    // data, and the old 100 bytes stay there unused.
    const bool inPlace = item && item->getLength() >= size;
    const int64_t position = inPlace ? item->getOffset() : end;
    // Offsets and lengths are 32-bit signed in the index.
    if (position + size > INT_MAX) {
        cpLog(LOG_ERR, "pack %s would pass 2 GiB with %s", m_dataPath.c_str(), sourcePath);
        return false;
    }
    int64_t copied = 0;
    // The limit keeps offset plus length within 32 bits even if the source has grown since its
    // size was read. A source longer than what was copied counts as a failure.
    if (!data->seek(position) || !copyBlocks(source, *data, INT_MAX - position, &copied) ||
        source.size() > copied) {
        // A failed write at the end needs no such repair: the stray bytes belong to no item, and
        // the index was not changed.
        if (inPlace) {
            // The old bytes are partly overwritten: the item no longer holds
            // a whole file, so it leaves the index.
            cpLog(LOG_ERR, "pack item %s dropped after a failed rewrite", item->getName().c_str());
            // The key is erased first, because the next step frees the item whose name it is made
            // from.
            m_byName.erase(caseKey(item->getName()));
            std::erase_if(m_items, [item](const auto& listed) { return listed.get() == item; });
            for (const auto& listed : m_items)
                m_byName.emplace(caseKey(listed->getName()), listed.get());
            writeIndex(false);
        }
        return false;
    }
    const bool added = !item;
    if (added) {
        item = new FileItem;
        item->setName(name ? name : "");
        listItem(item);
    }
    item->setOffset(static_cast<int>(position));
    item->setLength(static_cast<int>(copied));
    item->setFlag(1);
    // A new item can be appended to the index. A changed one may sit in the middle of it, so the
    // whole index is written again.
    return added ? appendToIndex(*item) : writeIndex(false);
}

bool FilePack::isOwnFile(const std::string& path, const std::string& entry) const {
    for (const std::string* own : {&m_indexPath, &m_dataPath}) {
        std::error_code ec;
        // The cheap name comparison comes first, so the disk is asked only about likely matches.
        // With ec an error gives false and does not throw.
        if (!own->empty() && vplat::gbkEqualsNoCase(pathnames::lastName(*own), entry) &&
            std::filesystem::equivalent(vplat::osPath(path), vplat::osPath(*own), ec))
            return true;
    }
    return false;
}

// Walks the tree depth first and stops at the first failure; files added before it stay in the
// pack. With the base "in", a file sub\x.tif becomes "in\sub\x.tif". Folders get no item of their
// own, so an empty one leaves no trace.
bool FilePack::addDirectory(const char* baseName, const char* directory) {
    const std::string base = baseName ? baseName : "";
    const std::string folder = directory ? directory : "";
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::string entry = found.cFileName;
        if (entry == "." || entry == "..")
            continue;
        const std::string name = base + "\\" + entry;
        const std::string path = folder + "\\" + entry;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = addDirectory(name.c_str(), path.c_str());
        } else if (!isOwnFile(path, entry)) {
            ok = addFile(name.c_str(), path.c_str());
            if (!ok)
                cpLog(LOG_ERR, "pack: %s not added", path.c_str());
            // m_lock is free during this pause, as addFile has returned, so other threads can use
            // the pack between two files.
            vplat::clock().sleepMs(10);
        }
    } while (ok && FindNextFileA(search, &found));
    // Reached after a failure too, since the loop ends through ok and not through a return.
    FindClose(search);
    return ok;
}
