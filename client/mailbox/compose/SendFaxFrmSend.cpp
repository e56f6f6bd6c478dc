// The compose window's send, save-as-draft and close commands.
#include "client/mailbox/compose/ComposePageView.h"
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/resources/ComposeIds.h"
#include "client/resources/SessionIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/frame/MainFrame.h"
#include "foundation/core/Log.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Gbk.h"

namespace {

// Compared with the bytes of both lists together, after their separators were converted; exactly
// 1040 is still an ordinary send.
constexpr size_t kBatchLength = 1040;
constexpr const char* kSaveFailed = "保存失败";
constexpr const char* kCopyFailed = "拷贝文件失败";

// The full-width comma, dash and semicolon as their ASCII forms, character
// by character so that no byte pair across two characters is taken.
std::string halfWidthSeparators(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // A lead byte that ends the text has no second byte, so it goes to the other branch and is
        // copied alone.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            const std::string c = text.substr(i, 2);
            // The comparison works on two bytes at a time, so the literals must be GBK strings in
            // the built program to match.
            out += c == "，" ? "," : c == "－" ? "-" : c == "；" ? ";" : c;
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Strips blanks, tabs and line ends from both ends only: for two blanks, "12" and a line end,
// first is 2 and the last kept index is 3, so two characters are returned. Text made of blanks
// alone gives an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// An empty result stands for "no current account"; the callers test for that before they use the
// path.
std::string currentAccountPath() {
    char path[256] = {};
    if (!theApp.getCurAccountPath(path))
        return "";
    return path;
}

}  // namespace

// Fills only the recipient and batch members of the input; OnSendFax adds the rest. When it
// returns false the user has already seen the reason.
bool CSendFaxFrm::GatherSend(ComposeInput* input) {
    // Converted before the length check, because each full-width separator shrinks from two bytes
    // to one and could otherwise push the lists over the limit.
    input->caller = halfWidthSeparators(m_subjectBar.GetSendTo());
    input->toCC = halfWidthSeparators(m_subjectBar.GetCopyTo());
    cpLog(LOG_DEBUG, "check");
    // Lists of 1000 and 41 bytes make 1041 and take this branch. It ends the send when tasks are
    // not enabled, otherwise the send becomes a batch.
    if (input->caller.size() + input->toCC.size() > kBatchLength) {
        if (theApp.getEnableTask() == 0) {
            AfxMessageBox(IDS_TOO_MANY_NUMBERS);
            return false;
        }
        input->batch = 1;
        // The batch text is one comma-separated list; the comma is left out when there are no copy
        // recipients, so the list has no empty last entry.
        input->batchText = input->caller + (input->toCC.empty() ? "" : "," + input->toCC);
    }
    // A copy list alone is not enough to send, while OnFaxSave accepts a draft with either list
    // filled.
    if (input->caller.empty()) {
        AfxMessageBox(IDS_NO_NUMBER);
        return false;
    }
    return true;
}

// The checks run from the page view to the outbox folder before anything is written, so a return
// up to that point leaves the window open and its modified state as it was.
void CSendFaxFrm::OnSendFax() {
    cpLog(LOG_INFO, "OnSendFax");
    // Pending page edits are saved before the attachments are gathered; if that save does not
    // succeed the send stops. Without a page view there is nothing to save.
    if (ComposePageView* view = pageView(); view && !view->SaveIfModified())
        return;
    cpLog(LOG_DEBUG, "getFileCount");
    if (m_subjectBar.getFileCount() <= 0) {
        AfxMessageBox(IDS_NO_FAX_FILE);
        return;
    }
    ComposeInput input;
    if (!GatherSend(&input))
        return;
    cpLog(LOG_DEBUG, "begin send fax...");
    const std::string account = currentAccountPath();
    if (account.empty())
        return;
    cpLog(LOG_DEBUG, "sendfax CurAccountPath=<%s>", account.c_str());
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string outbox;
    if (!store->getFolderPath(account.c_str(), "outbox", outbox) || outbox.empty())
        return;
    cpLog(LOG_DEBUG, "begin send fax...1 , addNode=<%s>", outbox.c_str());
    CString subject;
    m_subjectBar.subjectField().GetWindowText(subject);
    input.topic = std::string(subject);
    input.name = m_name;
    input.company = m_company;
    input.sendTimer = m_subjectBar.GetSendTimer();
    input.timerFlag = m_subjectBar.GetTimerFlag();
    input.files = m_subjectBar.GetAttachFiles();
    const ComposeResult result =
        writeComposeRecord(*store, account, outbox, ComposeTarget::Outbox, input, nullptr);
    // A failed write keeps the window open with m_modified untouched, so the user can try again or
    // still be asked to save on closing.
    if (result != ComposeResult::Written) {
        AfxMessageBox(result == ComposeResult::CopyFailed ? kCopyFailed : kSaveFailed);
        return;
    }
    cpLog(LOG_DEBUG, "reload");
    theApp.notifyAccountChanged();
    // Must come before OnCloseCommand, which would otherwise ask to save the fax just sent and
    // could store it as a draft too.
    m_modified = 0;
    cpLog(LOG_DEBUG, "clearModified");
    // The record is already in the outbox here, so a sender that reads the folder now can find it.
    WakeSender();
    OnCloseCommand();
}

// The outbox sender is found by its title and told to read the outbox
// again, or started.
void CSendFaxFrm::WakeSender() {
    cpLog(LOG_DEBUG, "FindWindow");
    // FindWindow takes a null title as a match for any window, so a string that was not found is
    // passed as an empty title instead.
    const char* title = vplat::mfc::findString(IDS_SENDER_TITLE);
    if (HWND sender = ::FindWindowA(nullptr, title ? title : "")) {
        cpLog(LOG_DEBUG, "findwindow ok");
        ::PostMessageA(sender, WM_RELOADOUTBOX, 0, 0);
        return;
    }
    // The class is looked up by name at run time, so it must be registered under exactly this
    // name; otherwise the record stays in the outbox and no sender is started from here.
    const CRuntimeClass* senderClass = CRuntimeClass::FromName("CSendFaxByEMailThread");
    if (!senderClass) {
        cpLog(LOG_ERR, "no window thread class CSendFaxByEMailThread");
        return;
    }
    CWinThread* thread = AfxBeginThread(senderClass);
    CWinApp* app = AfxGetApp();
    // The cast gives null when there is no main window or it is of another class; the sender
    // thread then runs without being added to a frame.
    if (auto* main = dynamic_cast<CMainFrame*>(app ? app->m_pMainWnd : nullptr)) {
        main->AddUiThread(thread);
        main->RefreshAdView();
    }
}

// Shared by the save command, which trims the recipients, and by closing, which keeps them as
// typed. Separators are not converted and no length limit applies, unlike in GatherSend. The
// caller clears m_modified or closes the window.
bool CSendFaxFrm::SaveDraft(const std::string& account, ComposeTarget target, bool trim) {
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string drafts;
    if (!store->getFolderPath(account.c_str(), "tempbox", drafts) || drafts.empty())
        return false;
    ComposeInput input;
    input.caller = trim ? trimmed(m_subjectBar.GetSendTo()) : m_subjectBar.GetSendTo();
    input.toCC = trim ? trimmed(m_subjectBar.GetCopyTo()) : m_subjectBar.GetCopyTo();
    CString subject;
    m_subjectBar.subjectField().GetWindowText(subject);
    input.topic = std::string(subject);
    input.name = m_name;
    input.company = m_company;
    input.sendTimer = m_subjectBar.GetSendTimer();
    input.timerFlag = m_subjectBar.GetTimerFlag();
    input.files = m_subjectBar.GetAttachFiles();
    cpLog(LOG_DEBUG, "CSendFaxFrm::OnFaxSave() save xml...");
    const ComposeResult result =
        writeComposeRecord(*store, account, drafts, target, input, nullptr);
    if (result != ComposeResult::Written) {
        AfxMessageBox(result == ComposeResult::CopyFailed ? kCopyFailed : kSaveFailed);
        return false;
    }
    theApp.notifyAccountChanged();
    return true;
}

// Saves the draft and closes the window; each failed step returns early and leaves it open.
void CSendFaxFrm::OnFaxSave() {
    cpLog(LOG_DEBUG, "CSendFaxFrm::OnFaxSave() begin...");
    if (ComposePageView* view = pageView(); view && !view->SaveIfModified())
        return;
    if (m_subjectBar.getFileCount() <= 0) {
        AfxMessageBox(IDS_NO_ATTACHMENT);
        return;
    }
    std::string account = currentAccountPath();
    // A draft can go to the default account when none is current; OnSendFax has no such fallback.
    if (account.empty())
        CAccountHelp::getInstance()->getDefaultAccountPath(account);
    if (account.empty())
        return;
    // Tested on trimmed text, so fields holding only blanks count as empty; one filled list is
    // enough.
    if (trimmed(m_subjectBar.GetSendTo()).empty() && trimmed(m_subjectBar.GetCopyTo()).empty()) {
        AfxMessageBox(IDS_ENTER_NUMBER);
        return;
    }
    if (!SaveDraft(account, ComposeTarget::Draft, true))
        return;
    cpLog(LOG_DEBUG, "CSendFaxFrm::OnFaxSave() refreshviews...");
    // Cleared first, so that OnCloseCommand does not offer to save the same draft again.
    m_modified = 0;
    cpLog(LOG_DEBUG, "CSendFaxFrm::OnFaxSave() close this...");
    OnCloseCommand();
}

// Answering no closes without saving. Answering yes closes only once the draft is written; with no
// account or a failed save the window stays open and the text is not lost.
void CSendFaxFrm::OnCloseCommand() {
    if (m_modified == 1 && AfxMessageBox(IDS_ASK_SAVE, MB_YESNO) == IDYES) {
        const std::string account = currentAccountPath();
        if (account.empty() || !SaveDraft(account, ComposeTarget::ClosedDraft, false))
            return;
    }
    // SendMessage returns only after the close was handled, by which time the frame may be
    // deleted. Keep this the last step here and in the callers.
    SendMessage(WM_CLOSE, 0, 0);
}
