// The client's icon in the notification area: added when the main window is
// made, switched among a list of icons by index, with the tray menu on a
// right click and the main window shown or hidden on a double click. It has
// no window of its own: the icon's callback messages go to the owner, which
// hands them to OnTrayNotification.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "client/shell/PrivateMessages.h"
#include "platform/shell/Shell.h"
#include "platform/user/User.h"

class CAnimateTray {
  public:
    CAnimateTray() = default;
    CAnimateTray(const CAnimateTray&) = delete;
    CAnimateTray& operator=(const CAnimateTray&) = delete;
    // Removes the icon. Window thread.
    virtual ~CAnimateTray();

    // Copies the icon list and adds the icon (the first of the list) with the
    // tool tip cut to 63 bytes; non-zero when the shell took it. Window thread.
    BOOL Create(HWND owner, UINT iconId, LPCSTR toolTip, const HICON* icons, int count, int spare,
                UINT callbackMessage);
    // Shows icon index of the list, in the tray and as the owner's small
    // icon; an index outside the list changes nothing. Any thread: the
    // owner's WM_SETICON is sent, so a call from another thread returns once
    // the window thread has handled it.
    void SetIcon(int index);
    // The icon's callback (wParam, lParam of the owner's WM_TRAYNOTIFY):
    // 1 handled, 0 for another icon or a missing tray menu. Window thread.
    LRESULT OnTrayNotification(WPARAM iconId, LPARAM mouseMessage);
    void RemoveIcon();

    // Set by the main window: 1 shown, 0 hidden (selects the double-click
    // action); the hidden flag is kept but not read here.
    void SetMainWindowShown(int shown) { m_mainWindowShown = shown; }
    void SetMainWindowHidden(int hidden) { m_mainWindowHidden = hidden; }

    int IsIconAdded() const { return m_iconAdded; }
    int GetCurrentIndex() const;
    // A copy of the record handed to the shell.
    NOTIFYICONDATAA GetIconData() const;

  private:
    int m_iconAdded = 0;
    HWND m_owner = nullptr;
    NOTIFYICONDATAA m_iconData{};
    std::vector<HICON> m_icons;
    int m_iconCount = 0;
    int m_spare = 0;
    int m_currentIndex = 0;
    int m_menuToggle = 0;
    int m_mainWindowShown = 0;
    int m_mainWindowHidden = 0;
    // Guards the current index and the record, so that the shell never gets
    // a record half changed by another thread.
    mutable std::mutex m_lock;
    uint64_t m_change = 0;
};
