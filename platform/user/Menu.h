// Menus: bars and pop-ups held by handle, built in code or loaded from the
// menu templates the program registers, and pop-up tracking, which a test
// answers through a hook.
#pragma once

#include <functional>
#include <span>

#include "platform/user/User.h"

#define MF_BYCOMMAND 0x0000
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_DEFAULT 0x1000
#define MF_SEPARATOR 0x0800
#define MF_BYPOSITION 0x0400
#define MFS_DEFAULT MF_DEFAULT

#define TPM_LEFTALIGN 0x0000
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, idOrPopup is the pop-up's handle, which the menu then owns.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a removed pop-up
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a removed pop-up
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a pop-up or a bad position
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);             // -1 when there is no such item
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);           // previous state or -1
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);           // previous state or -1
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);  // item -1: none
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// The window's own copy of the window menu (restore, move, size, minimise,
// maximise, close), made on first use, which the program may change; its
// items send WM_SYSCOMMAND. revert TRUE drops the copy and gives NULL.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// A new menu built from the template registered under the id; NULL when none.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
// Shows the pop-up and waits for the user's choice. Returns the chosen
// command with TPM_RETURNCMD; otherwise posts WM_COMMAND with it to the window
// and returns TRUE when an item was chosen. Without a user (no hook
// installed, no display) the menu is dismissed at once: 0.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd,
                    const RECT* rect);

#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define GetMenuString GetMenuStringA
#define LoadMenu LoadMenuA

namespace vplat {

// One entry of a menu template: depth 0 items stand in the menu itself, an
// MF_POPUP item takes the following items of the next depth as its pop-up.
struct MenuTemplateItem {
    int depth;
    UINT flags;
    UINT id;
    const char* text;  // GBK
};

// Registers (or replaces) the template of a menu resource id. The items are
// copied.
void registerMenuTemplate(UINT id, std::span<const MenuTemplateItem> items);

// The user's side of TrackPopupMenu: gets the menu, flags, position and
// window, returns the chosen command (0: dismissed).
using PopupMenuHook = std::function<UINT(HMENU menu, UINT flags, int x, int y, HWND hwnd)>;
// Installs the hook (an empty function removes it); returns the previous one.
PopupMenuHook setPopupMenuHookForTesting(PopupMenuHook hook);
// The screen's side of TrackPopupMenu: a real display shows the menu and
// waits for the user (the testing hook, when installed, comes first).
// Returns the previous one.
PopupMenuHook setPopupMenuPresenter(PopupMenuHook presenter);

}  // namespace vplat
