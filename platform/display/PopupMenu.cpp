// Pop-up menus on the display: TrackPopupMenu shows the menu's items in a
// window of the layer at the asked place and runs, on the caller's thread,
// until an item is chosen or the menu is dismissed (Escape, a click
// elsewhere). A pop-up item opens its sub-menu in a window of its own beside
// it, when hovered, clicked or entered by the keyboard. Each window is what
// the screen shows, like every other.
#include <algorithm>
#include <cctype>
#include <memory>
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
constexpr int kArrowRight = 8;  // from the window's right edge
constexpr int kArrowHalf = 4;

struct Entry {
    std::string text;
    std::string accel;  // what follows a tab
    char mnemonic = 0;  // upper case
    UINT id = 0;
    HMENU sub = nullptr;  // a pop-up item's menu
    bool separator = false;
    bool enabled = true;
    int top = 0;
    int bottom = 0;
};

// One open menu: the top one or a sub-menu of the one before.
struct Level {
    std::vector<Entry> entries;
    HWND hwnd = nullptr;
    int hot = -1;
};

struct MenuRun {
    HWND owner = nullptr;
    std::vector<std::unique_ptr<Level>> levels;
    bool rightButton = false;
    bool done = false;
    UINT chosen = 0;
};

char mnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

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
            e.mnemonic = mnemonicOf(text);
            const std::string all = withoutMnemonics(text);
            const size_t tab = all.find('\t');
            e.text = all.substr(0, tab);
            if (tab != std::string::npos)
                e.accel = all.substr(tab + 1);
            if (state & MF_POPUP)
                e.sub = GetSubMenu(menu, i);
            else
                e.id = GetMenuItemID(menu, i);
            e.enabled = !(state & (MF_GRAYED | MF_DISABLED));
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

int entryAt(const Level& level, int y) {
    for (size_t i = 0; i < level.entries.size(); ++i)
        if (y >= level.entries[i].top && y < level.entries[i].bottom)
            return static_cast<int>(i);
    return -1;
}

// The pointer of a pop-up item: a small triangle at the right.
void arrow(HDC dc, int right, int middle, COLORREF colour) {
    for (int dx = 0; dx < kArrowHalf; ++dx) {
        const int x = right - kArrowRight - kArrowHalf + dx;
        fillRect(dc, RECT{x, middle - kArrowHalf + dx, x + 1, middle + kArrowHalf - dx}, colour);
    }
}

void paint(HWND hwnd, const Level& level) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    fillRect(dc, client, kFace);
    bevel(dc, client, false);
    HGDIOBJ old = ::SelectObject(dc, dialogFont());
    for (size_t i = 0; i < level.entries.size(); ++i) {
        const Entry& e = level.entries[i];
        if (e.separator) {
            const int mid = (e.top + e.bottom) / 2;
            fillRect(dc, RECT{2, mid - 1, client.right - 2, mid}, kShadow);
            fillRect(dc, RECT{2, mid, client.right - 2, mid + 1}, kLight);
            continue;
        }
        const bool hot = static_cast<int>(i) == level.hot && e.enabled;
        if (hot)
            fillRect(dc, RECT{kBorder, e.top, client.right - kBorder, e.bottom}, kHighlight);
        const COLORREF colour = hot ? kLight : (e.enabled ? kText : kGrayText);
        const int textTop = e.top + (kItemHeight - textSize(dc, e.text).cy) / 2;
        textAt(dc, kTextLeft, textTop, e.text, colour);
        if (!e.accel.empty())
            textAt(dc, client.right - kTextLeft - textSize(dc, e.accel).cx, textTop, e.accel,
                   colour);
        if (e.sub)
            arrow(dc, client.right, (e.top + e.bottom) / 2, colour);
    }
    ::SelectObject(dc, old);
    ::EndPaint(hwnd, &ps);
}

LRESULT menuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    const auto* level = reinterpret_cast<const Level*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (level && msg == WM_PAINT) {
        paint(hwnd, *level);
        return 0;
    }
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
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

void setHot(Level& level, int hot) {
    if (hot == level.hot)
        return;
    level.hot = hot;
    ::InvalidateRect(level.hwnd, nullptr, FALSE);
}

// The next enabled entry from the hot one in the direction, wrapping.
int nextEnabled(const Level& level, int step) {
    const int n = static_cast<int>(level.entries.size());
    int i = level.hot < 0 && step < 0 ? n : level.hot;
    for (int k = 0; k < n; ++k) {
        i = (i + step + n) % n;
        if (level.entries[static_cast<size_t>(i)].enabled)
            return i;
    }
    return -1;
}

// Keeps a size at place on the screen: past the right or the bottom edge
// it goes to the other side of the given alternative.
POINT keptOnScreen(POINT place, SIZE size, int otherX, int otherY) {
    const int w = ::GetSystemMetrics(SM_CXSCREEN);
    const int h = ::GetSystemMetrics(SM_CYSCREEN);
    if (place.x + size.cx > w)
        place.x = otherX - size.cx;
    if (place.y + size.cy > h)
        place.y = otherY - size.cy;
    return POINT{std::max(0, std::min<int>(place.x, w - size.cx)),
                 std::max(0, std::min<int>(place.y, h - size.cy))};
}

// The top menu's top left on the screen for the flags.
POINT placeOf(UINT flags, int x, int y, SIZE size) {
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    return keptOnScreen(POINT{x, y}, size, x, y);
}

// Opens a menu window as the next level; false when it has nothing to show.
bool openLevel(MenuRun& run, HMENU menu, POINT at) {
    auto level = std::make_unique<Level>();
    level->entries = entriesOf(menu);
    if (level->entries.empty())
        return false;
    const SIZE size = layOut(level->entries);
    level->hwnd =
        ::CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, at.x, at.y,
                          size.cx, size.cy, run.owner, nullptr, nullptr, level.get());
    if (!level->hwnd)
        return false;
    ::ShowWindow(level->hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(level->hwnd);
    run.levels.push_back(std::move(level));
    return true;
}

// Closes the levels beyond the first count.
void closeBeyond(MenuRun& run, size_t count) {
    while (run.levels.size() > count) {
        if (::IsWindow(run.levels.back()->hwnd))
            ::DestroyWindow(run.levels.back()->hwnd);
        run.levels.pop_back();
    }
}

// Opens the sub-menu of the level's hot entry beside it, told first to the
// owner as the platform does; with the keyboard, its first entry is hot.
void openSubMenu(MenuRun& run, size_t depth, bool byKeyboard) {
    Level& parent = *run.levels[depth];
    const Entry& e = parent.entries[static_cast<size_t>(parent.hot)];
    if (run.levels.size() > depth + 1)
        return;  // already open
    ::SendMessageA(run.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(e.sub),
                   MAKELONG(static_cast<WORD>(parent.hot), 0));
    RECT outer{};
    ::GetWindowRect(parent.hwnd, &outer);
    std::vector<Entry> probe = entriesOf(e.sub);
    if (probe.empty())
        return;
    const SIZE size = layOut(probe);
    const POINT at = keptOnScreen(POINT{outer.right - kBorder, outer.top + e.top - kBorder}, size,
                                  outer.left + kBorder, outer.top + e.bottom + kBorder);
    if (openLevel(run, e.sub, at) && byKeyboard)
        setHot(*run.levels.back(), nextEnabled(*run.levels.back(), 1));
}

// The entry is acted on: a command is chosen, a pop-up opens.
void activate(MenuRun& run, size_t depth, int index, bool byKeyboard) {
    Level& level = *run.levels[depth];
    if (index < 0 || !level.entries[static_cast<size_t>(index)].enabled)
        return;
    setHot(level, index);
    const Entry& e = level.entries[static_cast<size_t>(index)];
    if (e.sub) {
        openSubMenu(run, depth, byKeyboard);
        return;
    }
    run.chosen = e.id;
    run.done = true;
}

int levelOf(const MenuRun& run, HWND hwnd) {
    for (size_t i = 0; i < run.levels.size(); ++i)
        if (run.levels[i]->hwnd == hwnd)
            return static_cast<int>(i);
    return -1;
}

// The deepest level under the screen point, -1 for none; point becomes
// that level's client point.
int levelAt(const MenuRun& run, POINT* point) {
    for (size_t i = run.levels.size(); i-- > 0;) {
        RECT outer{};
        ::GetWindowRect(run.levels[i]->hwnd, &outer);
        if (::PtInRect(&outer, *point)) {
            ::ScreenToClient(run.levels[i]->hwnd, point);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The pointer over a level: its entry is hot, a deeper level that is not
// this entry's sub-menu closes, and a pop-up entry opens its own.
void onHover(MenuRun& run, size_t depth, int y) {
    Level& level = *run.levels[depth];
    const int i = entryAt(level, y);
    const bool subOpen = run.levels.size() > depth + 1;
    if (i < 0 || !level.entries[static_cast<size_t>(i)].enabled) {
        if (!subOpen)
            setHot(level, -1);
        return;
    }
    if (i != level.hot)
        closeBeyond(run, depth + 1);
    setHot(level, i);
    if (level.entries[static_cast<size_t>(i)].sub)
        openSubMenu(run, depth, false);
}

int entryOfMnemonic(const Level& level, WPARAM key) {
    for (size_t i = 0; i < level.entries.size(); ++i)
        if (level.entries[i].enabled && level.entries[i].mnemonic &&
            static_cast<WPARAM>(static_cast<unsigned char>(level.entries[i].mnemonic)) == key)
            return static_cast<int>(i);
    return -1;
}

// Keys act on the deepest open menu.
void onKey(MenuRun& run, WPARAM key) {
    const size_t depth = run.levels.size() - 1;
    Level& level = *run.levels[depth];
    switch (key) {
        case VK_ESCAPE:
            if (depth == 0)
                run.done = true;
            else
                closeBeyond(run, depth);
            return;
        case VK_LEFT:
            if (depth > 0)
                closeBeyond(run, depth);
            return;
        case VK_RIGHT:
            if (level.hot >= 0 && level.entries[static_cast<size_t>(level.hot)].sub)
                activate(run, depth, level.hot, true);
            return;
        case VK_UP:
        case VK_DOWN:
            setHot(level, nextEnabled(level, key == VK_UP ? -1 : 1));
            return;
        case VK_RETURN:
            activate(run, depth, level.hot, true);
            return;
        default:
            activate(run, depth, entryOfMnemonic(level, key), true);
            return;
    }
}

bool isButtonDown(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
}

// A message read while the menu is up; false when it goes on to its window.
bool onMessage(MenuRun& run, const MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            onKey(run, msg.wParam);
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            return true;
        default:
            break;
    }
    if (msg.message < WM_MOUSEMOVE || msg.message > WM_MBUTTONDBLCLK)
        return false;
    if (levelOf(run, msg.hwnd) < 0) {
        // A click outside the menus dismisses them and goes nowhere else.
        if (isButtonDown(msg.message))
            run.done = true;
        return isButtonDown(msg.message);
    }
    // A press holds the pointer in its window: the place on the screen
    // says which menu the pointer is over.
    POINT p{static_cast<SHORT>(LOWORD(static_cast<DWORD>(msg.lParam))),
            static_cast<SHORT>(HIWORD(static_cast<DWORD>(msg.lParam)))};
    ::ClientToScreen(msg.hwnd, &p);
    const int depth = levelAt(run, &p);
    if (depth < 0)
        return true;
    const auto d = static_cast<size_t>(depth);
    const int i = entryAt(*run.levels[d], p.y);
    const bool popupItem = i >= 0 && run.levels[d]->entries[static_cast<size_t>(i)].sub;
    switch (msg.message) {
        case WM_MOUSEMOVE:
            onHover(run, d, p.y);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // A press opens a pop-up item's menu; commands wait for the release.
            if (popupItem)
                activate(run, d, i, false);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if ((msg.message == WM_LBUTTONUP || run.rightButton) && !popupItem)
                activate(run, d, i, false);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace

UINT showPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    registerMenuClass();
    MenuRun run;
    run.owner = owner;
    run.rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    std::vector<Entry> probe = entriesOf(menu);
    if (probe.empty())
        return 0;
    if (!openLevel(run, menu, placeOf(flags, x, y, layOut(probe))))
        return 0;
    MSG msg;
    while (!run.done && ::IsWindow(run.levels.front()->hwnd)) {
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the menu and goes on to the thread's own loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!onMessage(run, msg))
            ::DispatchMessageA(&msg);
    }
    closeBeyond(run, 0);
    return run.chosen;
}

}  // namespace vplat::display
