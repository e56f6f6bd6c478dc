// Fax records: the move of a record with its files into another folder.
#include <algorithm>
#include <cstdlib>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/PathNames.h"
#include "client/shell/AccountHelp.h"
#include "foundation/core/Log.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"

// Takes a stored fax record with its files out of one folder and writes it into another.
// collectMove reads the record into a CFaxMoveTask, and move later carries the task out: it checks
// the names, copies the files, edits the store, saves it and only then deletes the source files.
// The CopiedFile list that copyInto fills is the undo list removeCopies works from when a step
// fails. Both entry points hold the store's lock while they run, but not between them, so the
// source is looked up again by its CreateTime.
struct FaxRecords::CopiedFile {
    std::string target;
    bool existedBefore;
};

namespace {

bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The result of the read is ignored and the text starts out empty. Callers that want a number pass
// the text through atoi, where an empty one gives 0.
std::string attr(CAccountHelp& store, const std::string& path, const char* name) {
    std::string value;
    store.readAttrString(path.c_str(), name, value);
    return value;
}

// Two spellings of one file: the separators and the letter case may differ.
bool samePath(std::string a, std::string b) {
    // Works on the by-value copies, so the callers' paths stay as they are. '/' is 0x2F, below the
    // GBK trail bytes, which start at 0x40, so the swap cannot damage a double-byte character.
    // "C:/Box/a.tif" and "c:\box\A.TIF" come out equal.
    for (std::string* s : {&a, &b}) {
        for (char& c : *s) {
            if (c == '/')
                c = '\\';
        }
    }
    return vplat::gbkEqualsNoCase(a, b);
}

// A path of a move record climbs out of its folder through a ".." part.
bool climbs(std::string_view path) {
    for (const std::string_view part : pathnames::parts(path)) {
        // Only a whole part counts: "a\..\b" climbs, while a file called "a..b" does not.
        if (part == "..")
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<CFaxMoveTask> FaxRecords::collectMove(const std::string& faxPath,
                                                      const char* targetType) {
    VLock lock(m_store.lock());
    const std::string folder = folderOfRecord(faxPath);
    if (folder.empty() || !m_store.exists(faxPath.c_str()) || !checkedRecordNames(faxPath))
        return nullptr;
    const std::string directory = folderDirectory(folder);
    auto task = std::make_unique<CFaxMoveTask>();
    task->faxPath = faxPath;
    // A null type is stored as empty text, the same form popMoveTask gives a null argument.
    task->targetType = targetType ? targetType : "";
    task->caller = attr(m_store, faxPath, "Caller");
    task->toCC = attr(m_store, faxPath, "ToCC");
    task->topic = attr(m_store, faxPath, "Topic");
    task->name = attr(m_store, faxPath, "Name");
    task->company = attr(m_store, faxPath, "Company");
    task->date = attr(m_store, faxPath, "Date");
    task->pages = attr(m_store, faxPath, "Pages");
    task->createTime = attr(m_store, faxPath, "CreateTime");
    task->sendTimer = attr(m_store, faxPath, "SendTimer");
    task->sendFaxTime = attr(m_store, faxPath, "SendFaxTime");
    task->readFlag = attr(m_store, faxPath, "ReadFlag");
    task->timerFlag = std::atoi(attr(m_store, faxPath, "TimerFlag").c_str());
    const int files = m_store.getNodeCount((faxPath + "/AttachFile").c_str());
    if (files > CFaxMoveTask::kMaxAttachments)
        cpLog(LOG_WARNING, "record %s has %d attachments; the first %d are moved", faxPath.c_str(),
              files, CFaxMoveTask::kMaxAttachments);
    // The task's arrays are fixed, so the loop ends at kMaxAttachments: with 120 AttachFile nodes
    // it fills slots 0 to 99 and attachCount ends at 100.
    for (int i = 0; i < files && i < CFaxMoveTask::kMaxAttachments; ++i) {
        const std::string child = faxPath + "/AttachFile[" + std::to_string(i) + "]";
        // Kept without the CreateTime suffix; move appends the dot and the suffix when it opens
        // the page file.
        task->attachPaths[i] = directory + "\\" + attr(m_store, child, "File");
        task->attachHeadFlags[i] = std::atoi(attr(m_store, child, "HeadFlag").c_str());
        task->attachCount = i + 1;
    }
    const std::string body = attr(m_store, faxPath, "BodyFileName");
    // Both conditions are needed: a Flag of 1 with an empty BodyFileName would give a bodyPath
    // that is just the directory.
    if (attr(m_store, faxPath, "Flag") == "1" && !body.empty()) {
        task->hasBody = 1;
        task->bodyPath = directory + "\\" + body;
    }
    return task;
}

FaxRecordValues FaxRecords::moveValues(const CFaxMoveTask& task, const MoveRules& rules,
                                       const std::vector<std::string>& names) {
    FaxRecordValues record;
    // CreateTime goes over unchanged, since it is what findByCreateTime uses to recognise the
    // record afterwards. A ReadFlag set in the rules wins over the one collected from the source.
    record.values = {{"Caller", task.caller},
                     {"ToCC", task.toCC},
                     {"Topic", task.topic},
                     {"Name", task.name},
                     {"Company", task.company},
                     {"Date", task.date},
                     {"Pages", task.pages},
                     {"CreateTime", task.createTime},
                     {"SendTimer", task.sendTimer},
                     {"SendFaxTime", task.sendFaxTime},
                     {"ReadFlag", rules.readFlag ? rules.readFlag : task.readFlag},
                     {"TimerFlag", std::to_string(task.timerFlag)},
                     {"Flag", task.hasBody ? "1" : "0"}};
    if (task.hasBody)
        record.values["BodyFileName"] = lastName(task.bodyPath);
    for (int i = 0; i < task.attachCount; ++i) {
        // An attachment is listed even when move found no page file for it, so names must run
        // parallel to the task's attachments.
        RecordChild child{"AttachFile", {{"File", names[i]}}};
        // HeadFlag is written only when it is set; collectMove reads an empty value back as 0.
        if (rules.keepHeadFlags && task.attachHeadFlags[i] != 0)
            child.attributes.emplace_back("HeadFlag", "1");
        record.children.push_back(std::move(child));
    }
    return record;
}

// Copied beside the target and renamed over it, so that a failed copy never
// leaves half a file under the record's name.
bool FaxRecords::copyInto(const std::string& source, const std::string& target,
                          std::vector<CopiedFile>* copied) {
    // A file that is already in place counts as success but gets no entry in the list, so a later
    // removeCopies cannot delete the original.
    if (samePath(source, target))
        return true;
    // Must be asked before the rename, after which the target exists in either case.
    const bool existed = fileExists(target);
    const std::string part = target + ".part";
    // FALSE lets the copy overwrite a .part file left by an earlier run. The part lies in the
    // target's own directory, so the second step is a rename and not another copy.
    if (!CopyFileA(source.c_str(), part.c_str(), FALSE) ||
        !MoveFileExA(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(part.c_str());
        cpLog(LOG_ERR, "move: copy of %s to %s failed", source.c_str(), target.c_str());
        return false;
    }
    copied->push_back({target, existed});
    return true;
}

void FaxRecords::removeCopies(const std::vector<CopiedFile>& copied) {
    for (const CopiedFile& file : copied) {
        // A target that was there before the move stays, as deleting it would take away a file
        // this move did not create.
        if (!file.existedBefore)
            DeleteFileA(file.target.c_str());
    }
}

void FaxRecords::removeSource(const CFaxMoveTask& task) {
    // The path in the task holds an index and may be stale by now. If the task was collected for
    // Fax[3] and Fax[1] has since been removed, the record sits at Fax[2] and Fax[3] is another
    // one; comparing CreateTime keeps that other record from being removed.
    if (attr(m_store, task.faxPath, "CreateTime") == task.createTime) {
        m_store.removeNode(task.faxPath.c_str());
        return;
    }
    // Earlier moves out of the folder have shifted the indexes.
    const std::string folder = folderOfRecord(task.faxPath);
    // A source that can't be found is logged and not treated as a failure: move goes on and adds
    // the record to the target folder.
    const int index = folder.empty() ? -1 : findByCreateTime(folder, task.createTime);
    if (index >= 0)
        m_store.removeNode((folder + "/Fax[" + std::to_string(index) + "]").c_str());
    else
        cpLog(LOG_INFO, "move: source record %s is gone already", task.faxPath.c_str());
}

// Returns 1 once the store is saved with the record in its new folder, and 0 otherwise. Checks
// come before copies, copies before store edits, and deletions last, so each failure has only the
// earlier steps to undo.
int FaxRecords::move(const CFaxMoveTask& task, const std::string& targetFolderPath,
                     const MoveRules& rules) {
    VLock lock(m_store.lock());
    const std::string targetDir = folderDirectory(targetFolderPath);
    if (targetDir.empty()) {
        cpLog(LOG_ERR, "move: no target folder <%s>", targetFolderPath.c_str());
        return 0;
    }
    const int count = std::min(task.attachCount, CFaxMoveTask::kMaxAttachments);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(lastName(task.attachPaths[i]));
    // Without a body, "x" is a harmless bare name that lets the check below pass.
    const std::string bodyName = task.hasBody ? lastName(task.bodyPath) : "x";
    // createTime and attachSourceSuffix become parts of file names, so they must be digits, and
    // the last names are joined to the target directory, so they must be bare. Everything is
    // checked before the first copy, so a refusal has nothing to undo.
    bool bare = isDigitString(task.createTime) && isBareName(bodyName) && !climbs(task.bodyPath) &&
                (task.attachSourceSuffix.empty() || isDigitString(task.attachSourceSuffix));
    for (int i = 0; i < count; ++i)
        bare = bare && isBareName(names[i]) && !climbs(task.attachPaths[i]);
    if (!bare) {
        cpLog(LOG_WARNING, "move: record %s names a file that is not bare; skipped",
              task.faxPath.c_str());
        return 0;
    }
    if (!ensureDirectory(targetDir))
        return 0;

    // Two lists with opposite uses: copied holds new files to delete if the move fails, moved
    // holds old files to delete if it succeeds.
    std::vector<CopiedFile> copied;
    std::vector<std::string> moved;  // sources deleted once the save holds
    for (int i = 0; i < count; ++i) {
        // With the path "page.tif" and createTime 1234 the source is "page.tif.1234". If
        // attachSourceSuffix is 1200, "page.tif.1200" is read instead, while the copy is still
        // stored under 1234.
        const std::string source =
            task.attachPaths[i] + "." +
            (task.attachSourceSuffix.empty() ? task.createTime : task.attachSourceSuffix);
        // A missing page file doesn't stop the move; the record goes over with the files that
        // exist.
        if (!fileExists(source)) {
            cpLog(LOG_INFO, "move: page file %s is missing", source.c_str());
            continue;
        }
        // The store has not been touched yet, so removing the copies made so far undoes the move
        // completely.
        if (!copyInto(source, storedFilePath(targetDir, names[i], task.createTime), &copied)) {
            removeCopies(copied);
            return 0;
        }
        // When source and target are one file, deleting the source would take the page away from
        // the new record.
        if (!rules.copyAttachments &&
            !samePath(source, storedFilePath(targetDir, names[i], task.createTime)))
            moved.push_back(source);
    }
    if (task.hasBody && fileExists(task.bodyPath)) {
        // The body file keeps its plain name, without the CreateTime suffix that the page files
        // carry.
        const std::string target = targetDir + "\\" + bodyName;
        if (!copyInto(task.bodyPath, target, &copied)) {
            removeCopies(copied);
            return 0;
        }
        if (!samePath(task.bodyPath, target))
            moved.push_back(task.bodyPath);
    }

    try {
        // The source goes first because both records carry the same CreateTime. In a move within
        // one folder, a search made after the add could find and remove the new record.
        removeSource(task);
        addRecord(targetFolderPath, rules.writer, moveValues(task, rules, names));
    } catch (const XmlError& e) {
        cpLog(LOG_ERR, "move: %s", e.what());
        // The source node may already be gone from the tree in memory, so the store is read again
        // before the copies are dropped.
        m_store.reload();
        removeCopies(copied);
        return 0;
    }
    if (!m_store.save()) {
        // Only a failed flush of the folder leaves the new file in place;
        // then the copies belong to the record that landed.
        m_store.reload();
        if (findByCreateTime(targetFolderPath, task.createTime) < 0)
            removeCopies(copied);
        cpLog(LOG_ERR, "move: the store was not saved");
        return 0;
    }
    // Deleted only after the save, so an interruption before this point leaves surplus files and
    // not a saved record without its files. A failed deletion is just logged, as the move itself
    // already holds.
    for (const std::string& source : moved) {
        if (!DeleteFileA(source.c_str()))
            cpLog(LOG_WARNING, "move: %s could not be deleted", source.c_str());
    }
    return 1;
}
