// Each printer's spool folder: its SpoolDirectory value, else the layer's.
#include "platform/spool/Spool.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Registry.h"

namespace vplat::spool {

namespace {

// Makes every missing folder of a system path.
void makeFolder(const std::string& path) {
    // Running to i == size() makes the last folder as well. "C:\a\b" tries "C:", "C:\a" and
    // "C:\a\b" in turn; failures for parts that exist are ignored.
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\' || path[i] == '/')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

// A missing key, a missing value, another type than REG_SZ and a text too long for the buffer all
// give an empty string, which spoolFolder takes as not set.
std::string spoolDirectoryValue(const std::string& printerName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, printerKey(printerName).c_str(), 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return {};
    char value[MAX_PATH] = {};
    // One byte less than the buffer is offered, so the text ends in a zero even if the registry
    // holds it without one.
    DWORD size = sizeof value - 1, type = 0;
    const LSTATUS rc = RegQueryValueExA(key, "SpoolDirectory", nullptr, &type,
                                        reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

}  // namespace

std::string printerKey(const std::string& printerName) {
    return "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + printerName;
}

std::string spoolFolder(const std::string& printerName) {
    std::string folder = spoolDirectoryValue(printerName);
    // The loop after this strips trailing separators but stops at three characters, so the root
    // "D:\" keeps its backslash.
    if (folder.empty())
        folder = windowsFolder() + "\\System32\\spool\\PRINTERS";
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    makeFolder(folder);
    return folder;
}

}  // namespace vplat::spool
