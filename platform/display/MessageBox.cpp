// Message boxes on the display: the icon, the text and the buttons of the
// box's type in a captioned window of the layer over its owner, run on the
// caller's thread until a button is pressed. The owner is already disabled by the
// class library's MessageBox while the box is up.
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/Internal.h"
#include "platform/display/MessageBoxIcon.h"
#include "platform/display/ScreenPaint.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/user/User.h"

namespace vplat::display {

namespace {

// Shows a modal message box and returns the id of the chosen button. makeBox turns the type and
// text into a BoxRun, lays it out and creates the window with a pointer to it. From then on
// boxProc and the loop in showMessageBox share that BoxRun: the procedure stores an answer from
// mouse, keyboard or closing, and the loop ends once the answer is not 0. Layout has to come
// before creation, because it gives the window's size and the button rectangles that painting and
// hit testing use.
constexpr char kBoxClass[] = "VelmoraMessageBox";
constexpr int kMargin = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kLineGap = 2;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;  // between the icon and the text

// The text points at a string literal, so nothing has to free it. The rectangle is in client
// coordinates and stays empty until layOut fills it.
struct Button {
    int id;
    const char* text;
    RECT rect{};
};

// The state of one box, reached by its window through GWLP_USERDATA.
struct BoxRun {
    MessageBoxIcon icon = MessageBoxIcon::None;
    bool ownedByWindow = false;  // a box made for a picture, not run
    std::vector<std::string> lines;
    std::vector<Button> buttons;
    // An index into buttons, not an id; makeBox keeps it in range.
    int defaultButton = 0;
    int cancelId = 0;  // the answer of Escape and of closing; 0 none
    int safeId = 0;
    // The index of the button held down by the mouse, -1 for none.
    int pressed = -1;
    // 0 means not answered yet and keeps the message loop running, so no button may have the id 0.
    int answer = 0;
};

// The buttons of the type; Escape's and closing's answer (0: the box has no
// way to cancel) and the answer of a box ended without one (the safe one).
std::vector<Button> buttonsOf(UINT type, int* cancelId, int* safeId) {
    // The low four bits choose the set of buttons. Cases without a cancel button leave cancelId
    // alone, so it keeps the 0 it starts with in BoxRun. The order of the buttons matters too, as
    // the default button is chosen by position.
    switch (type & 0xF) {
        case MB_OKCANCEL:
            *cancelId = *safeId = IDCANCEL;
            return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
        case MB_ABORTRETRYIGNORE:
            *safeId = IDABORT;
            return {{IDABORT, "中止"}, {IDRETRY, "重试"}, {IDIGNORE, "忽略"}};
        case MB_YESNOCANCEL:
            *cancelId = *safeId = IDCANCEL;
            return {{IDYES, "是"}, {IDNO, "否"}, {IDCANCEL, "取消"}};
        case MB_YESNO:
            *safeId = IDNO;
            return {{IDYES, "是"}, {IDNO, "否"}};
        case MB_RETRYCANCEL:
            *cancelId = *safeId = IDCANCEL;
            return {{IDRETRY, "重试"}, {IDCANCEL, "取消"}};
        default:
            *cancelId = *safeId = IDOK;
            return {{IDOK, "确定"}};
    }
}

MessageBoxIcon iconOfType(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return MessageBoxIcon::Error;
        case MB_ICONQUESTION:
            return MessageBoxIcon::Question;
        case MB_ICONEXCLAMATION:
            return MessageBoxIcon::Warning;
        case MB_ICONASTERISK:
            return MessageBoxIcon::Information;
        default:
            return MessageBoxIcon::None;
    }
}

// Splits at line feeds and drops carriage returns: "a\r\nb" gives "a" and "b". There is at least
// one line, even for empty text, and a line feed at the end adds an empty one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Places the buttons; the client size.
SIZE layOut(BoxRun& run) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, dialogFont());
    int width = 0;
    int height = 0;
    for (const std::string& line : run.lines) {
        // An empty line is measured as a space so that it keeps its height; paint does the same,
        // and the two must agree or the text would run off its place.
        const SIZE s = textSize(dc, line.empty() ? std::string(" ") : line);
        width = std::max<int>(width, s.cx);
        height += s.cy + kLineGap;
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (run.icon != MessageBoxIcon::None) {
        width += kIconSize + kIconGap;
        // A short text still leaves room for the whole icon above the buttons.
        height = std::max(height, kIconSize);
    }
    const int n = static_cast<int>(run.buttons.size());
    // Example: two buttons need 2 * 75 + 8 = 158. With narrower contents the client is 158 + 32 =
    // 190 wide, and the buttons start at x = 16 and x = 99.
    const int row = n * kButtonWidth + (n - 1) * kButtonGap;
    const int client = std::max(width, row) + 2 * kMargin;
    const int top = kMargin + height + kMargin;
    int x = (client - row) / 2;
    for (Button& b : run.buttons) {
        b.rect = RECT{x, top, x + kButtonWidth, top + kButtonHeight};
        x += kButtonWidth + kButtonGap;
    }
    return SIZE{client, top + kButtonHeight + kMargin};
}

// Draws the whole client area from the run, using the same margins, icon offset and line step as
// layOut. A change to one has to be made in the other.
void paint(HWND hwnd, const BoxRun& run) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    fillRect(dc, client, kFace);
    int x = kMargin;
    if (run.icon != MessageBoxIcon::None) {
        drawMessageBoxIcon(dc, run.icon, kMargin, kMargin);
        x += kIconSize + kIconGap;
    }
    HGDIOBJ old = ::SelectObject(dc, dialogFont());
    int y = kMargin;
    for (const std::string& line : run.lines) {
        textAt(dc, x, y, line, kText);
        y += textSize(dc, line.empty() ? std::string(" ") : line).cy + kLineGap;
    }
    for (size_t i = 0; i < run.buttons.size(); ++i) {
        const Button& b = run.buttons[i];
        const bool down = static_cast<int>(i) == run.pressed;
        RECT r = b.rect;
        // The default button gets a dark frame one pixel wide: the full rectangle is filled first,
        // then the face is drawn inside the shrunken copy. b.rect itself stays whole for hit
        // testing.
        if (static_cast<int>(i) == run.defaultButton) {
            fillRect(dc, r, kText);
            ::InflateRect(&r, -1, -1);
        }
        fillRect(dc, r, kFace);
        bevel(dc, r, down);
        const SIZE s = textSize(dc, b.text);
        // A pressed button's text moves one pixel right and down with its bevel.
        const int shift = down ? 1 : 0;
        textAt(dc, (r.left + r.right - s.cx) / 2 + shift, (r.top + r.bottom - s.cy) / 2 + shift,
               b.text, kText);
    }
    ::SelectObject(dc, old);
    ::EndPaint(hwnd, &ps);
}

int buttonAt(const BoxRun& run, LPARAM lParam) {
    // The coordinates are signed: while the mouse is captured, the pointer may be left of or above
    // the client area, and -5 must not be read as 65531.
    const POINT p{static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))),
                  static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)))};
    for (size_t i = 0; i < run.buttons.size(); ++i)
        if (::PtInRect(&run.buttons[i].rect, p))
            return static_cast<int>(i);
    return -1;
}

LRESULT boxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Keeps the BoxRun handed to CreateWindowExA. A message that comes before this finds no run
    // and gets the default handling.
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* run = reinterpret_cast<BoxRun*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!run)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        // The last message of the window. The pointer is cleared first, so that nothing later can
        // reach a run that is deleted here or leaves its caller's stack.
        case WM_NCDESTROY:
            ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            if (run->ownedByWindow)
                delete run;
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_PAINT:
            paint(hwnd, *run);
            return 0;
        case WM_LBUTTONDOWN:
            // Only remembers the button; the answer waits for the release. The capture brings that
            // release here even when the pointer has left the window.
            run->pressed = buttonAt(*run, lParam);
            if (run->pressed >= 0) {
                ::SetCapture(hwnd);
                ::InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (run->pressed < 0)
                return 0;
            ::ReleaseCapture();
            // Counts only when released over the button that was pressed, so dragging off it takes
            // the press back.
            if (buttonAt(*run, lParam) == run->pressed)
                run->answer = run->buttons[static_cast<size_t>(run->pressed)].id;
            run->pressed = -1;
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_KEYDOWN:
            // Without a cancel button, Escape stores 0, which leaves the box up.
            if (wParam == VK_RETURN || wParam == VK_SPACE)
                run->answer = run->buttons[static_cast<size_t>(run->defaultButton)].id;
            else if (wParam == VK_ESCAPE)
                run->answer = run->cancelId;
            return 0;
        // Not passed to the default procedure, which would destroy the window; showMessageBox
        // destroys it once it sees the answer.
        case WM_CLOSE:
            // A box without a way to cancel cannot be closed.
            run->answer = run->cancelId;
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void registerBoxClass() {
    // Boxes may open on several threads, and the class must be registered just once.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = boxProc;
        wc.lpszClassName = kBoxClass;
        ::RegisterClassA(&wc);
    });
}

// Centred over the owner (the screen without one), kept on the screen.
POINT placeOf(HWND owner, SIZE outer) {
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT over = area;
    if (owner && ::IsWindowVisible(owner))
        ::GetWindowRect(owner, &over);
    const int x = (over.left + over.right - outer.cx) / 2;
    const int y = (over.top + over.bottom - outer.cy) / 2;
    // The lower bound is applied last, so a box larger than the screen keeps its top left corner
    // visible. Example: on a screen 1920 wide, a box 300 wide centred at x = 1750 moves to 1620.
    return POINT{std::max<int>(0, std::min<int>(x, area.right - outer.cx)),
                 std::max<int>(0, std::min<int>(y, area.bottom - outer.cy))};
}

// The box's window over its owner, not yet shown; nullptr when it cannot be
// made. run outlives the window.
HWND makeBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
             BoxRun& run) {
    registerBoxClass();
    run.icon = iconOfType(type);
    run.lines = linesOf(text);
    run.buttons = buttonsOf(type, &run.cancelId, &run.safeId);
    // The default button's number is in bits 8 and up: MB_DEFBUTTON2 gives index 1. An index past
    // the last button falls back to the first.
    const int wanted = static_cast<int>((type & MB_DEFMASK) >> 8);
    run.defaultButton = wanted < static_cast<int>(run.buttons.size()) ? wanted : 0;
    const SIZE client = layOut(run);
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // layOut gives the client size, but the window is created by its outer size, so the caption
    // and borders are added.
    RECT outer{0, 0, client.cx, client.cy};
    ::AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    const POINT at = placeOf(owner, size);
    return ::CreateWindowExA(0, kBoxClass, caption.c_str(), kStyle, at.x, at.y, size.cx, size.cy,
                             owner, nullptr, nullptr, &run);
}

}  // namespace

int showMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    BoxRun run;
    HWND hwnd = makeBox(owner, text, caption, type, run);
    if (!hwnd)
        return run.safeId;
    ::ShowWindow(hwnd, SW_SHOW);
    // The box takes the keyboard, and gives it back to its owner after.
    ::SetActiveWindow(hwnd);
    ::SetFocus(hwnd);
    ::UpdateWindow(hwnd);
    MSG msg;
    // The window may also be destroyed from elsewhere, which ends the loop without an answer.
    while (!run.answer && ::IsWindow(hwnd)) {
        // WM_QUIT is posted again, so that the thread's outer loop sees it too and ends.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::DispatchMessageA(&msg);
    }
    // Must happen before returning, as the window points at run on this stack.
    if (::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
    // The owner may be a child control, while activation belongs to its top-level window.
    if (HWND top = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr)
        ::SetActiveWindow(top);
    // Ended without an answer (the thread is quitting): the safe button.
    return run.answer ? run.answer : run.safeId;
}

// Returns at once without a message loop, so the run lives on the heap and the window deletes it
// in WM_NCDESTROY. Presses are still recorded, but nothing here reads the answer or closes the
// box.
HWND makeMessageBoxForTesting(HWND owner, const char* text, const char* caption, UINT type) {
    auto* run = new BoxRun;
    run->ownedByWindow = true;
    HWND hwnd = makeBox(owner, text, caption, type, *run);
    if (!hwnd) {
        delete run;
        return nullptr;
    }
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hwnd);
    return hwnd;
}

}  // namespace vplat::display
