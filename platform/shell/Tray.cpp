/*
 * Keeps the notification-area icons in one process-wide list guarded by one mutex.
 * Shell_NotifyIconA changes the list through changeTray and then tells the listener if something
 * changed. Readers get a copy of the list, so they can walk it while other threads go on changing
 * it. A simulated click looks up the icon's callback message under the lock and posts it to the
 * window afterwards.
 */
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/shell/Shell.h"
#include "platform/user/User.h"
#include "platform/win32/LastError.h"

namespace {

struct Tray {
    std::mutex mutex;
    std::vector<vplat::TrayIcon> icons;
    bool failAdds = false;
    std::function<void()> listener;
};

// Made on first use and not deleted, so code that runs during program exit can still reach it.
Tray& tray() {
    static Tray* t = new Tray;
    return *t;
}

// Copies the fields named in uFlags; the others keep their values, so a change with NIF_TIP alone
// leaves message and icon as they were.
void apply(vplat::TrayIcon& icon, const NOTIFYICONDATAA& d) {
    if (d.uFlags & NIF_MESSAGE)
        icon.callbackMessage = d.uCallbackMessage;
    if (d.uFlags & NIF_ICON)
        icon.icon = d.hIcon;
    // Reads at most 63 bytes, so a tip that fills szTip without a zero does not run past the
    // array.
    if (d.uFlags & NIF_TIP)
        icon.tip.assign(d.szTip, strnlen(d.szTip, sizeof d.szTip - 1));
    icon.flags |= d.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

}  // namespace

namespace {

BOOL changeTray(DWORD message, NOTIFYICONDATAA* data) {
    if (!data ||
        (data->cbSize != NOTIFYICONDATAA_V1_SIZE && data->cbSize != sizeof(NOTIFYICONDATAA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Tray& t = tray();
    std::lock_guard<std::mutex> g(t.mutex);
    // Window and id together identify an icon; two windows may use the same id.
    auto it = std::find_if(t.icons.begin(), t.icons.end(), [&](const vplat::TrayIcon& i) {
        return i.hwnd == data->hWnd && i.id == data->uID;
    });
    switch (message) {
        case NIM_ADD: {
            if (t.failAdds || it != t.icons.end() || !IsWindow(data->hWnd))
                return FALSE;
            vplat::TrayIcon icon{data->hWnd, data->uID, 0, nullptr, {}, 0};
            apply(icon, *data);
            t.icons.push_back(icon);
            return TRUE;
        }
        case NIM_MODIFY:
            if (it == t.icons.end())
                return FALSE;
            apply(*it, *data);
            return TRUE;
        case NIM_DELETE:
            if (it == t.icons.end())
                return FALSE;
            t.icons.erase(it);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The listener is copied under the lock and called after its release, because a listener that
// calls trayIcons takes the same non-recursive mutex.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
    const BOOL changed = changeTray(message, data);
    std::function<void()> listener;
    if (changed) {
        Tray& t = tray();
        std::lock_guard<std::mutex> g(t.mutex);
        listener = t.listener;
    }
    if (listener)
        listener();
    return changed;
}

std::vector<vplat::TrayIcon> vplat::trayIcons() {
    Tray& t = tray();
    std::lock_guard<std::mutex> g(t.mutex);
    return t.icons;
}

std::vector<vplat::TrayIcon> vplat::trayIconsForTesting() {
    return trayIcons();
}

void vplat::setTrayListener(std::function<void()> listener) {
    Tray& t = tray();
    std::lock_guard<std::mutex> g(t.mutex);
    t.listener = std::move(listener);
}

void vplat::setTrayAddFailsForTesting(bool fail) {
    Tray& t = tray();
    std::lock_guard<std::mutex> g(t.mutex);
    t.failAdds = fail;
}

bool vplat::clickTrayIconForTesting(HWND hwnd, UINT id, UINT mouseMessage) {
    UINT callback = 0;
    {
        Tray& t = tray();
        std::lock_guard<std::mutex> g(t.mutex);
        for (const auto& i : t.icons)
            if (i.hwnd == hwnd && i.id == id && (i.flags & NIF_MESSAGE))
                callback = i.callbackMessage;
    }
    return callback && PostMessageA(hwnd, callback, id, static_cast<LPARAM>(mouseMessage));
}
