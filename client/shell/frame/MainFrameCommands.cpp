// The main window's commands with their enabled and checked rules, the
// window threads they start, and the private messages other parts of the
// client post to it.
#include <strings.h>

#include "client/resources/FrameIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "client/shell/Task.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/frame/PaneInterfaces.h"
#include "client/shell/frame/FrameLog.h"
#include "platform/mfc/Dialog.h"

namespace {

// Turns the frame's commands into window threads, dialogs or messages to the list pane. Thread
// commands go through StartUiThread, which finds the thread class by name at run time, so this
// code needs no reference to the class itself. Several commands return early while the application
// is offline, and their update handlers read the same online state. The message handlers refresh
// the panes or react to the outcome of a login, and they skip the list refresh while m_pLeftView
// is null.
bool isWebFaxMode() {
    return strcasecmp(SysConfig::getInstance()->getLoginMode().c_str(), "webfax") == 0;
}

// A missing string resource leaves the zeroed buffer empty, which counts as not Chinese.
bool isChinese() {
    char language[16] = {};
    ::LoadStringA(nullptr, IDS_LANGUAGE, language, sizeof language);
    return strcasecmp(language, "cn") == 0;
}

// Folder types whose fax list follows a change of the received faxes.
bool showsReceivedFaxes(FolderTreePane* tree) {
    for (const char* type : {"faxbox", "inbox", "deposebox", "failedbox"})
        if (tree->IsCurFolderType(type))
            return true;
    return false;
}

// The Fax elements of the account's outbox.
int outboxFaxCount(const char* accountPath) {
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string path;
    // A folder that cannot be found counts as empty, so the send commands then show the
    // empty-outbox notice.
    if (!store->getFolderPath(accountPath, "outbox", path) || path.empty())
        return 0;
    path += "/Fax";
    return store->getNodeCount(path.c_str());
}

}  // namespace

// The name must match a registered runtime class exactly. An unknown one is logged and gives null,
// and no thread is recorded.
CWinThread* CMainFrame::StartUiThread(const char* className) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(className);
    if (!cls) {
        cpLog(LOG_INFO, "no window thread class %s", className);
        return nullptr;
    }
    CWinThread* thread = AfxBeginThread(cls);
    AddUiThread(thread);
    return thread;
}

void CMainFrame::OnReceiveFax() {
    if (!theApp.isOnline())
        return;
    // The task is queued before the thread starts, so it is already there when the thread begins
    // to run. Without a left pane it keeps its default account path.
    auto* task = new CFaxRcvTask;
    if (m_pLeftView)
        task->m_accountPath = m_pLeftView->GetCurAccountPath();
    theApp.addTask(task);
    StartUiThread("CRcvFaxThread");
}

// Starts the same thread class as OnReceiveFax but adds nothing to the task queue.
void CMainFrame::OnReceiveFaxNoTask() {
    if (theApp.isOnline())
        StartUiThread("CRcvFaxThread");
}

void CMainFrame::OnComposeFax() {
    StartUiThread("CSendFaxThread");
}

// Counts the outbox of the account selected in the tree, which is why the left pane must exist.
// OnSendOutbox asks for the default account instead and works without the pane.
void CMainFrame::OnSendFax() {
    if (!theApp.isOnline() || !m_pLeftView)
        return;
    if (outboxFaxCount(m_pLeftView->GetCurAccountPath()) > 0) {
        StartUiThread("CSendFaxByEMailThread");
        return;
    }
    char text[256] = {};
    ::LoadStringA(nullptr, IDS_OUTBOX_EMPTY, text, sizeof text);
    // Sent rather than posted, because the notice reads this stack buffer and must be done with it
    // before the function returns.
    SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>(text), 0);
}

void CMainFrame::OnSendOutbox() {
    if (!theApp.isOnline())
        return;
    std::string account;
    CAccountHelp::getInstance()->getDefaultAccountPath(account);
    if (outboxFaxCount(account.c_str()) >= 1) {
        StartUiThread("CSendFaxByEMailThread");
        return;
    }
    char text[256] = {};
    ::LoadStringA(nullptr, IDS_OUTBOX_EMPTY, text, sizeof text);
    SendMessage(WM_SHOWNOTICE, reinterpret_cast<WPARAM>(text), 0);
}

void CMainFrame::OnAddressBook() {
    StartUiThread("CAddressThread");
}

void CMainFrame::OnSearch() {
    if (theApp.isOnline())
        StartUiThread("CFaxSearchThread");
}

void CMainFrame::OnSms() {
    StartUiThread("CSmsThread");
}

// The manager dialog opens only after the first dialog ends with IDOK. If either class cannot be
// created by name, the command ends without a message.
void CMainFrame::OnSealManager() {
    std::unique_ptr<CDialog> password(newDialogByName("CPasswordDlg1"));
    if (!password || password->DoModal() != IDOK)
        return;
    std::unique_ptr<CDialog> manager(newDialogByName("CZManagerDlg1"));
    if (!manager)
        return;
    // The caption is set through an interface, so the frame need not know the dialog's class. A
    // dialog without that interface keeps its own caption.
    if (auto* holder = dynamic_cast<CloseCaptionHolder*>(manager.get()))
        holder->SetCloseCaption(isChinese() ? "退出" : "Exit");
    manager->DoModal();
}

// The switch flips only while online. Going offline removes the check mark in OnUpdateAutoReceive
// but leaves m_autoReceive as it was, so the mark returns with the connection.
void CMainFrame::OnAutoReceive() {
    if (theApp.isOnline())
        m_autoReceive = !m_autoReceive;
}

void CMainFrame::OnUpdateWhileOnline(CCmdUI* cmdUI) {
    cmdUI->Enable(theApp.isOnline() != 0);
}

void CMainFrame::OnUpdateAlwaysDisabled(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) {
    cmdUI->Enable(TRUE);
}

void CMainFrame::OnUpdateAutoReceive(CCmdUI* cmdUI) {
    cmdUI->Enable(theApp.isOnline() != 0);
    cmdUI->SetCheck(m_autoReceive && theApp.isOnline() ? 1 : 0);
}

// 1 refreshes the list only if the tree stands on a folder of received faxes, 2 refreshes tree,
// list and ad view, and 3 refreshes the list whatever the folder. Other values do nothing, and the
// result is 1 in each case.
LRESULT CMainFrame::OnRefreshBoxViews(WPARAM wParam, LPARAM) {
    switch (wParam) {
        case 1:
            if (m_pLeftView && showsReceivedFaxes(m_pLeftView))
                PostToListView(WM_REFRESHFAXLIST);
            break;
        case 2:
            RefreshBoxViews();
            break;
        case 3:
            if (m_pLeftView)
                PostToListView(WM_REFRESHFAXLIST);
            break;
        default:
            break;
    }
    return 1;
}

void CMainFrame::RefreshBoxViews() {
    if (m_pLeftView) {
        m_pLeftView->UpdateAccountItems();
        if (showsReceivedFaxes(m_pLeftView))
            PostToListView(WM_REFRESHFAXLIST);
    }
    // Stands outside the check, so the ad view is refreshed even without a left pane.
    RefreshAdView();
}

void CMainFrame::PostToListView(UINT message) {
    if (CWnd* list = GetListView())
        list->PostMessage(message, 0, 0);
}

LRESULT CMainFrame::OnRefreshListView(WPARAM, LPARAM) {
    if (m_pLeftView)
        PostToListView(WM_REFRESHFAXLIST);
    return 1;
}

LRESULT CMainFrame::OnLoginOk(WPARAM, LPARAM) {
    if (isWebFaxMode()) {
        // Both values are held in named strings, so the pointers passed below stay valid during
        // the call.
        const std::string number = theApp.getNetFaxNo();
        const std::string phone = theApp.getPhone();
        showWebFaxService(number.c_str(), phone.c_str());
    } else {
        PostAdViewNavigate();
    }
    return 1;
}

LRESULT CMainFrame::OnLoginFailed(WPARAM, LPARAM) {
    if (isWebFaxMode())
        OnLoginFailedPage();
    return 1;
}

LRESULT CMainFrame::OnOpenAccountProps(WPARAM, LPARAM) {
    char title[256] = {};
    ::LoadStringA(nullptr, IDS_ACCOUNT_PROPS_TITLE, title, sizeof title);
    // A top-level window that already bears this caption counts as the open properties dialog, and
    // no second one is opened.
    if (!::FindWindowA(nullptr, title))
        OnAccountProperties();
    return 1;
}
