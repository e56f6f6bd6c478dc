#include "client/shell/ProxyConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/shell/Drelo1App.h"
#include "client/shell/SealedPassword.h"
#include "foundation/core/Log.h"
#include "platform/win32/Files.h"

namespace {

constexpr const char* kPasswordKey = "proxy_pass";

std::string filePath() {
    return std::string(theApp.getAppDirectory()) + "\\proxy.cfg";
}

// A stored value that is not in the sealed form is the clear password of an
// older file; a sealed one that does not open here is no password.
std::string openPassword(const char* stored) {
    std::string clear;
    if (openStoredPassword(stored, &clear) == StoredPassword::Unopenable)
        tellPasswordNotice(kProxyPasswordLost);
    return clear;
}

}  // namespace

CProxyConfig* CProxyConfig::getInstance() {
    static CProxyConfig* const instance = new CProxyConfig();
    return instance;
}

CProxyConfig::~CProxyConfig() = default;

int CProxyConfig::read() {
    FILE* f = vplat::openFile(filePath(), "rb");
    if (!f)
        return 1;
    char line[1024];
    const bool haveLine = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!haveLine)
        return 1;
    size_t length = std::strlen(line);
    if (length < 10)
        return 1;
    // Only the line end and the last pair's closing bar go; every other
    // character belongs to a value.
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    if (length > 0 && line[length - 1] == '|')
        --length;
    line[length] = '\0';
    MCP::Event fromFile;
    fromFile.parse(line);
    if (fromFile.hasKey(kPasswordKey))
        fromFile.setString(kPasswordKey, openPassword(fromFile.getString(kPasswordKey)).c_str());
    fromFile.copyTo(&m_settings);
    return 1;
}

int CProxyConfig::write() {
    MCP::Event stored;
    m_settings.copyTo(&stored);
    if (stored.hasKey(kPasswordKey)) {
        std::string sealed;
        if (!sealPassword(stored.getString(kPasswordKey), &sealed)) {
            cpLog(LOG_WARNING, "the proxy password cannot be sealed; it is not stored");
            tellPasswordNotice(kPasswordNotSealed);
        }
        stored.setString(kPasswordKey, sealed.c_str());
    }
    if (!vplat::atomicWriteFile(filePath(), stored.toString()))
        cpLog(LOG_WARNING, "proxy.cfg could not be written");
    return 1;
}
