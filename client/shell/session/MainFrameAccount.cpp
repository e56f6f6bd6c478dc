// The main window's account commands and web links: the update check, the
// web fax service address signed with a hashcode, the web login page, the
// pages opened in the user's browser, the help file and the portal pane's
// posts.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/resources/FrameIds.h"
#include "client/resources/SessionIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/KeySettings.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/frame/PaneInterfaces.h"
#include "client/shell/session/SessionText.h"
#include "client/shell/session/WebLinks.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "foundation/core/Md5.h"
#include "foundation/link/AgentHelp.h"
#include "platform/mfc/HtmlView.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Clock.h"

namespace {

bool isWebAddress(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 ||
           strncasecmp(url.c_str(), "https://", 8) == 0;
}

// Opens with the shell's "open" verb, shown normally; false on a shell
// result of 32 or below.
bool shellOpen(HWND owner, const std::string& target) {
    const HINSTANCE r =
        ShellExecuteA(owner, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(r) > 32;
}

}  // namespace

// A result of 1 means that the request was queued, not that an answer came. The answer arrives
// later as an "update" or "update-last" event in DispatchEvent. Without a default account nothing
// is sent and the result is 0. Both the menu command and a successful login call this.
int CMainFrame::SendUpdateRequest() {
    cpLog(LOG_INFO, "updateReq...");
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account, user, base64;
    if (!store->getDefaultAccountPath(account) || account.empty())
        return 0;
    cpLog(LOG_INFO, "updateReq...1");
    store->getFaxUser(user);
    store->getFaxPassword(base64);
    cpLog(LOG_INFO, "updateReq...2");
    std::string password = base64Decode(base64);
    // Cuts the decoded password at its first zero byte, and at 255 bytes at most.
    password.resize(std::min(std::strlen(password.c_str()), size_t{255}));
    AgentHelp* link = AgentHelp::getInstance();
    link->resetParams();
    link->setParam("command", "update");
    link->setParam("skillgroup", "");
    link->setParam("loginid", user.c_str());
    link->setParam("password", password.c_str());
    link->setIntParam("invokeid", InvokeId());
    link->setParam("updatedata", store->getUpdateData());
    link->setParam("version", SysConfig::getInstance()->getVersion().c_str());
    const bool queued = link->invoke();
    // The parameter may be blanked only after invoke(); before it, the request would go out
    // without the password.
    link->setParam("password", "");
    std::fill(password.begin(), password.end(), '\0');
    cpLog(LOG_INFO, queued ? "update Req Invoke Success!" : "update Invoke Failed");
    return queued ? 1 : 0;
}

// The upgrading flag keeps a second check from starting while one is under way. It is set only
// once a request is queued, so a failed attempt can be repeated at once. A failed "update" event
// or an "update-last" event clears it again.
void CMainFrame::OnCheckUpdate() {
    if (theApp.isUpgrading()) {
        SendNotice(session::loadText(IDS_UPDATE_RUNNING).c_str());
        return;
    }
    if (SendUpdateRequest()) {
        theApp.setUpgrading(1);
        SendNotice(session::loadText(IDS_UPDATE_CHECKING).c_str());
    } else {
        SendNotice(session::loadText(IDS_UPDATE_NOCONNECT).c_str());
    }
}

// The text lives in a buffer of the calling thread and is overwritten by that thread's next call.
// Null is hashed as an empty text.
const char* CMainFrame::md5Text(const char* text) {
    thread_local char hex[256];
    const std::string digest = md5Hex(text ? text : "");
    std::snprintf(hex, sizeof hex, "%s", digest.c_str());
    return hex;
}

int CMainFrame::showWebFaxService(const char* netFaxNo, const char* phone) {
    // The preview place can hold something other than an HTML view, in which case the cast gives
    // null and no page is opened. The result is 1 either way, so it tells the caller nothing about
    // success.
    CHtmlView* browser = GetBrowserView() ? dynamic_cast<CHtmlView*>(GetPreviewPlace()) : nullptr;
    if (!browser)
        return 1;
    // The signature's time is in whole seconds, so the clock's milliseconds are divided: 1999 ms
    // counts as 1.
    const long now = static_cast<long>(vplat::clock().wallMs() / 1000);
    const session::SignedAddress target = session::webFaxServiceAddress(
        SysConfig::getInstance()->getWebLoginUrl(), netFaxNo ? netFaxNo : "", phone ? phone : "",
        now, KeySettings::webHashSuffix());
    // The log gets the masked form of the address, while the browser gets the full one.
    cpLog(LOG_INFO, "showWebFaxService=<%s>", session::maskedAddress(target.address).c_str());
    browser->Navigate(target.address.c_str());
    return 1;
}

int CMainFrame::OnWebLoginPage() {
    // The pane is brought up before the browser view is looked up, since without a view the
    // command ends early.
    ShowBrowserPane();
    CHtmlView* browser = GetBrowserView() ? dynamic_cast<CHtmlView*>(GetPreviewPlace()) : nullptr;
    if (!browser)
        return 1;
    const std::string url = SysConfig::getInstance()->getWebLoginUrl();
    cpLog(LOG_INFO, "WebLoginUrl=<%s>", url.c_str());
    // The test address is never loaded as a page; configuring it starts the web login directly.
    if (strcasecmp(url.c_str(), session::kWebLoginTestAddress) == 0)
        StartWebLogin();
    else
        browser->Navigate(url.c_str());
    return 1;
}

int CMainFrame::OnLoginFailedPage() {
    CHtmlView* browser = GetBrowserView() ? dynamic_cast<CHtmlView*>(GetPreviewPlace()) : nullptr;
    if (browser)
        browser->Navigate("");
    return 1;
}

// The message is posted, so the call returns without waiting for the portal pane. Before the panes
// exist the request is dropped, not kept for later.
void CMainFrame::PostAdViewNavigate() {
    if (CWnd* portal = ArePanesCreated() ? GetPortalPane() : nullptr)
        portal->PostMessage(WM_ADVIEWNAVIGATE, 0, 0);
}

// Works like PostAdViewNavigate, but the portal pane must also be a CAdView, because other pane
// classes are not meant to get this message.
void CMainFrame::RefreshAdView() {
    CWnd* portal = ArePanesCreated() ? GetPortalPane() : nullptr;
    if (portal && isKindOfClassName(portal, "CAdView"))
        portal->PostMessage(WM_REFRESHADVIEW, 0, 0);
}

void CMainFrame::OnHelpTopics() {
    if (!shellOpen(m_hWnd, "help.chm"))
        AfxMessageBox("帮助文件不存在!");
}

// Builds the page's address from the configured URL, the account's fax user and the adapter flag.
// The prefix test comes first in the condition, so for anything else the shell is not called at
// all: its "open" verb would start a program or a document just as readily as a page. A bad
// address and a shell failure give the same message.
void CMainFrame::OpenAccountPage(const std::string& pageUrl, const char* failure) {
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    const std::string target = session::accountPageAddress(pageUrl, user, theApp.getNetFaxFlag());
    // Only web pages: the address comes from the configuration.
    if (!isWebAddress(pageUrl) || !shellOpen(m_hWnd, target))
        AfxMessageBox(failure);
}

void CMainFrame::OnSelfService() {
    OpenAccountPage(SysConfig::getInstance()->getAdminUrl(), "打开自助服务失败");
}

void CMainFrame::OnForum() {
    OpenAccountPage(SysConfig::getInstance()->getBBSUrl(), "BBS论坛错误！");
}

void CMainFrame::OnUpdateOnline(CCmdUI* cmdUI) {
    // m_loggedIn is set by a successful login answer and cleared when the account is taken over
    // elsewhere.
    cmdUI->Enable(m_loggedIn == 0);
}

void CMainFrame::OnUpdateCheckUpdate(CCmdUI* cmdUI) {
    cmdUI->Enable(theApp.isOnline() != 0);
}

void CMainFrame::OnUpdateSelfService(CCmdUI* cmdUI) {
    // Without a configured address the command is greyed out, so OpenAccountPage is not reached
    // with an empty one from the menu.
    cmdUI->Enable(!SysConfig::getInstance()->getAdminUrl().empty());
}

void CMainFrame::OnUpdateForum(CCmdUI* cmdUI) {
    cmdUI->Enable(!SysConfig::getInstance()->getBBSUrl().empty());
}

void CMainFrame::OnUpdateAccountProperties(CCmdUI* cmdUI) {
    // m_accountCommand is set by a failed login, a logout and a takeover, so the account can be
    // edited after each of these although the client is offline.
    cmdUI->Enable(theApp.isOnline() != 0 || m_accountCommand != 0);
}
