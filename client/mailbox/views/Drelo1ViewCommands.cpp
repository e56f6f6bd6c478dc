// The fax list's record commands: reply, forward, open and resend start a
// compose window with a task; delete and resend of failed faxes move the
// records into the trash or the outbox through the store's move, which
// writes the new record and removes the old one in one save.
#include <strings.h>

#include <memory>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/views/Drelo1View.h"
#include "client/mailbox/views/LeftView.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Log.h"
#include "platform/mfc/WaitCursor.h"

using settings::loadText;

namespace {

// The result is null when there is no main window or when it is of another class, so callers have
// to test it before use.
CMainFrame* mainFrame() {
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// The text travels as a bare pointer into a local string. SendMessage returns only after the frame
// has handled the message, so the string outlives its use; a posted message would arrive with a
// dangling pointer. Without a main frame the notice is dropped.
void showNotice(UINT id) {
    const std::string text = loadText(id);
    if (CMainFrame* frame = mainFrame())
        frame->SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>(text.c_str()), 0);
}

std::string folderType(const std::string& folderPath) {
    std::string type;
    CAccountHelp::getInstance()->readAttrString(folderPath.c_str(), "Type", type);
    return type;
}

// Letter case is ignored, so a stored "InBox" still matches "inbox".
bool isType(const std::string& type, const char* wanted) {
    return strcasecmp(type.c_str(), wanted) == 0;
}

// The account the move writers write into: the tree's, else the default.
std::string writerAccount(CLeftView* tree) {
    std::string account = tree ? tree->GetCurAccountPath() : "";
    if (account.empty())
        CAccountHelp::getInstance()->getDefaultAccountPath(account);
    return account;
}

// An empty result is the sign that the account has no folder of this type. The delete and resend
// commands test for it before they queue a move, because doTask and doTask2 look the target up
// again only after the rows have left the list.
std::string accountFolder(CLeftView* tree, const char* type) {
    std::string path;
    CAccountHelp::getInstance()->getFolderPath(writerAccount(tree).c_str(), type, path);
    return path;
}

}  // namespace

// True means that leftView() exists and faxPath is not empty, and the callers rely on both without
// testing again. With nothing selected the user gets a notice; the other failures are silent.
bool CDrelo1View::SelectedRecord(int* row, std::string* faxPath) {
    if (!leftView())
        return false;
    *row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (*row < 0) {
        showNotice(IDS_SELECT_FAX);
        return false;
    }
    *faxPath = RecordOfRow(*row);
    return !faxPath->empty();
}

// Callers queue their task first, so it is already waiting when the compose window's thread comes
// up. The class is looked up by its name at run time, and without it nothing starts but a log
// line.
void CDrelo1View::StartCompose() {
    CMainFrame* frame = mainFrame();
    const CRuntimeClass* cls = CRuntimeClass::FromName("CSendFaxThread");
    if (!cls) {
        cpLog(LOG_INFO, "no window thread class CSendFaxThread");
        return;
    }
    CWinThread* thread = AfxBeginThread(cls);
    // The thread runs with or without a main frame; the frame is only told of it when there is
    // one.
    if (frame)
        frame->AddUiThread(thread);
}

void CDrelo1View::OnReplyFax() {
    int row = -1;
    std::string fax;
    if (!SelectedRecord(&row, &fax))
        return;
    // The record's path was copied before this refresh, so it does not matter if rebuilding the
    // list moves or clears the selection. From here on the task works from the path, not from the
    // row.
    OnRefreshFaxList(0, 0);
    auto* task = new CFaxReplyTask;
    task->setFaxPath(fax.c_str());
    task->fromReceivedFolder = leftView()->IsCurFolderType("faxbox") ? 1 : 0;
    theApp.addTask(task);
    StartCompose();
}

void CDrelo1View::OnTransferFax() {
    int row = -1;
    std::string fax;
    if (!SelectedRecord(&row, &fax))
        return;
    OnRefreshFaxList(0, 0);
    auto* task = new CFaxTransferTask;
    task->setFaxPath(fax.c_str());
    task->setFolderPath(leftView()->GetCurFolderPath());
    task->setAccountPath(leftView()->GetCurAccountPath());
    theApp.addTask(task);
    StartCompose();
}

void CDrelo1View::OnMoveFax() {
    int row = -1;
    std::string fax;
    if (SelectedRecord(&row, &fax))
        OnRefreshFaxList(0, 0);
}

// A null recipients leaves the task's callerOverride untouched; EditSentFax passes the caller it
// read from the result record. The tree is used unchecked, so leftView() must not be null here.
void CDrelo1View::EditRecord(const std::string& faxPath, const char* recipients) {
    auto* task = new CFaxEditTask;
    task->setFaxPath(faxPath.c_str());
    // The folder comes from the record's own path, not from the tree: EditSentFax hands in a
    // record of the sent folder while the tree shows another one.
    task->setFolderPath(FaxRecords::folderOfRecord(faxPath).c_str());
    task->setAccountPath(leftView()->GetCurAccountPath());
    if (recipients)
        task->callerOverride = recipients;
    theApp.addTask(task);
    StartCompose();
}

// Opens the sent fax that a result record speaks of. The result's SendFaxTime is matched against
// the create times in the account's "overbox" folder, and the record found there is edited with
// the result's Caller as recipient. A match at index 2, for example, opens that folder's path
// followed by "/Fax[2]". No folder or no match gives a notice and false.
bool CDrelo1View::EditSentFax(const std::string& faxPath) {
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string sendFaxTime, caller, sentFolder;
    store->readAttrString(faxPath.c_str(), "SendFaxTime", sendFaxTime);
    store->readAttrString(faxPath.c_str(), "Caller", caller);
    store->getFolderPath(leftView()->GetCurAccountPath(), "overbox", sentFolder);
    const int index =
        sentFolder.empty() ? -1 : FaxRecords(*store).findByCreateTime(sentFolder, sendFaxTime);
    if (index < 0) {
        showNotice(IDS_NO_SENT_FAX);
        return false;
    }
    EditRecord(sentFolder + "/Fax[" + std::to_string(index) + "]", caller.c_str());
    return true;
}

void CDrelo1View::OnDblclk(NMHDR*, LRESULT* result) {
    *result = 0;
    // Offline, a double click does nothing, not even a notice.
    if (!theApp.isOnline())
        return;
    int row = -1;
    std::string fax;
    if (!SelectedRecord(&row, &fax))
        return;
    CLeftView* tree = leftView();
    // A draft is opened itself, while an "inbox" record is first traced to the fax it reports on.
    // Double clicks in other folders have no effect beyond the notice for an empty selection.
    if (tree->IsCurFolderType("tempbox"))
        EditRecord(fax, nullptr);
    else if (tree->IsCurFolderType("inbox"))
        EditSentFax(fax);
}

void CDrelo1View::OnSendfaxretry() {
    if (!theApp.isOnline())
        return;
    cpLog(LOG_DEBUG, "OnSendfaxretry");
    CLeftView* tree = leftView();
    if (!tree)
        return;
    cpLog(LOG_DEBUG, "curPath=<%s>", tree->GetCurFolderPath());
    // An empty path means that no folder is current, so there is no type to choose by.
    if (!tree->GetCurFolderPath()[0])
        return;
    int row = -1;
    std::string fax;
    if (!SelectedRecord(&row, &fax))
        return;
    // The type decides what resend means. Drafts and sent faxes hold the fax themselves and are
    // edited directly, result records lead to the sent fax, and a waiting outbox fax is released
    // without a compose window. A type not listed here, such as "faxbox", does nothing.
    const std::string type = folderType(tree->GetCurFolderPath());
    if (isType(type, "tempbox") || isType(type, "overbox")) {
        EditRecord(fax, nullptr);
    } else if (isType(type, "trashbox")) {
        // The trash mixes both kinds, so its folder type cannot decide. A Flag of 0 is edited as
        // it stands; other values go through the sent fax like a result.
        if (CAccountHelp::getInstance()->getIntAttr(fax.c_str(), "Flag") == 0)
            EditRecord(fax, nullptr);
        else
            EditSentFax(fax);
    } else if (isType(type, "inbox") || isType(type, "deposebox") || isType(type, "failedbox")) {
        EditSentFax(fax);
    } else if (isType(type, "outbox")) {
        ResendWaitingFax(row);
    }
}

// Releases an outbox fax held back for confirmation by turning its pending mark from "1" to "0".
// The change counts only once it is saved; if the save fails the mark is put back, so memory and
// file agree again and nothing is sent.
void CDrelo1View::ResendWaitingFax(int row) {
    CAccountHelp* store = CAccountHelp::getInstance();
    {
        // Found again under the lock: a sender may take outbox faxes meanwhile.
        VLock lock(store->lock());
        const std::string fax = RecordOfRow(row);
        std::string pending;
        store->readAttrString(fax.c_str(), FaxRecords::kSendPendingAttr, pending);
        // A record that is gone, or whose mark is no longer "1", is left alone, so a second resend
        // of the same fax changes nothing.
        if (fax.empty() || pending != "1")
            return;
        store->setAttr(fax.c_str(), FaxRecords::kSendPendingAttr, "0");
        if (store->save() != 1) {
            // Unsaved, a restart would still hold it back: it is not sent now.
            store->setAttr(fax.c_str(), FaxRecords::kSendPendingAttr, "1");
            cpLog(LOG_ERR, "resend of %s: account.xml not saved", fax.c_str());
            return;
        }
        cpLog(LOG_INFO, "resend of %s, waiting for confirmation, by hand", fax.c_str());
    }
    // The block above has released the lock by now, so neither the refresh nor the send request
    // runs under this function's lock.
    OnRefreshFaxList(0, 0);
    theApp.postSendFax();
}

// In the trash the selected records are removed for good, one save each. Elsewhere they are only
// queued as moves, their rows are taken out of the list, and doTask carries the moves out at the
// end.
void CDrelo1View::OnDelFax() {
    cpLog(LOG_DEBUG, "del fax");
    CLeftView* tree = leftView();
    if (!tree)
        return;
    if (m_list.GetSelectedCount() == 0) {
        showNotice(IDS_SELECT_FAX);
        return;
    }
    CAccountHelp* store = CAccountHelp::getInstance();
    const bool inTrash = tree->IsTrashFolder();
    // Tested before the loop, so that no row disappears for a move that has no target.
    if (!inTrash && accountFolder(tree, "trashbox").empty()) {
        cpLog(LOG_ERR, "del fax: the account has no trash folder");
        return;
    }
    FaxRecords records(*store);
    int last = -1;
    // The search starts from the top each time because deleting a row shifts those below it. It
    // ends only because every pass either deletes the row found or clears its selection.
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_list.GetNextItem(-1, LVNI_SELECTED)) {
        const std::string fax = RecordOfRow(row);
        if (fax.empty()) {
            m_list.DeleteItem(row);
            continue;
        }
        cpLog(LOG_DEBUG, "del fax=<%s>", fax.c_str());
        if (inTrash) {
            // Its stored files stay on disk.
            store->removeNode(fax.c_str());
            store->save();
        } else if (auto task = records.collectMove(fax, "trashbox")) {
            theApp.addTask(task.release());
        } else {
            // A record naming files that are not bare stays listed.
            m_list.SetItemState(row, 0, LVIS_SELECTED);
            continue;
        }
        m_list.DeleteItem(row);
        last = row;
    }
    // The row that moved up into the last deleted place becomes selected. With rows 0 to 4 and row
    // 2 deleted, the former row 3 is now row 2 and is selected; with row 4 deleted, 4 is no longer
    // below the count of 4 and nothing is selected.
    if (last >= 0 && last < m_list.GetItemCount())
        m_list.SetItemState(last, LVIS_SELECTED, LVIS_SELECTED);
    cpLog(LOG_DEBUG, "delfax doTask begin");
    doTask();
}

void CDrelo1View::OnDelFaxAll() {
    cpLog(LOG_DEBUG, "del fax all");
    CLeftView* tree = leftView();
    if (!tree)
        return;
    CWaitCursor wait;
    CAccountHelp* store = CAccountHelp::getInstance();
    const std::string folder = tree->GetCurFolderPath();
    const bool inTrash = tree->IsTrashFolder();
    if (!inTrash && accountFolder(tree, "trashbox").empty())
        return;
    FaxRecords records(*store);
    {
        VLock lock(store->lock());
        // The smaller count wins, so the loops stay within the folder's records and take no more
        // of them than the list has rows. With 10 rows and 12 records, Fax[0] to Fax[9] are taken.
        const int n =
            std::min(m_list.GetItemCount(), store->getNodeCount((folder + "/Fax").c_str()));
        for (int i = 0; i < n; ++i) {
            const std::string fax = folder + "/Fax[" + std::to_string(i) + "]";
            cpLog(LOG_DEBUG, "del fax=<%s>", fax.c_str());
            // Collecting leaves the records where they are, so index i stays valid through the
            // loop; the moves follow in doTask, after the lock is released.
            if (!inTrash) {
                if (auto task = records.collectMove(fax, "trashbox"))
                    theApp.addTask(task.release());
            }
        }
        if (inTrash) {
            for (int i = 0; i < n; ++i) {
                // Removing a record moves the later ones down by one, so the first is removed n
                // times. Counting upwards with n = 3 would remove Fax[0], skip its successor and
                // then run past the end.
                const std::string first = folder + "/Fax[0]";
                cpLog(LOG_DEBUG, "CAccountHelp::getInstance ()->removeNode(%s)", first.c_str());
                store->removeNode(first.c_str());
            }
            store->save();
        }
    }
    tree->UpdateAccountItems();
    cpLog(LOG_DEBUG, "\t\tm_ListCtrl->DeleteAllItems(); ");
    m_list.DeleteAllItems();
    cpLog(LOG_DEBUG, "delfax doTask begin");
    doTask();
    cpLog(LOG_DEBUG, "delfax doTask end");
    theApp.setStatusText("");
}

// Empties the queue of moves bound for the trash. One failed move does not stop the rest; it is
// only remembered, because the callers have already deleted the row and the list must then be read
// again.
void CDrelo1View::doTask() {
    cpLog(LOG_DEBUG, "doTask ..1");
    CLeftView* tree = leftView();
    const std::string trash = accountFolder(tree, "trashbox");
    FaxRecords records(*CAccountHelp::getInstance());
    bool failed = false;
    cpLog(LOG_DEBUG, "doTask ..2");
    while (CFaxMoveTask* task = popMoveTask(theApp, "trashbox")) {
        // The popped task belongs to this loop and is freed at the end of each pass, whether the
        // move worked or not.
        std::unique_ptr<CFaxMoveTask> owned(task);
        if (!records.move(*owned, trash, {RecordWriter::Trash}))
            failed = true;
    }
    cpLog(LOG_DEBUG, "doTask ..3");
    if (tree)
        tree->UpdateAccountItems();
    // A record that could not be moved is still in its folder: list it again.
    if (failed)
        OnRefreshFaxList(0, 0);
    cpLog(LOG_DEBUG, "doTask ..ok");
}

// Queues a failed fax for the outbox with the attachments of the sent fax it came from, and
// deletes its row. On false with stop unset, only this record was refused and its row was
// deselected; with stop set, no usable sent fax was found and the caller's loop must end. The tree
// must exist.
bool CDrelo1View::TakeFailedRow(int row, const std::string& faxPath, bool* stop) {
    CAccountHelp* store = CAccountHelp::getInstance();
    FaxRecords records(*store);
    auto task = records.collectMove(faxPath, "outbox");
    if (!task) {
        // Without this the caller's search for the next selected row would find the same row
        // forever.
        m_list.SetItemState(row, 0, LVIS_SELECTED);
        return false;
    }
    std::string sentFolder;
    store->getFolderPath(leftView()->GetCurAccountPath(), "overbox", sentFolder);
    const int index =
        sentFolder.empty() ? -1 : records.findByCreateTime(sentFolder, task->sendFaxTime);
    const std::string sent = sentFolder + "/Fax[" + std::to_string(index) + "]";
    // The index is tested first, so the path ending in "Fax[-1]" that a missing match produces is
    // never looked up. The name check has to pass before the file names below are joined to a
    // directory.
    if (index < 0 || !records.checkedRecordNames(sent)) {
        showNotice(IDS_NO_SENT_FAX);
        *stop = true;
        return false;
    }
    const std::string sentDir = records.folderDirectory(sentFolder);
    task->attachCount = 0;
    // The cap keeps k within the task's attachment arrays, however many AttachFile children the
    // record has.
    const int n = std::min(store->getNodeCount((sent + "/AttachFile").c_str()),
                           CFaxMoveTask::kMaxAttachments);
    for (int k = 0; k < n; ++k) {
        std::string file;
        store->readAttrString((sent + "/AttachFile[" + std::to_string(k) + "]").c_str(), "File",
                              file);
        task->attachPaths[k] = sentDir + "\\" + file;
        task->attachHeadFlags[k] = 0;
        cpLog(LOG_DEBUG, "retry2 file=<%s>", task->attachPaths[k].c_str());
    }
    task->attachCount = n;
    // The files belong to the sent record, so its CreateTime goes with them, not the failed
    // record's.
    store->readAttrString(sent.c_str(), "CreateTime", task->attachSourceSuffix);
    theApp.addTask(task.release());
    m_list.DeleteItem(row);
    return true;
}

void CDrelo1View::OnSendfaxretry2() {
    if (!theApp.isOnline() || !leftView())
        return;
    if (m_list.GetSelectedCount() == 0) {
        showNotice(IDS_SELECT_FAX);
        return;
    }
    CLeftView* tree = leftView();
    // In the trash the record is left alone: resending from there would
    // delete it without sending.
    if (tree->IsTrashFolder() || accountFolder(tree, "outbox").empty())
        return;
    // Held until the function returns, so no other thread that takes this lock can renumber the
    // records between the lookup of a path and its move in doTask2.
    VLock lock(CAccountHelp::getInstance()->lock());
    bool stop = false;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0 && !stop;
         row = m_list.GetNextItem(-1, LVNI_SELECTED)) {
        const std::string fax = RecordOfRow(row);
        if (fax.empty()) {
            m_list.DeleteItem(row);
            continue;
        }
        if (!TakeFailedRow(row, fax, &stop) && !stop)
            continue;
    }
    // Runs after a stop as well: the faxes taken before it have lost their rows and must still
    // reach the outbox. Sending is requested only afterwards, when they are there.
    doTask2();
    theApp.postSendFax();
}

void CDrelo1View::OnSendfaxretryAll() {
    CLeftView* tree = leftView();
    if (!theApp.isOnline() || !tree || !tree->GetCurFolderPath()[0])
        return;
    if (tree->IsTrashFolder() || accountFolder(tree, "outbox").empty())
        return;
    VLock lock(CAccountHelp::getInstance()->lock());
    bool stop = false;
    // Goes by position instead of selection. Each pass either removes a row or steps past one that
    // was refused, so the loop ends.
    for (int row = 0; row < m_list.GetItemCount() && !stop;) {
        const std::string fax = RecordOfRow(row);
        if (!fax.empty() && TakeFailedRow(row, fax, &stop))
            continue;  // the row is gone; the next one moved up
        ++row;
    }
    // The rows left over were refused or not reached. They are cleared here and come back with the
    // refresh below, which also shows the outcome of the moves.
    m_list.DeleteAllItems();
    doTask2();
    theApp.postSendFax();
    OnRefreshFaxList(0, 0);
}

// The outbox counterpart of doTask, writing the records in the resend form. It only files them;
// asking for the sending is left to the callers.
void CDrelo1View::doTask2() {
    CLeftView* tree = leftView();
    const std::string outbox = accountFolder(tree, "outbox");
    FaxRecords records(*CAccountHelp::getInstance());
    bool failed = false;
    while (CFaxMoveTask* task = popMoveTask(theApp, "outbox")) {
        std::unique_ptr<CFaxMoveTask> owned(task);
        cpLog(LOG_DEBUG, "doTask2 file1=<%s> file2=<%s> file=<%s>", owned->faxPath.c_str(),
              outbox.c_str(), owned->createTime.c_str());
        if (!records.move(*owned, outbox, {RecordWriter::Resend, true}))
            failed = true;
    }
    if (tree)
        tree->UpdateAccountItems();
    if (failed)
        OnRefreshFaxList(0, 0);
}
