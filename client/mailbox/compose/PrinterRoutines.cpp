#include "client/mailbox/compose/PrinterRoutines.h"

#include "platform/spool/Spool.h"
#include "platform/user/User.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"

#ifndef WM_SETTINGCHANGE
#define WM_SETTINGCHANGE 0x001A
#endif

namespace {

constexpr UINT kAnnounceMs = 1000;

std::string modulePath() {
    char path[512] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n < sizeof path ? n : 0);
}

}  // namespace

void CopyPrinterTool() {
    const std::string self = modulePath();
    const std::string target = vplat::windowsFolder() + "\\Tamblet.exe";
    CopyFileA(self.c_str(), target.c_str(), FALSE);
}

BOOL GetDefaultPrinterName(char* buffer, DWORD* size) {
    return size && GetDefaultPrinterA(buffer, size);
}

BOOL SetDefaultPrinterName(const char* name) {
    if (!name || !SetDefaultPrinterA(name))
        return FALSE;
    // Every top-level window is told, each given a second at most; the
    // answers are not looked at.
    ::SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, 0, SMTO_NORMAL, kAnnounceMs,
                          nullptr);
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
