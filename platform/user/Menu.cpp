/*
 * Keeps menus in one table, from handle to item list, behind one mutex, and shows pop-ups through
 * an installable function. Most calls take the lock, find an item with locate() and read or change
 * it in place. A pop-up is a table entry of its own that its parent item names by handle, so
 * nesting is followed by fresh lookups and not by pointers. Templates are stored flat with depths,
 * and LoadMenuA turns them into a tree by calling the public functions. Which menu a window has is
 * kept in the window state, under that state's own mutex.
 */
#include "platform/user/Menu.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/State.h"
#include "platform/win32/LastError.h"

namespace {

// One line of a menu. MF_POPUP in flags decides whether popup or id is filled; the other stays 0.
struct Item {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    UINT id = 0;
    uintptr_t popup = 0;
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<Item> items;
    // Either -1 or a valid index into items: GetMenuDefaultItem indexes with it unchecked, and
    // removeItem adjusts it to keep that true.
    int defaultItem = -1;  // position
};

// What all menu calls share; the mutex guards every field. It is not recursive, so code that holds
// it must use the helpers that expect the lock and not the public functions.
struct Menus {
    std::mutex mutex;
    std::map<uintptr_t, Menu> table;
    // Counts up and hands out no value twice, so the handle of a destroyed menu finds nothing
    // rather than a newer menu.
    uintptr_t next = 0x30000;
    std::map<UINT, std::vector<vplat::MenuTemplateItem>> templates;
    // Owns the strings the templates point to. Each has its own allocation, so the pointers stay
    // good when the vector grows, and they are kept when a template is replaced.
    std::vector<std::unique_ptr<std::string>> templateTexts;
    vplat::PopupMenuHook hook;
    vplat::PopupMenuHook presenter;
};

// Allocated on first use and not deleted, so menu calls made while static objects are torn down at
// exit still work.
Menus& menus() {
    static Menus* m = new Menus;
    return *m;
}

// Lock held. The pointer lasts until that menu is destroyed, since a std::map doesn't move its
// entries when others come and go. A null or destroyed handle gives nullptr.
Menu* findMenu(Menus& m, HMENU h) {
    auto it = m.table.find(reinterpret_cast<uintptr_t>(h));
    return it == m.table.end() ? nullptr : &it->second;
}

// Lock held. Position of an item by command (searching pop-ups too) or by
// position; the menu that holds it comes back in owner.
int locate(Menus& m, Menu* menu, UINT item, UINT flags, Menu** owner) {
    // Callers pass findMenu's result straight in, so a bad handle ends here as "no such item".
    if (!menu)
        return -1;
    // A position refers to this menu alone; pop-ups are not searched.
    if (flags & MF_BYPOSITION) {
        *owner = menu;
        return item < menu->items.size() ? static_cast<int>(item) : -1;
    }
    // The menu's own items are tried before any pop-up, so a command that occurs at both levels
    // resolves to the outer one. Pop-up items are skipped because their id is not a command, which
    // means they can be reached by position only.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const Item& it = menu->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = menu;
            return static_cast<int>(i);
        }
    }
    for (Item& it : menu->items)
        if (it.flags & MF_POPUP) {
            // The result is an index into *owner, which may be a nested menu, so callers must
            // index owner->items and not the menu they started from.
            int pos = locate(m, findMenu(m, reinterpret_cast<HMENU>(it.popup)), item, flags, owner);
            if (pos >= 0)
                return pos;
        }
    return -1;
}

// Takes the lock itself. The subscript creates the entry, empty and without a default item.
HMENU newMenu(bool popup) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    const uintptr_t h = m.next++;
    m.table[h].popup = popup;
    return reinterpret_cast<HMENU>(h);
}

// Lock held. Destroys a menu with everything below it; an unknown handle is ignored, as a pop-up
// may have been destroyed on its own earlier.
void destroyLocked(Menus& m, uintptr_t h) {
    auto it = m.table.find(h);
    if (it == m.table.end())
        return;
    // The pop-up handles are copied out first because erasing the entry frees the items that hold
    // them. Erasing before the recursion also means a handle met a second time is no longer found.
    std::vector<uintptr_t> popups;
    for (const Item& item : it->second.items)
        if (item.flags & MF_POPUP)
            popups.push_back(item.popup);
    m.table.erase(it);
    for (uintptr_t p : popups) destroyLocked(m, p);
}

// Shared by append and insert. A negative position, or one at or past the end, appends: with 3
// items, -1, 3 and 9 all do so, while 1 puts the item before the second.
BOOL insertItem(HMENU menu, int position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* mm = findMenu(m, menu);
    if (!mm) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    Item item;
    // Only what describes the item is stored. Lookup bits such as MF_BYPOSITION are dropped, and
    // so is MF_DEFAULT, because the default is kept per menu.
    item.flags =
        flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK);
    if (flags & MF_POPUP) {
        // A pop-up must exist before it is attached; otherwise nothing is inserted.
        if (!findMenu(m, reinterpret_cast<HMENU>(idOrPopup)))
            return FALSE;
        item.popup = idOrPopup;
    } else {
        item.id = static_cast<UINT>(idOrPopup);
    }
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    if (position < 0 || static_cast<size_t>(position) >= mm->items.size())
        mm->items.push_back(item);
    else
        mm->items.insert(mm->items.begin() + position, item);
    return TRUE;
}

// Shared by RemoveMenu and DeleteMenu, which differ only in destroyPopup. The item may be taken
// out of a nested menu when it is found by command.
BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* owner = nullptr;
    int pos = locate(m, findMenu(m, menu), position, flags, &owner);
    if (pos < 0)
        return FALSE;
    // Copied because the erase destroys the original and the pop-up handle is needed afterwards.
    Item item = owner->items[pos];
    owner->items.erase(owner->items.begin() + pos);
    // Removing the default item leaves none. Removing an earlier one moves the default up with its
    // item: default 3, item 1 removed, default becomes 2.
    if (owner->defaultItem == pos)
        owner->defaultItem = -1;
    else if (owner->defaultItem > pos)
        --owner->defaultItem;
    if (destroyPopup && (item.flags & MF_POPUP))
        destroyLocked(m, item.popup);
    return TRUE;
}

// Replaces the bits in mask and returns what they were. Graying an item with flags 0x0008 through
// 0x0401 (by position, grayed) and mask 0x0003 stores 0x0009 and returns 0. Other bits of flags
// only steer the lookup, and a missing item gives 0xFFFFFFFF.
UINT changeState(HMENU menu, UINT item, UINT flags, UINT mask) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* owner = nullptr;
    int pos = locate(m, findMenu(m, menu), item, flags, &owner);
    if (pos < 0)
        return static_cast<UINT>(-1);
    Item& it = owner->items[pos];
    const UINT old = it.flags & mask;
    it.flags = (it.flags & ~mask) | (flags & mask);
    return old;
}

}  // namespace

HMENU CreateMenu() {
    return newMenu(false);
}

HMENU CreatePopupMenu() {
    return newMenu(true);
}

// Pop-ups go too. Windows that were given the handle are not told; they keep the value.
BOOL DestroyMenu(HMENU menu) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    if (!findMenu(m, menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    destroyLocked(m, reinterpret_cast<uintptr_t>(menu));
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    return findMenu(m, menu) != nullptr;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return insertItem(menu, -1, flags, idOrPopup, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    // Stays -1, which appends, when the command to insert before is not found.
    int pos = -1;
    if (flags & MF_BYPOSITION) {
        // A position of 0xFFFFFFFF becomes -1 here and so appends.
        pos = static_cast<int>(position);
    } else {
        Menus& m = menus();
        std::lock_guard<std::mutex> g(m.mutex);
        Menu* owner = nullptr;
        pos = locate(m, findMenu(m, menu), position, 0, &owner);
        // An index found in a nested pop-up means nothing in this menu, so the item is appended
        // instead.
        if (owner && owner != findMenu(m, menu))
            pos = -1;
    }
    // The lock is released by now, as insertItem takes it again.
    return insertItem(menu, pos, flags & ~MF_BYPOSITION, idOrPopup, text);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return removeItem(menu, position, flags, false);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return removeItem(menu, position, flags, true);
}

int GetMenuItemCount(HMENU menu) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* mm = findMenu(m, menu);
    return mm ? static_cast<int>(mm->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* mm = findMenu(m, menu);
    if (!mm || position < 0 || static_cast<size_t>(position) >= mm->items.size())
        return static_cast<UINT>(-1);
    const Item& it = mm->items[position];
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* mm = findMenu(m, menu);
    if (!mm || position < 0 || static_cast<size_t>(position) >= mm->items.size())
        return nullptr;
    const Item& it = mm->items[position];
    return (it.flags & MF_POPUP) ? reinterpret_cast<HMENU>(it.popup) : nullptr;
}

// Without a buffer it returns the full length in bytes, so a caller can size one; otherwise the
// number of bytes copied, without the terminator.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* owner = nullptr;
    int pos = locate(m, findMenu(m, menu), item, flags, &owner);
    if (pos < 0) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    const std::string& text = owner->items[pos].text;
    if (!buffer || size <= 0)
        return static_cast<int>(text.size());
    // One byte is kept for the terminator: a 9-byte text and size 5 copy 4 bytes and return 4.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* owner = nullptr;
    int pos = locate(m, findMenu(m, menu), item, flags, &owner);
    if (pos < 0)
        return static_cast<UINT>(-1);
    UINT state = owner->items[pos].flags;
    // MF_DEFAULT is added on the way out because it is not among the stored flags.
    if (owner->defaultItem == pos)
        state |= MF_DEFAULT;
    return state;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    return changeState(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    return changeState(menu, item, flags, MF_CHECKED);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* mm = findMenu(m, menu);
    if (!mm)
        return FALSE;
    if (item == static_cast<UINT>(-1)) {
        mm->defaultItem = -1;
        return TRUE;
    }
    Menu* owner = nullptr;
    int pos = locate(m, mm, item, byPosition ? MF_BYPOSITION : 0, &owner);
    // The default must be an item of this very menu; a command found only in a nested pop-up is
    // refused.
    if (pos < 0 || owner != mm)
        return FALSE;
    mm->defaultItem = pos;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    Menu* mm = findMenu(m, menu);
    if (!mm || mm->defaultItem < 0)
        return static_cast<UINT>(-1);
    return byPosition ? static_cast<UINT>(mm->defaultItem) : mm->items[mm->defaultItem].id;
}

// Child windows have no menu and are refused. The menu that was set before is neither returned nor
// destroyed.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    using namespace vplat::user;
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w || (w->style & WS_CHILD))
        return FALSE;
    w->menu = menu;
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    using namespace vplat::user;
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

namespace {

// Taken before the menus' mutex, which the menu calls inside GetSystemMenu lock in turn. Keep that
// order.
std::mutex g_systemMenuMutex;
std::map<HWND, HMENU> g_systemMenus;

// The window menu as the platform gives it to a new window.
HMENU standardSystemMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, SC_RESTORE, "还原(&R)");
    AppendMenuA(menu, MF_STRING, SC_MOVE, "移动(&M)");
    AppendMenuA(menu, MF_STRING, SC_SIZE, "大小(&S)");
    AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "最小化(&N)");
    AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "关闭(&C)");
    return menu;
}

}  // namespace

// The copy is made on the first call and the same handle is returned after that, so changes the
// program makes to it last until revert.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd))
        return nullptr;
    std::lock_guard<std::mutex> g(g_systemMenuMutex);
    auto it = g_systemMenus.find(hwnd);
    if (revert) {
        if (it != g_systemMenus.end()) {
            DestroyMenu(it->second);
            g_systemMenus.erase(it);
        }
        return nullptr;
    }
    if (it == g_systemMenus.end())
        it = g_systemMenus.emplace(hwnd, standardSystemMenu()).first;
    return it->second;
}

// The texts are copied as well as the items, so the caller's strings need not outlive the call.
void vplat::registerMenuTemplate(UINT id, std::span<const MenuTemplateItem> items) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    std::vector<MenuTemplateItem> copy;
    for (const MenuTemplateItem& it : items) {
        MenuTemplateItem c = it;
        if (it.text) {
            m.templateTexts.push_back(std::make_unique<std::string>(it.text));
            c.text = m.templateTexts.back()->c_str();
        }
        copy.push_back(c);
    }
    m.templates[id] = std::move(copy);
}

HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    // Copied so that the lock is free for CreateMenu and AppendMenuA below. The text pointers in
    // the copy stay good because templateTexts keeps its strings.
    std::vector<vplat::MenuTemplateItem> items;
    {
        Menus& m = menus();
        std::lock_guard<std::mutex> g(m.mutex);
        auto it = m.templates.find(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
        if (it == m.templates.end()) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return nullptr;
        }
        items = it->second;
    }
    HMENU root = CreateMenu();
    // stack[d] is the menu that takes items of depth d. A pop-up at depth 0 makes it {root,
    // popup}; a depth 1 item then goes into popup, and the next depth 0 item cuts the stack back
    // to {root}.
    std::vector<HMENU> stack{root};
    for (const auto& it : items) {
        if (it.depth < 0 || static_cast<size_t>(it.depth) >= stack.size())
            continue;  // a template whose depths skip a level: the item has no parent
        stack.resize(it.depth + 1);
        if (it.flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            AppendMenuA(stack.back(), it.flags, reinterpret_cast<UINT_PTR>(popup), it.text);
            stack.push_back(popup);
        } else {
            AppendMenuA(stack.back(), it.flags, it.id, it.text);
        }
    }
    return root;
}

vplat::PopupMenuHook vplat::setPopupMenuHookForTesting(PopupMenuHook hook) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    PopupMenuHook old = std::move(m.hook);
    m.hook = std::move(hook);
    return old;
}

vplat::PopupMenuHook vplat::setPopupMenuPresenter(PopupMenuHook presenter) {
    Menus& m = menus();
    std::lock_guard<std::mutex> g(m.mutex);
    PopupMenuHook old = std::move(m.presenter);
    m.presenter = std::move(presenter);
    return old;
}

// Gives the choice to the caller or the window, depending on TPM_RETURNCMD. The handle is checked
// before anything is sent.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    vplat::PopupMenuHook hook;
    {
        Menus& m = menus();
        std::lock_guard<std::mutex> g(m.mutex);
        if (!findMenu(m, menu)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // Copied and called without the lock, since the hook and the window's procedure may call
        // menu functions themselves.
        hook = m.hook ? m.hook : m.presenter;
    }
    if (!hook)
        return 0;
    // Sent and answered before the menu is shown, so the window can enable or check items first.
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    const UINT chosen = hook(menu, flags, x, y, hwnd);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (!chosen)
        return FALSE;
    // Posted, so the command runs when the thread next reads its queue and not inside this call.
    PostMessageA(hwnd, WM_COMMAND, chosen, 0);
    return TRUE;
}
