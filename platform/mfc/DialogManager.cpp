#include "platform/mfc/DialogManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ScrollBar.h"
#include "platform/mfc/Wnd.h"

namespace {

struct DialogFonts {
    std::mutex mutex;
    std::map<HWND, HFONT> fonts;
};

DialogFonts& fonts() {
    static DialogFonts* f = new DialogFonts;
    return *f;
}

void registerOne(const char* name, WNDPROC proc, LPCSTR cursor) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hCursor = ::LoadCursorA(nullptr, cursor);
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
}

HFONT makeFont(const std::string& face, int pointSize) {
    // Points to the character height of a 96 dpi screen.
    const int height = -((pointSize * 96 + 36) / 72);
    return ::CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                         face.c_str());
}

std::string classOf(HWND h) {
    char cls[64] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    return cls;
}

LRESULT dlgCode(HWND h) {
    return ::SendMessageA(h, WM_GETDLGCODE, 0, 0);
}

void pressButton(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    if (button && !::IsWindowEnabled(button))
        return;  // a disabled default button does nothing
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
}

// The top-level dialog or page that holds the control.
bool inDialog(HWND dialog, HWND h) {
    return h == dialog || ::IsChild(dialog, h);
}

}  // namespace

void vplat::mfc::registerControlClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerOne("Static", ctl::staticProc, IDC_ARROW);
        registerOne("Button", ctl::buttonProc, IDC_ARROW);
        registerOne("Edit", ctl::editProc, IDC_IBEAM);
        registerOne("ListBox", ctl::listBoxProc, IDC_ARROW);
        registerOne("ComboBox", ctl::comboBoxProc, IDC_ARROW);
        registerOne(WC_LISTVIEWA, ctl::listViewProc, IDC_ARROW);
        registerOne(WC_TREEVIEWA, ctl::treeViewProc, IDC_ARROW);
        registerOne(WC_TABCONTROLA, ctl::tabProc, IDC_ARROW);
        registerOne(PROGRESS_CLASSA, ctl::progressProc, IDC_ARROW);
        registerOne("ScrollBar", ctl::scrollBarProc, IDC_ARROW);
        registerOne(DATETIMEPICK_CLASSA, ctl::dateTimeProc, IDC_ARROW);
        registerOne(RICHEDIT_CLASSA, ctl::richEditProc, IDC_IBEAM);
        registerOne(TOOLTIPS_CLASSA, ctl::toolTipProc, IDC_ARROW);
        registerOne("#32770", AfxWndProc, IDC_ARROW);
    });
}

void vplat::mfc::dialogBaseUnits(HFONT font, int* baseX, int* baseY) {
    *baseX = 6;
    *baseY = 12;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    // The average width of the Latin letters and the cell height, as the
    // platform measures a dialog's font.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE s{0, 0};
    TEXTMETRICA tm{};
    if (::GetTextExtentPoint32A(dc, kLetters, 52, &s) && ::GetTextMetricsA(dc, &tm) && s.cx > 0) {
        *baseX = (s.cx / 26 + 1) / 2;
        *baseY = tm.tmHeight;
    }
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

HFONT vplat::mfc::dialogFont(HWND dialog) {
    DialogFonts& f = fonts();
    std::lock_guard<std::mutex> g(f.mutex);
    auto it = f.fonts.find(dialog);
    return it == f.fonts.end() ? nullptr : it->second;
}

namespace vplat::mfc {
// Called by the dialog object when its window is destroyed.
void releaseDialogFont(HWND dialog) {
    HFONT font = nullptr;
    {
        DialogFonts& f = fonts();
        std::lock_guard<std::mutex> g(f.mutex);
        auto it = f.fonts.find(dialog);
        if (it == f.fonts.end())
            return;
        font = it->second;
        f.fonts.erase(it);
    }
    ::DeleteObject(font);
}
}  // namespace vplat::mfc

HWND vplat::mfc::createDialogWindow(CWnd* object, const DialogTemplate& dlg, HWND parent,
                                    bool child) {
    registerControlClasses();
    HFONT font = makeFont(dlg.fontFace, dlg.pointSize);
    int bx = 6, by = 12;
    dialogBaseUnits(font, &bx, &by);
    const auto px = [&](int du) { return du * bx / 4; };
    const auto py = [&](int du) { return du * by / 8; };

    DWORD style = dlg.style & ~WS_VISIBLE;
    if (child)
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) | WS_CHILD;
    else if (!(style & WS_CHILD))
        style |= WS_POPUP;
    // The template gives the client size; the frame is added around it.
    RECT rc{px(dlg.x), py(dlg.y), px(dlg.x + dlg.cx), py(dlg.y + dlg.cy)};
    ::AdjustWindowRectEx(&rc, style, FALSE, dlg.exStyle);
    int x = rc.left, y = rc.top;
    if (!child && parent) {
        RECT pr{};
        ::GetWindowRect(parent, &pr);
        x += pr.left;
        y += pr.top;
    }
    CWnd tmp;
    CWnd* target = object ? object : &tmp;
    if (!target->CreateEx(dlg.exStyle, "#32770", dlg.caption.c_str(), style, x, y,
                          rc.right - rc.left, rc.bottom - rc.top, parent, nullptr)) {
        ::DeleteObject(font);
        return nullptr;
    }
    const HWND hwnd = target->m_hWnd;
    {
        DialogFonts& f = fonts();
        std::lock_guard<std::mutex> g(f.mutex);
        f.fonts[hwnd] = font;
    }
    ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogItem& item : dlg.items) {
        DWORD cs = item.style | WS_CHILD;
        if (!item.hidden)
            cs |= WS_VISIBLE;
        const bool picture =
            item.className == "Static" &&
            ((item.style & SS_TYPEMASK) == SS_ICON || (item.style & SS_TYPEMASK) == SS_BITMAP);
        HWND c = ::CreateWindowExA(
            item.exStyle, item.className.c_str(), picture ? "" : item.text.c_str(), cs, px(item.x),
            py(item.y), px(item.cx), py(item.cy), hwnd,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), nullptr, nullptr);
        if (!c) {
            target->DestroyWindow();
            if (!object)
                tmp.Detach();
            return nullptr;
        }
        ::SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (picture && !item.text.empty()) {
            const UINT resId = static_cast<UINT>(std::strtoul(item.text.c_str(), nullptr, 10));
            if ((item.style & SS_TYPEMASK) == SS_ICON)
                ::SendMessageA(c, STM_SETICON, reinterpret_cast<WPARAM>(loadIconResource(resId)),
                               0);
            else
                ::SendMessageA(c, STM_SETIMAGE, IMAGE_BITMAP,
                               reinterpret_cast<LPARAM>(loadBitmapResource(resId)));
        }
    }
    if (!object)
        tmp.Detach();
    return hwnd;
}

namespace {

// Tab stops in order; the controls of a child dialog (a property page) stand
// where the page stands.
void collectStops(HWND parent, std::vector<HWND>& stops) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // The control's own style counts: the dialog may not be shown yet.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
            continue;
        if (classOf(c) == "#32770") {
            collectStops(c, stops);
            continue;
        }
        if (static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)) & WS_TABSTOP)
            stops.push_back(c);
    }
}

}  // namespace

HWND vplat::mfc::nextTabItem(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> stops;
    collectStops(dialog, stops);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    const size_t i = static_cast<size_t>(it - stops.begin());
    const size_t n = stops.size();
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

void vplat::mfc::setDialogFocus(HWND control) {
    if (!control)
        return;
    ::SetFocus(control);
    if (dlgCode(control) & DLGC_HASSETSEL)
        ::SendMessageA(control, EM_SETSEL, 0, -1);
}

int vplat::mfc::defaultButtonId(HWND dialog) {
    const LRESULT r = ::SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<DWORD_PTR>(r)) == DC_HASDEFID)
        return LOWORD(static_cast<DWORD_PTR>(r));
    return IDOK;
}

namespace {

// The control's group among its siblings: from the nearest control at or
// before it with WS_GROUP up to the next one with WS_GROUP; the members that
// are visible and enabled, in order.
std::vector<HWND> groupOf(HWND control) {
    HWND parent = ::GetParent(control);
    std::vector<HWND> siblings;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return {};
    auto first = at;
    while (first != siblings.begin() && !(GetWindowLongA(*first, GWL_STYLE) & WS_GROUP)) --first;
    std::vector<HWND> group;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && (GetWindowLongA(*it, GWL_STYLE) & WS_GROUP))
            break;
        if (*it == control || (::IsWindowVisible(*it) && ::IsWindowEnabled(*it)))
            group.push_back(*it);
    }
    return group;
}

// Arrow keys move the focus within the group, wrapping around; an automatic
// radio button that gets the focus this way is also checked.
void moveInGroup(HWND control, bool previous) {
    const std::vector<HWND> group = groupOf(control);
    auto at = std::find(group.begin(), group.end(), control);
    if (group.size() < 2 || at == group.end())
        return;
    const size_t i = static_cast<size_t>(at - group.begin());
    const size_t n = group.size();
    HWND next = group[previous ? (i + n - 1) % n : (i + 1) % n];
    vplat::mfc::setDialogFocus(next);
    const DWORD type = static_cast<DWORD>(GetWindowLongA(next, GWL_STYLE)) & BS_TYPEMASK;
    if ((dlgCode(next) & DLGC_RADIOBUTTON) && type == BS_AUTORADIOBUTTON)
        ::SendMessageA(next, BM_CLICK, 0, 0);
}

// The letter after the single "&" of the control's text, upper case; 0
// when it has none ("&&" is an ampersand, SS_NOPREFIX labels take none).
unsigned char mnemonicOf(HWND control) {
    const bool label = classOf(control) == "Static";
    if (label && (GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX))
        return 0;
    char text[256] = {};
    ::GetWindowTextA(control, text, sizeof text);
    for (size_t i = 0; text[i] && text[i + 1]; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            ++i;  // a double-byte character holds no mark
            continue;
        }
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<unsigned char>(
                std::toupper(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

// The dialog's visible, enabled controls in order, those of its pages where
// the page stands.
void collectControls(HWND parent, std::vector<HWND>& out) {
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
            continue;
        if (classOf(c) == "#32770")
            collectControls(c, out);
        else
            out.push_back(c);
    }
}

// A label's mnemonic gives the focus to the first tab stop after it.
HWND tabStopAfter(const std::vector<HWND>& controls, size_t label) {
    for (size_t i = label + 1; i < controls.size(); ++i)
        if (GetWindowLongA(controls[i], GWL_STYLE) & WS_TABSTOP)
            return controls[i];
    return nullptr;
}

// Acts on the control whose mnemonic the key is: a label or a group box
// moves the focus on, a check box or radio button takes the focus and is
// clicked, a push button is clicked. False when no control has it.
bool runMnemonic(HWND dialog, WPARAM key) {
    const auto ch = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(key)));
    if (!ch || key > 0x7F)
        return false;
    std::vector<HWND> controls;
    collectControls(dialog, controls);
    for (size_t i = 0; i < controls.size(); ++i) {
        HWND c = controls[i];
        if (mnemonicOf(c) != ch)
            continue;
        const LRESULT code = dlgCode(c);
        const DWORD type = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK;
        const bool groupBox = classOf(c) == "Button" && type == BS_GROUPBOX;
        if ((code & DLGC_STATIC) || classOf(c) == "Static" || groupBox) {
            vplat::mfc::setDialogFocus(tabStopAfter(controls, i));
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            ::SendMessageA(c, BM_CLICK, 0, 0);
        } else {
            vplat::mfc::setDialogFocus(c);
            if (code & DLGC_BUTTON)
                ::SendMessageA(c, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

}  // namespace

BOOL vplat::mfc::isDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !dialog || !msg->hwnd || !inDialog(dialog, msg->hwnd))
        return FALSE;
    // Alt with a letter: the mnemonic, whatever has the focus.
    if (msg->message == WM_SYSCHAR)
        return runMnemonic(dialog, msg->wParam) ? TRUE : FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    const LRESULT code = dlgCode(msg->hwnd);
    const UINT key = static_cast<UINT>(msg->wParam);
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    // A letter alone is a mnemonic where the focus takes no characters.
    if (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS) && key > 0x20 &&
        runMnemonic(dialog, key))
        return TRUE;
    const bool isChar = msg->message == WM_CHAR;
    switch (key) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                return FALSE;
            if (!isChar)
                setDialogFocus(
                    nextTabItem(dialog, msg->hwnd, (::GetKeyState(VK_SHIFT) & 0x8000) != 0));
            return TRUE;
        case VK_RETURN: {
            if (isChar)
                return TRUE;
            // A push button with the focus is the one pressed.
            const bool pushButton = classOf(msg->hwnd) == "Button" &&
                                    (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
            pressButton(dialog, pushButton ? ::GetDlgCtrlID(msg->hwnd) : defaultButtonId(dialog));
            return TRUE;
        }
        case VK_ESCAPE:
            if (!isChar)
                pressButton(dialog, IDCANCEL);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // The character codes of these keys are ordinary characters.
            if (isChar || (code & DLGC_WANTARROWS))
                return FALSE;
            moveInGroup(msg->hwnd, key == VK_LEFT || key == VK_UP);
            return TRUE;
        default:
            return FALSE;
    }
}
