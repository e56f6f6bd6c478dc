// The compose window's intake: the reply, forward, edit and new tasks its
// starter queued, and the files handed over through addfile.temp.
#include <strings.h>

#include "client/mailbox/compose/ComposePageView.h"
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/store/FaxTask.h"
#include "client/resources/FrameIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/HandOver.h"
#include "foundation/core/Log.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/FileSystem.h"

namespace {

// A missing attribute reads as an empty text, so callers can join the result or pass it on without
// a null test, but cannot tell missing from empty.
std::string attr(const char* path, const char* name) {
    const char* value = CAccountHelp::getInstance()->getAttr(path, name);
    return value ? value : "";
}

// The Chinese prefix needs the language string "cn" in either case; another value, or no string at
// all, gives the English one.
std::string forwardPrefix() {
    const char* language = vplat::mfc::findString(IDS_LANGUAGE);
    return language && strcasecmp(language, "cn") == 0 ? "转发：" : "Transfer：";
}

}  // namespace

// Empties the queue in order. Each popped task belongs to this loop and is deleted after use, so
// TakeTask must not keep pointers into it. With several tasks queued, a later one overwrites the
// fields set by an earlier one, while attachments are added one after another.
void CSendFaxFrm::TakeTasks() {
    while (CTask* task = popComposeTask(theApp)) {
        TakeTask(task);
        delete task;
    }
}

// Chooses by the task's run-time class; one that matches no branch changes nothing and is still
// deleted by TakeTasks. In the reply, forward and edit branches FillFromRecord comes first, since
// the lines after it replace some of what it sets.
void CSendFaxFrm::TakeTask(CTask* task) {
    if (auto* added = dynamic_cast<CFaxNewTask*>(task)) {
        m_subjectBar.AddAttachFile(added->getFilePath(), 0);
    } else if (auto* reply = dynamic_cast<CFaxReplyTask*>(task)) {
        SetTitleString(IDS_REPLY_TITLE);
        const char* fax = reply->getFaxPath();
        // The original's Called goes into the recipients for a fax from the received folder, its
        // Caller otherwise.
        FillFromRecord(fax, reply->fromReceivedFolder != 0);
        m_subjectBar.SetCopyTo(attr(fax, "ToCC").c_str());
        m_subjectBar.subjectField().SetWindowText(("回复：" + attr(fax, "Topic")).c_str());
        m_modified = 1;
    } else if (auto* forward = dynamic_cast<CFaxTransferTask*>(task)) {
        SetTitleString(IDS_FORWARD_TITLE);
        const char* fax = forward->getFaxPath();
        FillFromRecord(fax, false);
        // Clears the recipient that FillFromRecord has just entered, so a forward starts with no
        // addressee; the send time, timer flag, name and company remain.
        m_subjectBar.SetSendTo("");
        m_subjectBar.SetCopyTo("");
        m_subjectBar.subjectField().SetWindowText((forwardPrefix() + attr(fax, "Topic")).c_str());
        AddStoredAttachments(fax, forward->getAccountPath(), forward->getFolderPath());
        m_modified = 1;
    } else if (auto* edit = dynamic_cast<CFaxEditTask*>(task)) {
        SetTitleString(IDS_EDIT_TITLE);
        const char* fax = edit->getFaxPath();
        FillFromRecord(fax, false);
        // A given override replaces the record's Caller; an empty one leaves it. Placed before
        // FillFromRecord it would be overwritten.
        if (!edit->callerOverride.empty())
            m_subjectBar.SetSendTo(edit->callerOverride.c_str());
        m_subjectBar.SetCopyTo(attr(fax, "ToCC").c_str());
        m_subjectBar.subjectField().SetWindowText(attr(fax, "Topic").c_str());
        AddStoredAttachments(fax, edit->getAccountPath(), edit->getFolderPath());
        m_modified = 1;
    }
}

// Recipients (Called or Caller), send time, timer flag, Name and Company of
// the record.
void CSendFaxFrm::FillFromRecord(const char* faxPath, bool withCalled) {
    // Attributes the record lacks are written as empty texts, so values of a previous task do not
    // linger in these fields.
    CAccountHelp* store = CAccountHelp::getInstance();
    m_subjectBar.SetSendTo(attr(faxPath, withCalled ? "Called" : "Caller").c_str());
    m_subjectBar.SetSendTimer(attr(faxPath, "SendTimer").c_str());
    m_subjectBar.SetTimerFlag(store->getIntAttr(faxPath, "TimerFlag"));
    m_name = attr(faxPath, "Name");
    m_company = attr(faxPath, "Company");
}

// The record's stored page files, with their header flags. A File that is
// not a bare name would lead outside the folder and is left out.
void CSendFaxFrm::AddStoredAttachments(const char* faxPath, const char* accountPath,
                                       const char* folderPath) {
    CAccountHelp* store = CAccountHelp::getInstance();
    const std::string accountDir = attr(accountPath, "Directory");
    const std::string folderDir = attr(folderPath, "Directory");
    const std::string createTime = attr(faxPath, "CreateTime");
    std::string base = accountDir + "\\" + folderDir;
    if (accountDir.find(':') == std::string::npos)
        base = std::string(theApp.getAppDirectory()) + "\\" + base;
    const std::string children = std::string(faxPath) + "/AttachFile";
    const int count = store->getNodeCount(children.c_str());
    // Children are addressed by a zero-based index: with a count of 2 the paths end in
    // "/AttachFile[0]" and "/AttachFile[1]".
    for (int i = 0; i < count; ++i) {
        const std::string child = children + "[" + std::to_string(i) + "]";
        const std::string file = attr(child.c_str(), "File");
        if (!FaxRecords::isBareName(file)) {
            cpLog(LOG_WARNING, "attachment <%s> of %s is no bare name", file.c_str(), faxPath);
            // Only this entry is passed over; the remaining attachments are still added.
            continue;
        }
        m_subjectBar.AddAttachFile(FaxRecords::storedFilePath(base, file, createTime).c_str(),
                                   store->getIntAttr(child.c_str(), "HeadFlag"));
    }
}

// Every file listed in addfile.temp is attached and the list removed, under
// the lock the hand-over appends under.
LRESULT CSendFaxFrm::OnPrintedFiles(WPARAM, LPARAM) {
    std::string dataDirectory;
    CAccountHelp::getInstance()->getAccountDirectory(dataDirectory);
    // The list is taken once, before the loop, so a name skipped below does not come up again at
    // the next message.
    for (const std::string& name : handover::takeList(dataDirectory)) {
        cpLog(LOG_INFO, "read filename:[%s]", name.c_str());
        // An empty name or a file that no longer exists is skipped without ending the loop.
        if (name.empty() || GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (!m_subjectBar.AddAttachFile(name.c_str(), 0))
            break;
        if (ComposePageView* view = pageView())
            view->OpenFile(name.c_str());
    }
    // PrintDocument may have made the virtual printer the default, and the arrival of printed
    // files is the sign to switch back. This runs for an empty list too, as can happen on the call
    // from OnCreate, when m_savedPrinter is still empty.
    RestoreDefaultPrinter();
    return 1;
}
