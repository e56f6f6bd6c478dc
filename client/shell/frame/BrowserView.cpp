/*
 * Turns a finished web login page into a session login. OnDocumentComplete compares each finished
 * address with the configured check address, stores a match in m_loginAddress and posts
 * WM_STARTLOGIN to the pane itself. The handler gives that address to ParseLoginUrl, which picks
 * the identity out with GetUrlParam, stores it as the default account's FaxUser and has the
 * application broadcast the login start. The toolbar commands go straight to the browser control.
 */
#include "client/shell/frame/BrowserView.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/resources/FrameIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "foundation/core/Log.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNCREATE(CBrowserView, CXTHtmlView)

namespace {

constexpr size_t kLoginAddressBytes = 409600;
constexpr size_t kWorkBufferBytes = 40960;
constexpr size_t kParamBytes = 1024;
constexpr size_t kValueBytes = 256;

// Each limit counts a terminator, so 256 leaves at most 255 bytes of text. bufferBytes must be at
// least 1, as 0 would wrap around.
std::string cutTo(std::string_view text, size_t bufferBytes) {
    return std::string(text.substr(0, vplat::gbkSafeCut(text, bufferBytes - 1)));
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CBrowserView, CXTHtmlView)
    ON_MESSAGE(WM_STARTLOGIN, OnStartLogin)
    ON_COMMAND(ID_WEB_BACK, OnBack)
    ON_COMMAND(ID_WEB_FORWARD, OnForward)
    ON_COMMAND(ID_WEB_STOP, OnStop)
    ON_COMMAND(ID_WEB_REFRESH, OnRefresh)
    ON_COMMAND(ID_WEB_HOME, OnHome)
    ON_UPDATE_COMMAND_UI(ID_WEB_BACK, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_WEB_FORWARD, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_WEB_HOME, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_WEB_STOP, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_WEB_REFRESH, OnUpdateAlways)
END_MESSAGE_MAP()
// clang-format on

CBrowserView::CBrowserView() = default;

void CBrowserView::OnDocumentComplete(LPCSTR url) {
    const std::string address = url ? url : "";
    cpLog(LOG_INFO, "OnDocumentComplete<%s>", address.c_str());
    CXTHtmlView::OnDocumentComplete(url);
    const std::string check = SysConfig::getInstance()->getWebLoginCheckUrl();
    if (address.find(check) == std::string::npos)
        return;
    m_loginAddress = cutTo(address, kLoginAddressBytes);
    // Posted rather than called, so the parsing runs after this callback has returned. The address
    // has to be stored first, because the message carries no data.
    PostMessage(WM_STARTLOGIN, 0, 0);
}

LRESULT CBrowserView::OnStartLogin(WPARAM, LPARAM) {
    const std::string address = m_loginAddress;
    ParseLoginUrl(address.c_str());
    return 1;
}

const char* CBrowserView::GetUrlParam(const char* address, const char* key) {
    m_paramValue.clear();
    const std::string_view a = address ? address : "";
    const size_t at = key ? a.find(key) : std::string_view::npos;
    if (at == std::string_view::npos)
        return m_paramValue.c_str();
    const size_t equals = a.find('=', at);
    if (equals == std::string_view::npos)
        return m_paramValue.c_str();
    // With "?UserId=7&BindPhone=0755123" and the key "BindPhone" this collects "0755123". Beyond
    // 1023 bytes characters are dropped while the scan runs on to the "&".
    for (size_t i = equals + 1; i < a.size() && a[i] != '&'; ++i)
        if (a[i] != '=' && m_paramValue.size() < kParamBytes - 1)
            m_paramValue += a[i];
    return m_paramValue.c_str();
}

void CBrowserView::ParseLoginUrl(const char* address) {
    const std::string work = cutTo(address ? address : "", kWorkBufferBytes);
    SysConfig* config = SysConfig::getInstance();
    // An empty setting would be found in every address.
    const std::string success = config->getWebLoginSuccessUri();
    if (success.empty() || work.find(success) == std::string::npos ||
        strcasecmp(config->getLoginMode().c_str(), "web") != 0)
        return;
    // Each value is copied at once, because the next GetUrlParam call overwrites the member the
    // returned pointer leads into.
    const std::string userId = cutTo(GetUrlParam(work.c_str(), "UserId"), kValueBytes);
    const std::string account = cutTo(GetUrlParam(work.c_str(), "UserAccount"), kValueBytes);
    const std::string phone = cutTo(GetUrlParam(work.c_str(), "BindPhone"), kValueBytes);
    const std::string company = cutTo(GetUrlParam(work.c_str(), "CompanyID"), kValueBytes);
    theApp.setPhone(phone.c_str());
    cpLog(LOG_INFO, "Phone=<%s> UserId=<%s> UserName=<%s> CompanyId=<%s>", phone.c_str(),
          userId.c_str(), account.c_str(), company.c_str());
    // The phone "07551234567" gives area 755, the company "AB12345" gives 12345 after its first
    // two characters, and with the account "bob" the login id becomes "07550000012345bob". A phone
    // of four characters or fewer gives "0000", a company of two or fewer ten zeros.
    const int area = phone.size() <= 4 ? 0 : std::atoi(phone.substr(0, 4).c_str());
    const long companyPart = company.size() > 2 ? std::strtol(company.c_str() + 2, nullptr, 10) : 0;
    char loginId[kValueBytes * 2];
    std::snprintf(loginId, sizeof loginId, "%04d%010ld%s", area, companyPart, account.c_str());
    cpLog(LOG_INFO, "_szAccount=<%s>", loginId);
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string old;
    store->getFaxUser(old);
    cpLog(LOG_INFO, "oldAccount=<%s>", old.c_str());
    // Case is ignored, so an id that differs only in case leaves the stored spelling as it is and
    // saves nothing.
    if (strcasecmp(loginId, old.c_str()) != 0) {
        cpLog(LOG_INFO, "modify curaccount");
        store->setAttr(store->getDefaultAccountPath(), "FaxUser", loginId);
        store->save();
        cpLog(LOG_INFO, "modify curaccount ok");
    }
    cpLog(LOG_INFO, "startLogin...");
    // Runs for an unchanged account too; a changed one has been saved by now.
    theApp.broadcastStartLogin();
    cpLog(LOG_INFO, "parse ok");
}

void CBrowserView::OnBack() {
    GoBack();
}

void CBrowserView::OnForward() {
    GoForward();
}

void CBrowserView::OnStop() {
    Stop();
}

void CBrowserView::OnRefresh() {
    Refresh();
}

void CBrowserView::OnHome() {
    GoHome();
}

void CBrowserView::OnUpdateWhileOnline(CCmdUI* cmdUI) {
    cmdUI->Enable(theApp.isOnline() != 0);
}

// Stop and refresh stay enabled offline, unlike back, forward and home.
void CBrowserView::OnUpdateAlways(CCmdUI* cmdUI) {
    cmdUI->Enable(TRUE);
}
