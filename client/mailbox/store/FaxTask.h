// The task records through which one window hands work on a fax to another:
// the producer fills a record and pushes it on the application's task queue
// (CDrelo1App::addTask), the consumer pops the records of its own kind
// (popComposeTask, popRcvTask, popMoveTask) and owns them from then on.
// Records of other kinds stay queued, in order, for their own consumers.
//
// A record is touched by one thread at a time: the producer before the push,
// the consumer after the pop.
#pragma once

#include <string>

#include "client/shell/Task.h"

class CDrelo1App;

// A fixed text field: at most 255 bytes (never half a double-byte character)
// and a terminating zero. Setting a null text empties it.
class TaskText {
  public:
    void set(const char* text);
    const char* get() const { return m_text; }

  private:
    char m_text[256] = {};
};

// Open a stored fax again in a new compose window as an editable copy.
class CFaxEditTask : public CTask {
  public:
    void setFaxPath(const char* path) { m_faxPath.set(path); }
    const char* getFaxPath() const { return m_faxPath.get(); }
    void setFolderPath(const char* path) { m_folderPath.set(path); }
    const char* getFolderPath() const { return m_folderPath.get(); }
    void setAccountPath(const char* path) { m_accountPath.set(path); }
    const char* getAccountPath() const { return m_accountPath.get(); }

    // When not empty, the recipients in place of the record's Caller.
    std::string callerOverride;

  private:
    TaskText m_faxPath;
    TaskText m_folderPath;
    TaskText m_accountPath;
};

// Reply to a fax.
class CFaxReplyTask : public CTask {
  public:
    // A null path leaves the field as it was.
    void setFaxPath(const char* path);
    const char* getFaxPath() const { return m_faxPath.get(); }
    // 1 when the fax list showed the received folder ("faxbox"): the reply
    // goes to the record's Called number instead of its Caller.
    int fromReceivedFolder = 0;

  private:
    TaskText m_faxPath;
};

// Forward a fax with its files.
class CFaxTransferTask : public CTask {
  public:
    void setFaxPath(const char* path) { m_faxPath.set(path); }
    const char* getFaxPath() const { return m_faxPath.get(); }
    void setFolderPath(const char* path) { m_folderPath.set(path); }
    const char* getFolderPath() const { return m_folderPath.get(); }
    void setAccountPath(const char* path) { m_accountPath.set(path); }
    const char* getAccountPath() const { return m_accountPath.get(); }

  private:
    TaskText m_faxPath;
    TaskText m_folderPath;
    TaskText m_accountPath;
};

// One file to attach (HeadFlag 0) in a new compose window.
class CFaxNewTask : public CTask {
  public:
    // A null path leaves the field as it was.
    void setFilePath(const char* path);
    const char* getFilePath() const { return m_filePath.get(); }

  private:
    TaskText m_filePath;
};

// CFaxRcvTask, the receive dialog's record, is the shell's (client/shell/Task.h):
// the main window produces it.

// One fax record with its files, to be written into another folder by
// FaxRecords::move.
class CFaxMoveTask : public CTask {
  public:
    static constexpr int kMaxAttachments = 100;

    // Element path of the source record.
    std::string faxPath;
    std::string caller;
    std::string toCC;
    std::string topic;
    std::string name;
    std::string company;
    std::string date;
    std::string pages;
    // Also the suffix of the stored attachment files.
    std::string createTime;
    std::string sendTimer;
    std::string sendFaxTime;
    std::string readFlag;
    int timerFlag = 0;
    // Per attachment: the stored file's path without the final dot and
    // CreateTime.
    std::string attachPaths[kMaxAttachments];
    int attachHeadFlags[kMaxAttachments] = {};
    int attachCount = 0;
    // The suffix of the source page files when it is not createTime: a
    // resend copies the sent fax's pages, stored under its own CreateTime.
    std::string attachSourceSuffix;
    // 1 when the record is shown from its body file (Flag 1).
    int hasBody = 0;
    std::string bodyPath;
    // The folder Type the record goes to ("trashbox", "outbox", "overbox"):
    // each move consumer takes only the records meant for it.
    std::string targetType;
};

// The compose window's kinds: edit, reply, forward and new.
bool isComposeTask(const CTask* task);

// The consumers' pops: the first queued record of the consumer's kind, or
// none; records of other kinds keep their places. The caller owns the
// record. Any thread.
CTask* popComposeTask(CDrelo1App& app);
CFaxRcvTask* popRcvTask(CDrelo1App& app);
// The first move record whose targetType equals the given Type (ignoring
// case).
CFaxMoveTask* popMoveTask(CDrelo1App& app, const char* targetType);
