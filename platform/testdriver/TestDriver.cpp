/*
 * Drives the program's windows as a user would, from the test's own thread. Input is mostly posted
 * as messages to the window that would receive it, and pump then runs the message loop until the
 * thread is idle. Modal dialogs, message boxes and pop-up menus would block that loop, so the test
 * queues its answers beforehand and hooks installed by the constructor take them first in, first
 * out. A dialog without a queued answer fails the test and gets a fallback answer, and the
 * destructor removes the hooks and reports answers left over.
 */
#include "platform/testdriver/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/mfc/DialogManager.h"
#include "platform/win32/Gbk.h"

namespace vplat {

namespace {

std::string classOf(HWND h) {
    char cls[64] = {};
    ::GetClassNameA(h, cls, sizeof cls);
    return cls;
}

std::string utf8(const std::string& gbk) {
    return gbkToUtf8(gbk);
}

std::string textOf(HWND h) {
    const int n = ::GetWindowTextLengthA(h);
    // Room for the terminating zero, which the resize below removes again by keeping just the
    // characters copied.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    s.resize(static_cast<size_t>(std::max(0, ::GetWindowTextA(h, s.data(), n + 1))));
    return s;
}

// Serves list boxes and combo boxes, whose length and text messages differ only in number. The
// text message carries no buffer size, so the length must be asked for first; a negative length
// means no such entry and gives an empty text.
std::string entryText(HWND h, UINT lenMsg, UINT textMsg, int i) {
    const LRESULT n = ::SendMessageA(h, lenMsg, static_cast<WPARAM>(i), 0);
    if (n < 0)
        return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::SendMessageA(h, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string listViewText(HWND h, int row, int column) {
    char buf[1024] = {};
    LVITEMA it{};
    // The row travels in the message's wParam and the column in the item. Text beyond 1023 bytes
    // is cut.
    it.iSubItem = column;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    ::SendMessageA(h, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    return buf;
}

std::string tabText(HWND h, int i) {
    char buf[256] = {};
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    ::SendMessageA(h, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    return buf;
}

// A static without SS_NOTIFY lets the mouse through to what lies beneath.
// Statics without SS_NOTIFY and group boxes answer the platform's hit test
// as transparent: the pointer reaches what lies under them.
bool transparentToMouse(HWND h) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    if (classOf(h) == "Button")
        return (style & BS_TYPEMASK) == BS_GROUPBOX;
    return classOf(h) == "Static" && !(style & SS_NOTIFY);
}

// The deepest visible child of the window under the screen point.
HWND windowAt(HWND top, POINT screen) {
    // Goes one level down per round. Siblings come in Z order from the top, so the first one
    // containing the point is the one the user sees there; the search ends when no child contains
    // it. Disabled windows are found as well, and mouse checks for them.
    HWND found = top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (HWND c = ::GetWindow(found, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(c) || transparentToMouse(c))
                continue;
            RECT r{};
            ::GetWindowRect(c, &r);
            if (::PtInRect(&r, screen)) {
                found = c;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

// Climbs through the parents, so a control in a disabled dialog is out of reach too. The climb
// ends at the first window that is no child: GetParent would give a pop-up's owner there, which is
// normally disabled while a modal dialog is open.
bool reachableByUser(HWND h) {
    for (HWND w = h; w; w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? ::GetParent(w) : nullptr)
        if (!::IsWindowEnabled(w))
            return false;
    return ::IsWindowVisible(h) != FALSE;
}

LPARAM packPoint(POINT p) {
    return MakePointLParam(p.x, p.y);
}

// The button given back when the test supplied no usable answer, so that the code behind the
// message box can go on.
int firstButton(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
    }
}

bool buttonAllowed(UINT type, int button) {
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return button == IDOK;
        case MB_OKCANCEL:
            return button == IDOK || button == IDCANCEL;
        case MB_ABORTRETRYIGNORE:
            return button == IDABORT || button == IDRETRY || button == IDIGNORE;
        case MB_YESNOCANCEL:
            return button == IDYES || button == IDNO || button == IDCANCEL;
        case MB_YESNO:
            return button == IDYES || button == IDNO;
        case MB_RETRYCANCEL:
            return button == IDRETRY || button == IDCANCEL;
        // A type not listed here accepts any button.
        default:
            return true;
    }
}

}  // namespace

TestDriver::TestDriver() : m_ownClock(std::make_unique<ScopedManualClock>()) {
    m_clock = &m_ownClock->get();
    install();
}

// The clock stays the caller's and must outlive the driver.
TestDriver::TestDriver(ManualClock& clock) : m_clock(&clock) {
    install();
}

// The hooks capture this, so they must be cleared before the driver goes away. The earlier setting
// for showing file dialogs is kept for the destructor to restore.
void TestDriver::install() {
    mfc::registerControlClasses();
    m_fileDialogsShownBefore = mfc::setFileDialogsShown(false);
    mfc::setMessageBoxHook([this](const mfc::MessageBoxRequest& r) { return onMessageBox(r); });
    mfc::setFileDialogHook([this](mfc::FileDialogRequest& r) { return onFileDialog(r); });
    mfc::setFontDialogHook([this](mfc::FontDialogRequest& r) { return onFontDialog(r); });
    mfc::setPrintDialogHook([this](mfc::PrintDialogRequest& r) { return onPrintDialog(r); });
    mfc::setModalIdleHook([this](CWnd* d) { onModalIdle(d); });
    setPopupMenuHookForTesting(
        [this](HMENU menu, UINT, int, int, HWND) { return onPopupMenu(menu); });
}

TestDriver::~TestDriver() {
    mfc::setMessageBoxHook({});
    mfc::setFileDialogHook({});
    mfc::setFileDialogsShown(m_fileDialogsShownBefore);
    mfc::setFontDialogHook({});
    mfc::setPrintDialogHook({});
    mfc::setModalIdleHook({});
    setPopupMenuHookForTesting({});
    // Keys a test left held are released, so they do not stay down for the next one.
    for (UINT k : m_keysHeld) mfc::setKeyDownForTesting(static_cast<int>(k), false);
    // An answer left over means the dialog it was meant for never came. These checks record a
    // failure and go on, so each queue gets reported.
    EXPECT_TRUE(m_boxAnswers.empty()) << m_boxAnswers.size() << " message box answer(s) unused";
    EXPECT_TRUE(m_fileAnswers.empty()) << m_fileAnswers.size() << " file dialog answer(s) unused";
    EXPECT_TRUE(m_fontAnswers.empty()) << m_fontAnswers.size() << " font dialog answer(s) unused";
    EXPECT_TRUE(m_printAnswers.empty())
        << m_printAnswers.size() << " print dialog answer(s) unused";
    EXPECT_TRUE(m_menuAnswers.empty()) << m_menuAnswers.size() << " pop-up menu choice(s) unused";
    EXPECT_TRUE(m_dialogSteps.empty()) << m_dialogSteps.size() << " dialog step(s) unused";
}

void TestDriver::advance(int64_t ms) {
    // Moving the clock handles nothing by itself; pump then runs what has become due.
    m_clock->advance(ms);
    pump();
}

// Alternates between emptying the queue and one idle step until an idle step leaves the queue
// empty, and returns how many messages it handled. The limit of 1000 rounds turns windows that
// keep posting to each other into a test failure instead of a hang.
int TestDriver::pump() {
    int handled = 0;
    for (int round = 0; round < 1000; ++round) {
        int now = 0;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The quit message has been taken from the queue, so it is posted again for the loop
            // it is meant for, and pumping stops. It is not counted.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return handled + now;
            }
            // Dialog keys and accelerators get the first look; a message they use up is not
            // dispatched but still counts as handled.
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            ++now;
        }
        // The idle step of the thread object: the bars take their states.
        if (CWinThread* t = AfxGetThread())
            t->OnIdle(0);
        else if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            ::SendMessageA(main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
        // The idle step may have posted messages, so the queue is looked at once more without
        // removing anything, and another round runs if it is not empty.
        handled += now;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            return handled;
    }
    ADD_FAILURE() << "the thread never became idle";
    return handled;
}

// Waits in real time, not on the manual clock, for things that finish outside this thread. The
// condition is tested at least once, even with a wait of 0. Running out of time returns false
// without recording a failure, so the caller must check the result.
bool TestDriver::pumpUntil(const std::function<bool()>& done, int maxWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    for (;;) {
        pump();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Gives other threads a chance to run between the rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The common check before input: records a failure naming the action in what when the window is
// gone, hidden or disabled.
bool TestDriver::reachable(HWND window, const char* what) {
    if (!::IsWindow(window)) {
        ADD_FAILURE() << what << ": no such window";
        return false;
    }
    if (!reachableByUser(window)) {
        ADD_FAILURE() << what << ": the window \"" << utf8(textOf(window))
                      << "\" is hidden or disabled";
        return false;
    }
    return true;
}

bool TestDriver::type(HWND control, std::string_view text) {
    if (!reachable(control, "type"))
        return false;
    ::SetFocus(control);
    // Selects the whole old text so that the first character typed replaces it. A combo box has a
    // message of its own for this, with start 0 and end -1 packed into one parameter.
    if (classOf(control) == "ComboBox")
        ::SendMessageA(control, CB_SETEDITSEL, 0, MAKELPARAM(0, static_cast<WORD>(-1)));
    else
        ::SendMessageA(control, EM_SETSEL, 0, -1);
    // With an empty text nothing is posted, so the old text stays, selected.
    return typeMore(control, text);
}

// Types at the present caret or selection, where type replaces everything.
bool TestDriver::typeMore(HWND control, std::string_view text) {
    if (!reachable(control, "type"))
        return false;
    if (::GetFocus() != control)
        ::SetFocus(control);
    // One message per byte, so a GBK character arrives as two. The cast keeps bytes from 0x80 up
    // from being sign-extended into a huge wParam.
    for (char c : text) ::PostMessageA(control, WM_CHAR, static_cast<unsigned char>(c), 1);
    pump();
    return true;
}

bool TestDriver::pressKey(HWND target, UINT virtualKey) {
    if (!reachable(target, "press a key"))
        return false;
    // The character, if the key gives one, comes from the loop's
    // TranslateMessage, as on the platform.
    ::PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    // The key press is handled completely before the release is posted, so the release already
    // meets its effects, such as a moved focus.
    pump();
    ::PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    pump();
    return true;
}

void TestDriver::holdKey(UINT virtualKey, bool down) {
    mfc::setKeyDownForTesting(static_cast<int>(virtualKey), down);
    // Removed first, then added again if held, so a key is listed at most once and the destructor
    // releases it once.
    std::erase(m_keysHeld, virtualKey);
    if (down)
        m_keysHeld.push_back(virtualKey);
}

// The point is in client coordinates of window, but the message goes to whatever lies under it on
// the screen, which may be a child or a window covering it.
bool TestDriver::moveMouse(HWND window, POINT client) {
    if (!::IsWindow(window)) {
        ADD_FAILURE() << "move the mouse: no such window";
        return false;
    }
    POINT screen = client;
    ::ClientToScreen(window, &screen);
    ::SetCursorPos(screen.x, screen.y);
    // A window that has captured the mouse gets the movement wherever the pointer is, and no
    // cursor message is sent then. Otherwise the window under the pointer is asked for its cursor
    // first.
    HWND target = ::GetCapture();
    if (!target) {
        HWND top = ::GetAncestor(window, GA_ROOT);
        target = windowAt(top ? top : window, screen);
        ::SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    // Converted from the screen position, because the target's client area may begin elsewhere
    // than that of window.
    POINT local = screen;
    ::ScreenToClient(target, &local);
    ::PostMessageA(target, WM_MOUSEMOVE, 0, packPoint(local));
    pump();
    return true;
}

// Handles each step before posting the next, so the window can react in between. Suits code that
// captures the mouse and returns from its button handler; trackMouse is for handlers that do not
// return until the release.
bool TestDriver::dragMouse(HWND window, POINT from, const std::vector<POINT>& through) {
    if (!reachable(window, "drag") || !moveMouse(window, from))
        return false;
    const auto post = [&](UINT message, WPARAM keys, POINT client) {
        POINT screen = client;
        ::ClientToScreen(window, &screen);
        // Looked up again for each message, since the press may have set a capture that the
        // release has to follow.
        HWND t = ::GetCapture();
        if (!t) {
            HWND top = ::GetAncestor(window, GA_ROOT);
            t = windowAt(top ? top : window, screen);
        }
        ::ScreenToClient(t, &screen);
        ::PostMessageA(t, message, keys, packPoint(screen));
        pump();
    };
    post(WM_LBUTTONDOWN, MK_LBUTTON, from);
    for (const POINT& p : through) moveMouse(window, p);
    // Released at the last point, or where it was pressed when through is empty.
    post(WM_LBUTTONUP, 0, through.empty() ? from : through.back());
    return true;
}

// Posts the press, the moves and the release together before pumping. A handler that runs its own
// message loop during the press then finds the rest waiting; pumping after the press, as dragMouse
// does, would not return from such a loop. The messages go straight to window, with no search
// under the pointer.
bool TestDriver::trackMouse(HWND window, POINT from, const std::vector<POINT>& through) {
    if (!reachable(window, "drag") || !moveMouse(window, from))
        return false;
    ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, packPoint(from));
    for (const POINT& p : through) ::PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, packPoint(p));
    ::PostMessageA(window, WM_LBUTTONUP, 0, packPoint(through.empty() ? from : through.back()));
    pump();
    return true;
}

// The common path of the click methods. down selects the button, and twice adds the second half of
// a double click.
bool TestDriver::mouse(HWND window, POINT client, UINT down, UINT up, bool twice) {
    if (!reachable(window, "click"))
        return false;
    // The pointer arrives before the press, so hover and cursor handling have run by then.
    moveMouse(window, client);
    POINT screen = client;
    ::ClientToScreen(window, &screen);
    // Asked anew before each message, because handling the last one may have set or released the
    // capture, or shown, hidden or moved a window.
    const auto target = [&] {
        if (HWND cap = ::GetCapture())
            return cap;
        HWND top = ::GetAncestor(window, GA_ROOT);
        return windowAt(top ? top : window, screen);
    };
    const auto at = [&](HWND h) {
        POINT p = screen;
        ::ScreenToClient(h, &p);
        return packPoint(p);
    };
    HWND t = target();
    // window itself was checked above, but the point may hit a disabled child or a window lying
    // over it.
    if (!reachableByUser(t)) {
        ADD_FAILURE() << "click: the window under the pointer takes no input";
        return false;
    }
    const WPARAM keys = down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
    ::PostMessageA(t, down, keys, at(t));
    pump();
    t = target();
    ::PostMessageA(t, up, 0, at(t));
    pump();
    // The platform's order for a double click is down, up, double click, up: the second press
    // comes as the double click message instead of a down.
    if (twice) {
        const UINT dbl = down == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
        t = target();
        ::PostMessageA(t, dbl, keys, at(t));
        pump();
        t = target();
        ::PostMessageA(t, up, 0, at(t));
        pump();
    }
    return true;
}

bool TestDriver::click(HWND window) {
    RECT rc{};
    ::GetClientRect(window, &rc);
    // The client area starts at 0, 0, so half of right and bottom is its centre.
    return clickAt(window, POINT{rc.right / 2, rc.bottom / 2});
}

bool TestDriver::clickAt(HWND window, POINT client) {
    return mouse(window, client, WM_LBUTTONDOWN, WM_LBUTTONUP, false);
}

bool TestDriver::doubleClick(HWND window) {
    RECT rc{};
    ::GetClientRect(window, &rc);
    return doubleClickAt(window, POINT{rc.right / 2, rc.bottom / 2});
}

bool TestDriver::doubleClickAt(HWND window, POINT client) {
    return mouse(window, client, WM_LBUTTONDOWN, WM_LBUTTONUP, true);
}

bool TestDriver::rightClickAt(HWND window, POINT client) {
    return mouse(window, client, WM_RBUTTONDOWN, WM_RBUTTONUP, false);
}

bool TestDriver::rightDoubleClickAt(HWND window, POINT client) {
    return mouse(window, client, WM_RBUTTONDOWN, WM_RBUTTONUP, true);
}

// Picks by index in the way each control allows: a combo box through a selection message, the
// others by scrolling the entry into view and clicking it. An index out of range is a test
// failure.
bool TestDriver::pick(HWND list, int index) {
    if (!reachable(list, "pick"))
        return false;
    const std::string cls = classOf(list);
    if (cls == "ComboBox") {
        const bool ok =
            ::SendMessageA(list, CB_USERSELECT, static_cast<WPARAM>(index), 0) != CB_ERR;
        pump();
        if (!ok)
            ADD_FAILURE() << "pick: the combo box has no entry " << index;
        return ok;
    }
    if (cls == "ListBox") {
        if (index < 0 || index >= ::SendMessageA(list, LB_GETCOUNT, 0, 0)) {
            ADD_FAILURE() << "pick: the list box has no entry " << index;
            return false;
        }
        // Scrolled into view, then clicked.
        ::SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        // The click lands on the row at the top of the list, so it relies on the scrolling above
        // having put the entry there.
        return clickAt(list, POINT{3, 2});
    }
    if (cls == WC_LISTVIEWA) {
        if (index < 0 || index >= ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) {
            ADD_FAILURE() << "pick: the list has no row " << index;
            return false;
        }
        ::SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
        const int top = static_cast<int>(::SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
        // Rows are taken to start at y = 20 and to be 17 high, which must match how the list view
        // draws them. With index 5 and top row 2 the click is at 20 + 3 * 17 + 3 = 74.
        return clickAt(list, POINT{4, 20 + (index - top) * 17 + 3});
    }
    if (cls == WC_TABCONTROLA)
        return switchTab(list, index);
    ADD_FAILURE() << "pick: a " << cls << " has no entries to pick";
    return false;
}

// Compares the whole text in GBK, and the first match wins when entries repeat. For a list view
// the first column is what counts.
bool TestDriver::pick(HWND list, std::string_view text) {
    const ControlInfo ci = info(list);
    for (size_t i = 0; i < ci.items.size(); ++i)
        if (ci.items[i] == text)
            return pick(list, static_cast<int>(i));
    ADD_FAILURE() << "pick: no entry \"" << utf8(std::string(text)) << "\"";
    return false;
}

bool TestDriver::pickTreeItem(HWND tree, HTREEITEM item) {
    if (!reachable(tree, "pick"))
        return false;
    ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT r{};
    // The message expects the item's handle in the first bytes of the rectangle it is going to
    // fill, hence the copy. TRUE asks for the rectangle of the text alone, so the click falls on
    // the label and not on the expand button.
    std::memcpy(&r, &item, sizeof item);
    if (!::SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) {
        ADD_FAILURE() << "pick: the tree does not show the item";
        return false;
    }
    return clickAt(tree, POINT{r.left + 2, (r.top + r.bottom) / 2});
}

// Finds the header's position by adding the widths of the columns before it: with widths 80 and
// 60, column 2 is clicked at x = 142.
bool TestDriver::clickColumn(HWND listView, int column) {
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += static_cast<int>(
            ::SendMessageA(listView, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    return clickAt(listView, POINT{x + 2, 5});
}

// Takes the tab control itself, or a window such as a property sheet that has one as a direct
// child; deeper levels are not searched.
HWND TestDriver::tabControlOf(HWND tabOrSheet) {
    if (classOf(tabOrSheet) == WC_TABCONTROLA)
        return tabOrSheet;
    for (HWND c = ::GetWindow(tabOrSheet, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (classOf(c) == WC_TABCONTROLA)
            return c;
    return nullptr;
}

bool TestDriver::switchTab(HWND tabOrSheet, int index) {
    HWND tab = tabControlOf(tabOrSheet);
    if (!tab) {
        ADD_FAILURE() << "switch tab: no tab control";
        return false;
    }
    RECT r{};
    if (!::SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&r))) {
        ADD_FAILURE() << "switch tab: no tab " << index;
        return false;
    }
    // A click in the middle of the tab, so the control's usual change notifications can take
    // place.
    return clickAt(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

bool TestDriver::setDate(HWND picker, const SYSTEMTIME& value) {
    if (!reachable(picker, "set a date"))
        return false;
    ::SetFocus(picker);
    // A refused date gives false without a recorded failure, so the test must look at the result.
    const bool ok =
        ::SendMessageA(picker, DTM_USERSET, GDT_VALID, reinterpret_cast<LPARAM>(&value)) != 0;
    pump();
    return ok;
}

// An empty expectedText switches off the check of the message; the button must still be one the
// box offers.
void TestDriver::answerMessageBox(int button, std::string expectedText) {
    m_boxAnswers.push_back(BoxAnswer{button, std::move(expectedText)});
}

// An empty list cancels the dialog. The filter index 0 leaves the dialog's own filter as it is.
void TestDriver::answerFileDialog(std::vector<std::string> paths) {
    m_fileAnswers.push_back({std::move(paths), 0, {}});
}

// The path always counts as one chosen file, even when empty, so cancelling takes the other
// overload with an empty list. The step, if given, works in the dialog's window before the answer
// is handed over.
void TestDriver::answerFileDialog(std::string path, int filterIndex,
                                  std::function<void(HWND frame)> step) {
    m_fileAnswers.push_back({{std::move(path)}, filterIndex, std::move(step)});
}

// Without the hook the dialog's own window is shown, and queued file answers are no longer used.
// The destructor restores the setting.
void TestDriver::showFileDialogs() {
    mfc::setFileDialogHook({});
    mfc::setFileDialogsShown(true);
}

// No font means the user cancels.
void TestDriver::answerFontDialog(std::optional<LOGFONTA> font) {
    m_fontAnswers.push_back(font);
}

bool TestDriver::onFontDialog(mfc::FontDialogRequest& req) {
    // Recorded before the answer is filled in, so the test can see the request as the program made
    // it.
    m_fontDialogs.push_back(req);
    if (m_fontAnswers.empty()) {
        ADD_FAILURE() << "a font dialog nobody expected";
        return false;
    }
    const std::optional<LOGFONTA> answer = m_fontAnswers.front();
    m_fontAnswers.pop_front();
    if (answer)
        req.chosen = *answer;
    return answer.has_value();
}

void TestDriver::answerPrintDialog(std::string printer) {
    m_printAnswers.push_back(std::move(printer));
}

bool TestDriver::onPrintDialog(mfc::PrintDialogRequest& req) {
    m_printDialogs.push_back(req);
    if (m_printAnswers.empty()) {
        ADD_FAILURE() << "a print dialog nobody expected";
        return false;
    }
    req.printer = m_printAnswers.front();
    m_printAnswers.pop_front();
    req.allPages = true;
    // An empty printer name stands for cancelling.
    return !req.printer.empty();
}

void TestDriver::choosePopupMenuItem(UINT command) {
    m_menuAnswers.push_back(command);
}

// Queues one step for the next time a modal dialog waits idle. If a step leaves the dialog open,
// the following idle takes the next step, so a longer exchange can be split into several.
void TestDriver::onModalDialog(std::function<void(CWnd* dialog)> step) {
    m_dialogSteps.push_back(std::move(step));
}

int TestDriver::onMessageBox(const mfc::MessageBoxRequest& req) {
    m_boxes.push_back(req);
    if (m_boxAnswers.empty()) {
        ADD_FAILURE() << "a message box nobody expected: \"" << utf8(req.text) << "\"";
        return firstButton(req.type);
    }
    const BoxAnswer a = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    // It is enough for the expected text to occur somewhere in the message. A mismatch is
    // recorded, but the chosen button is still returned.
    if (!a.expected.empty() && req.text.find(a.expected) == std::string::npos)
        ADD_FAILURE() << "the message box says \"" << utf8(req.text) << "\", not \""
                      << utf8(a.expected) << "\"";
    if (!buttonAllowed(req.type, a.button)) {
        ADD_FAILURE() << "the message box has no button " << a.button;
        return firstButton(req.type);
    }
    return a.button;
}

bool TestDriver::onFileDialog(mfc::FileDialogRequest& req) {
    m_fileDialogs.push_back(req);
    if (m_fileAnswers.empty()) {
        ADD_FAILURE() << "a file dialog nobody expected";
        return false;
    }
    FileAnswer answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    if (answer.step) {
        if (req.dialog)
            answer.step(req.dialog);
        else
            ADD_FAILURE() << "the file dialog has no window to work in";
    }
    req.chosen = std::move(answer.paths);
    if (answer.filterIndex > 0)
        req.filterIndex = answer.filterIndex;
    // More than one path for a single-file dialog is a mistake in the test; the first is kept so
    // the program gets a possible answer.
    if (req.chosen.size() > 1 && !(req.flags & OFN_ALLOWMULTISELECT)) {
        ADD_FAILURE() << "the file dialog takes one file";
        req.chosen.resize(1);
    }
    return !req.chosen.empty();
}

// Called when a modal dialog has nothing left to do, the moment a real user would act.
void TestDriver::onModalIdle(CWnd* dialog) {
    if (m_dialogSteps.empty()) {
        CString caption;
        if (dialog)
            dialog->GetWindowText(caption);
        ADD_FAILURE() << "a dialog waits for the user and nobody expected it: \""
                      << utf8(caption.str()) << "\"";
        // Cancelled, because a dialog nobody works in would keep its loop waiting.
        if (auto* d = dynamic_cast<CDialog*>(dialog))
            d->EndDialog(IDCANCEL);
        return;
    }
    // Taken off the queue before it runs, since the step may open another modal dialog, which
    // comes back here and must find the next step at the front.
    auto step = std::move(m_dialogSteps.front());
    m_dialogSteps.pop_front();
    step(dialog);
}

// Returns the command to carry out, or 0 for a menu closed without a choice, which is also the
// result of each failure.
UINT TestDriver::onPopupMenu(HMENU menu) {
    ++m_popups;
    if (m_menuAnswers.empty()) {
        ADD_FAILURE() << "a pop-up menu nobody expected";
        return 0;
    }
    const UINT id = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    // Checked as a user would meet it: a command that is missing (-1) or greyed out cannot be
    // chosen.
    const UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) {
        ADD_FAILURE() << "the pop-up menu has no command " << id;
        return 0;
    }
    if (state & (MF_GRAYED | MF_DISABLED)) {
        ADD_FAILURE() << "the pop-up menu's command " << id << " is disabled";
        return 0;
    }
    return id;
}

// Takes a snapshot of a control; later changes do not show in it. A handle that is no window gives
// the defaults, and texts stay in GBK. Selection and entries are filled in for the list-like
// classes compared below, and the check state for buttons.
ControlInfo TestDriver::info(HWND h) {
    ControlInfo ci;
    if (!::IsWindow(h))
        return ci;
    ci.className = classOf(h);
    ci.id = ::GetDlgCtrlID(h);
    ci.text = textOf(h);
    ci.visible = ::IsWindowVisible(h) != FALSE;
    ci.enabled = ::IsWindowEnabled(h) != FALSE;
    ci.focused = ::GetFocus() == h;
    ci.style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    if (ci.className == "Button") {
        ci.checked = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
    } else if (ci.className == "ListBox") {
        ci.selected = static_cast<int>(::SendMessageA(h, LB_GETCURSEL, 0, 0));
        const int n = static_cast<int>(::SendMessageA(h, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) ci.items.push_back(entryText(h, LB_GETTEXTLEN, LB_GETTEXT, i));
    } else if (ci.className == "ComboBox") {
        ci.selected = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
        const int n = static_cast<int>(::SendMessageA(h, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            ci.items.push_back(entryText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
    } else if (ci.className == WC_TABCONTROLA) {
        ci.selected = static_cast<int>(::SendMessageA(h, TCM_GETCURSEL, 0, 0));
        const int n = static_cast<int>(::SendMessageA(h, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) ci.items.push_back(tabText(h, i));
    } else if (ci.className == WC_LISTVIEWA) {
        // The search starts before the first row, so this is the first selected row, or -1 when
        // there is none.
        ci.selected = static_cast<int>(
            ::SendMessageA(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        const int n = static_cast<int>(::SendMessageA(h, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) ci.items.push_back(listViewText(h, i, 0));
    }
    return ci;
}

std::vector<std::string> TestDriver::listRow(HWND listView, int row) {
    std::vector<std::string> out;
    const int columns = static_cast<int>(::SendMessageA(listView, LVM_GETCOLUMNCOUNT, 0, 0));
    // Reads at least one cell, so a list without columns still gives the item's own text.
    for (int c = 0; c < std::max(columns, 1); ++c) out.push_back(listViewText(listView, row, c));
    return out;
}

}  // namespace vplat

bool vplat::TestDriver::savePng(HWND window, const std::string& path) {
    ::UpdateWindow(window);
    // The update just before has painted what was still pending, so the picture shows the window's
    // current state.
    return vplat::saveWindowAsPng(window, path);
}
