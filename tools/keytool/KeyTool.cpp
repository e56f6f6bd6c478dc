// keytool [--keys <keys.ini>] <config.xml>: writes the integrity digest into
// System/Key of the configuration and prints it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/shell/KeySettings.h"
#include "client/shell/SysConfig.h"
#include "platform/win32/Paths.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: keytool [--keys <keys.ini>] <config.xml>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string keys;
    std::string config;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keys") == 0 && i + 1 < argc)
            keys = argv[++i];
        else if (argv[i][0] == '-' || !config.empty())
            return usage();
        else
            config = argv[i];
    }
    if (config.empty())
        return usage();
    // Command-line paths are the operating system's; the client's code takes
    // system paths.
    if (!keys.empty())
        KeySettings::setFile(vplat::systemPath(keys));
    // The tool's output is the digest alone: a missing file is told here,
    // before the XML layer would print its own line about it.
    std::error_code error;
    if (!std::filesystem::is_regular_file(config, error)) {
        std::fprintf(stderr, "keytool: %s does not exist\n", config.c_str());
        return 1;
    }
    SysConfig sysConfig;
    if (!sysConfig.loadFile(vplat::systemPath(config).c_str())) {
        std::fprintf(stderr, "keytool: %s does not load\n", config.c_str());
        return 1;
    }
    if (!sysConfig.writeKey()) {
        std::fprintf(stderr, "keytool: %s could not be signed\n", config.c_str());
        return 1;
    }
    std::printf("%s\n", sysConfig.computeDigest().c_str());
    return 0;
}
