// config.xml as start-up reads it: loaded, its integrity checked, the server
// list read, a server picked and saved.
#include <cstdint>
#include <string>

#include "client/shell/SysConfig.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/win32/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = vplat::systemPath(fuzzsupport::writeFile("config.xml", data, size));
    SysConfig config;
    if (!config.loadFile(file.c_str()))
        return 0;
    config.checkIntegrity();
    config.loadFaxServers();
    config.getTitle();
    config.getLogo();
    config.getLoginMode();
    config.getWebLoginUrl();
    config.getVersion();
    config.getPrinterName();
    config.pickCurrentServer();
    config.save();
    SysConfig again;
    again.loadFile(file.c_str());
    return 0;
}
