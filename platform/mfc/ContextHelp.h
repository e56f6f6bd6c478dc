// Context help: the title-bar help button (WS_EX_CONTEXTHELP), WM_HELP and
// the help engine's call. The engine itself is a hook: tests read the calls,
// and without a hook the call is only logged, for no help file ships.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/user/Messages.h"
#include "platform/win32/Types.h"

#ifndef WS_EX_CONTEXTHELP
#define WS_EX_CONTEXTHELP 0x00000400L
#endif
#define HELPINFO_WINDOW 0x0001
#define HELP_CONTEXTMENU 0x000a
#define HELP_WM_HELP 0x000c

struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

namespace vplat::mfc {

// One call of the help engine. For HELP_WM_HELP and HELP_CONTEXTMENU the
// data is a table of (control id, help context id) pairs ended by (0, 0),
// copied here without its end.
struct HelpCall {
    HWND window;
    std::string helpFile;
    UINT command;
    std::vector<std::pair<DWORD, DWORD>> table;
};
using HelpHook = std::function<void(const HelpCall&)>;
// Installs the hook (nullptr: log only); the previous one. Any thread.
HelpHook setHelpHook(HelpHook hook);

// The class library's help file of the program: its path with ".hlp".
std::string defaultHelpFilePath();

}  // namespace vplat::mfc

BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);
