// A pack: many files kept in two files, an index naming each stored file
// with its place ("%s.index") and a data file holding their bytes end to end
// ("%s.dat"). Backup, restore, folder export and import write and read packs.
//
// Durability: the index is brought up to date after every added file so
// that a cut command leaves a readable pack: a new item is appended after
// the last one and then the count is set (a reader stops at the count); any
// other change rewrites the index beside it and renames it over it. Only
// flush() makes the data and the index reach the disk, once a command ends.
//
// Threads: a pack is used by one thread at a time; its item list is guarded
// by a re-entrant lock of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/mailbox/store/FileItem.h"
#include "foundation/core/VMutex.h"

class PackFile;

// Reads an index from its bytes: the head, then count items. False when a
// field is cut short, an integer field is not 4 long, the count or an
// offset or length is negative, or an item reaches past dataSize. Allocates
// no more than the bytes given.
bool readPackIndex(std::string_view bytes, int64_t dataSize, FilePackHead* head,
                   std::vector<std::unique_ptr<FileItem>>* items);

class FilePack {
  public:
    // Sets the process-wide log level to 10.
    FilePack();
    virtual ~FilePack();
    FilePack(const FilePack&) = delete;
    FilePack& operator=(const FilePack&) = delete;

    int setIndexPath(const char* path);
    int setDataPath(const char* path);
    const std::string& indexPath() const { return m_indexPath; }
    const std::string& dataPath() const { return m_dataPath; }

    // setIndexPath, then load.
    bool open(const char* indexPath);
    // Reads the index (readPackIndex against the data file's size), or
    // creates an empty one when none exists. False for an empty index path,
    // an index that cannot be read or created, or a damaged one; the list is
    // then empty.
    bool load();
    // Rewrites the whole index: beside it, then renamed over it.
    bool saveIndex();
    // Makes the data file and the index reach the disk.
    bool flush();

    // Appends the item (the pack owns it); false for none.
    bool addItem(FileItem* item);
    // The first item whose name equals the name ignoring case; none.
    FileItem* findItem(const char* name);
    int itemCount();
    // The file's size; 0 when it is missing or cannot be read.
    static int64_t getFileSize(const char* path);

    // Stores the file under the name: an item of that name whose old length
    // holds the new bytes is rewritten in place, otherwise the bytes go to
    // the end of the data file. False when the source cannot be read, the
    // data file cannot be opened or written, or it would grow past 2^31-1
    // bytes.
    bool addFile(const char* name, const char* sourcePath);
    // Stores every file below the directory, named the base, a backslash
    // and the path below it, with a pause of 10 ms after each file. The
    // pack's own index and data file are left out. False when a listing
    // cannot start or a file is not added (the files before it stay added).
    bool addDirectory(const char* baseName, const char* directory);

    // Writes the stored file beside the destination and renames it over the
    // destination. False when no item has the name, the data file cannot be
    // opened, ends before the item does, or the destination cannot be
    // written; the destination then keeps what it had. durable: the file
    // reaches the disk before the rename.
    bool extractFile(const char* name, const char* destination, bool durable = false);
    // Writes every stored file into the directory under its name. Names
    // that are absolute, hold a drive or a ".." part (either separator) are
    // skipped; a file that cannot be written (a missing subfolder) is left
    // out. False only for an empty pack.
    bool extractAll(const char* directory);
    // The items for which accept holds, as extractAll; with createFolders the
    // missing subfolders are made. False when the pack is empty or an
    // accepted item could not be written.
    bool extractEach(const std::string& directory, bool createFolders,
                     const std::function<bool(const std::string& name)>& accept);
    // Names that extraction writes: not empty, not absolute, no drive, no
    // ".." part.
    static bool isSafeItemName(std::string_view name);

  private:
    bool isOwnFile(const std::string& path, const std::string& entry) const;
    bool writeIndex(bool durable);
    bool appendToIndex(const FileItem& item);
    void listItem(FileItem* item);
    PackFile* openDataForAdding();
    bool extractItem(PackFile& data, const FileItem& item, const std::string& destination,
                     bool durable);
    int extractItems(const std::string& directory, bool createFolders,
                     const std::function<bool(const std::string& name)>& accept);

    FilePackHead m_head;
    std::vector<std::unique_ptr<FileItem>> m_items;
    VMutex m_lock;
    std::string m_indexPath;
    std::string m_dataPath;
    // Open from the first added file until flush, load or the end: a
    // command adds thousands of files.
    std::unique_ptr<PackFile> m_data;
    std::unique_ptr<PackFile> m_index;
    // The first item of each name, by its name with ASCII letters folded.
    std::unordered_map<std::string, FileItem*> m_byName;
    // The bytes of head and items as the index file holds them; 0 when the
    // file's state is not known, so the next change rewrites it whole.
    int64_t m_indexBytes = 0;
};
