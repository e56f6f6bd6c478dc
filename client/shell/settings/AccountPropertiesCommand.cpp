/*
 * Carries one account from the store through the sheet and back. runAccountProperties settles on
 * an account path, fillPages copies the attributes under it into the page members, and after OK
 * writeBack copies the members to the store. The login id as loaded travels alongside, because
 * comparing it with the id composed afterwards decides whether restartSession runs. The order is
 * fixed: reload, fill, modal sheet, write back, save, notify, restart.
 */
#include "client/shell/settings/AccountPropertiesCommand.h"

#include <cstdlib>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/KeySettings.h"
#include "client/shell/SysConfig.h"
#include "client/shell/settings/AccountAttrSheet.h"
#include "client/shell/settings/LoginId.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "foundation/core/Md5.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Gbk.h"

namespace settings {

namespace {

constexpr size_t kMaxAccountPath = 255;

void logStage() {
    cpLog(LOG_INFO, "attr user");
}

// The store's result is ignored: if it leaves the value untouched, the caller gets an empty
// string.
std::string attr(CAccountHelp* store, const std::string& path, const char* name) {
    std::string value;
    store->readAttrString(path.c_str(), name, value);
    return value;
}

// atoi yields 0 for empty or non-numeric text, so a flag without a value reads as off.
int numberAttr(CAccountHelp* store, const std::string& path, const char* name) {
    return std::atoi(attr(store, path, name).c_str());
}

// Adds just the names that are absent and leaves existing values alone. writeBack calls it ahead
// of the setAttr calls for the same names.
void ensureAttrs(CAccountHelp* store, const std::string& path,
                 std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!store->hasAttr(path.c_str(), name))
            store->addAttr(path.c_str(), name);
    }
}

// The pages show the account at the path before the sheet opens.
void fillPages(CAccountAttrSheet& sheet, CAccountHelp* store, const std::string& path,
               std::string* loadedId) {
    CAccountAttrPage& user = sheet.m_userPage;
    user.m_bExternType = store->isExternType() ? 1 : 0;
    user.m_nUserType = store->isMobileUser();
    *loadedId = attr(store, path, "FaxUser").substr(0, 255);
    // How the id splits depends on the configured edition. ComposedLoginId has to undo this split:
    // if the fields gave back a different id, an OK without any edit would count as a change and
    // restart the session.
    const LoginIdFields fields = splitLoginId(*loadedId, SysConfig::getInstance()->getName());
    user.m_strArea = fields.area.c_str();
    user.m_strEnterprise = fields.enterprise.c_str();
    user.m_strUser = fields.user.c_str();
    // Stored as base64 and held decoded in the page; writeBack encodes it again.
    user.m_strPassword = base64Decode(attr(store, path, "FaxPassword")).c_str();
    logStage();

    CAccountFaxInfoPage& header = sheet.m_headerPage;
    header.m_strFromName = attr(store, path, "FromName").c_str();
    header.m_strFromFaxNum = attr(store, path, "FromFaxNum").c_str();
    header.m_bToFaxNum = numberAttr(store, path, "IsToFaxNum");
    header.m_bToName = numberAttr(store, path, "IsToName");
    header.m_bUseHeader = numberAttr(store, path, "IsUse");
    header.setPromptMode(store->getIntAttr(path.c_str(), "Tag"));
    header.m_strPromptText = attr(store, path, "TagContent").c_str();
    user.m_strDirectory = attr(store, path, "Directory").c_str();
    // Case does not matter, so "YES" also gives 1; anything else, an empty value included, gives
    // 0. writeBack does not store this flag.
    user.m_bDefault = vplat::gbkEqualsNoCase(attr(store, path, "Default"), "yes") ? 1 : 0;
    logStage();

    // Shown nowhere and never written back.
    user.m_strFaxEMail = attr(store, path, "FaxEMail").c_str();
    user.m_strReplyEMail = attr(store, path, "ReplyEMail").c_str();
    user.m_strSmtpHost = attr(store, path, "SmtpHost").c_str();
    user.m_nSmtpPort = numberAttr(store, path, "SmtpPort");
    user.m_strSmtpUser = attr(store, path, "SmtpUser").c_str();
    user.m_strSmtpPassword = base64Decode(attr(store, path, "SmtpPassword")).c_str();
    CAccountRcvMailPage& reply = sheet.m_replyPage;
    reply.m_strPop3Host = attr(store, path, "Pop3Host").c_str();
    reply.m_nPop3Port = numberAttr(store, path, "Pop3Port");
    reply.m_strPop3User = attr(store, path, "Pop3User").c_str();
    reply.m_strPop3Password = base64Decode(attr(store, path, "Pop3Password")).c_str();
    reply.m_strPop3EMail = attr(store, path, "Pop3EMail").c_str();
    logStage();
}

// True when the login id changed (ignoring case).
bool writeBack(CAccountAttrSheet& sheet, CAccountHelp* store, const std::string& path,
               const std::string& loadedId) {
    const char* p = path.c_str();
    CAccountAttrPage& user = sheet.m_userPage;
    CAccountFaxInfoPage& header = sheet.m_headerPage;
    ensureAttrs(store, path, {"FaxUser", "FaxPassword", "Tag", "TagContent", "Directory"});
    const std::string id = user.ComposedLoginId();
    store->setAttr(p, "FaxUser", id.c_str());
    // Compares without regard to case: going from "ab12" to "AB12" stores the new spelling but
    // returns false. Only the login id counts, so a new password alone does not restart the
    // session either.
    const bool changed = !vplat::gbkEqualsNoCase(id, loadedId);
    store->setAttr(p, "FaxPassword", base64Encode(user.m_strPassword.str()).c_str());
    SysConfig::getInstance()->setCurrentServer(user.m_nServerIndex);

    // fillPages does not set the proxy and access values; the user page reads them itself when it
    // opens.
    store->setProxyFlag(user.m_bUseProxy);
    store->setProxyServer(user.m_strProxyServer);
    store->setProxyPort(user.m_nProxyPort);
    store->setEnableAccess(user.m_bEnableAccess);
    // Encoded once and used twice, so the stored password and the digest in the access key come
    // from the same string.
    const std::string access = base64Encode(user.m_strAccessPassword.str());
    store->setAccessPassword(access.c_str());
    store->setAccessKey(accessDigest(user.m_bEnableAccess, access).c_str());

    store->setIntAttr(p, "Tag", header.getPromptMode());
    store->setAttr(p, "TagContent", header.m_strPromptText);
    store->setExternType(user.m_bExternType);
    store->setUserType(user.m_nUserType);
    store->setAttr(p, "Directory", user.m_strDirectory);

    ensureAttrs(store, path, {"FromName", "FromFaxNum", "IsToName", "IsToFaxNum", "IsUse"});
    store->setAttr(p, "FromName", header.m_strFromName);
    store->setAttr(p, "FromFaxNum", header.m_strFromFaxNum);
    // Flags are stored as "1" or "0", the form numberAttr reads back.
    store->setAttr(p, "IsToName", header.m_bToName ? "1" : "0");
    store->setAttr(p, "IsToFaxNum", header.m_bToFaxNum ? "1" : "0");
    store->setAttr(p, "IsUse", header.m_bUseHeader ? "1" : "0");
    return changed;
}

// The session thread connects again and logs in with the new FaxUser.
void restartSession(AccountPropertiesHost& host) {
    host.SetAddressPaneText(loadText(IDS_UNKNOWN).c_str());
    host.SetAccountPaneText(theApp.getNetFaxNo().c_str());
    theApp.setOnline(0);
    // Gives the new login 90 seconds. Setting a timer again with the same window and id replaces
    // the old one, so a second change starts the count afresh.
    host.window()->SetTimer(kLoginTimeoutTimer, kLoginTimeoutMs);
    host.SetOnlineState(0);
    host.keepAccountPropertiesEnabled();
    // With no agent running there is no session to drop; only the display, the online flag and the
    // timer have changed.
    if (!AgentHelp::getInstance()->isRunning())
        return;
    if (host.isConnected()) {
        // The logout is only queued here, so it has to precede closeFaxServer, which sends or
        // drops what is waiting. The connected flag is cleared once the link is closed.
        host.SendLogout();
        host.closeFaxServer();
        host.setConnected(false);
    }
    host.setLoggedIn(false);
}

}  // namespace

// The digest covers lead, flag, encoded password and trail in that order, with the flag padded to
// five digits: 1 becomes "00001". It takes the base64 form of the password, not the clear text.
// Changing the width or the order changes every digest, so stored keys would no longer match.
std::string accessDigest(int enableAccess, const std::string& base64Password) {
    char enable[16];
    std::snprintf(enable, sizeof enable, "%05d", enableAccess);
    return md5Hex(KeySettings::accessKeyLead() + enable + base64Password +
                  KeySettings::accessKeyTrail());
}

void runAccountProperties(AccountPropertiesHost& host) {
    logStage();
    // No window exists until DoModal, so the early returns below show no sheet. Start page 0 is
    // the user page, which therefore opens and loads its own proxy and access values before OK can
    // store them.
    CAccountAttrSheet sheet(loadText(IDS_ACCOUNT_PROPS).c_str(), host.window(), 0);
    if (!host.hasFolderTree())
        return;
    CAccountHelp* store = CAccountHelp::getInstance();
    // A store that did not reload keeps what it had: an OK on empty pages
    // would write an empty login id over the working one.
    if (!store->reload()) {
        AfxMessageBox("读取帐户配置文件失败，无法打开帐户属性！", MB_OK | MB_ICONERROR);
        return;
    }
    std::string path = host.folderTreeAccountPath();
    // The folder tree's selection wins; the application's current account is the fallback when
    // nothing is selected there.
    if (path.empty()) {
        char buffer[256] = {};
        if (theApp.getCurAccountPath(buffer))
            path = buffer;
    }
    if (path.empty()) {
        AfxMessageBox(loadText(IDS_SELECT_ACCOUNT).c_str());
        return;
    }
    path = path.substr(0, kMaxAccountPath);
    std::string loadedId;
    fillPages(sheet, store, path, &loadedId);
    logStage();
    // On any other result the edited members vanish with the sheet, and the account in the store
    // stays as reloaded.
    if (sheet.DoModal() != IDOK)
        return;
    const bool changed = writeBack(sheet, store, path, loadedId);
    // Saved before the views refresh and the session restarts, so the new login id is already in
    // the file when the next login begins.
    store->save();
    host.RefreshBoxViews();
    theApp.notifyAccountChanged();
    if (changed)
        restartSession(host);
}

}  // namespace settings
