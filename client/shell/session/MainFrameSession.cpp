// The main window's session with the fax server: the session thread that
// connects, logs in and retries, the connection directly, through the relay
// or a proxy, the login and logout commands, the lost link and the session's
// window timers.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "client/addressbook/netbook/NetAddressHelp.h"
#include "client/resources/SessionIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/ProxyConfig.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/session/AdapterList.h"
#include "client/shell/session/HostName.h"
#include "client/shell/session/SessionMessages.h"
#include "client/shell/session/SessionText.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Gbk.h"

namespace {

// How long openFaxServer waits for the link's thread to report running.
constexpr int kLinkStartWaitMs = 2000;

bool isLoginMode(const char* mode) {
    return strcasecmp(SysConfig::getInstance()->getLoginMode().c_str(), mode) == 0;
}

// The default account's password in clear, at most 1023 bytes and up to its
// first zero byte, as the fixed buffers of the commands held it.
std::string decodedPassword() {
    std::string base64;
    CAccountHelp::getInstance()->getFaxPassword(base64);
    std::string clear = base64Decode(base64);
    clear.resize(std::min(std::strlen(clear.c_str()), size_t{1023}));
    return clear;
}

void wipe(std::string& secret) {
    // clear() only sets the length to zero, so the bytes are overwritten while they still count as
    // part of the string.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

int CMainFrame::InvokeId() const {
    // Window handles carry only 32 significant bits, so the cut to int loses nothing. The value
    // goes out with the session's commands, and the answer handlers turn away answers that carry
    // another one.
    return static_cast<int>(reinterpret_cast<intptr_t>(m_hWnd));
}

void CMainFrame::body() {
    SessionThread();
}

void CMainFrame::kill() {
    // The order matters: the stop flag, then the wake-up, then the thread's end, and only then the
    // freeing, because the session thread uses list entries without holding the list's lock.
    shutdown();
    // Under the pause's lock, so that a pause about to begin sees the stop.
    { std::lock_guard<std::mutex> lock(m_pauseMutex); }
    m_pauseEnded.notify_all();
    ThreadIf::kill();
    // Only once the window is gone can none of its messages come any more.
    if (!m_hWnd || !::IsWindow(m_hWnd))
        FreeSessionLeftovers();
}

void CMainFrame::FreeSessionLeftovers() {
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        for (char* t : m_postedTexts) delete[] t;
        m_postedTexts.clear();
    }
    VLock lock(m_pendingLock);
    for (MCP::Event* e : m_pendingEvents) MCP::Event::destroy(e);
    m_pendingEvents.clear();
    MCP::Event::destroy(m_queryList);
    m_queryList = nullptr;
}

bool CMainFrame::PostOwnedText(UINT message, const std::string& text, LPARAM lParam) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // Entered before the post: the window thread may handle the message before PostMessage
        // returns, and TakePosted would then not know the text.
        m_postedTexts.insert(copy);
    }
    if (::PostMessage(m_hWnd, message, reinterpret_cast<WPARAM>(copy), lParam))
        return true;
    // The text is freed only if it is still in the set, as FreeSessionLeftovers may have taken it
    // meanwhile.
    if (TakePosted(copy))
        delete[] copy;
    return false;
}

bool CMainFrame::TakePosted(char* text) {
    // Looks the address up without reading the text. The erase succeeds once per posted text, so
    // one caller gets true and with it the duty to delete[].
    std::lock_guard<std::mutex> lock(m_postedMutex);
    return m_postedTexts.erase(text) != 0;
}

bool CMainFrame::SessionPause(int64_t ms) {
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    vplat::clock().waitUntil(lock, m_pauseEnded, vplat::clock().tickMs() + ms,
                             [this] { return isShutdown(); });
    // False means that the session is being stopped, which is how openFaxServer knows to give up
    // its wait.
    return !isShutdown();
}

int CMainFrame::SessionThread() {
    cpLogSetPriority(LAST_PRIORITY);
    // The link's transfers go out in the name of the default account.
    AgentHelp::setFaxUserSource([] {
        std::string user;
        CAccountHelp::getInstance()->getCurrentFaxUser(user);
        return user;
    });
    // What an earlier run left is reset, so a restarted thread opens a new link and logs in again;
    // the first attempt comes after 50 ms.
    m_takenOver = 0;
    m_sessionEnded = 0;
    m_linkOpened = 0;
    m_loggedIn = 0;
    m_loginTries = 0;
    m_connectTimer.start(50);
    // Its thread starts with the first address event.
    NetAddressHelp::getInstance()->init();
    while (!isShutdown()) {
        RunSessionPass();
        ++m_sessionPasses;
    }
    m_sessionEnded = 1;
    return 0;
}

void CMainFrame::RunSessionPass() {
    // A pass cut short here skips the downloads and the pause. That does not spin: ConnectStep has
    // restarted the timer wherever it returns false, so the next pass goes on to the downloads.
    if (m_connectTimer.isExpired() && !ConnectStep())
        return;  // the next pass begins at once
    // A link the server ended is closed without a word to the listeners.
    if (m_linkOpened && !AgentHelp::getInstance()->isConnected()) {
        cpLog(LOG_INFO, "the link is no longer connected");
        closeFaxServer();
        m_linkOpened = 0;
    }
    try {
        // Steps on while something moves, so a finished file leads to the next transfer without a
        // pause.
        while (RunDownloadStep()) {
        }
        m_stepFailures = 0;
    } catch (...) {
        // Counts failures in consecutive passes; a pass without an exception sets it back to zero.
        // On the third in a row the front entry is dropped.
        ++m_stepFailures;
        cpLog(LOG_ERR, "download step failed (%d)", m_stepFailures);
        if (m_stepFailures >= 3) {
            // A step that keeps failing would hold back every entry behind it.
            MCP::Event* front = frontPendingEvent();
            cpLog(LOG_ERR, "the entry <%s> is dropped", front ? front->getString("faxid") : "");
            // Released as not confirmed, so a query chain waiting for this fax is moved on.
            if (front)
                ReleaseFront(front, false);
            m_stepFailures = 0;
        }
    }
    SessionPause(10);
}

// One attempt of the connect-and-login timer; false when the next pass is
// to begin at once.
bool CMainFrame::ConnectStep() {
    if (!m_linkOpened) {
        if (!openFaxServer()) {
            m_connectTimer.start(15000);
            return false;
        }
        m_linkOpened = 1;
        m_loginTries = 0;
    }
    if (m_loggedIn) {
        m_connectTimer.start(15000);
        return true;
    }
    // A login is tried once per link. If nobody is logged in 15 seconds later, the link is closed
    // and opened afresh after 3 more, so an unanswered login repeats about every 18 seconds.
    if (m_loginTries > 0) {
        m_loginTries = 0;
        closeFaxServer();
        m_linkOpened = 0;
        m_connectTimer.start(3000);
        return false;
    }
    const int sent = SendLogin();
    m_connectTimer.start(15000);
    // No command went out, for want of a default account or a user for example: the link stays
    // open, no try is counted and the pass goes on; the next attempt follows in 15 seconds.
    if (!sent)
        return true;
    ++m_loginTries;
    return false;
}

int CMainFrame::openFaxServer() {
    AgentHelp* link = AgentHelp::getInstance();
    // Taken off before connecting and put back only on success, so this window hears nothing of a
    // failed attempt and is not entered twice.
    link->removeEventListener(this);
    MCP::Event* proxy = CProxyConfig::getInstance()->getSettings();
    bool connected;
    // The relay setting wins: with it on, neither the proxy settings nor the server address are
    // used.
    if (proxy->getInt("use_velmora_proxy") != 0) {
        const std::string relay = proxy->getString("velmora_proxy_server");
        cpLog(LOG_INFO, "openFaxServer<%s> , use Proxy", relay.c_str());
        connected = link->connect(relay.c_str(), proxy->getInt("velmora_proxy_port"));
    } else {
        if (proxy->getInt("use_proxy") != 0) {
            const std::string host = proxy->getString("proxy_host");
            const std::string user = proxy->getString("proxy_user");
            const std::string pass = proxy->getString("proxy_pass");
            // The link is given the stored type plus one: a stored 0 goes out as 1.
            link->setProxy(proxy->getInt("proxy_type_flag") + 1, host.c_str(),
                           proxy->getInt("proxy_port"), user.c_str(), pass.c_str());
        }
        const char* server = theApp.getServerAddress();
        cpLog(LOG_INFO, "openFaxServer<%s>", server);
        connected = link->connect(resolveHost(server), theApp.getServerPort());
    }
    if (!connected) {
        cpLog(LOG_INFO, "openServer Failed");
        return 0;
    }
    link->addEventListener(this);
    cpLog(LOG_INFO, "start proxy");
    if (!link->isRunning())
        link->start();
    // Each round pauses for about a millisecond, so 2000 rounds make two seconds or a little more.
    // On a time-out or a stop the listener and the connection are undone, and the caller gets the
    // same 0 as for a failed connect.
    for (int waited = 0; !link->isRunning(); ++waited) {
        if (waited >= kLinkStartWaitMs || !SessionPause(1)) {
            cpLog(LOG_ERR, "the link's thread did not start");
            link->removeEventListener(this);
            link->disconnect();
            return 0;
        }
    }
    return 1;
}

void CMainFrame::closeFaxServer() {
    AgentHelp::getInstance()->disconnect();
}

const char* CMainFrame::resolveHost(const char* host) {
    return session::resolveHostText(host);
}

const char* CMainFrame::computeNetFaxFlag() {
    // The session thread's own: only it computes the flag.
    thread_local std::string flag;
    // The returned pointer is good until the next call on this thread.
    flag = session::machineNetFaxFlag();
    return flag.c_str();
}

int CMainFrame::SendLogin() {
    AgentHelp* link = AgentHelp::getInstance();
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account;
    if (!link->isRunning() || !store->getDefaultAccountPath(account) || account.empty())
        return 0;
    std::string user;
    store->getFaxUser(user);
    if (user.empty()) {
        // This runs on the session thread, so the notice, the online state and the request for the
        // account properties all go to the window as posted messages.
        PostNotice(session::loadText(IDS_NO_FAXUSER).c_str());
        m_accountCommand = 1;
        ::PostMessage(m_hWnd, WM_SETONLINESTATE, 2, 0);
        ::PostMessage(m_hWnd, WM_OPENACCOUNTPROPS, 0, 0);
        return 0;
    }
    std::string password = decodedPassword();
    // Computed anew for each login and kept in theApp, where SendLogout reads it, so that both
    // commands carry the same flag.
    theApp.setNetFaxFlag(computeNetFaxFlag());
    SysConfig* config = SysConfig::getInstance();
    const std::string mode = config->getLoginMode();
    const std::string device = "fax:///" + user;
    NetAddressHelp* book = NetAddressHelp::getInstance();
    link->resetParams();
    link->setParam("command", "login");
    link->setParam("skillgroup", "");
    link->setParam("loginid", user.c_str());
    link->setParam("version", config->getVersion().c_str());
    link->setParam("password", password.c_str());
    link->setParam("terminal_name", config->getName().c_str());
    link->setParam("mode", mode.empty() ? "soap" : mode.c_str());
    link->setParam("soapserviceurl", config->getSoapServiceUrl().c_str());
    link->setParam("apid", config->getApId().c_str());
    link->setParam("netfaxflag", theApp.getNetFaxFlag().c_str());
    link->setIntParam("invokeid", InvokeId());
    link->setParam("bindphone", theApp.getPhone().c_str());
    link->setParam("netaddress_version", book->getVersion().c_str());
    link->setParam("netaddress_lastmodifytime", book->getLastModifyTime().c_str());
    link->setParam("logintype", store->isExternType() ? "extern" : "fax");
    link->setParam("usertype", store->isMobileUser() ? "mobile" : "tel");
    link->setParam("devicename", device.c_str());
    link->setParam("termnum", user.c_str());
    const bool queued = link->invoke();
    // The pending command is kept for the next one: no password stays in it.
    link->setParam("password", "");
    wipe(password);
    cpLog(LOG_INFO, queued ? "loginFaxServer Invoke Success!" : "loginFaxServer Invoke Failed");
    return queued ? 1 : 0;
}

int CMainFrame::SendLogout() {
    AgentHelp* link = AgentHelp::getInstance();
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account;
    if (!link->isRunning() || !store->getDefaultAccountPath(account) || account.empty())
        return 0;
    std::string user;
    store->getFaxUser(user);
    if (user.empty()) {
        PostNotice(session::loadText(IDS_NO_FAXUSER).c_str());
        return 0;
    }
    std::string password = decodedPassword();
    // The logout carries at most 255 bytes of the password, where the login allows 1023.
    password.resize(std::min(password.size(), size_t{255}));
    const std::string device = "fax:///" + user;
    link->resetParams();
    link->setParam("command", "logout");
    link->setParam("skillgroup", "");
    link->setParam("loginid", user.c_str());
    link->setParam("password", password.c_str());
    link->setParam("netfaxflag", theApp.getNetFaxFlag().c_str());
    link->setIntParam("invokeid", InvokeId());
    link->setParam("devicename", device.c_str());
    link->setParam("termnum", user.c_str());
    const bool queued = link->invoke();
    link->setParam("password", "");
    wipe(password);
    cpLog(LOG_INFO, queued ? "loginFaxServer Invoke Success!" : "loginFaxServer Invoke Failed");
    return queued ? 1 : 0;
}

int CMainFrame::onDisconnect() {
    cpLog(LOG_INFO, "onDisconnect");
    // Once taken over, a lost link must not start the reconnect: the state stays and no timer is
    // set until OnOnline clears the flag.
    if (m_takenOver)
        return 1;
    // With both flags cleared, downloads wait, and ConnectStep opens a new link when the current
    // round of its timer, at most 15 seconds, is over.
    m_linkOpened = 0;
    m_loggedIn = 0;
    m_accountCommand = 1;
    theApp.setOnline(0);
    m_autoReceive = 0;
    // Panes and state belong to the window thread; the timers take any.
    ::PostMessage(m_hWnd, WM_SESSIONLOST, 0, 0);
    ::SetTimer(m_hWnd, TIMER_TRAYANIMATE, 200, nullptr);
    ::SetTimer(m_hWnd, TIMER_LOGINTIMEOUT, 90000, nullptr);
    return 1;
}

void CMainFrame::ShowLostLinkPanes() {
    SetAddressPaneText(session::loadText(IDS_UNKNOWN).c_str());
    SetAccountPaneText(theApp.getNetFaxNo().c_str());
    SetOnlineState(2);
}

BOOL CMainFrame::OnSessionTimer(UINT_PTR id) {
    switch (id) {
        case TIMER_STARTSESSION:
            OnStartSessionTimer();
            return TRUE;
        case TIMER_TRAYANIMATE:
            // While offline the frames go round: with first frame 4 and count 3, SetOnlineState
            // gets 4, 5, 6 and then 4 again. Online the timer keeps firing without effect.
            if (!theApp.isOnline()) {
                SetOnlineState(m_trayFrame);
                if (++m_trayFrame > m_trayFirstFrame + m_trayFrameCount - 1)
                    m_trayFrame = m_trayFirstFrame;
            }
            return TRUE;
        case TIMER_LOGINTIMEOUT:
            OnLoginTimeoutTimer();
            return TRUE;
        case TIMER_RETRYLOGIN:
            OnOnline();
            // Fires once; the 90 second timer that OnOnline sets starts it again if that attempt
            // times out.
            KillTimer(TIMER_RETRYLOGIN);
            return TRUE;
        default:
            return FALSE;
    }
}

void CMainFrame::OnStartSessionTimer() {
    cpLog(LOG_INFO, "OnTimer 3000...");
    KillTimer(TIMER_STARTSESSION);
    if (m_sessionStarted) {
        // A second start (a repeated web login) leaves a running session be.
        if (!m_loggedIn)
            OnOnline();
        return;
    }
    SetTimer(TIMER_TRAYANIMATE, 200);
    SetOnlineState(0);
    m_autoReceive = 0;
    m_accountCommand = 1;
    theApp.setUpgrading(0);
    SetAddressPaneText(session::loadText(IDS_UNKNOWN).c_str());
    SetAccountPaneText(theApp.getNetFaxNo().c_str());
    // Set before the thread is started and taken back if run() refuses, so a later start timer can
    // try again.
    m_sessionStarted = 1;
    if (run() != 1)
        m_sessionStarted = 0;
    cpLog(LOG_INFO, "OnTimer 3000...");
}

void CMainFrame::OnLoginTimeoutTimer() {
    cpLog(LOG_INFO, "OnTimer 2000...");
    // Ends the attempt after 90 seconds and plans the next in 300000 ms, five minutes, when
    // TIMER_RETRYLOGIN calls OnOnline.
    SendNotice(session::loadText(IDS_CONNECT_TIMEOUT).c_str());
    m_connectTimer.reset();
    KillTimer(TIMER_TRAYANIMATE);
    KillTimer(TIMER_LOGINTIMEOUT);
    SetOnlineState(0);
    SetTimer(TIMER_RETRYLOGIN, 300000);
}

void CMainFrame::OnOnline() {
    // After "shutdown" the user's reconnect makes later losses count again.
    m_takenOver = 0;
    // Nothing connects here: the session thread finds the timer expired after 100 ms and runs
    // ConnectStep.
    m_connectTimer.start(100);
    SetTimer(TIMER_TRAYANIMATE, 200);
    SetTimer(TIMER_LOGINTIMEOUT, 90000);
}

int CMainFrame::StartWebLogin() {
    if (!isLoginMode("web"))
        return 1;
    // A success page seen again while online changes nothing.
    if (m_loggedIn)
        return 1;
    // Setting a timer again under the same id restarts it, so repeated calls within the second
    // lead to one start.
    SetTimer(TIMER_STARTSESSION, 1000);
    SetTimer(TIMER_LOGINTIMEOUT, 90000);
    return 1;
}

LRESULT CMainFrame::OnStartLogin(WPARAM, LPARAM) {
    cpLog(LOG_INFO, "OnStartLogin ...");
    if (!isLoginMode("web") || m_loggedIn)
        return 1;
    SetTimer(TIMER_STARTSESSION, 3000);
    SetTimer(TIMER_LOGINTIMEOUT, 90000);
    return 1;
}

void CMainFrame::PostNotice(const char* text, int height) {
    const std::string_view whole = text ? text : "";
    // The text is copied and posted, so the caller does not wait and may pass a temporary. A text
    // over kMaxNoticeBytes is cut between characters, not inside a two-byte GBK one, and null
    // becomes an empty notice.
    PostOwnedText(WM_SESSIONNOTICE,
                  std::string(whole.substr(0, vplat::gbkSafeCut(whole, session::kMaxNoticeBytes))),
                  height);
}

// Returns only when the window has handled the message, so the text can be passed as it is,
// without the copy and the ownership that PostNotice needs.
void CMainFrame::SendNotice(const char* text) {
    ::SendMessage(m_hWnd, WM_SHOWNOTICE, reinterpret_cast<WPARAM>(text), 0);
}
