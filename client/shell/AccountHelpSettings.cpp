// The account store: the default account and its settings attributes.
#include <cstdlib>
#include <string>

#include "client/shell/AccountHelp.h"
#include "client/shell/AccountHelpText.h"
#include "client/shell/Drelo1App.h"
#include "foundation/xml/XmlDocument.h"

using accounthelp::Buffer;
using accounthelp::keep;

namespace {

// Returned only when there is no default account or it has no ProxyPort attribute. An attribute
// that is present with unusable text does not lead here.
constexpr long kDefaultProxyPort = 9000;

// Reads the leading number of the text, so "1" and "1x" are on, while "2", "yes" and an empty text
// are off.
bool isOn(const std::string& value) {
    return std::atoi(value.c_str()) == 1;
}

}  // namespace

// Searches the accounts again on each call, so a changed Default attribute takes effect at once.
// The first account marked "yes" wins, in any letter case. Empty means that no file is loaded or
// no account is marked, and callers test for it before using the path.
std::string CAccountHelp::defaultAccountPath() {
    if (!isLoaded())
        return "";
    const int count = m_doc->getCount("Account");
    for (int i = 0; i < count; ++i) {
        const std::string path = accounthelp::indexed("", "Account", i);
        // Declared inside the loop, so that a value read from one account cannot carry over to the
        // next.
        std::string value;
        m_doc->getAttribute(path.c_str(), "Default", value);
        if (accounthelp::sameNoCase(value, "yes"))
            return path;
    }
    return "";
}

// An empty result does not tell a missing default account from an attribute without text. The flag
// and number getters turn both into 0 or false.
std::string CAccountHelp::defaultAccountAttr(const char* name) {
    const std::string path = defaultAccountPath();
    return path.empty() ? std::string() : storedAttr(path.c_str(), name);
}

// Common path of the setters below. It returns 0 without writing when there is no default account,
// otherwise the result of setAttr.
int CAccountHelp::setDefaultAccountAttr(const char* name, const char* value) {
    const std::string path = defaultAccountPath();
    if (path.empty())
        return 0;
    // An account may lack the attribute, so it is created before its value is set.
    if (!m_doc->hasAttribute(path.c_str(), name))
        m_doc->addAttribute(path.c_str(), name);
    return setAttr(path.c_str(), name, value);
}

// The text lies in the Text buffer, which getFaxUser, getFaxPassword and getAccountDirectory fill
// too. Calling one of them on the same thread replaces it, so copy the path first or use the
// overload with a string.
const char* CAccountHelp::getDefaultAccountPath() {
    return keep(Buffer::Text, defaultAccountPath());
}

bool CAccountHelp::getDefaultAccountPath(std::string& path) {
    path = defaultAccountPath();
    return !path.empty();
}

const char* CAccountHelp::getFaxUser() {
    return keep(Buffer::Text, defaultAccountAttr("FaxUser"));
}

bool CAccountHelp::getFaxUser(std::string& user) {
    user = defaultAccountAttr("FaxUser");
    return !user.empty();
}

const char* CAccountHelp::getFaxPassword() {
    return keep(Buffer::Text, defaultAccountAttr("FaxPassword"));
}

// Hands out the stored text as it is, with no decoding here.
bool CAccountHelp::getFaxPassword(std::string& base64Text) {
    base64Text = defaultAccountAttr("FaxPassword");
    return !base64Text.empty();
}

// The same attribute as getFaxUser, but in a buffer of its own, so the pointer outlives later
// calls that fill the Text buffer.
const char* CAccountHelp::getCurrentFaxUser() {
    return keep(Buffer::CurrentFaxUser, defaultAccountAttr("FaxUser"));
}

bool CAccountHelp::getCurrentFaxUser(std::string& user) {
    return getFaxUser(user);
}

// A stored directory with a colon is returned unchanged, and any other is taken as relative to the
// program folder: "data" under "C:\App" gives "C:\App\data". An empty attribute gives "C:\App\",
// so the result is empty only without a default account.
std::string CAccountHelp::accountDirectory() {
    const std::string path = defaultAccountPath();
    if (path.empty())
        return "";
    const std::string directory = storedAttr(path.c_str(), "Directory");
    if (accounthelp::hasColon(directory))
        return directory;
    return accounthelp::joinPath(theApp.getAppDirectory(), directory);
}

const char* CAccountHelp::getAccountDirectory() {
    return keep(Buffer::Text, accountDirectory());
}

bool CAccountHelp::getAccountDirectory(std::string& directory) {
    directory = accountDirectory();
    return !directory.empty();
}

bool CAccountHelp::needUpdate() {
    return isOn(defaultAccountAttr("UpdateFlag"));
}

bool CAccountHelp::getProxyFlag() {
    return isOn(defaultAccountAttr("ProxyFlag"));
}

// The lock spans both the search for the default account and the read of its attribute.
bool CAccountHelp::isExternType() {
    VLock lock(m_lock);
    return isOn(defaultAccountAttr("ExternType"));
}

// Gives the stored number rather than a yes or no; missing or non-numeric text counts as 0.
int CAccountHelp::isMobileUser() {
    VLock lock(m_lock);
    return std::atoi(defaultAccountAttr("UserType").c_str());
}

int CAccountHelp::getEnableAccess() {
    return std::atoi(defaultAccountAttr("EnableAccess").c_str());
}

// Tests for the attribute itself, not for its text: a missing one gives 9000, "8080" gives 8080,
// and one that is present but empty gives 0.
long CAccountHelp::getProxyPort() {
    const std::string path = defaultAccountPath();
    if (path.empty() || !m_doc->hasAttribute(path.c_str(), "ProxyPort"))
        return kDefaultProxyPort;
    return std::atol(storedAttr(path.c_str(), "ProxyPort").c_str());
}

const char* CAccountHelp::getUpdateData() {
    return keep(Buffer::UpdateData, defaultAccountAttr("UpdateData"));
}

const char* CAccountHelp::getProxyServer() {
    return keep(Buffer::ProxyServer, defaultAccountAttr("ProxyServer"));
}

const char* CAccountHelp::getAccessPassword() {
    return keep(Buffer::AccessPassword, defaultAccountAttr("AccessPassword"));
}

bool CAccountHelp::getAccessPassword(std::string& base64Text) {
    base64Text = defaultAccountAttr("AccessPassword");
    return !base64Text.empty();
}

const char* CAccountHelp::getRcvFaxNotifyFile() {
    return keep(Buffer::RcvFaxNotifyFile, defaultAccountAttr("RcvFaxNotifyFile"));
}

const char* CAccountHelp::getFaxReplyNotifyFile() {
    return keep(Buffer::FaxReplyNotifyFile, defaultAccountAttr("FaxReplyNotifyFile"));
}

// The number is stored as decimal text, and needUpdate accepts only 1: a flag of 2 is kept as "2"
// and reads back as false.
int CAccountHelp::setUpdateFlag(int flag) {
    return setDefaultAccountAttr("UpdateFlag", std::to_string(flag).c_str());
}

int CAccountHelp::setUpdateData(const char* data) {
    return setDefaultAccountAttr("UpdateData", data);
}

int CAccountHelp::setProxyFlag(int flag) {
    return setDefaultAccountAttr("ProxyFlag", std::to_string(flag).c_str());
}

int CAccountHelp::setProxyPort(long port) {
    return setDefaultAccountAttr("ProxyPort", std::to_string(port).c_str());
}

int CAccountHelp::setProxyServer(const char* server) {
    return setDefaultAccountAttr("ProxyServer", server);
}

// Takes the lock that isExternType takes, so that reader cannot run between adding the attribute
// and setting its value.
int CAccountHelp::setExternType(int type) {
    VLock lock(m_lock);
    return setDefaultAccountAttr("ExternType", std::to_string(type).c_str());
}

int CAccountHelp::setUserType(int type) {
    VLock lock(m_lock);
    return setDefaultAccountAttr("UserType", std::to_string(type).c_str());
}

int CAccountHelp::setEnableAccess(int enable) {
    return setDefaultAccountAttr("EnableAccess", std::to_string(enable).c_str());
}

int CAccountHelp::setAccessPassword(const char* base64Text) {
    return setDefaultAccountAttr("AccessPassword", base64Text);
}

int CAccountHelp::setAccessKey(const char* digestText) {
    return setDefaultAccountAttr("AccessKey", digestText);
}

// Narrows the result to 1 or 0, where 0 includes the case of no default account.
int CAccountHelp::setRcvFaxNotifyFile(const char* path) {
    return setDefaultAccountAttr("RcvFaxNotifyFile", path) ? 1 : 0;
}

int CAccountHelp::setFaxReplyNotifyFile(const char* path) {
    return setDefaultAccountAttr("FaxReplyNotifyFile", path) ? 1 : 0;
}
