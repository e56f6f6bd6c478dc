// Fax records as every mailbox window reads and writes them: the folder and
// stored-file paths, the attribute order of each writer, the look-ups by
// CreateTime and by list row, a new CreateTime free in its folder, and the
// move of a record with its files into another folder.
//
// A record is a Fax element under "Account[%d]/Folder[%d]" of account.xml;
// its page files lie in the folder's directory as File, a dot and CreateTime.
// File, BodyFileName and CreateTime come from a file that may have been
// restored or imported, so they enter paths only when File and BodyFileName
// are bare names and CreateTime is a digit string (checkedRecordNames).
//
// Locking: the operations that change records hold the store's lock for
// their whole run. Any thread.
//
// A move, as the fax list's delete does it (the producer leaves the source
// record in place; the move removes it in the same save that adds the new
// one):
//   FaxRecords records(*CAccountHelp::getInstance());
//   if (auto task = records.collectMove(faxPath, "trashbox"))
//       theApp.addTask(task.release());
//   ...
//   while (CFaxMoveTask* task = popMoveTask(theApp, "trashbox")) {
//       records.move(*task, trashFolderPath, {RecordWriter::Trash});
//       delete task;
//   }
// The sent folder: {RecordWriter::Sent, false, true, "1"}; a resend into the
// outbox, with the attachment paths set to the sent fax's page files:
// {RecordWriter::Resend, true}.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/mailbox/store/FaxTask.h"

class CAccountHelp;

// The writers of records, each with its own attribute order.
enum class RecordWriter {
    Filing,  // the account store's filing of server events (addInBox)
    Outbox,  // compose window, send
    Draft,   // compose window, save as draft
    Sent,    // outbox sender after a successful send
    Trash,   // fax list, delete
    Resend,  // fax list, resend of failed faxes
    Import,  // folder import
};

// The Fax attributes of a writer, in the order it writes them.
std::span<const char* const> recordOrder(RecordWriter writer);

// A child element (AttachFile, resultinfo) with its attributes in order.
struct RecordChild {
    std::string element;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// A record to write: the values by attribute name and the children in
// document order. The writer's order decides which values are written and
// in what order; a name of the order without a value is left out.
struct FaxRecordValues {
    std::map<std::string, std::string> values;
    std::vector<RecordChild> children;
};

// How a move treats the record's files and attributes.
struct MoveRules {
    RecordWriter writer = RecordWriter::Trash;
    // Attachments are copied and their sources kept (a resend copies the
    // sent fax's pages); otherwise they are moved. The body file is moved.
    bool copyAttachments = false;
    // Non-zero header flags become HeadFlag "1" (the sent folder keeps them).
    bool keepHeadFlags = false;
    // Written as ReadFlag in place of the record's own, when given.
    const char* readFlag = nullptr;
};

class FaxRecords {
  public:
    // The outbox record's mark of a "sendfax" that went out without an
    // answer: "1" while the server may have the fax already.
    static constexpr const char* kSendPendingAttr = "SendPending";

    explicit FaxRecords(CAccountHelp& store);

    // --- paths ---
    // "Account[0]/Folder[2]" of "Account[0]/Folder[2]/Fax[5]"; "" when the
    // path names no record.
    static std::string folderOfRecord(std::string_view faxPath);
    // "Account[0]" of "Account[0]/Folder[2]"; "" when it names no folder.
    static std::string accountOfFolder(std::string_view folderPath);
    // folderDir, a backslash, file, a dot and createTime.
    static std::string storedFilePath(const std::string& folderDir, const std::string& file,
                                      const std::string& createTime);
    // The part after the last backslash or slash (never inside a double-byte
    // character).
    static std::string lastName(std::string_view path);
    // Not empty, no separator or drive colon, not "." or "..".
    static bool isBareName(std::string_view name);
    // Not empty, only the digits 0 to 9.
    static bool isDigitString(std::string_view text);
    // The fax list's row number: ReadFlag's digit and the CreateTime from
    // its sixth character on, "%01d%09ld".
    static long rowNumber(int readFlag, std::string_view createTime);

    // The folder's directory: the account's Directory (after the program
    // folder and a backslash when it holds no ':'), a backslash and the
    // folder's Directory. "" when the folder is missing.
    std::string folderDirectory(const std::string& folderPath);
    // Creates the directory (one level) when it is missing; true when it
    // exists afterwards.
    static bool ensureDirectory(const std::string& directory);

    // --- look-ups ---
    // Index of the first record of the folder whose CreateTime equals the
    // text (ignoring case), or -1.
    int findByCreateTime(const std::string& folderPath, const std::string& createTime);
    // Index of the first record whose CreateTime from its sixth character on,
    // as a number, equals the row number without its read digit; -1.
    int findByRowNumber(const std::string& folderPath, long rowNumber);
    // The local time "%Y%m%d%H%M%S", moved on by seconds while a record of
    // the folder has it or one of the files (name, a dot and the time; the
    // batch file, the time and ".txt") exists in the folder's directory.
    std::string newCreateTime(const std::string& folderPath,
                              const std::vector<std::string>& fileNames);

    // --- writing ---
    // Appends the record to the folder without saving; false when the folder
    // is missing. The caller holds the store's lock and saves.
    bool addRecord(const std::string& folderPath, RecordWriter writer,
                   const FaxRecordValues& record);
    // addRecord and a save; a failed save reloads the store, so the record is
    // neither in memory nor on disk. 1 or 0.
    int write(const std::string& folderPath, RecordWriter writer, const FaxRecordValues& record);
    // Whether the record's File and BodyFileName attributes are bare names
    // and its CreateTime a digit string; a record that fails is logged.
    bool checkedRecordNames(const std::string& faxPath);

    // --- moves ---
    // The record's values as a move record for the folder Type targetType:
    // attributes, up to 100 attachment paths with their header flags (more
    // are logged and left out), and the body when Flag is 1. None when the
    // record is missing or fails checkedRecordNames.
    std::unique_ptr<CFaxMoveTask> collectMove(const std::string& faxPath, const char* targetType);
    // Writes the record into the target folder with its files:
    //  1. the files are copied to the target folder's directory under their
    //     own names (a missing source is skipped, its child still written);
    //  2. in one save, the new record is added and the source record (at the
    //     task's path, or found in its folder by CreateTime) removed;
    //  3. then the moved sources are deleted.
    // A missing target folder, a name that is not bare, a failed copy or a
    // failed save leaves the source record and files as they were, removes
    // the copies and gives 0; a crash leaves the fax in one folder at least.
    int move(const CFaxMoveTask& task, const std::string& targetFolderPath, const MoveRules& rules);

  private:
    struct CopiedFile;
    bool copyInto(const std::string& source, const std::string& target,
                  std::vector<CopiedFile>* copied);
    void removeCopies(const std::vector<CopiedFile>& copied);
    void removeSource(const CFaxMoveTask& task);
    FaxRecordValues moveValues(const CFaxMoveTask& task, const MoveRules& rules,
                               const std::vector<std::string>& names);

    CAccountHelp& m_store;
};
