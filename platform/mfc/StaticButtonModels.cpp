// Static and button controls.
#include <cstring>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"

namespace vplat::mfc::ctl {

namespace {

struct StaticState : ControlState {
    HANDLE image = nullptr;  // icon or bitmap
    UINT imageType = IMAGE_ICON;
};

struct ButtonState : ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    HANDLE image = nullptr;
};

DWORD styleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

bool isButtonOfType(HWND h, DWORD type) {
    char cls[16] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    return std::strcmp(cls, "Button") == 0 && (styleOf(h) & BS_TYPEMASK) == type;
}

// The first window of the group the control is in, and the window after
// its last one.
void groupBounds(HWND control, HWND* first) {
    HWND h = control;
    while (h && !(styleOf(h) & WS_GROUP)) {
        HWND prev = ::GetWindow(h, GW_HWNDPREV);
        if (!prev)
            break;
        h = prev;
    }
    *first = h;
}

void checkInGroup(HWND control) {
    HWND first = nullptr;
    groupBounds(control, &first);
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (styleOf(h) & WS_GROUP))
            break;
        if (h != control && isButtonOfType(h, BS_AUTORADIOBUTTON))
            ::SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    ::SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
}

// The user's click: the automatic kinds change their check first.
void clicked(HWND h, ButtonState* st) {
    switch (styleOf(h) & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX:
            st->check = st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            ::InvalidateRect(h, nullptr, TRUE);
            break;
        case BS_AUTO3STATE:
            st->check = (st->check + 1) % 3;
            ::InvalidateRect(h, nullptr, TRUE);
            break;
        case BS_AUTORADIOBUTTON:
            checkInGroup(h);
            break;
        case BS_GROUPBOX:
            return;
        default:
            break;
    }
    notifyCommand(h, BN_CLICKED);
}

bool hasCheck(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
           type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

}  // namespace

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled) {
        if (msg == WM_ENABLE && (styleOf(hwnd) & SS_NOTIFY))
            notifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return common;
    }
    auto* st = stateOf<StaticState>(hwnd);
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<StaticState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_SETTEXT: {
            const LRESULT r = ::DefWindowProcA(hwnd, msg, wParam, lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_LBUTTONDOWN:
            if (styleOf(hwnd) & SS_NOTIFY)
                notifyCommand(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (styleOf(hwnd) & SS_NOTIFY)
                notifyCommand(hwnd, STN_DBLCLK);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON:
        case STM_SETIMAGE: {
            if (!st)
                return 0;
            const UINT type = msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
            const HANDLE handle =
                reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
            HANDLE old = st->imageType == type ? st->image : nullptr;
            st->image = handle;
            st->imageType = type;
            // An icon or picture static takes the size of its picture.
            const DWORD kind = styleOf(hwnd) & SS_TYPEMASK;
            if ((kind == SS_ICON || kind == SS_BITMAP) && !(styleOf(hwnd) & SS_CENTERIMAGE)) {
                int w = 0, h = 0;
                if (imageSize(handle, type, &w, &h))
                    ::SetWindowPos(hwnd, nullptr, 0, 0, w, h,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
            return st && st->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(st->image) : 0;
        case STM_GETIMAGE:
            return st && st->imageType == static_cast<UINT>(wParam)
                       ? reinterpret_cast<LRESULT>(st->image)
                       : 0;
        case WM_PAINT:
            paintStatic(hwnd, st ? st->image : nullptr, st ? st->imageType : IMAGE_ICON,
                        st ? st->font : nullptr);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ButtonState>(hwnd);
    const DWORD type = styleOf(hwnd) & BS_TYPEMASK;
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<ButtonState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_SETTEXT: {
            const LRESULT r = ::DefWindowProcA(hwnd, msg, wParam, lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_LBUTTONDBLCLK:
            if (st && ((styleOf(hwnd) & BS_NOTIFY) || type == BS_RADIOBUTTON ||
                       type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW))
                notifyCommand(hwnd, BN_DOUBLECLICKED);
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (!st || type == BS_GROUPBOX)
                return 0;
            ::SetFocus(hwnd);
            ::SetCapture(hwnd);
            st->tracking = true;
            st->pushed = true;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP: {
            if (!st || !st->tracking)
                return 0;
            st->tracking = false;
            st->pushed = false;
            ::ReleaseCapture();
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            const POINT pt{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                           static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
            ::InvalidateRect(hwnd, nullptr, TRUE);
            if (::PtInRect(&rc, pt))
                clicked(hwnd, st);
            return 0;
        }
        case WM_KEYDOWN:
            if (st && wParam == VK_SPACE) {
                st->pushed = true;
                ::InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_KEYUP:
            if (st && wParam == VK_SPACE && st->pushed) {
                st->pushed = false;
                clicked(hwnd, st);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (st && st->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
                st->tracking = false;
                st->pushed = false;
            }
            return 0;
        case BM_CLICK:
            if (::IsWindowEnabled(hwnd)) {
                ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                ::SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
            }
            return 0;
        case BM_SETCHECK:
            if (st && hasCheck(type)) {
                st->check = static_cast<int>(wParam) & 3;
                if (st->check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                    st->check = BST_CHECKED;
                ::InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case BM_GETCHECK:
            return st && hasCheck(type) ? st->check : BST_UNCHECKED;
        case BM_GETSTATE:
            return st ? (st->check | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0))
                      : 0;
        case BM_SETSTATE:
            if (st) {
                st->pushed = wParam != 0;
                ::InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case BM_SETSTYLE: {
            const DWORD s =
                (styleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
            ::SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(s));
            if (lParam)
                ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_SETIMAGE: {
            if (!st)
                return 0;
            HANDLE old = st->image;
            st->image = reinterpret_cast<HANDLE>(lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case BM_GETIMAGE:
            return st ? reinterpret_cast<LRESULT>(st->image) : 0;
        case WM_SETFOCUS:
            if (st)
                st->focused = true;
            if (styleOf(hwnd) & BS_NOTIFY)
                notifyCommand(hwnd, BN_SETFOCUS);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            if (st) {
                st->focused = false;
                if (st->tracking) {
                    st->tracking = false;
                    st->pushed = false;
                    ::ReleaseCapture();
                }
            }
            if (styleOf(hwnd) & BS_NOTIFY)
                notifyCommand(hwnd, BN_KILLFOCUS);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            switch (type) {
                case BS_DEFPUSHBUTTON:
                    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case BS_PUSHBUTTON:
                    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    return DLGC_BUTTON | DLGC_RADIOBUTTON;
                case BS_GROUPBOX:
                    return DLGC_STATIC;
                default:
                    return DLGC_BUTTON;
            }
        case WM_PAINT:
            paintButton(hwnd, type, st ? st->check : 0, st && st->pushed, st ? st->font : nullptr);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vplat::mfc::ctl
