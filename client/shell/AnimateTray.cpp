/*
 * Puts one icon in the notification area and keeps a single shell record for it, which adding,
 * changing and deleting all reuse. Create fills the record and must succeed before the other calls
 * reach the shell. Icon changes update the record under the lock but message the owner window
 * outside it, with a change counter to settle overlapping calls. Clicks come back through the
 * owner and end in the tray menu or a show or hide message.
 */
#include "client/shell/AnimateTray.h"

#include <cstring>

#include "platform/user/Menu.h"
#include "platform/win32/Gbk.h"

namespace {

constexpr size_t kTipBytes = 63;
constexpr UINT kAllFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

}  // namespace

CAnimateTray::~CAnimateTray() {
    RemoveIcon();
}

BOOL CAnimateTray::Create(HWND owner, UINT iconId, LPCSTR toolTip, const HICON* icons, int count,
                          int spare, UINT callbackMessage) {
    std::lock_guard<std::mutex> g(m_lock);
    m_owner = owner;
    // A null list or a count of 0 or less leaves the list empty; the icon is then added without a
    // picture and SetIcon rejects each index.
    m_icons.assign(icons, icons + (icons && count > 0 ? count : 0));
    m_iconCount = static_cast<int>(m_icons.size());
    m_spare = spare;
    m_menuToggle = 0;
    m_currentIndex = 0;

    m_iconData = NOTIFYICONDATAA{};
    // This size makes the shell read the first layout of the record, whose tip field holds 64
    // bytes: 63 of text and the terminator.
    m_iconData.cbSize = NOTIFYICONDATAA_V1_SIZE;
    m_iconData.hWnd = owner;
    m_iconData.uID = iconId;
    m_iconData.uFlags = kAllFlags;
    m_iconData.uCallbackMessage = callbackMessage;
    m_iconData.hIcon = m_icons.empty() ? nullptr : m_icons[0];
    // Cut by bytes, never inside a double-byte character.
    const std::string_view tip = toolTip ? toolTip : "";
    vplat::gbkCopyCut(tip, m_iconData.szTip, kTipBytes + 1);

    m_iconAdded = Shell_NotifyIconA(NIM_ADD, &m_iconData) ? 1 : 0;
    return m_iconAdded;
}

void CAnimateTray::SetIcon(int index) {
    uint64_t change;
    HICON icon;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (index < 0 || index >= m_iconCount)
            return;
        m_currentIndex = index;
        m_iconData.hIcon = m_icons[index];
        m_iconData.uFlags = NIF_ICON;
        // The number and the icon are taken under one lock, so a later mismatch proves that
        // another call has changed the icon.
        change = ++m_change;
        icon = m_iconData.hIcon;
    }
    // Sent without the lock: the window thread may itself be in SetIcon.
    // When another change came in meanwhile, its WM_SETICON may have been
    // handled before ours, so the newest icon is sent again.
    for (;;) {
        SendMessageA(m_owner, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        std::lock_guard<std::mutex> g(m_lock);
        if (change == m_change) {
            // The tray is updated under the lock and only by a call that saw no newer change. The
            // flags name just the icon, so the tip and callback message stay as they were.
            if (m_iconAdded)
                Shell_NotifyIconA(NIM_MODIFY, &m_iconData);
            return;
        }
        change = m_change;
        icon = m_iconData.hIcon;
    }
}

LRESULT CAnimateTray::OnTrayNotification(WPARAM iconId, LPARAM mouseMessage) {
    if (iconId != m_iconData.uID)
        return 0;
    // The icon's id doubles as the resource id of its menu.
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCE(m_iconData.uID));
    if (!menu)
        return 0;
    HMENU popup = GetSubMenu(menu, 0);
    if (!popup) {
        DestroyMenu(menu);
        return 0;
    }
    if (mouseMessage == WM_RBUTTONUP) {
        POINT pt{};
        // Right clicks alternate: one opens the menu and sets the toggle, the next only brings the
        // owner to the front and clears it.
        if (m_menuToggle == 0) {
            SetMenuDefaultItem(popup, 0, TRUE);
            GetCursorPos(&pt);
            SetForegroundWindow(m_owner);
            TrackPopupMenu(popup, 0, pt.x, pt.y, 0, m_owner, nullptr);
            // Lets the menu close when the user clicks elsewhere.
            PostMessageA(m_owner, WM_NULL, 0, 0);
            m_menuToggle = 1;
        } else {
            GetCursorPos(&pt);
            SetForegroundWindow(m_owner);
            m_menuToggle = 0;
        }
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        SendMessageA(m_owner, m_mainWindowShown == 0 ? WM_TRAYSHOW : WM_TRAYHIDE, 0, 0);
    }
    // The loaded menu is freed on every path, not only after it was shown.
    DestroyMenu(menu);
    return 1;
}

void CAnimateTray::RemoveIcon() {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_iconAdded)
        return;
    // The shell finds the icon by the window and id in the record. Clearing the flag afterwards
    // makes a second call, such as the destructor's, do nothing.
    Shell_NotifyIconA(NIM_DELETE, &m_iconData);
    m_iconAdded = 0;
}

int CAnimateTray::GetCurrentIndex() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_currentIndex;
}

NOTIFYICONDATAA CAnimateTray::GetIconData() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_iconData;
}
