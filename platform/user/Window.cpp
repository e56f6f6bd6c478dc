// Window classes, creation and destruction, attributes, geometry, z-order
// and show state.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/user/Observer.h"
#include "platform/user/Observers.h"
#include "platform/user/State.h"
#include "platform/win32/LastError.h"

using namespace vplat::user;

namespace {

// The screen of a headless layer, until a display tells its own.
struct Screen {
    // These are atomics because setScreen may write them on one thread while others read them, and
    // the readers take no lock. applyShow depends on that: it asks for the work area while it
    // holds the state mutex.
    std::atomic<int> width{1024};
    std::atomic<int> height{768};
    std::atomic<int> workLeft{0};
    std::atomic<int> workTop{0};
    std::atomic<int> workRight{1024};
    std::atomic<int> workBottom{768 - 30};  // a task bar at the bottom
};

Screen& screen() {
    static Screen s;
    return s;
}

// Lock held. Children in z-order, or the top-level list.
std::vector<uint32_t>& siblingsOf(State& s, Window& w) {
    // The choice follows w.parent as it is now, so a caller that changes the parent must take the
    // window out of its old list first.
    if (Window* p = find(s, w.parent))
        return p->children;
    return s.topLevel;
}

// Copies at most size - 1 characters and ends them with a zero: "Hello" into a buffer of 4 gives
// "Hel" and a count of 3. A null buffer or a size of 0 or less writes nothing and counts 0; a size
// of 1 gives an empty string.
void copyText(const std::string& text, LPSTR buffer, int size, int* copied) {
    *copied = 0;
    if (!buffer || size <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    *copied = static_cast<int>(n);
}

// True only if the window exists and belongs to the calling thread's queue. DestroyWindow refuses
// other threads, so a true answer keeps its worth after the lock is dropped, until the caller
// itself runs code that destroys the window.
bool ownedByCaller(HWND hwnd) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    return w && w->queue->threadId == GetCurrentThreadId();
}

// Copies the geometry under the lock and sends after releasing it: the window procedure may call
// functions here that take the same mutex, and std::mutex is not recursive.
void sendSizeAndMove(HWND hwnd) {
    RECT rc{};
    RECT wr{};
    UINT kind = SIZE_RESTORED;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return;
        rc = clientRectOf(*w);
        wr = w->rect;
        if (w->style & WS_MINIMIZE)
            kind = SIZE_MINIMIZED;
        else if (w->style & WS_MAXIMIZE)
            kind = SIZE_MAXIMIZED;
    }
    // Width goes in the low word and height in the high word, so a client area of 640 by 480 is
    // sent as 0x01E00280.
    SendMessageA(hwnd, WM_SIZE, kind,
                 MAKELONG(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(wr.left), static_cast<WORD>(wr.top)));
    forEachObserver([&](vplat::WindowObserver& o) { o.windowMoved(hwnd); });
}

// As the platform does while a window's size changes: a top-level window
// with a sizing border, or an overlapped one, is asked for the sizes it may
// take and the new size is held to them. Lock released.
void holdToTrackSizes(HWND hwnd, int* cx, int* cy) {
    DWORD style = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return;
        style = w->style;
    }
    // Children and minimized or maximized windows keep the size asked for, and so does a popup
    // without a sizing border. A style of 0 is an overlapped window and passes this test.
    if ((style & (WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE)) ||
        (!(style & WS_THICKFRAME) && (style & WS_POPUP)))
        return;
    constexpr LONG kNoLimit = 0x7FFF;
    MINMAXINFO info{};
    info.ptMaxTrackSize = POINT{kNoLimit, kNoLimit};
    // The window procedure edits info in place. The maximum is applied before the minimum, so the
    // minimum wins if the two conflict. If info comes back untouched, a width of -5 becomes 0 and
    // one of 40000 becomes 32767.
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    *cx = std::max<int>(std::min<int>(*cx, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
    *cy = std::max<int>(std::min<int>(*cy, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
}

// Destroys one window and its children; owner thread, lock released.
void destroyTree(HWND hwnd) {
    // WM_DESTROY reaches a parent before its children, and WM_NCDESTROY reaches it after they are
    // gone. Both are sent while the window is still in the table, so its handlers can still use
    // the handle.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // A copy is needed because each child's own destruction erases it from this window's list.
    std::vector<uint32_t> children;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        if (Window* w = find(s, hwnd))
            children = w->children;
    }
    for (uint32_t c : children) destroyTree(vplat::handleFromValue(c));
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // What must be freed is carried out of the locked block, so that the payloads and the surface
    // are released without the mutex held.
    std::vector<Posted> dropped;
    void* surface = nullptr;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        // Looked up again, since the handlers above ran with the lock released and may have
        // removed the window.
        Window* w = find(s, hwnd);
        if (!w)
            return;
        dropped = purgeWindowLocked(s, *w);
        // The unlinking needs w->parent and w->handle, so it comes before the table entry is
        // erased; that erase may free the window and must stay last.
        std::erase(siblingsOf(s, *w), w->handle);
        if (s.foreground == w->handle)
            s.foreground = 0;
        if (s.capture == w->handle)
            s.capture = 0;
        surface = w->surface;
        w->surface = nullptr;
        // Marks the object for whoever still holds a shared pointer to it after it has left the
        // table; UnregisterClassA also tests this flag.
        w->dead = true;
        windowProcsChangedLocked(s);
        s.windows.erase(w->handle);
    }
    freePayloads(dropped);
    if (surface && paintHooks().freeSurface)
        paintHooks().freeSurface(surface);
}

// Changes style and rectangle under the lock, then sends the messages that follow from the
// difference between the old and new state. Returns false only if the window is not found;
// wasVisible is then left unset.
bool applyShow(HWND hwnd, int cmd, bool* wasVisible) {
    bool changedSize = false;
    bool nowVisible = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return false;
        *wasVisible = (w->style & WS_VISIBLE) != 0;
        const DWORD before = w->style;
        switch (cmd) {
            case SW_HIDE:
                w->style &= ~WS_VISIBLE;
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
                // The rectangle is saved only when leaving the normal state. Going from normal to
                // maximized to minimized thus keeps the normal rectangle, and a later restore does
                // not come back to the maximized size.
                if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
                    w->restoreRect = w->rect;
                w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
                // SW_MINIMIZE leaves visibility as it was, so a hidden window stays hidden; the
                // other two commands show it.
                if (cmd != SW_MINIMIZE)
                    w->style |= WS_VISIBLE;
                break;
            case SW_SHOWMAXIMIZED: {
                if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
                    w->restoreRect = w->rect;
                w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE | WS_VISIBLE;
                RECT area{};
                // A child fills its parent's client area, a top-level window the work area, which
                // is 0, 0, 1024, 738 with the default screen.
                if (w->style & WS_CHILD) {
                    if (Window* p = find(s, w->parent))
                        area = clientRectOf(*p);
                } else {
                    // Calling this with the mutex held works because it reads the screen atomics
                    // and does not lock the state.
                    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
                }
                w->rect = area;
                break;
            }
            case SW_SHOWNORMAL:
            case SW_RESTORE:
            case SW_SHOWDEFAULT:
                // A window already in its normal state skips this, as its current rectangle is the
                // right one and restoreRect may be old or never set.
                if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
                    w->rect = w->restoreRect;
                w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_VISIBLE;
                break;
            default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
                w->style |= WS_VISIBLE;
                break;
        }
        // Only the two state bits are compared, so maximizing a maximized window sends no second
        // WM_SIZE or WM_MOVE.
        changedSize =
            (before & (WS_MINIMIZE | WS_MAXIMIZE)) != (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
        nowVisible = (w->style & WS_VISIBLE) != 0;
        // Must run while the lock is held and after the style change; a window that was already
        // visible gets no new update here.
        if (nowVisible && !*wasVisible)
            addUpdateLocked(s, *w, nullptr, true);
    }
    if (nowVisible != *wasVisible)
        SendMessageA(hwnd, WM_SHOWWINDOW, nowVisible, 0);
    if (changedSize)
        sendSizeAndMove(hwnd);
    if (!nowVisible) {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        // The handlers above may have destroyed the window, so the earlier pointer cannot be
        // reused. Focus is dropped if it lies on the hidden window or anywhere below it.
        Window* w = find(s, hwnd);
        if (w && w->queue->focus && isDescendantOrSelf(s, w->handle, w->queue->focus))
            w->queue->focus = 0;
    }
    forEachObserver([&](vplat::WindowObserver& o) { o.windowShown(hwnd); });
    return true;
}

}  // namespace

// Stores a private copy of the class under its lowercased name, so "Button" and "BUTTON" are the
// same class and the second registration fails. A class must have a name and a window procedure.
ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    const std::string key = lower(wc->lpszClassName);
    if (s.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->wc = *wc;
    // A resource number packed into the pointer is not a string and must not be read as one; it is
    // kept as it is.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        cls->menuName = wc->lpszMenuName;
    // The copied structure still points at the caller's strings, which may not outlive the call.
    // The pointers are moved to the strings held by the class object, and these must be filled in
    // first.
    cls->wc.lpszClassName = cls->name.c_str();
    cls->wc.lpszMenuName = cls->menuName.empty() ? wc->lpszMenuName : cls->menuName.c_str();
    s.classes[key] = cls;
    // Counted after the insertion, so the first class in an empty table gets 0xC001.
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className)
        return FALSE;
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    const std::string key = lower(className);
    auto it = s.classes.find(key);
    if (it == s.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    // Compares class objects rather than names, and scans every window in the table, children
    // included.
    for (auto& [h, w] : s.windows)
        if (w->cls == it->second && !w->dead)
            return FALSE;  // still in use
    // This drops only the table's reference; anyone else who holds the shared class object keeps
    // it alive.
    s.classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    if (!className || !wc)
        return FALSE;
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    // The lookup ignores case. The name pointers in the structure handed back point into the class
    // object, so they are good only as long as that object lives.
    auto it = s.classes.find(lower(className));
    if (it == s.classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *wc = it->second->wc;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    int n;
    // Gives the name in the spelling used at registration, not the lowercased key.
    copyText(w->cls->name, buffer, size, &n);
    return n;
}

// Builds the window in stages: checks and fields under the lock, placement, entry into the table,
// then WM_NCCREATE and WM_CREATE, observers, first size and move, and show state last. The mutex
// is free whenever a message goes out, so handlers may create or destroy windows, this one
// included.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
    // The creating thread's queue makes that thread the owner, and only the owner may later call
    // DestroyWindow on the window.
    auto queue = currentQueue();
    auto w = std::make_shared<Window>();
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        auto it = className ? s.classes.find(lower(className)) : s.classes.end();
        if (it == s.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* p = find(s, parent);
        if (parent && !p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // From here on a child is known to have a parent, which is why p is used below without a
        // test.
        if ((style & WS_CHILD) && !p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        w->cls = it->second;
        w->proc = it->second->wc.lpfnWndProc;
        w->queue = queue;
        // These bits are held back so that ShowWindow can apply them at the end as real changes,
        // with their messages and the saved restore rectangle. Setting them now would make the
        // window look shown already.
        w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->exStyle = exStyle;
        w->text = windowName ? windowName : "";
        w->iconBig = it->second->wc.hIcon;
        // The same argument has two meanings: a child's identifier or a top-level window's menu.
        // Likewise the given parent becomes the parent of a child but the owner of a top-level
        // window.
        if (style & WS_CHILD) {
            w->parent = p->handle;
            w->id = reinterpret_cast<LONG_PTR>(menuOrId);
        } else {
            // The owner of a top-level window is the top-level window of the
            // one given.
            while (p && p->parent) p = find(s, p->parent);
            w->owner = p ? p->handle : 0;
            w->menu = menuOrId;
        }
    }
    // Default placement cascades nothing: the top left of the work area and
    // three quarters of the screen.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    // As with x, the width decides for both: the default 1024 by 768 screen gives 768 by 576.
    if (width == CW_USEDEFAULT) {
        width = screen().width * 3 / 4;
        height = screen().height * 3 / 4;
    }
    // Negative sizes count as 0, so right and bottom never lie before left and top.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->handle = allocateHandle();
    // Tested before the window enters the table or any list, so failing here leaves nothing to
    // undo.
    if (!w->handle) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return nullptr;
    }
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        s.windows[w->handle] = w;
        // The lock was released since the checks, so the parent is looked up again rather than
        // reused.
        if (Window* p = find(s, w->parent))
            p->children.push_back(w->handle);  // children keep creation order
        else
            s.topLevel.insert(s.topLevel.begin(), w->handle);
    }
    const HWND hwnd = vplat::handleFromValue(w->handle);
    if (!(style & WS_CHILD))
        ensureListener();

    // Carries the placement after defaults were filled in, but the style exactly as the caller
    // gave it, including the bits held back from the window. The structure and the caller's
    // strings it points to are meant for use during the two messages only.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A zero answer refuses the window. It is taken apart by hand rather than by DestroyWindow,
    // because WM_CREATE never arrived and so no WM_DESTROY should follow; WM_NCDESTROY still pairs
    // with WM_NCCREATE.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        State& s = state();
        std::vector<Posted> dropped;
        {
            std::lock_guard<std::mutex> g(s.mutex);
            if (Window* ww = find(s, hwnd)) {
                dropped = purgeWindowLocked(s, *ww);
                std::erase(siblingsOf(s, *ww), ww->handle);
                ww->dead = true;
                windowProcsChangedLocked(s);
                s.windows.erase(ww->handle);
            }
        }
        freePayloads(dropped);
        return nullptr;
    }
    // By now the window is fully set up, so a refusal goes through the ordinary destruction,
    // WM_DESTROY included.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A handler may have destroyed the window while answering WM_CREATE with success; observers
    // must not hear of it then.
    if (!IsWindow(hwnd))
        return nullptr;
    forEachObserver([&](vplat::WindowObserver& o) { o.windowCreated(hwnd); });
    sendSizeAndMove(hwnd);
    // Applies the bits held back earlier. WS_MAXIMIZE is tested first, so it wins if WS_MINIMIZE
    // is set as well.
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    return hwnd;
}

// Destroys owned windows first, then the window with its children. It must run on the owner
// thread, since the messages of the teardown are sent from here.
BOOL DestroyWindow(HWND hwnd) {
    std::vector<uint32_t> owned;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->queue->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler may call DestroyWindow again on the window being destroyed; the flag turns
        // that into a harmless success instead of a second teardown.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        // The handles are gathered first and destroyed after the lock is released, as the nested
        // calls take the mutex and change this list.
        for (uint32_t h : s.topLevel)
            if (Window* o = find(s, h); o && o->owner == w->handle)
                owned.push_back(h);
    }
    // Observers are told while the window, its children and its owned windows can still be looked
    // up.
    forEachObserver([&](vplat::WindowObserver& o) { o.windowDestroying(hwnd); });
    // Windows of other threads are left out, since DestroyWindow would refuse them; one already
    // destroyed by an earlier step fails the same test.
    for (uint32_t h : owned)
        if (ownedByCaller(vplat::handleFromValue(h)))
            DestroyWindow(vplat::handleFromValue(h));
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        // Cleared before WM_DESTROY, so handlers already see the window as hidden; no
        // WM_SHOWWINDOW is sent for it.
        if (Window* w = find(s, hwnd))
            w->style &= ~WS_VISIBLE;
    }
    destroyTree(hwnd);
    return TRUE;
}

// The local table answers first; a window being destroyed counts until it is erased. Otherwise the
// handle must be in the remote table, whose entry is copied so that the remote query runs without
// the lock.
BOOL IsWindow(HWND hwnd) {
    std::string remote;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        if (find(s, hwnd))
            return TRUE;
        auto it = s.remote.find(vplat::handleValue(hwnd));
        if (it == s.remote.end())
            return FALSE;
        remote = it->second;
    }
    return remoteIsWindow(remote, vplat::handleValue(hwnd));
}

// Zero can be a stored value as well as a failure; only a failure sets the last error, and success
// does not clear it.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            // A null procedure is ignored, though the old one is still returned. As registration
            // also demands one, a window is not left without a procedure.
            if (value) {
                w->proc = reinterpret_cast<WNDPROC>(value);
                windowProcsChangedLocked(s);
            }
            break;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            break;
        // Stores the bits as given and sends nothing. The changes that need messages, repainting
        // or a new rectangle are made by ShowWindow and EnableWindow.
        case GWL_STYLE:
            old = static_cast<LONG_PTR>(w->style);
            w->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    return old;
}

int GetDlgCtrlID(HWND hwnd) {
    return static_cast<int>(GetWindowLongPtrA(hwnd, GWLP_ID));
}

// Searches direct children only, in list order, so of two children with the same identifier the
// earlier one is found.
HWND GetDlgItem(HWND parent, int id) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* p = find(s, parent);
    if (!p)
        return nullptr;
    for (uint32_t c : p->children)
        if (Window* w = find(s, c); w && w->id == id)
            return vplat::handleFromValue(c);
    return nullptr;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd))
        return FALSE;
    // The text is handed to the window procedure, which decides what to do with it; null is sent
    // as an empty string.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

// The caller's own windows are asked through WM_GETTEXT, so their procedure can supply the text.
// For another thread's window the stored text is read directly, and the caller does not wait for
// that thread.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    // Done first, so the caller has a valid empty string even if the window is missing or its
    // procedure writes nothing.
    if (buffer && size > 0)
        buffer[0] = 0;
    if (ownedByCaller(hwnd))
        return static_cast<int>(
            SendMessageA(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return 0;
    int n;
    copyText(w->text, buffer, size, &n);
    return n;
}

int GetWindowTextLengthA(HWND hwnd) {
    // Same split as in GetWindowTextA, so that length and text come from the same source.
    if (ownedByCaller(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    return w ? static_cast<int>(w->text.size()) : 0;
}

HWND GetParent(HWND hwnd) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return nullptr;
    return vplat::handleFromValue(w->parent ? w->parent : w->owner);
}

// Moves a window between sibling lists and keeps WS_CHILD in step with the parent link. The
// rectangle's numbers do not change, but they are now read against the new parent's client area,
// or the screen if there is none.
HWND SetParent(HWND child, HWND newParent) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, child);
    Window* p = find(s, newParent);
    // A window may not go under itself or one of its descendants; that would make a loop in the
    // tree, and walks up the parents would not end.
    if (!w || (newParent && !p) || (p && isDescendantOrSelf(s, w->handle, p->handle))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uint32_t old = w->parent;
    // Must come before w->parent changes, because siblingsOf uses it to find the list to leave.
    std::erase(siblingsOf(s, *w), w->handle);
    w->parent = p ? p->handle : 0;
    if (p) {
        w->style |= WS_CHILD;
        p->children.push_back(w->handle);
    } else {
        w->style &= ~WS_CHILD;
        s.topLevel.insert(s.topLevel.begin(), w->handle);
    }
    return old ? vplat::handleFromValue(old) : GetDesktopWindow();
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
        case GA_PARENT:
            return w->parent ? vplat::handleFromValue(w->parent) : nullptr;
        case GA_ROOT:
            while (w->parent) w = find(s, w->parent);
            return vplat::handleFromValue(w->handle);
        case GA_ROOTOWNER:
            // Climbs to the top-level window, steps to its owner and repeats until there is no
            // owner. For a button in a dialog owned by a main window, this gives the main window
            // where GA_ROOT gives the dialog.
            for (;;) {
                while (w->parent) w = find(s, w->parent);
                Window* o = find(s, w->owner);
                if (!o)
                    return vplat::handleFromValue(w->handle);
                w = o;
            }
        default:
            return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return vplat::handleFromValue(w->owner);
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : vplat::handleFromValue(w->children.front());
    auto& sib = siblingsOf(s, *w);
    // The cases below rely on the window being in its own sibling list. The front of the list is
    // the top, so "next" means one step lower in z-order.
    auto it = std::find(sib.begin(), sib.end(), w->handle);
    switch (relation) {
        case GW_HWNDFIRST:
            return vplat::handleFromValue(sib.front());
        case GW_HWNDLAST:
            return vplat::handleFromValue(sib.back());
        case GW_HWNDNEXT:
            return it + 1 == sib.end() ? nullptr : vplat::handleFromValue(*(it + 1));
        case GW_HWNDPREV:
            return it == sib.begin() ? nullptr : vplat::handleFromValue(*(it - 1));
        default:
            return nullptr;
    }
}

HWND GetTopWindow(HWND parent) {
    // Decided before the lock is taken, because GetWindow takes the same mutex.
    if (parent)
        return GetWindow(parent, GW_CHILD);
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.topLevel.empty() ? nullptr : vplat::handleFromValue(s.topLevel.front());
}

HWND GetDesktopWindow() {
    // The desktop has no window object here; a fixed handle that no window
    // ever gets stands for it.
    return vplat::handleFromValue(0x00000010);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    // The walk starts at the window's parent, so a window is not its own child; a top-level window
    // is nobody's child.
    return w && w->parent && isDescendantOrSelf(s, vplat::handleValue(parent), w->parent);
}

namespace {

// Calls proc for each window of a list taken under the lock, outside it, so
// that proc may create or destroy windows; windows gone meanwhile are skipped.
BOOL callEach(const std::vector<uint32_t>& list, WNDENUMPROC proc, LPARAM lParam) {
    // Stops with FALSE as soon as proc returns zero. An empty list gives TRUE.
    for (uint32_t h : list)
        if (IsWindow(vplat::handleFromValue(h)) && !proc(vplat::handleFromValue(h), lParam))
            return FALSE;
    return TRUE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    std::vector<uint32_t> list;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        // A snapshot, topmost first; windows that proc creates are not visited in this run.
        list = s.topLevel;
    }
    return callEach(list, proc, lParam);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<uint32_t> list;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        // Lists all descendants, each parent before its children. Children are pushed in reverse
        // so that the first one is popped first: with children A and B, where A holds A1, the
        // order is A, A1, B.
        std::vector<uint32_t> stack;
        if (Window* p = find(s, parent))
            stack.assign(p->children.rbegin(), p->children.rend());
        while (!stack.empty()) {
            uint32_t h = stack.back();
            stack.pop_back();
            list.push_back(h);
            if (Window* w = find(s, h))
                stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
        }
    }
    return callEach(list, proc, lParam);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<uint32_t> list;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        for (uint32_t h : s.topLevel)
            if (Window* w = find(s, h); w && w->queue->threadId == threadId)
                list.push_back(h);
    }
    return callEach(list, proc, lParam);
}

// A null argument matches everything. The class is compared without regard to case, the title
// exactly, and the topmost match is returned, or 0. Windows already being destroyed are passed
// over.
uint32_t vplat::user::findLocal(const char* className, const char* title) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    const std::string cls = className ? lower(className) : std::string();
    for (uint32_t h : s.topLevel) {
        Window* w = find(s, h);
        if (!w || w->destroying)
            continue;
        if (className && lower(w->cls->name) != cls)
            continue;
        if (title && w->text != title)
            continue;
        return h;
    }
    return 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    // A local window wins over a remote one; the remote search runs only when nothing matches
    // here.
    if (uint32_t h = findLocal(className, windowName))
        return vplat::handleFromValue(h);
    return vplat::handleFromValue(remoteFind(className, windowName));
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return 0;
    // The window is in this process's own table, so the process is the caller's. If the window is
    // not found, processId is left untouched.
    if (processId)
        *processId = GetCurrentProcessId();
    return w->queue->threadId;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = w->rect;
    // A child's rectangle is kept relative to its parent's client area. With the parent's client
    // origin at 100, 120 on the screen, a child at 10, 10, 60, 30 gives 110, 130, 160, 150.
    if (Window* p = find(s, w->parent)) {
        POINT o = clientOriginOnScreen(s, *p);
        OffsetRect(rect, o.x, o.y);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = clientRectOf(*w);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool moved = false;
    bool sized = false;
    // Done before the mutex is taken, since it sends WM_GETMINMAXINFO to the window.
    if (!(flags & SWP_NOSIZE))
        holdToTrackSizes(hwnd, &cx, &cy);
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            moved = r.left != x || r.top != y;
            // Shifts all four edges, so a move alone keeps the size.
            OffsetRect(&r, x - r.left, y - r.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        w->rect = r;
        if (!(flags & SWP_NOZORDER)) {
            auto& sib = siblingsOf(s, *w);
            // Taken out before the new place is looked up, so the position found is right for the
            // list without this window. Every branch below puts it back once.
            std::erase(sib, w->handle);
            if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                if (insertAfter == HWND_TOPMOST)
                    w->exStyle |= WS_EX_TOPMOST;
                else
                    w->exStyle &= ~WS_EX_TOPMOST;
                sib.insert(sib.begin(), w->handle);
            } else if (insertAfter == HWND_BOTTOM) {
                sib.push_back(w->handle);
            } else if (insertAfter == HWND_TOP) {
                sib.insert(sib.begin(), w->handle);
            } else {
                // Places the window directly below insertAfter: in A, B, C, moving C after A gives
                // A, C, B. If insertAfter is not a sibling, the window goes to the top.
                auto it = std::find(sib.begin(), sib.end(), vplat::handleValue(insertAfter));
                sib.insert(it == sib.end() ? sib.begin() : it + 1, w->handle);
            }
            // Topmost windows stay above the others.
            if (!w->parent)
                std::stable_partition(sib.begin(), sib.end(), [&](uint32_t h) {
                    // The partition is stable, so order within each group is kept: normal N1,
                    // topmost T1, normal N2 become T1, N1, N2. A normal window put at the front
                    // therefore ends up just below the last topmost one.
                    Window* o = find(s, h);
                    return o && (o->exStyle & WS_EX_TOPMOST);
                });
        }
        if ((sized || moved) && (w->style & WS_VISIBLE) && !(flags & SWP_NOREDRAW))
            addUpdateLocked(s, *w, nullptr, true);
    }
    // Sent only after the locked block, and only for a real change, so repeating the same call
    // brings no further WM_SIZE or WM_MOVE.
    if (sized || moved)
        sendSizeAndMove(hwnd);
    // SW_SHOWNA is one of the commands for which ShowWindow does not raise the window, so the
    // z-order just set stays and SetWindowPos is not entered again.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // SWP_NOZORDER makes the null insertAfter meaningless; without it null would equal HWND_TOP
    // and raise the window.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // The zeros are not used, as both position and size are kept; only the z-order changes.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = clientOriginOnScreen(s, *w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = clientOriginOnScreen(s, *w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null window stands for the screen, with its origin at 0, 0. From a client origin of 100, 50 to
// one of 30, 20 the shift is 70, 30, so the point 5, 5 becomes 75, 35. The shift is also returned,
// x in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{0, 0};
    POINT b{0, 0};
    if (from)
        ClientToScreen(from, &a);
    if (to)
        ClientToScreen(to, &b);
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return FALSE;
    // A temporary window that never enters the table; it only carries the style and menu to
    // nonClientInsets. The menu value 1 says that there is a menu and is not a real handle.
    Window w;
    w.style = style;
    w.exStyle = exStyle;
    w.menu = menu ? reinterpret_cast<HMENU>(1) : nullptr;
    int l, t, r, b;
    nonClientInsets(w, &l, &t, &r, &b);
    // Grows the client rectangle outward: insets of 4, 23, 4, 4 turn 0, 0, 200, 100 into -4, -23,
    // 204, 104.
    rect->left -= l;
    rect->top -= t;
    rect->right += r;
    rect->bottom += b;
    return TRUE;
}

// The screen size follows setScreen, while the other metrics are fixed; an index not listed gives
// 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return screen().width;
        case SM_CYSCREEN:
            return screen().height;
        case SM_CYCAPTION:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYMENU:
            return 19;
        default:
            return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT) {
    // The work area is the one action answered; anything else, or a null pointer, returns FALSE
    // and writes nothing.
    if (action == SPI_GETWORKAREA && pvParam) {
        const Screen& sc = screen();
        *static_cast<RECT*>(pvParam) = RECT{sc.workLeft, sc.workTop, sc.workRight, sc.workBottom};
        return TRUE;
    }
    return FALSE;
}

// Stores the values only. Windows keep their rectangles, so one already maximized takes the new
// work area when it is next maximized.
void vplat::setScreen(int width, int height, const RECT& workArea) {
    Screen& sc = screen();
    sc.width = width;
    sc.height = height;
    sc.workLeft = workArea.left;
    sc.workTop = workArea.top;
    sc.workRight = workArea.right;
    sc.workBottom = workArea.bottom;
}

// Returns whether the window was visible before, not whether the call worked; FALSE also stands
// for a missing window.
BOOL ShowWindow(HWND hwnd, int cmd) {
    bool wasVisible = false;
    if (!applyShow(hwnd, cmd, &wasVisible))
        return FALSE;
    // Raises top-level windows only, and not for commands that hide the window or show it without
    // activating it.
    if (cmd != SW_HIDE && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_MINIMIZE &&
        cmd != SW_SHOWMINNOACTIVE && GetAncestor(hwnd, GA_PARENT) == nullptr)
        BringWindowToTop(hwnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w)
        return FALSE;
    // The window and each of its parents must be visible, so a shown child in a hidden parent
    // gives FALSE. Owners play no part.
    for (; w; w = find(s, w->parent))
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    // A missing window reads as style 0, so the answer is FALSE and the last error is set.
    return (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_MINIMIZE) != 0;
}

BOOL IsZoomed(HWND hwnd) {
    return (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_MAXIMIZE) != 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    bool changed;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Equal values mean a change: a disabled window being enabled is true and true, an enabled
        // one being disabled false and false. The cast makes any nonzero enable count as true.
        changed = wasDisabled == static_cast<bool>(enable);
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        // A disabled window cannot keep the focus, neither itself nor through a descendant.
        if (!enable && w->queue->focus && isDescendantOrSelf(s, w->handle, w->queue->focus))
            w->queue->focus = 0;
    }
    if (changed) {
        SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
        forEachObserver([&](vplat::WindowObserver& o) { o.windowChanged(hwnd); });
    }
    // Reports the earlier state, so TRUE means the window was disabled before the call.
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    // Looks at the window's own bit only; unlike IsWindowVisible it does not ask the parents.
    return w && !(w->style & WS_DISABLED);
}
