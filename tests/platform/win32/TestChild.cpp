// A small program the kernel layer's tests start: it reports what it was
// given or holds a named mutex until it is ended.
//   echo <file> <args...>       writes its arguments from the third on, each
//                               ended by a zero byte
//   pwd <file>                  writes its current directory
//   env <file> <name>           writes the value of a variable
//   exit <code>                 ends with that exit code
//   hang                        waits until it is ended
//   mutex <root> <name> <file> [own]
//                               holds the named mutex (owned with "own") and
//                               writes the last error of CreateMutexA
//   regset <root> <key> <text>  sets the default value of a key under
//                               HKEY_CURRENT_USER
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"
#include "platform/win32/Environment.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Mutex.h"
#include "platform/win32/Registry.h"

namespace {

int writeOut(const std::string& file, const std::string& text) {
    return vplat::atomicWriteFile(file, text) ? 0 : 3;
}

[[noreturn]] void hang() {
    for (;;) ::pause();
}

}  // namespace

int main() {
    const std::vector<std::string> args = vplat::commandLineArgs();
    if (args.size() < 2)
        return 2;
    const std::string& mode = args[1];
    if (mode == "echo" && args.size() >= 3) {
        std::string text;
        for (size_t i = 3; i < args.size(); ++i) text += args[i] + '\0';
        return writeOut(args[2], text);
    }
    if (mode == "pwd" && args.size() == 3) {
        char buf[MAX_PATH];
        const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
        return writeOut(args[2], std::string(buf, n));
    }
    if (mode == "env" && args.size() == 4) {
        char buf[256];
        const DWORD n = GetEnvironmentVariableA(args[3].c_str(), buf, sizeof buf);
        return writeOut(args[2], n < sizeof buf ? std::string(buf, n) : "?");
    }
    if (mode == "exit" && args.size() == 3)
        return std::atoi(args[2].c_str());
    if (mode == "hang")
        hang();
    if (mode == "mutex" && args.size() >= 5) {
        vplat::setFoldersForTesting(args[2]);
        HANDLE h = CreateMutexA(nullptr, args.size() > 5 && args[5] == "own", args[3].c_str());
        const DWORD error = GetLastError();
        if (!h || writeOut(args[4], std::to_string(error)) != 0)
            return 4;
        hang();
    }
    if (mode == "regset" && args.size() == 5) {
        vplat::setFoldersForTesting(args[2]);
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, args[3].c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return 5;
        const LSTATUS r =
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(args[4].c_str()),
                           static_cast<DWORD>(args[4].size() + 1));
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? 0 : 6;
    }
    return 2;
}
