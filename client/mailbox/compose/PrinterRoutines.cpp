#include "client/mailbox/compose/PrinterRoutines.h"

#include <atomic>
#include <cstring>

#include "platform/spool/Spool.h"
#include "platform/user/User.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"

#ifndef WM_SETTINGCHANGE
#define WM_SETTINGCHANGE 0x001A
#endif

namespace {

std::atomic<PrintSystem*> g_printSystem{nullptr};

// The platform's print system, the one used unless a program installs
// another.
class SpoolPrintSystem : public PrintSystem {
  public:
    bool getDefaultPrinter(std::string* name) override {
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        if (!GetDefaultPrinterA(buffer, &size))
            return false;
        *name = buffer;
        return true;
    }
    bool setDefaultPrinter(const std::string& name) override {
        return SetDefaultPrinterA(name.c_str()) != FALSE;
    }
};

PrintSystem* printSystem() {
    static SpoolPrintSystem spool;
    PrintSystem* installed = g_printSystem.load();
    return installed ? installed : &spool;
}

std::string modulePath() {
    char path[512] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n < sizeof path ? n : 0);
}

}  // namespace

void setPrintSystem(PrintSystem* system) {
    g_printSystem.store(system);
}

void CopyPrinterTool() {
    const std::string self = modulePath();
    const std::string target = vplat::windowsFolder() + "\\Tamblet.exe";
    CopyFileA(self.c_str(), target.c_str(), FALSE);
}

BOOL GetDefaultPrinterName(char* buffer, DWORD* size) {
    PrintSystem* system = printSystem();
    std::string name;
    if (!size || !system || !system->getDefaultPrinter(&name))
        return FALSE;
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || name.size() >= *size) {
        *size = needed;
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = needed;
    return TRUE;
}

BOOL SetDefaultPrinterName(const char* name) {
    PrintSystem* system = printSystem();
    if (!name || !system || !system->setDefaultPrinter(name))
        return FALSE;
    // Posted, not sent: the announcement's answers are not looked at, and
    // no window of another thread may hold this one up.
    ::PostMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0);
    return TRUE;
}

std::string GetModuleDirectory() {
    const std::string path = modulePath();
    // A backslash may be the second byte of a double-byte character.
    size_t end = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            end = i + 1;
    }
    return path.substr(0, end);
}
