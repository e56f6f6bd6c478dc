// account.xml of the program folder as the account store opens it: the
// default account, its passwords and settings, its folders and outbox
// records, the folders older files lack, and a save.
#include <cstdint>
#include <string>
#include <vector>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SealedPassword.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        const std::string folder = fuzzsupport::scratchFolder();
        const std::string program = vplat::systemPath(folder);
        theApp.setAppDirectory(program.c_str());
        vplat::setCryptKeyFolder(folder + "/key");
        SetCurrentDirectoryA(program.c_str());  // account-bak.xml goes there
        CAccountHelp::setMessageBox([](const char*) {});
        setPasswordNotice([](const char*) {});
        return true;
    }();
    (void)ready;
    fuzzsupport::writeFile("account.xml", data, size);
    CAccountHelp store;
    if (!store.isLoaded())
        return 0;
    std::string text;
    store.getDefaultAccountPath(text);
    store.getFaxUser(text);
    store.getFaxPassword(text);
    store.getAccessPassword(text);
    store.getAccountDirectory(text);
    store.getProxyPort();
    store.isMobileUser();
    store.isExternType();
    for (const char* type : {"faxbox", "inbox", "outbox", "overbox", "trashbox", "tempbox"}) {
        store.getBoxPath(type, text);
        store.getBoxDirectory(type, text);
    }
    const int outbox = store.getOutBoxFaxCount();
    for (int i = 0; i < outbox && i < 16; ++i) {
        int batch = 0;
        std::string recipients;
        std::vector<std::string> paths;
        store.getOutBoxFax(i, &batch, &recipients, &paths);
    }
    store.hasFax("0001");
    store.hasResultInfo("0001");
    store.ensureFolders("cn");
    store.setAccessPassword("dGVzdA==");
    store.save();
    CAccountHelp again;  // what was saved opens again
    return 0;
}
