/*
 * Reads the client's XML configuration through one shared document, draws the fax server to use,
 * and signs or checks the values with an MD5 digest. A load has to come first: until then the
 * getters give their defaults and the setters change nothing. The getters go through text(), and
 * computeDigest() reads through the same getters, so a default counts as a value there too.
 * loadFaxServers() fills the table whose count bounds the draw in pickCurrentServer(), and changes
 * reach the disk through saveLogged().
 */
#include "client/shell/SysConfig.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "client/shell/Drelo1App.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/KeySettings.h"
#include "foundation/core/LocalTime.h"
#include "foundation/core/Log.h"
#include "foundation/core/Md5.h"
#include "platform/win32/Gbk.h"

namespace {

constexpr const char* kServers = "System/FaxServers";
constexpr const char* kServer = "System/FaxServers/FaxServer";

int defaultDraw(unsigned seed) {
    std::srand(seed);
    return std::rand();
}

SysConfig::RandomSource g_draw = defaultDraw;

std::string serverPath(int i) {
    // The index counts from 0: serverPath(0) gives "System/FaxServers/FaxServer[0]". Path and
    // brackets take 29 characters, so 64 bytes hold any int with room to spare.
    char path[64];
    std::snprintf(path, sizeof path, "%s[%d]", kServer, i);
    return path;
}

// A table cell keeps at most 255 bytes, never half a double-byte character.
void copyCell(char* cell, const std::string& value) {
    vplat::gbkCopyCut(value, cell, 256);
}

}  // namespace

SysConfig* SysConfig::getInstance() {
    // Only the pointer is static. No destructor runs for the object at exit, so other static
    // objects can still use it while they are torn down.
    static SysConfig* const instance = new SysConfig();
    return instance;
}

SysConfig::~SysConfig() = default;

int SysConfig::load() {
    return loadFile((std::string(theApp.getAppDirectory()) + "\\config.xml").c_str());
}

int SysConfig::loadFile(const char* path) {
    // The path is not compared: once a document is loaded, a call with another path returns 1 and
    // keeps the first one.
    if (m_doc.isLoaded())
        return 1;
    return m_doc.load(path) ? 1 : 0;
}

int SysConfig::reloadForTesting() {
    return m_doc.reload() ? 1 : 0;
}

std::string SysConfig::text(const char* path, const char* defaultValue, bool emptyTakesDefault) {
    if (!m_doc.isLoaded())
        return defaultValue;
    std::string value;
    m_doc.getText(path, value);
    // Getters that pass false hand an empty text on as it is, so their default counts only while
    // nothing is loaded.
    if (emptyTakesDefault && value.empty())
        return defaultValue;
    return value;
}

std::string SysConfig::getAdUrl() {
    return text("System/UIManager/AdUrl", "", false);
}

std::string SysConfig::getAdminUrl() {
    return text("System/UIManager/AdminUrl", "", false);
}

std::string SysConfig::getLogo() {
    return text("System/UIManager/Logo", "网络传真", true);
}

std::string SysConfig::getTitle() {
    return text("System/UIManager/Title", "Quillane网络传真Velmora", true);
}

std::string SysConfig::getBBSUrl() {
    return text("System/UIManager/BBSUrl", "", false);
}

std::string SysConfig::getSoapServiceUrl() {
    return text("System/SoapServiceUrl", "", false);
}

std::string SysConfig::getSysId() {
    return text("System/SysId", "", false);
}

std::string SysConfig::getName() {
    return text("System/Name", "", false);
}

std::string SysConfig::getApId() {
    return text("System/ApId", "", false);
}

std::string SysConfig::getLoginMode() {
    return text("System/LoginMode", "soap", true);
}

std::string SysConfig::getWebLoginUrl() {
    return text("System/WebLoginUrl", "", false);
}

std::string SysConfig::getWebLoginCheckUrl() {
    return text("System/WebLoginCheckUrl", "", false);
}

std::string SysConfig::getWebLoginSuccessUri() {
    return text("System/WebLoginSuccessUri", "", false);
}

std::string SysConfig::getVersion() {
    return text("System/Version", "3200", true);
}

std::string SysConfig::getPrinterName() {
    return text("System/Lorvane", "Lorvane", true);
}

void SysConfig::loadFaxServers() {
    if (!m_doc.isLoaded())
        return;
    FaxServerTable& table = faxServerTable();
    const int n = m_doc.getCount(kServer);
    int k = 0;
    // i walks the file and k the table. The loop ends at whichever runs out first, so servers
    // beyond MaxFaxServers stay out of the table and cannot be drawn.
    for (int i = 0; i < n && k < MaxFaxServers; ++i, ++k) {
        const std::string path = serverPath(i);
        std::string value;
        m_doc.getAttribute(path.c_str(), "Address", value);
        copyCell(table.address[k], value);
        m_doc.getAttribute(path.c_str(), "Port", value);
        copyCell(table.port[k], value);
        m_doc.getAttribute(path.c_str(), "Caption", value);
        copyCell(table.caption[k], value);
    }
    // pickCurrentServer() takes its range from this count, so the table has to be filled before a
    // draw.
    table.count = k;
}

int SysConfig::pickCurrentServer() {
    // Seeded anew at every call: two draws within one second agree.
    const unsigned seed = static_cast<unsigned>(gtTime::seconds());
    const int count = faxServerTable().count;
    // rand() is never negative, so the remainder lies in 0 to count - 1: a draw of 17 with 5
    // servers gives index 2. The test for an empty table also prevents a division by zero.
    const int index = count > 0 ? g_draw(seed) % count : 0;
    setCurrentServer(index);
    if (!m_doc.isLoaded())
        return 0;
    std::string current;
    m_doc.getAttribute(kServers, "Current", current);
    return std::atoi(current.c_str());
}

void SysConfig::setCurrentServer(int index) {
    if (!m_doc.isLoaded())
        return;
    // Older or hand-written files may lack the attribute, so it is created before it is set. The
    // index is stored unchecked; the caller keeps it within the table.
    if (!m_doc.hasAttribute(kServers, "Current"))
        m_doc.addAttribute(kServers, "Current");
    m_doc.setAttribute(kServers, "Current", std::to_string(index).c_str());
    saveLogged();
}

std::string SysConfig::computeDigest() {
    if (!m_doc.isLoaded())
        return "";
    // The order of these parts is fixed, since another order gives another digest and stored keys
    // would stop matching. An empty Logo or LoginMode enters as its default, so changing a default
    // also changes the digest of such files. Current is left out, which lets pickCurrentServer()
    // rewrite the file without spoiling its key.
    std::string joined = KeySettings::configDigestPrefix();
    joined += getLogo();
    joined += KeySettings::configDigestSuffix();
    joined += getLoginMode();
    joined += getWebLoginUrl();
    joined += getSoapServiceUrl();
    joined += getWebLoginCheckUrl();
    joined += getWebLoginSuccessUri();
    const int n = m_doc.getCount(kServer);
    for (int i = 0; i < n; ++i) {
        const std::string path = serverPath(i);
        for (const char* name : {"Address", "Port", "Caption"}) {
            std::string value;
            m_doc.getAttribute(path.c_str(), name, value);
            joined += value;
        }
    }
    return md5Hex(joined);
}

int SysConfig::checkIntegrity() {
    if (!m_doc.isLoaded())
        return 0;
    std::string key;
    // A configuration without a key counts as failed, not as unsigned.
    if (!m_doc.getText("System/Key", key))
        return 0;
    const std::string digest = computeDigest();
    return strcasecmp(key.c_str(), digest.c_str()) == 0 ? 1 : 0;
}

int SysConfig::saveLogged() {
    // A configuration that cannot be written must not end the program: the
    // drawn server holds in memory for this run.
    try {
        if (m_doc.save())
            return 1;
        cpLog(LOG_ERR, "config.xml was not saved");
    } catch (const std::exception& e) {
        cpLog(LOG_ERR, "config.xml was not saved: %s", e.what());
    }
    return 0;
}

int SysConfig::save() {
    if (m_doc.isLoaded())
        saveLogged();
    return 1;
}

int SysConfig::writeKey() {
    if (!m_doc.isLoaded() || !m_doc.exists("System"))
        return 0;
    // System/Key is no part of its own digest, so removing the old element afterwards does not
    // alter the result.
    const std::string digest = computeDigest();
    while (m_doc.exists("System/Key")) m_doc.removeNode("System/Key");
    if (!m_doc.addChild("System", "Key", digest.c_str(), "", ""))
        return 0;
    return saveLogged();
}

void SysConfig::setRandomSourceForTesting(RandomSource source) {
    g_draw = source ? source : defaultDraw;
}
