// proxy.cfg of the program folder as start-up reads it, then written again
// and read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/shell/Drelo1App.h"
#include "client/shell/ProxyConfig.h"
#include "client/shell/SealedPassword.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string program = [] {
        const std::string folder = fuzzsupport::scratchFolder();
        theApp.setAppDirectory(vplat::systemPath(folder).c_str());
        vplat::setCryptKeyFolder(folder + "/key");
        setPasswordNotice([](const char*) {});
        return folder;
    }();
    fuzzsupport::writeFile("proxy.cfg", data, size);
    CProxyConfig first;
    first.read();
    first.write();
    CProxyConfig second;
    second.read();
    const std::string password = first.getSettings()->getString("proxy_pass");
    if (password != second.getSettings()->getString("proxy_pass"))
        std::abort();  // the password written is the one read back
    return 0;
}
