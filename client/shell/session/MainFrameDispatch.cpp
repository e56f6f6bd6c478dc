// What the fax server sends to the main window: the listener operations on
// the link's thread, which hand each event to the window thread, and the
// window thread's dispatch by event name, with the login answer, the account
// taken over elsewhere, the update answers, the network address book's
// events and the registered broadcast message.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "client/addressbook/netbook/NetAddressHelp.h"
#include "client/resources/FrameIds.h"
#include "client/resources/SessionIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/GDNotifyDlg.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/session/SessionMessages.h"
#include "client/shell/session/SessionText.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Clock.h"

namespace {

// Event names and outcomes are compared without regard to case, so "Login" and "login" reach the
// same branch.
bool named(const std::string& name, const char* wanted) {
    return strcasecmp(name.c_str(), wanted) == 0;
}

bool isEdition(const char* edition) {
    return strcasecmp(SysConfig::getInstance()->getName().c_str(), edition) == 0;
}

// A window of this process whose title is one of the compose window's.
bool isOwnComposeWindow(HWND hwnd) {
    DWORD process = 0;
    // The owning process is checked before the title, so another program's window that happens to
    // bear a compose title is turned down.
    if (!hwnd || !::IsWindow(hwnd) || !::GetWindowThreadProcessId(hwnd, &process) ||
        process != static_cast<DWORD>(::getpid()))
        return false;
    char title[256] = {};
    ::GetWindowTextA(hwnd, title, sizeof title);
    for (UINT id : {IDS_COMPOSE_TITLE, IDS_REPLY_TITLE, IDS_FORWARD_TITLE, IDS_EDIT_TITLE})
        if (session::loadText(id) == title)
            return true;
    return false;
}

}  // namespace

// Runs on the link's thread. The window thread handles the event later, so it gets a copy of its
// own and the caller's event stays the caller's. A successful post passes the copy to the message
// queue, and OnReceive then frees it or hands it on. The result is 0 only when no copy could be
// allocated; a failed post still gives 1.
int CMainFrame::onReceive(MCP::Event* event) {
    MCP::Event* copy = new (std::nothrow) MCP::Event;
    if (!copy)
        return 0;
    copy->copyFrom(event);
    // The window's end frees copies still queued (the frame's OnDestroy).
    if (!::PostMessage(m_hWnd, WM_SERVEREVENT, 0, reinterpret_cast<LPARAM>(copy)))
        MCP::Event::destroy(copy);
    return 1;
}

// Also runs on the link's thread, and so reports progress with PostNotice. A result of 0 means
// that the event was not a download step of this window's own invoke id.
int CMainFrame::onProcess(MCP::Event* event) {
    if (event->getLong("invokeid") != InvokeId() ||
        strcasecmp(event->getString("event"), "download-process") != 0)
        return 0;
    const double length = std::atof(event->getString("length"));
    const double offset = std::atof(event->getString("offset"));
    int percent = 0;
    // A length of 2000 with an offset of 500 gives 25. An offset beyond the length is held at 100,
    // and a missing or zero length leaves 0 instead of dividing by it.
    if (length > 0)
        percent = static_cast<int>(std::clamp(offset / length * 100.0, 0.0, 100.0));
    cpLog(LOG_DEBUG, "download Pos=<%d>", percent);
    PostNotice(
        session::formatLoaded(IDS_DOWNLOADING, event->getString("filename"), percent).c_str());
    return 1;
}

// Takes over the copy that onReceive posted. The copy is destroyed here unless a branch of
// DispatchEvent reports through handedOn that someone else now owns it, so a branch that keeps the
// pointer must set that flag and one that does not must leave it alone.
LRESULT CMainFrame::OnReceive(WPARAM, LPARAM lParam) {
    MCP::Event* event = reinterpret_cast<MCP::Event*>(lParam);
    if (!event)
        return 0;
    cpLog(LOG_INFO, "OnReceive Event=<%s> Result=<%s>", event->getString("event"),
          event->getString("result"));
    bool handedOn = false;
    LRESULT result = 1;
    DispatchEvent(event, &handedOn, &result);
    if (!handedOn)
        MCP::Event::destroy(event);
    return result;
}

// The first matching name wins, and an unknown name falls through with handedOn and result
// untouched, so OnReceive frees the event and returns 1. The name and outcome are copied into
// strings first, so they do not depend on the event once a branch has passed it on.
void CMainFrame::DispatchEvent(MCP::Event* event, bool* handedOn, LRESULT* result) {
    const std::string name = event->getString("event");
    const std::string outcome = event->getString("result");
    if (named(name, "login")) {
        OnLoginAnswer(event);
    } else if (named(name, "logout")) {
        m_accountCommand = 1;
        SetOnlineState(2);
    } else if (named(name, "notify")) {
        cpLog(LOG_INFO, "notify , state=<%s>", event->getString("state"));
        SetFaxStatePaneText(event->getString("state"));
    } else if (named(name, "shutdown")) {
        OnShutdown();
    } else if (named(name, "updatefaxuser")) {
        // Only a successful change of type "email" matters here; other user updates are ignored.
        if (named(outcome, "success") && strcasecmp(event->getString("type"), "email") == 0)
            theApp.setEmails(event->getString("value"));
    } else if (named(name, "update-last")) {
        OnUpdateLast();
    } else if (named(name, "update")) {
        if (named(outcome, "failed")) {
            // The flag is cleared so that OnCheckUpdate accepts a new request after the failure.
            theApp.setUpgrading(0);
            PostNotice(session::loadText(IDS_UPDATE_FAILED).c_str());
        } else {
            // Any outcome other than "failed" lands here. OnUpdateAnswer becomes the event's
            // owner, hence handedOn; without it OnReceive would destroy the event a second time.
            OnUpdateAnswer(event);
            *handedOn = true;
        }
    } else if (named(name, "download-success") || named(name, "download-failed")) {
        OnDownloadResult(event, named(name, "download-success"));
    } else if (named(name, "updatefax")) {
        *result = OnUpdateFaxAnswer(event);
    } else if (named(name, "queryfax")) {
        *result = OnQueryFaxAnswer(event);
    } else if (named(name, "queryfaxlist")) {
        *result = OnQueryFaxListAnswer(event);
    } else if (named(name, "faxreply-accept") || named(name, "faxreply-reject")) {
        OnFaxReply(event);
    } else if (named(name, "faxreceived") || named(name, "voxreceived") ||
               named(name, "filetransfered")) {
        OnFaxAnnounced(event);
    } else if (named(name, "netaddress") || named(name, "netaddress_over")) {
        *result = OnNetAddressEvent(event);
    }
}

// Ends the login attempt either way. On failure it returns before any account data is stored. On
// success it copies the answer into the application object, the panes and the account store, marks
// the client online and starts the first requests.
void CMainFrame::OnLoginAnswer(MCP::Event* event) {
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account;
    store->getDefaultAccountPath(account);
    if (strcasecmp(event->getString("result"), "success") != 0) {
        // Makes the account properties command available while offline, so the user can correct
        // the account after a failed login.
        m_accountCommand = 1;
        KillTimer(TIMER_TRAYANIMATE);
        KillTimer(TIMER_LOGINTIMEOUT);
        SetOnlineState(0);
        SendNotice(session::formatLoaded(IDS_LOGIN_FAILED, event->getString("cause")).c_str());
        // Posted, not sent, so the follow-up waits in the queue while this handler finishes.
        PostMessage(WM_LOGINFAILED, 0, 0);
        return;
    }
    store->setAttr(account.c_str(), "FaxUser", event->getString("user"));
    m_loggedIn = 1;
    SetAddressPaneText(event->getString("remoteaddress"));
    theApp.setNetFaxNo(event->getString("netfaxno"));
    theApp.setEmails(event->getString("emails"));
    theApp.setFaxTransferList(event->getString("faxtransferlist"));
    theApp.setId(event->getString("id"));
    theApp.setGjFlag(static_cast<int>(event->getLong("gjflag")));
    cpLog(LOG_INFO, "emails=<%s> evtemail=<%s>", theApp.getEmails().c_str(),
          event->getString("emails"));
    SetAccountPaneText(theApp.getNetFaxNo().c_str());
    store->setAttr(account.c_str(), "FromFaxNum", event->getString("netfaxno"));
    theApp.setPhone(event->getString("phone"));
    theApp.setEnableTask(static_cast<int>(event->getLong("enabletask")));
    theApp.setSms(event->getString("sms"));
    theApp.setFj(static_cast<int>(event->getLong("fj")));
    // One save covers both attributes set above, the user and the fax number.
    store->save();
    // The answer has come, so the timeout must not fire any more and treat this login as
    // unanswered.
    KillTimer(TIMER_LOGINTIMEOUT);
    m_autoReceive = 1;
    theApp.setOnline(1);
    SetOnlineState(1);
    // The result is ignored, so an update check that cannot be queued does not hold up the login.
    // Unlike OnCheckUpdate, this does not set the upgrading flag.
    SendUpdateRequest();
    PostMessage(WM_LOGINOK, 0, 0);
    SendQueryFaxList();
}

// Called when the server sends "shutdown". It undoes the online state that OnLoginAnswer set up:
// the flags are cleared, the timers are stopped and the address pane goes back to its unknown
// text. The account's fax number stays on view.
void CMainFrame::OnShutdown() {
    // Set before the notice goes out, so code that the notice runs already sees the takeover.
    m_takenOver = 1;
    SendNotice(session::loadText(IDS_TAKEN_OVER).c_str());
    // Drops the pending connect timer, so that it does not start another connection after the
    // takeover.
    m_connectTimer.reset();
    KillTimer(TIMER_TRAYANIMATE);
    KillTimer(TIMER_LOGINTIMEOUT);
    SetAddressPaneText(session::loadText(IDS_UNKNOWN).c_str());
    SetAccountPaneText(theApp.getNetFaxNo().c_str());
    m_linkOpened = 0;
    m_loggedIn = 0;
    m_accountCommand = 1;
    // The same state value as after a logout; a failed login uses 0 instead.
    SetOnlineState(2);
    theApp.setOnline(0);
    m_autoReceive = 0;
}

// There is no newer version. Clearing the flag allows the next check, and the rest adds notices
// that depend on the configured edition name.
void CMainFrame::OnUpdateLast() {
    theApp.setUpgrading(0);
    PostNotice(session::loadText(IDS_UPDATE_LAST).c_str());
    if (isEdition("jalmor"))
        PostNotice(
            session::formatText("您当前的积分为:%ld", static_cast<long>(theApp.getFj())).c_str());
    if (!isEdition("fostar"))
        return;
    // The length of the fax number decides the edition: up to 10 characters gets the basic notice,
    // 11 or more the enhanced one.
    if (theApp.getNetFaxNo().size() < 11) {
        PostNotice("您使用的是网络传真普通版，升级增强版请联系客户服务中心。", 200);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        if (now.wYear == 2008 && (now.wMonth == 10 || now.wMonth == 11)) {
            CGDNotifyDlg notice;
            // The dialog is modal, so this handler, and with it the freeing of the event, waits
            // until the user closes it.
            notice.DoModal();
        }
    } else {
        PostNotice("您使用的是网络传真增强版。", 200);
    }
}

// The event itself is still freed by OnReceive, because handedOn is not set for this branch, so
// the address book gets a copy of its own. If that copy cannot be allocated, the event is dropped
// and the result is 0.
LRESULT CMainFrame::OnNetAddressEvent(MCP::Event* event) {
    MCP::Event* copy = new (std::nothrow) MCP::Event;
    if (!copy)
        return 0;
    copy->copyFrom(event);
    const bool over = strcasecmp(event->getString("event"), "netaddress_over") == 0;
    // The notice is built from the original event before the copy is pushed; after pushEvent the
    // copy belongs to the address book and must not be touched here.
    const std::string notice =
        over ? std::string("网络地址同步完成，请查阅！")
             : session::formatText("正在同步网络地址... ...[%s]->[%s]",
                                   event->getString("group_id"), event->getString("address_id"));
    NetAddressHelp::getInstance()->pushEvent(copy);
    SendNotice(notice.c_str());
    return 1;
}

LRESULT CMainFrame::OnAddressSync(WPARAM, LPARAM) {
    SendNetAddressSync();
    return 1;
}

// Queues a request to synchronise the network address book, sending along the local book's version
// and last modify time. The answers come back as "netaddress" events closed by a
// "netaddress_over", both handled by OnNetAddressEvent. The result tells whether the request was
// queued, as does the notice.
int CMainFrame::SendNetAddressSync() {
    AgentHelp* link = AgentHelp::getInstance();
    CAccountHelp* store = CAccountHelp::getInstance();
    SysConfig* config = SysConfig::getInstance();
    NetAddressHelp* book = NetAddressHelp::getInstance();
    std::string user;
    store->getFaxUser(user);
    const std::string mode = config->getLoginMode();
    link->resetParams();
    link->setParam("command", "netaddresssync");
    link->setParam("skillgroup", "");
    link->setParam("user", user.c_str());
    link->setParam("loginid", user.c_str());
    link->setParam("version", config->getVersion().c_str());
    link->setParam("terminal_name", config->getName().c_str());
    // An empty login mode in the configuration is sent as "soap".
    link->setParam("mode", mode.empty() ? "soap" : mode.c_str());
    link->setParam("soapserviceurl", config->getSoapServiceUrl().c_str());
    link->setParam("apid", config->getApId().c_str());
    link->setParam("netfaxflag", theApp.getNetFaxFlag().c_str());
    link->setIntParam("invokeid", InvokeId());
    link->setParam("bindphone", theApp.getPhone().c_str());
    link->setParam("netaddress_version", book->getVersion().c_str());
    link->setParam("netaddress_lastmodifytime", book->getLastModifyTime().c_str());
    link->setParam("logintype", store->isExternType() ? "extern" : "fax");
    const bool queued = link->invoke();
    SendNotice(queued ? "网络地址同步请求已经提交，请稍后... ..." : "网络地址同步请求失败！");
    return queued ? 1 : 0;
}

// Handles the session's private messages before the frame's own dispatch. Those for notices,
// dropped faxes and the lost link end here, while the logged notice and the registered broadcast
// go on to the base class as well.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The session's own posts; the window layer brings no private message
    // from another process, so the pointers are this process's.
    if (message == WM_SESSIONNOTICE) {
        char* text = reinterpret_cast<char*>(wParam);
        // TakePosted must accept the pointer before it is read or deleted, so a value that this
        // window did not post is ignored.
        if (!text || !TakePosted(text))
            return 0;  // not one of this window's own posts
        // Sent, not posted: the text has to stay valid until the handler returns, and it is
        // deleted on the next line.
        SendMessage(WM_SHOWNOTICE, wParam, lParam);
        delete[] text;
        return 1;
    }
    if (message == WM_SESSIONDROPPED)
        return OnDroppedFax(wParam);
    if (message == WM_SESSIONLOST) {
        ShowLostLinkPanes();
        return 0;
    }
    if (message == WM_SHOWNOTICE && wParam)
        cpLog(LOG_INFO, "notice <%s>", reinterpret_cast<const char*>(wParam));
    // A handle of 0 means that no message was registered. Without this test message number 0,
    // WM_NULL, would count as the broadcast.
    if (m_hBroadCastHandle != 0 && message == m_hBroadCastHandle)
        OnRegisteredMessage(wParam, lParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

// wParam selects the action: 1 opens a compose window, 2 tells an existing compose window about
// printed files, 3 starts the web login. Other values are ignored, since any process can broadcast
// the message.
void CMainFrame::OnRegisteredMessage(WPARAM wParam, LPARAM lParam) {
    cpLog(LOG_INFO, "m_hBroadCastHandle Proc");
    switch (wParam) {
        case 1:
            OnComposeFax();
            break;
        case 2: {
            // The handle comes from another process: only a compose window
            // of this one is told.
            const HWND compose = reinterpret_cast<HWND>(lParam);
            if (isOwnComposeWindow(compose))
                ::PostMessage(compose, WM_ADDPRINTEDFILES, 0, 0);
            else
                cpLog(LOG_WARNING, "no compose window of this process has that handle");
            break;
        }
        case 3:
            cpLog(LOG_INFO, "WindowProc 3");
            // The request has an effect only in web login mode. The navigation panes are restored
            // before the login starts.
            if (strcasecmp(SysConfig::getInstance()->getLoginMode().c_str(), "web") == 0) {
                RestoreNavigationPanes();
                StartWebLogin();
            }
            break;
        default:
            break;
    }
}
