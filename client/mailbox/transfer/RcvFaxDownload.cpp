// The receive dialog's commands and its download steps, on the dialog's
// thread. The file steps are the session's (bare names, a free final name,
// the ".download" file and the move).
#include <cstdio>

#include "client/mailbox/transfer/RcvFaxDlg.h"
#include "client/mailbox/transfer/TransferNotice.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/session/DownloadFiles.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"

namespace {

// Builds a field path from a pattern with one %d: "download.items[%d].filename" with 2 gives
// "download.items[2].filename". Text beyond 95 characters is cut.
std::string key(const char* format, int i) {
    char text[96];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

// What the entry wrote; no record names it.
void removeEntryFiles(MCP::Event& entry) {
    // With 3 attachments and currentattachfile 1, the recorded temporary files of items 0 to 2 are
    // removed, but only item 0's final file. Later items may already have a target name recorded,
    // yet nothing of this fax was moved there.
    const int count = entry.getInt("attachfilecount");
    const int done = entry.getInt("currentattachfile");
    for (int i = 0; i < count; ++i) {
        const std::string temp = entry.getString(key("download.items[%d].tempfilename", i).c_str());
        if (!temp.empty())
            session::removeLeftover(temp);
        if (i < done)
            session::removeLeftover(entry.getString(key("download.items[%d].filename", i).c_str()));
    }
}

// Only joins the two directory names; StartFile calls ensureFolder on the result before it builds
// any file name in it.
std::string receivedFolder() {
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account;
    std::string box;
    store->getAccountDirectory(account);
    store->getBoxDirectory("faxbox", box);
    return account + "\\" + box;
}

}  // namespace

// The link is a shared instance that keeps its parameters, so resetParams comes first; otherwise
// fields of the previous command would go out with this one. The result 1 speaks for the request
// only, as the list itself comes back later as an event.
int CRcvFaxDlg::SendQueryFaxList() {
    AgentHelp* link = AgentHelp::getInstance();
    link->resetParams();
    link->setParam("command", "queryfaxlist");
    link->setParam("user", m_faxUser.c_str());
    link->setParam("loginid", m_faxUser.c_str());
    link->setIntParam("invokeid", static_cast<int>(m_invokeId));
    return link->invoke() ? 1 : 0;
}

// Needs m_faxList to be set and index to lie within it, because faxid and faxtype are read from
// the list entry and not from a pending one.
int CRcvFaxDlg::SendQueryFax(int index) {
    AgentHelp* link = AgentHelp::getInstance();
    link->resetParams();
    link->setParam("command", "queryfax");
    link->setParam("user", m_faxUser.c_str());
    link->setParam("loginid", m_faxUser.c_str());
    link->setParam("faxid", m_faxList->getString(key("faxlist[%d].faxid", index).c_str()));
    link->setParam("faxtype", m_faxList->getString(key("faxlist[%d].type", index).c_str()));
    link->setIntParam("invokeid", static_cast<int>(m_invokeId));
    return link->invoke() ? 1 : 0;
}

// Reads the fax's identity from the entry itself, so it has to run before the entry is erased from
// m_pending.
int CRcvFaxDlg::SendUpdateFax(MCP::Event& entry) {
    AgentHelp* link = AgentHelp::getInstance();
    link->resetParams();
    link->setParam("command", "updatefax");
    link->setParam("user", m_faxUser.c_str());
    link->setParam("loginid", m_faxUser.c_str());
    link->setIntParam("invokeid", static_cast<int>(m_invokeId));
    link->setParam("faxid", entry.getString("faxid"));
    link->setParam("faxtype", entry.getString("faxtype"));
    return link->invoke() ? 1 : 0;
}

// An entry keeps its last taskid after the file is finished, so the state is tested as well: a
// repeated event for a finished task then finds nothing and is ignored.
MCP::Event* CRcvFaxDlg::FindByTask(int taskId) {
    for (auto& entry : m_pending)
        if (entry->getInt("currentstate") == Downloading && entry->getInt("taskid") == taskId)
            return entry.get();
    return nullptr;
}

// Records the outcome in the entry and goes no further; RunDownloadStep acts on the new state.
// With 2 attachments, success on file 0 sets currentattachfile to 1 and Idle, so the next step
// starts file 1; after that one, 2 >= 2 leads to filing.
void CRcvFaxDlg::OnDownloadDone(MCP::Event& event, bool success) {
    MCP::Event* entry = FindByTask(event.getInt("taskid"));
    if (!entry) {
        cpLog(LOG_DEBUG, "findEvent Failed");
        return;
    }
    if (!success) {
        entry->updateInt("currentstate", Failed);
        return;
    }
    const int i = entry->getInt("currentattachfile");
    const std::string temp = entry->getString(key("download.items[%d].tempfilename", i).c_str());
    const std::string target = entry->getString(key("download.items[%d].filename", i).c_str());
    // A failed move counts like a failed download. The index is not advanced, so removeEntryFiles
    // will not touch the target of this file.
    if (!session::moveDownloaded(temp, target)) {
        entry->updateInt("currentstate", Failed);
        return;
    }
    entry->updateInt("currentattachfile", i + 1);
    entry->updateInt("currentstate", Idle);
}

// Works on the front entry alone, so faxes are finished in the order they were queued.
void CRcvFaxDlg::RunDownloadStep() {
    if (m_pending.empty() || m_ending)
        return;
    MCP::Event& entry = *m_pending.front();
    const int count = entry.getInt("attachfilecount");
    // Without this test a fax with no attachments would satisfy 0 >= 0 below and be filed as
    // complete.
    if (count <= 0) {
        DropFront("没有附件！");
        return;
    }
    // FileFetched and DropFront erase the entry this reference points to, so each branch returns
    // without touching it again.
    switch (entry.getInt("currentstate")) {
        case Idle:
            if (entry.getInt("currentattachfile") >= count)
                FileFetched(entry);
            else
                StartFile(entry);
            return;
        case Downloading:
            return;
        default:
            // Not confirmed: the fax stays on the server for the next fetch.
            removeEntryFiles(entry);
            DropFront("下载文件失败！");
            return;
    }
}

void CRcvFaxDlg::StartFile(MCP::Event& entry) {
    const int i = entry.getInt("currentattachfile");
    const std::string folder = receivedFolder();
    const std::string remote = entry.getString(key("attachfile.items[%d].filename", i).c_str());
    std::string bare;
    // The server's name becomes part of a local path only in its bare form; the download request
    // further down still uses the full remote name.
    if (!session::ensureFolder(folder) || !session::bareFileName(remote, &bare)) {
        cpLog(LOG_ERR, "file %d <%s> cannot be fetched into <%s>", i, remote.c_str(),
              folder.c_str());
        entry.updateInt("currentstate", Failed);
        return;
    }
    // A download cut off earlier left its part under this name.
    session::removeLeftover(session::temporaryPath(folder + "\\" + bare));
    // Chosen per file, when the earlier files of this fax already have their final names, so two
    // attachments with the same bare name do not share a target.
    const std::string target = folder + "\\" + session::freeFileName(folder, bare);
    const std::string temp = session::temporaryPath(target);
    // Both names are stored before the download is requested, because OnDownloadDone and
    // removeEntryFiles read them back from the entry.
    entry.setString(key("download.items[%d].tempfilename", i).c_str(), temp.c_str());
    entry.setString(key("download.items[%d].filename", i).c_str(), target.c_str());
    const int taskId = AgentHelp::getInstance()->downLoadFile(static_cast<int>(m_invokeId),
                                                              remote.c_str(), temp.c_str());
    // Task id 0 means that no download was started, so no event would ever move this entry on; it
    // is marked Failed for the next step to drop.
    if (taskId == 0) {
        entry.updateInt("currentstate", Failed);
        return;
    }
    entry.updateInt("taskid", taskId);
    entry.updateInt("currentstate", Downloading);
}

void CRcvFaxDlg::FileFetched(MCP::Event& entry) {
    cpLog(LOG_DEBUG, "download handle State idle curfile=<%d> files=<%d>",
          entry.getInt("currentattachfile"), entry.getInt("attachfilecount"));
    // Starts as Failed, so an addInBox that leaves the outcome untouched counts as not filed and
    // the fax is not confirmed.
    CAccountHelp::Filing outcome = CAccountHelp::Filing::Failed;
    CAccountHelp::getInstance()->addInBox(&entry, &outcome);
    if (outcome == CAccountHelp::Filing::Failed) {
        // Without a record the server must keep the fax.
        cpLog(LOG_ERR, "fax <%s> could not be filed", entry.getString("faxid"));
        removeEntryFiles(entry);
        DropFront(nullptr);
        return;
    }
    // A duplicate is still confirmed to the server below, but without a notice to the user. At
    // this point currentattachfile equals the count, so the final files of all attachments go.
    if (outcome == CAccountHelp::Filing::Duplicate)
        removeEntryFiles(entry);  // the filed record has its own files
    const bool sent = SendUpdateFax(entry) != 0;
    if (!sent)
        cpLog(LOG_ERR, "updateFax Failed");
    // Erased only after SendUpdateFax has read the entry, which is dangling from here on. No
    // further query is sent here, since the answer to "updatefax" brings the next fax.
    m_pending.erase(m_pending.begin());
    if (outcome == CAccountHelp::Filing::Filed)
        transfer::postNotice("您有传真件，请阅览！");
    if (!sent)
        Fail();
}

// Callers must not use their entry reference afterwards. A null notice drops the fax silently, as
// after a filing failure.
void CRcvFaxDlg::DropFront(const char* notice) {
    m_pending.erase(m_pending.begin());
    if (notice)
        transfer::postNotice(notice);
    QueryNextOrEnd();
}
