// The class library's menu object over a menu handle of the window layer.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/user/Menu.h"

class CWnd;

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
  public:
    CMenu() = default;
    // Destroys a menu it made or was given with Attach.
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }  // NOLINT
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // The menu resource of the program's tables.
    BOOL LoadMenu(UINT id);

    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    // Shows the pop-up for the user's choice (the test driver's, through the
    // window layer's hook); see TrackPopupMenu.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect = nullptr);

    void attachTemporary(HMENU menu) { m_hMenu = menu; }
    void detachTemporary() { m_hMenu = nullptr; }
};
