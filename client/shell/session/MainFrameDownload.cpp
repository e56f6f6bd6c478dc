// The session thread's download steps: the first pending entry is stepped
// until it is filed (or its update is checked) or dropped; only it is
// stepped, and one that downloads holds back the ones behind it.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/resources/SessionIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/KeySettings.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/session/DownloadFiles.h"
#include "client/shell/session/SessionMessages.h"
#include "client/shell/session/SessionText.h"
#include "client/shell/session/UpdateVerifier.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"

namespace {

// The pending list's code writes and tests the same states as plain 0, 1 and 2 in "currentstate",
// so the numbers must not change here alone.
enum State { Idle = 0, Downloading = 1, Failed = 2 };

// The format must hold exactly one %d; with i = 2, "download.items[%d].filename" becomes
// "download.items[2].filename". The longest key used here stays well below 96 bytes for any int.
std::string key(const char* format, int i) {
    char text[96];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

bool named(MCP::Event* event, const char* name) {
    return strcasecmp(event->getString("event"), name) == 0;
}

bool isFetch(MCP::Event* entry) {
    return named(entry, "faxreceived") || named(entry, "voxreceived") ||
           named(entry, "filetransfered") || named(entry, "queryfax");
}

// What the entry wrote and no record names.
void removeEntryFiles(MCP::Event* entry) {
    const int count = entry->getInt("attachfilecount");
    // Files below the current index have been moved to their final names. With count 3 and index
    // 1, three temporary names are tried but only file 0 loses its final name: the one noted for
    // file 1 was merely picked and may by now belong to another file.
    const int done = entry->getInt("currentattachfile");
    for (int i = 0; i < count; ++i) {
        const std::string temp =
            entry->getString(key("download.items[%d].tempfilename", i).c_str());
        if (!temp.empty())
            session::removeLeftover(temp);
        if (i < done)
            session::removeLeftover(
                entry->getString(key("download.items[%d].filename", i).c_str()));
    }
}

std::string downloadFolder(bool update) {
    if (update)
        return std::string(theApp.getAppDirectory()) + "\\update";
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account, box;
    store->getAccountDirectory(account);
    store->getBoxDirectory("faxbox", box);
    return account + "\\" + box;
}

}  // namespace

// Answers 1 when something moved and the caller should step again at once, 0 when the list has to
// wait for the next pass: nobody logged in, no entry, a transfer still running, or an entry
// dropped because its kind or state is unknown.
int CMainFrame::RunDownloadStep() {
    // Entries wait while the session is offline or taken over: their
    // confirmation needs the server.
    if (!m_loggedIn)
        return 0;
    MCP::Event* entry = frontPendingEvent();
    if (!entry)
        return 0;
    if (isFetch(entry))
        return RunFetchStep(entry);
    if (named(entry, "update"))
        return RunUpdateStep(entry);
    ReleaseFront(entry, true);
    return 0;
}

int CMainFrame::RunFetchStep(MCP::Event* entry) {
    const int count = entry->getInt("attachfilecount");
    if (count <= 0) {
        // False makes ReleaseFront post the id of a "queryfax", so that the query chain waiting
        // for it moves on although no confirmation will be answered.
        ReleaseFront(entry, false);
        PostNotice(session::loadText(IDS_NO_ATTACHMENT).c_str());
        return 1;
    }
    switch (entry->getInt("currentstate")) {
        case Idle: {
            const int i = entry->getInt("currentattachfile");
            cpLog(LOG_INFO, "download handle State idle curfile=<%d> files=<%d>", i, count);
            // With two files the index runs 0, 1, 2: the first two values start a transfer each,
            // and 2 means everything is on disk and can be filed.
            if (i >= count)
                FileFetched(entry);
            else
                StartFile(entry, false);
            return 1;
        }
        case Downloading:
            return 0;
        case Failed:
            // Not confirmed: the fax stays on the server for the next fetch.
            removeEntryFiles(entry);
            ReleaseFront(entry, false);
            PostNotice(session::loadText(IDS_DOWNLOAD_FAILED).c_str());
            return 1;
        default:
            ReleaseFront(entry, false);
            return 0;
    }
}

void CMainFrame::FileFetched(MCP::Event* entry) {
    // Stays Failed unless the store writes an outcome, so an item without an answer is not
    // confirmed.
    CAccountHelp::Filing outcome = CAccountHelp::Filing::Failed;
    CAccountHelp::getInstance()->addInBox(entry, &outcome);
    bool confirmSent = false;
    if (outcome == CAccountHelp::Filing::Failed) {
        // Without a record the server must keep the fax.
        cpLog(LOG_ERR, "fax <%s> could not be filed", entry->getString("faxid"));
        removeEntryFiles(entry);
    } else {
        if (outcome == CAccountHelp::Filing::Duplicate)
            removeEntryFiles(entry);  // the filed record has its own files
        // Must come before ReleaseFront, which destroys the entry that the fax id and type are
        // read from. A duplicate is confirmed as well, since a record of it exists.
        confirmSent = SendUpdateFax(entry) != 0;
        if (!confirmSent)
            cpLog(LOG_ERR, "updateFax Failed");
    }
    // When the confirmation went out, its answer moves the query chain on; when it did not,
    // ReleaseFront has to.
    ReleaseFront(entry, confirmSent);
    if (outcome == CAccountHelp::Filing::Filed)
        PostNotice(session::loadText(IDS_FAX_ARRIVED).c_str());
}

int CMainFrame::RunUpdateStep(MCP::Event* entry) {
    const int count = entry->getInt("attachfilecount");
    if (count <= 0) {
        theApp.setUpgrading(0);
        ReleaseFront(entry, true);
        PostNotice(session::loadText(IDS_UPDATE_NONE).c_str());
        return 1;
    }
    switch (entry->getInt("currentstate")) {
        case Idle:
            if (entry->getInt("currentattachfile") < count) {
                StartFile(entry, true);
                return 1;
            }
            theApp.setUpgrading(0);
            ApplyUpdate(entry);
            ReleaseFront(entry, true);
            return 1;
        case Downloading:
            return 0;
        case Failed:
            theApp.setUpgrading(0);
            ReleaseFront(entry, true);
            return 1;
        default:
            ReleaseFront(entry, true);
            return 0;
    }
}

void CMainFrame::ApplyUpdate(MCP::Event* entry) {
    std::vector<session::UpdateFile> files;
    for (int i = 0; i < entry->getInt("attachfilecount"); ++i) {
        session::UpdateFile file;
        // The name is the one the server listed, the path is where the file really lies:
        // freeFileName may have given the copy on disk another name.
        session::bareFileName(entry->getString(key("attachfile.items[%d].filename", i).c_str()),
                              &file.name);
        file.path = entry->getString(key("download.items[%d].filename", i).c_str());
        files.push_back(std::move(file));
    }
    std::string why;
    if (session::verifyUpdateFiles(files, KeySettings::updatePublicKey(), &why) !=
        session::UpdateCheck::Trusted) {
        // The files stay for a look; the updater is not told of them.
        cpLog(LOG_ERR, "update refused: %s", why.c_str());
        return;
    }
    CAccountHelp* store = CAccountHelp::getInstance();
    store->setUpdateFlag(1);
    store->setUpdateData(entry->getString("updatedata"));
    store->save();
}

// A failure to begin is only noted in the state; the next step, which follows at once, sees Failed
// and drops the entry.
void CMainFrame::StartFile(MCP::Event* entry, bool update) {
    const int i = entry->getInt("currentattachfile");
    const std::string folder = downloadFolder(update);
    const std::string remote = entry->getString(key("attachfile.items[%d].filename", i).c_str());
    std::string bare;
    if (!session::ensureFolder(folder) || !session::bareFileName(remote, &bare)) {
        cpLog(LOG_ERR, "file %d <%s> cannot be fetched into <%s>", i, remote.c_str(),
              folder.c_str());
        entry->updateInt("currentstate", Failed);
        return;
    }
    // A download cut off earlier left its part under this name.
    session::removeLeftover(session::temporaryPath(folder + "\\" + bare));
    // The target is built from the local folder and the bare name alone, not from the path the
    // server sent.
    const std::string target = folder + "\\" + session::freeFileName(folder, bare);
    const std::string temp = session::temporaryPath(target);
    // Both names must be in the entry before the transfer is queued, because OnDownloadResult
    // reads them to move the file.
    entry->setString(key("download.items[%d].tempfilename", i).c_str(), temp.c_str());
    entry->setString(key("download.items[%d].filename", i).c_str(), target.c_str());
    // Under the list's lock: the result, handled on the window thread, finds
    // the entry by its task id only once both are set.
    VLock lock(m_pendingLock);
    const int taskId =
        AgentHelp::getInstance()->downLoadFile(InvokeId(), remote.c_str(), temp.c_str());
    if (taskId == 0) {
        cpLog(LOG_ERR, "download of <%s> cannot be queued", remote.c_str());
        entry->updateInt("currentstate", Failed);
        return;
    }
    entry->updateInt("taskid", taskId);
    entry->updateInt("currentstate", Downloading);
}

// The entry must be the front one, as the pop takes whatever stands first.
void CMainFrame::ReleaseFront(MCP::Event* entry, bool confirmSent) {
    if (!confirmSent && named(entry, "queryfax")) {
        // Posted because the query chain belongs to the window thread, where OnDroppedFax picks
        // the id up.
        PostOwnedText(WM_SESSIONDROPPED, entry->getString("faxid"), 0);
    }
    // Popped first and destroyed after: once out of the list the entry cannot be found by its task
    // id any more, and OnDownloadResult holds the list's lock for as long as it uses one.
    popPendingEvent();
    MCP::Event::destroy(entry);
}
