// Input from the display, on the window's own thread: the window under the
// pointer or the capture gets the mouse, the focus gets the keys, as the
// platform posts them. A window disabled (by a modal dialog, say) gets none.
#include <cstdlib>
#include <mutex>

#include "platform/display/Internal.h"
#include "platform/user/Observer.h"

namespace vplat::display {

namespace {

constexpr UINT kHitClient = 1;  // HTCLIENT
constexpr WPARAM kLeft = 0x0001;
constexpr WPARAM kRight = 0x0002;
constexpr WPARAM kShift = 0x0004;
constexpr WPARAM kControl = 0x0008;
constexpr WPARAM kMiddle = 0x0010;
constexpr int kWheelDelta = 120;
// The platform's double click: within this time and this distance.
constexpr unsigned long kDoubleClickMs = 500;
constexpr int kDoubleClickPixels = 4;

struct LastClick {
    std::mutex mutex;
    HWND hwnd = nullptr;
    int button = 0;
    unsigned long time = 0;
    POINT at{};
};

LastClick& lastClick() {
    static LastClick* c = new LastClick;
    return *c;
}

LPARAM pointLParam(POINT p) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(static_cast<short>(p.x)),
                                        static_cast<WORD>(static_cast<short>(p.y))));
}

std::string classOf(HWND h) {
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    return name;
}

// A static control that does not ask to be told of clicks lets the mouse
// through to what lies beneath, as the platform's hit test does.
bool transparent(HWND h) {
    return classOf(h) == "Static" && !(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & 0x0100);
}

// The deepest visible, enabled child under the screen point.
HWND windowAt(HWND top, POINT screen) {
    HWND found = top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (HWND c = GetWindow(found, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c) || !IsWindowEnabled(c) || transparent(c))
                continue;
            RECT r{};
            GetWindowRect(c, &r);
            if (PtInRect(&r, screen)) {
                found = c;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

bool takesInput(HWND h) {
    for (HWND w = h; w; w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if (!IsWindowEnabled(w))
            return false;
    return IsWindowVisible(h) != FALSE;
}

bool wantsDoubleClicks(HWND h) {
    WNDCLASSA wc{};
    return GetClassInfoA(nullptr, classOf(h).c_str(), &wc) && (wc.style & CS_DBLCLKS);
}

// A pop-up menu (a tool window without a caption) takes clicks without
// becoming active: its owner keeps the keyboard.
bool activatesOnClick(HWND top) {
    const auto style = static_cast<DWORD>(GetWindowLongA(top, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(top, GWL_EXSTYLE));
    return (style & WS_CAPTION) == WS_CAPTION || !(style & WS_POPUP) ||
           !(exStyle & WS_EX_TOOLWINDOW);
}

WPARAM keysOf(const MouseEvent& e) {
    return (e.left ? kLeft : 0) | (e.right ? kRight : 0) | (e.middle ? kMiddle : 0) |
           (e.shift ? kShift : 0) | (e.control ? kControl : 0);
}

UINT buttonMessage(HWND target, const MouseEvent& e) {
    static constexpr UINT kDown[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    static constexpr UINT kUp[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    if (!e.down)
        return kUp[e.button];
    LastClick& last = lastClick();
    std::lock_guard<std::mutex> g(last.mutex);
    const bool twice =
        last.hwnd == target && last.button == e.button && e.time - last.time <= kDoubleClickMs &&
        std::abs(e.screen.x - last.at.x) <= kDoubleClickPixels / 2 &&
        std::abs(e.screen.y - last.at.y) <= kDoubleClickPixels / 2 && wantsDoubleClicks(target);
    if (twice) {
        last.hwnd = nullptr;         // a third click starts again
        return kDown[e.button] + 2;  // the button's DBLCLK
    }
    last.hwnd = target;
    last.button = e.button;
    last.time = e.time;
    last.at = e.screen;
    return kDown[e.button];
}

void routeMouse(const MouseEvent& e) {
    HWND top = handleFromValue(e.top);
    if (!IsWindow(top))
        return;
    SetCursorPos(e.screen.x, e.screen.y);
    HWND target = GetCapture();
    const bool captured =
        target && GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId();
    if (!captured) {
        target = windowAt(top, e.screen);
        if (!takesInput(target))
            return;
    }
    POINT local = e.screen;
    ScreenToClient(target, &local);
    const WPARAM keys = keysOf(e);
    if (e.button == 0) {
        if (!captured)
            SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                         MAKELONG(kHitClient, WM_MOUSEMOVE));
        PostMessageA(target, WM_MOUSEMOVE, keys, pointLParam(local));
        return;
    }
    if (e.button >= 4) {
        // The wheel turns what has the focus, as the platform sends it.
        HWND focus = GetFocus();
        HWND dest = focus && takesInput(focus) ? focus : target;
        const short delta = e.button == 4 ? kWheelDelta : -kWheelDelta;
        PostMessageA(dest, WM_MOUSEWHEEL,
                     MAKELONG(static_cast<WORD>(keys), static_cast<WORD>(delta)),
                     pointLParam(e.screen));
        return;
    }
    if (e.down && GetForegroundWindow() != top && activatesOnClick(top))
        SetForegroundWindow(top);
    PostMessageA(target, buttonMessage(target, e), keys, pointLParam(local));
}

void routeKey(const KeyEvent& e) {
    HWND top = handleFromValue(e.top);
    if (!IsWindow(top))
        return;
    HWND target = GetFocus();
    if (!target)
        target = top;
    if (!takesInput(target) || !IsWindowEnabled(GetAncestor(target, GA_ROOT)))
        return;
    if (!e.virtualKey) {
        for (char c : e.gbk) PostMessageA(target, WM_CHAR, static_cast<unsigned char>(c), 1);
        return;
    }
    const LPARAM marked = kKeyFromKeyboard;
    DWORD bits = 1 | (e.scanCode << 16);
    if (e.alt)
        bits |= 1u << 29;
    if (e.repeat)
        bits |= 1u << 30;
    if (!e.down)
        bits |= (1u << 30) | (1u << 31);
    const UINT msg =
        e.alt ? (e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (e.down ? WM_KEYDOWN : WM_KEYUP);
    if (!e.down || e.alt) {
        PostMessageA(target, msg, e.virtualKey, static_cast<LPARAM>(bits) | marked);
        return;
    }
    // Up to two bytes ride on the key for TranslateMessage; a longer text
    // follows as characters of its own.
    const bool fits = e.gbk.size() <= 2;
    const auto byte = [&](size_t i) {
        return fits && i < e.gbk.size() ? static_cast<unsigned char>(e.gbk[i]) : 0;
    };
    PostMessageA(target, msg, e.virtualKey, keyLParam(bits, byte(0), byte(1)) | marked);
    if (!fits)
        for (char c : e.gbk) PostMessageA(target, WM_CHAR, static_cast<unsigned char>(c), bits);
}

void routeFocus(HWND top) {
    if (!IsWindow(top) || !IsWindowEnabled(top))
        return;
    if (GetForegroundWindow() != top)
        SetForegroundWindow(top);
    HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != top)
        SetFocus(top);
}

void routeConfigure(HWND top, RECT client) {
    if (!IsWindow(top) || IsIconic(top))
        return;
    RECT window{};
    RECT rc{};
    POINT origin{0, 0};
    GetWindowRect(top, &window);
    GetClientRect(top, &rc);
    ClientToScreen(top, &origin);
    if (origin.x == client.left && origin.y == client.top &&
        rc.right == client.right - client.left && rc.bottom == client.bottom - client.top)
        return;
    // The frame keeps its insets around the client area the display moved.
    const int left = origin.x - window.left;
    const int top_ = origin.y - window.top;
    const int extraW = (window.right - window.left) - rc.right;
    const int extraH = (window.bottom - window.top) - rc.bottom;
    SetWindowPos(top, nullptr, client.left - left, client.top - top_,
                 client.right - client.left + extraW, client.bottom - client.top + extraH,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void deliverMouse(const MouseEvent& e) {
    runOnWindowThread(handleFromValue(e.top), [e] { routeMouse(e); });
}

void deliverKey(const KeyEvent& e) {
    runOnWindowThread(handleFromValue(e.top), [e] { routeKey(e); });
}

void deliverFocus(uint32_t top) {
    HWND h = handleFromValue(top);
    runOnWindowThread(h, [h] { routeFocus(h); });
}

void deliverClose(uint32_t top) {
    HWND h = handleFromValue(top);
    runOnWindowThread(h, [h] {
        // A window disabled under a modal dialog does not close.
        if (IsWindow(h) && IsWindowEnabled(h))
            PostMessageA(h, WM_CLOSE, 0, 0);
    });
}

void deliverConfigure(uint32_t top, RECT client) {
    HWND h = handleFromValue(top);
    runOnWindowThread(h, [h, client] { routeConfigure(h, client); });
}

void deliverShowCommand(uint32_t top, bool minimised) {
    HWND h = handleFromValue(top);
    runOnWindowThread(h, [h, minimised] {
        if (IsWindow(h) && IsIconic(h) != minimised)
            SendMessageA(h, WM_SYSCOMMAND, minimised ? SC_MINIMIZE : SC_RESTORE, 0);
    });
}

}  // namespace vplat::display
