// Pop-up menus on the display: TrackPopupMenu shows the menu's items in a
// window of the layer at the asked place and runs, on the caller's thread,
// until an item is chosen or the menu is dismissed (Escape, a click
// elsewhere). The window is what the screen shows, like every other.
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Internal.h"
#include "platform/display/ScreenPaint.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/user/Menu.h"
#include "platform/user/User.h"

namespace vplat::display {

namespace {

constexpr char kMenuClass[] = "VelmoraPopupMenu";
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kBorder = 3;
constexpr int kTextLeft = 20;
constexpr int kAccelGap = 24;

struct Entry {
    std::string text;
    std::string accel;  // what follows a tab
    UINT id = 0;
    bool separator = false;
    bool enabled = true;
    int top = 0;
    int bottom = 0;
};

struct MenuRun {
    std::vector<Entry> entries;
    int hot = -1;
    bool rightButton = false;
    bool done = false;
    UINT chosen = 0;
};

std::vector<Entry> entriesOf(HMENU menu) {
    std::vector<Entry> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        Entry e;
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            e.separator = true;
            e.enabled = false;
        } else {
            char text[256] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            const std::string all = withoutMnemonics(text);
            const size_t tab = all.find('\t');
            e.text = all.substr(0, tab);
            if (tab != std::string::npos)
                e.accel = all.substr(tab + 1);
            e.id = GetMenuItemID(menu, i);
            // Cascading sub-menus are not opened here: their entries stay grey.
            e.enabled = !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP));
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Places the entries; the window's client size.
SIZE layOut(std::vector<Entry>& entries) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, dialogFont());
    int text = 0;
    int accel = 0;
    int y = kBorder;
    for (Entry& e : entries) {
        e.top = y;
        y += e.separator ? kSeparatorHeight : kItemHeight;
        e.bottom = y;
        text = std::max<int>(text, textSize(dc, e.text).cx);
        accel = std::max<int>(accel, textSize(dc, e.accel).cx);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    const int width = kTextLeft + text + (accel ? kAccelGap + accel : 0) + kTextLeft;
    return SIZE{width, y + kBorder};
}

int entryAt(const MenuRun& run, int y) {
    for (size_t i = 0; i < run.entries.size(); ++i)
        if (y >= run.entries[i].top && y < run.entries[i].bottom)
            return static_cast<int>(i);
    return -1;
}

void paint(HWND hwnd, const MenuRun& run) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    fillRect(dc, client, kFace);
    bevel(dc, client, false);
    HGDIOBJ old = ::SelectObject(dc, dialogFont());
    for (size_t i = 0; i < run.entries.size(); ++i) {
        const Entry& e = run.entries[i];
        if (e.separator) {
            const int mid = (e.top + e.bottom) / 2;
            fillRect(dc, RECT{2, mid - 1, client.right - 2, mid}, kShadow);
            fillRect(dc, RECT{2, mid, client.right - 2, mid + 1}, kLight);
            continue;
        }
        const bool hot = static_cast<int>(i) == run.hot && e.enabled;
        if (hot)
            fillRect(dc, RECT{kBorder, e.top, client.right - kBorder, e.bottom}, kHighlight);
        const COLORREF colour = hot ? kLight : (e.enabled ? kText : kGrayText);
        const int textTop = e.top + (kItemHeight - textSize(dc, e.text).cy) / 2;
        textAt(dc, kTextLeft, textTop, e.text, colour);
        if (!e.accel.empty())
            textAt(dc, client.right - kTextLeft - textSize(dc, e.accel).cx, textTop, e.accel,
                   colour);
    }
    ::SelectObject(dc, old);
    ::EndPaint(hwnd, &ps);
}

void setHot(HWND hwnd, MenuRun& run, int hot) {
    if (hot == run.hot)
        return;
    run.hot = hot;
    ::InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT menuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* run = reinterpret_cast<MenuRun*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!run)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
    switch (msg) {
        case WM_PAINT:
            paint(hwnd, *run);
            return 0;
        case WM_MOUSEMOVE:
            setHot(hwnd, *run, entryAt(*run, y));
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (msg == WM_RBUTTONUP && !run->rightButton)
                return 0;
            const int i = entryAt(*run, y);
            if (i >= 0 && run->entries[static_cast<size_t>(i)].enabled) {
                run->chosen = run->entries[static_cast<size_t>(i)].id;
                run->done = true;
            }
            return 0;
        }
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void registerMenuClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = menuProc;
        wc.lpszClassName = kMenuClass;
        ::RegisterClassA(&wc);
    });
}

// The next enabled entry from the hot one in the direction, wrapping.
int nextEnabled(const MenuRun& run, int step) {
    const int n = static_cast<int>(run.entries.size());
    int i = run.hot;
    for (int k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        if (run.entries[static_cast<size_t>(i)].enabled)
            return i;
    }
    return -1;
}

void onKey(HWND hwnd, MenuRun& run, WPARAM key) {
    switch (key) {
        case VK_ESCAPE:
            run.done = true;
            return;
        case VK_UP:
        case VK_DOWN:
            setHot(hwnd, run, nextEnabled(run, key == VK_UP ? -1 : 1));
            return;
        case VK_RETURN:
            if (run.hot >= 0 && run.entries[static_cast<size_t>(run.hot)].enabled) {
                run.chosen = run.entries[static_cast<size_t>(run.hot)].id;
                run.done = true;
            }
            return;
        default:
            return;
    }
}

bool isButtonDown(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
}

// The menu's top left on the screen for the flags, kept on the screen.
POINT placeOf(UINT flags, int x, int y, SIZE size) {
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    const int w = ::GetSystemMetrics(SM_CXSCREEN);
    const int h = ::GetSystemMetrics(SM_CYSCREEN);
    return POINT{std::max(0, std::min<int>(x, w - size.cx)),
                 std::max(0, std::min<int>(y, h - size.cy))};
}

}  // namespace

UINT showPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    registerMenuClass();
    MenuRun run;
    run.entries = entriesOf(menu);
    run.rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    if (run.entries.empty())
        return 0;
    const SIZE size = layOut(run.entries);
    const POINT at = placeOf(flags, x, y, size);
    HWND hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, at.x,
                                  at.y, size.cx, size.cy, owner, nullptr, nullptr, &run);
    if (!hwnd)
        return 0;
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    MSG msg;
    while (!run.done && ::IsWindow(hwnd)) {
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the menu and goes on to the thread's own loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            onKey(hwnd, run, msg.wParam);
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR)
            continue;
        // A click outside the menu dismisses it and goes nowhere else.
        if (isButtonDown(msg.message) && msg.hwnd != hwnd) {
            run.done = true;
            break;
        }
        ::DispatchMessageA(&msg);
    }
    if (::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
    return run.chosen;
}

}  // namespace vplat::display
