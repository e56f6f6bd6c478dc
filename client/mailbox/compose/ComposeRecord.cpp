/*
 * Turns the compose window's input into a record in the store with copies of its files beside it.
 * writeComposeRecord does this in a fixed order: resolve the folder, choose names and a
 * CreateTime, write the batch file and copies, add the record, then save. The record is added only
 * after each copy has succeeded, so a failed copy leaves the store untouched. Copies lists the
 * files made so far, and the failure returns use it to delete them.
 */
#include "client/mailbox/compose/ComposeRecord.h"

#include <set>

#include "client/mailbox/store/FaxRecords.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/ImagePageCount.h"
#include "foundation/core/Log.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"

namespace {

// A directory of that name counts as missing, since only a plain file can be copied or have its
// pages counted.
bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "scan.tif" as "scan(2).tif": the number goes before the last dot.
std::string numbered(const std::string& name, int n) {
    // With no dot, or only a leading one, the number goes at the end: ".tif" becomes ".tif(2)". A
    // byte search is enough here, because a dot cannot be the second byte of a GBK character.
    const size_t dot = name.rfind('.');
    const std::string suffix = "(" + std::to_string(n) + ")";
    if (dot == std::string::npos || dot == 0)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Case is ignored because Windows file names ignore it: "scan.tif" and "SCAN.TIF" would land on
// the same copy.
bool takenName(const std::set<std::string>& taken, const std::string& name) {
    for (const std::string& t : taken)
        if (vplat::gbkEqualsNoCase(t, name))
            return true;
    return false;
}

// "2024-01-01 12:00:00" of "20240101120000".
std::string dateOfStamp(const std::string& s) {
    // Shorter stamps come back unchanged, which keeps the substr calls in range; characters after
    // the fourteenth are dropped.
    if (s.size() < 14)
        return s;
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(8, 2) +
           ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
}

// ClosedDraft would map to Draft here, but addRecord handles that target before asking.
RecordWriter writerOf(ComposeTarget target) {
    return target == ComposeTarget::Outbox ? RecordWriter::Outbox : RecordWriter::Draft;
}

// The close command's draft writes Date and CreateTime before ReadFlag; the
// other records go through the store's writers.
constexpr const char* kClosedDraftOrder[] = {"Caller",    "ToCC",      "Topic",      "Name",
                                             "Company",   "Date",      "CreateTime", "ReadFlag",
                                             "SendTimer", "TimerFlag", "Pages"};

bool addClosedDraft(CAccountHelp& store, const std::string& folderPath,
                    const FaxRecordValues& record) {
    if (!store.exists(folderPath.c_str()) || !store.addChild(folderPath.c_str(), "Fax", ""))
        return false;
    // at() needs each listed name to be present; writeComposeRecord fills all eleven, Pages last,
    // before it adds the record.
    for (const char* name : kClosedDraftOrder)
        store.setCurrentAttribute(name, record.values.at(name).c_str());
    for (const RecordChild& child : record.children) {
        store.appendSubChild(child.element.c_str(), "");
        for (const auto& [name, value] : child.attributes)
            store.setSubAttribute(name.c_str(), value.c_str());
    }
    return true;
}

bool addRecord(CAccountHelp& store, const std::string& folderPath, ComposeTarget target,
               const FaxRecordValues& record) {
    if (target == ComposeTarget::ClosedDraft)
        return addClosedDraft(store, folderPath, record);
    return FaxRecords(store).addRecord(folderPath, writerOf(target), record);
}

// Has no destructor that cleans up: a failure return must call removeAll itself, and on success
// the files simply stay.
struct Copies {
    std::vector<std::string> paths;
    void removeAll() {
        for (const std::string& p : paths) DeleteFileA(p.c_str());
        paths.clear();
    }
};

}  // namespace

std::vector<std::string> storedNames(const std::vector<AttachEntry>& files) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const AttachEntry& file : files) {
        const std::string bare = FaxRecords::lastName(file.path);
        std::string name = bare;
        // Each try numbers the bare name afresh, so three files called "scan.tif" give "scan.tif",
        // "scan(2).tif" and "scan(3).tif", not "scan(2)(3).tif". A later file really called
        // "scan(2).tif" then becomes "scan(2)(2).tif".
        for (int n = 2; takenName(taken, name); ++n) name = numbered(bare, n);
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

ComposeResult writeComposeRecord(CAccountHelp& store, const std::string& accountPath,
                                 const std::string& folderPath, ComposeTarget target,
                                 const ComposeInput& input, std::string* outCreateTime) {
    // Held until return, so choosing the CreateTime, adding the record and saving it are one step
    // to other users of this lock.
    VLock lock(store.lock());
    FaxRecords records(store);
    const std::string directory = records.folderDirectory(folderPath);
    if (directory.empty())
        return ComposeResult::NoFolder;
    FaxRecords::ensureDirectory(directory);

    std::vector<AttachEntry> files;
    // Only the outbox drops missing files. A draft keeps them, so its copy fails below and the
    // whole write ends as CopyFailed.
    for (const AttachEntry& file : input.files)
        if (target != ComposeTarget::Outbox || fileExists(file.path))
            files.push_back(file);
    // Made from the filtered list, so that names[i] belongs to files[i] in the copy loop.
    const std::vector<std::string> names = storedNames(files);
    const std::string createTime = records.newCreateTime(folderPath, names);
    const int isUse = store.getIntAttr(accountPath.c_str(), "IsUse");

    FaxRecordValues record;
    auto& v = record.values;
    v["Caller"] = input.caller;
    v["ToCC"] = input.toCC;
    v["Topic"] = input.topic;
    v["Name"] = input.name;
    v["Company"] = input.company;
    v["Date"] = dateOfStamp(createTime);
    v["CreateTime"] = createTime;
    v["ReadFlag"] = "1";
    v["SendTimer"] = input.sendTimer;
    v["TimerFlag"] = std::to_string(input.timerFlag);

    Copies copies;
    if (target == ComposeTarget::Outbox) {
        v["bachMode"] = std::to_string(input.batch);
        if (input.batch) {
            const std::string batchFile = directory + "\\" + createTime + ".txt";
            if (!vplat::atomicWriteFile(batchFile, input.batchText)) {
                DeleteFileA(batchFile.c_str());
                return ComposeResult::CopyFailed;
            }
            // Listed with the attachment copies, so that a later failure deletes the batch file
            // too.
            copies.paths.push_back(batchFile);
            v["bachFile"] = batchFile;
        }
    }
    int pages = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (fileExists(files[i].path))
            pages += GetImagePageCount(files[i].path.c_str());
        const std::string copy = FaxRecords::storedFilePath(directory, names[i], createTime);
        cpLog(LOG_DEBUG, "begin send fax...111");
        if (!CopyFileA(files[i].path.c_str(), copy.c_str(), FALSE)) {
            cpLog(LOG_ERR, "copy of %s to %s failed", files[i].path.c_str(), copy.c_str());
            // The failed target is not in copies yet, so it is deleted separately in case part of
            // it was written.
            DeleteFileA(copy.c_str());
            copies.removeAll();
            return ComposeResult::CopyFailed;
        }
        copies.paths.push_back(copy);
        RecordChild child{"AttachFile", {}};
        // In the outbox, flag 0 follows the account: with IsUse 1 it gives HeadFlag, with IsUse 0
        // it does not, and a flag of 2 never does. Drafts look at the flag alone, and any nonzero
        // value counts.
        const int flag = files[i].headFlag;
        const bool head =
            target == ComposeTarget::Outbox ? flag == 1 || (flag == 0 && isUse != 0) : flag != 0;
        if (head)
            child.attributes.emplace_back("HeadFlag", "1");
        child.attributes.emplace_back("File", names[i]);
        record.children.push_back(std::move(child));
    }
    v["Pages"] = std::to_string(pages);

    if (!addRecord(store, folderPath, target, record)) {
        copies.removeAll();
        return ComposeResult::NoFolder;
    }
    // After a failed save the store is read again, and the CreateTime is looked up to learn
    // whether the record survived. If it did, the call still ends as Written.
    if (!store.save()) {
        cpLog(LOG_ERR, "compose record not saved; the store is read again");
        store.reload();
        // Only the folder's flush failed when the new file is in place: the
        // record landed, so its copies stay.
        if (records.findByCreateTime(folderPath, createTime) < 0) {
            copies.removeAll();
            return ComposeResult::SaveFailed;
        }
    }
    cpLog(LOG_DEBUG, "save ok");
    if (outCreateTime)
        *outCreateTime = createTime;
    return ComposeResult::Written;
}
