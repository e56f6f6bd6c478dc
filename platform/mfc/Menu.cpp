/*
 * Wraps a menu handle in an object that owns it: creating, loading or attaching stores the handle,
 * and the destructor destroys whatever is still held. Detach gives up ownership. Handles met from
 * outside, submenus included, get wrappers from a per-thread temporary map instead, and those
 * pointers are good only until that map is cleared. The remaining methods pass the held handle on
 * to the window layer's functions.
 */
#include "platform/mfc/Menu.h"

#include "platform/mfc/TempMap.h"
#include "platform/mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

vplat::mfc::TempMap<CMenu, HMENU>& temps() {
    thread_local vplat::mfc::TempMap<CMenu, HMENU> map;
    // Registration happens once per process while the map exists per thread. The cleaner calls
    // temps() when it runs, so it clears the map of the thread running it.
    static const bool registered = [] {
        vplat::mfc::addTempMapCleaner([] { temps().clear(); });
        return true;
    }();
    (void)registered;
    return map;
}

}  // namespace

CMenu::~CMenu() {
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu) {
    return menu ? temps().get(menu) : nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
    if (!menu)
        return FALSE;
    // Overwrites the handle without destroying an earlier one, so the object should be empty here.
    // A null menu leaves it unchanged.
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    // Detach empties the object before the call, so a second DestroyMenu or the destructor finds
    // nothing to destroy.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::CreateMenu() {
    // The leading :: reaches the global function, which this method's name hides. A failed
    // creation yields null, which Attach turns into FALSE.
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT id) {
    return Attach(::LoadMenuA(nullptr, MAKEINTRESOURCE(id)));
}

CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ::GetMenuState(m_hMenu, item, flags);
}

int CMenu::GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const {
    return ::GetMenuStringA(m_hMenu, item, buffer, size, flags);
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    char buffer[1024];
    const int n = ::GetMenuStringA(m_hMenu, item, buffer, sizeof buffer, flags);
    // The buffer is read only when something was written; otherwise text is emptied rather than
    // keeping its old value.
    text = n > 0 ? buffer : "";
    return n;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return ::AppendMenuA(m_hMenu, flags, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    return ::RemoveMenu(m_hMenu, position, flags);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ::DeleteMenu(m_hMenu, position, flags);
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    return ::EnableMenuItem(m_hMenu, item, enable);
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
    return ::CheckMenuItem(m_hMenu, item, check);
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) {
    return ::SetMenuDefaultItem(m_hMenu, item, byPosition);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->m_hWnd : nullptr, rect);
}
