/*
 * Passes help requests to a replaceable hook, or logs them when none is set. WinHelpA copies its
 * arguments into a HelpCall, so the hook does not depend on the caller's table. The hook is one
 * shared slot behind a mutex.
 */
#include "platform/mfc/ContextHelp.h"

#include <cstdio>
#include <mutex>

#include "platform/win32/Folders.h"

namespace vplat::mfc {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

HelpHook& hookSlot() {
    static HelpHook hook;
    return hook;
}

}  // namespace

HelpHook setHelpHook(HelpHook hook) {
    std::lock_guard<std::mutex> g(hookMutex());
    HelpHook old = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return old;
}

std::string defaultHelpFilePath() {
    std::string path = vplat::programPath();
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // A dot inside a folder name is no extension: "C:\v1.2\prog" keeps its full length before
    // ".hlp" is added.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    return path + ".hlp";
}

}  // namespace vplat::mfc

BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    vplat::mfc::HelpCall call{window, helpFile ? helpFile : "", command, {}};
    if ((command == HELP_WM_HELP || command == HELP_CONTEXTMENU) && data) {
        // A pair ends the table only when both halves are zero.
        for (const auto* p = reinterpret_cast<const DWORD*>(data); p[0] || p[1]; p += 2)
            call.table.emplace_back(p[0], p[1]);
    }
    // Copied under the lock and called outside it, so a hook may itself call setHelpHook without a
    // deadlock.
    vplat::mfc::HelpHook hook;
    {
        std::lock_guard<std::mutex> g(vplat::mfc::hookMutex());
        hook = vplat::mfc::hookSlot();
    }
    if (hook)
        hook(call);
    else
        std::fprintf(stderr, "help engine: command %u for window %lu, file %s\n", command,
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)),
                     call.helpFile.c_str());
    return TRUE;
}
