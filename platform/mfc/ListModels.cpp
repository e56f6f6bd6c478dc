// List boxes and combo boxes. Sorted kinds put a new entry after the entries
// that sort equal to it, so the index an entry gets depends on what is
// already there.
#include <algorithm>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/win32/Gbk.h"

namespace vplat::mfc::ctl {

namespace {

// Three parallel vectors hold one slot per entry, and the index of an entry is the same in each.
// insert, erase and clear change all three together; a change to one alone would attach item data
// or selection flags to the wrong text.
struct Entries {
    std::vector<std::string> texts;
    std::vector<LPARAM> data;
    std::vector<bool> selected;  // multi-selection list boxes

    int count() const { return static_cast<int>(texts.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
    // Returns the index the entry really got. A position outside 0 to count appends, which is how
    // the -1 of LB_INSERTSTRING and CB_INSERTSTRING comes to mean the end: with 3 entries, -1
    // gives index 3. The new entry starts with item data 0 and unselected.
    int insert(int at, const std::string& text) {
        if (at < 0 || at > count())
            at = count();
        texts.insert(texts.begin() + at, text);
        data.insert(data.begin() + at, 0);
        selected.insert(selected.begin() + at, false);
        return at;
    }
    // The index must be valid, as nothing is checked here; the delete messages test it with
    // valid() first.
    void erase(int i) {
        texts.erase(texts.begin() + i);
        data.erase(data.begin() + i);
        selected.erase(selected.begin() + i);
    }
    void clear() {
        texts.clear();
        data.clear();
        selected.clear();
    }
};

// cur is the index of the current entry or -1 for none, and has to be moved whenever entries are
// inserted or removed before it. In a multi-selection box it is the entry last touched, while the
// selection itself lives in entries.selected. top is the index of the entry shown in the first
// row.
struct ListBoxState : ControlState {
    Entries entries;
    int cur = -1;
    int top = 0;
};

// cur is the entry whose text the box shows, or -1 when the text matches none. selStart and selEnd
// are byte offsets into the window text; they can be in either order and can outlast the text they
// were set for, so a reader has to order and clamp them.
struct ComboState : ControlState {
    Entries entries;
    int cur = -1;
    bool dropped = false;
    UINT limit = 0;  // 0: none
    int selStart = 0;
    int selEnd = 0;
};

DWORD styleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

// Both multi-selection styles are treated alike: a click flips one entry and leaves the others as
// they are. The style is read from the window on each call and not cached.
bool multiSelect(HWND h) {
    return (styleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Returns the length without the terminating zero, or err for a bad index. With a null buffer it
// just measures, which serves the two text length messages. The buffer must have room for the
// length plus one byte, since no size is passed in.
LRESULT copyText(const Entries& e, int i, LPARAM buffer, LRESULT err) {
    if (!e.valid(i))
        return err;
    const std::string& t = e.texts[static_cast<size_t>(i)];
    if (buffer) {
        char* out = reinterpret_cast<char*>(buffer);
        std::copy(t.begin(), t.end(), out);
        out[t.size()] = 0;
    }
    return static_cast<LRESULT>(t.size());
}

// Selection by the user, from a click or a key. In a single-selection box choosing the current
// entry again sends no notification; in a multi-selection box each call flips the entry's flag, so
// it notifies even when the index is the same. An invalid index is ignored, which lets callers
// pass the -1 that an empty list yields.
void listSelect(HWND h, ListBoxState& st, int index, bool notify) {
    if (!st.entries.valid(index))
        return;
    const bool changed = st.cur != index;
    st.cur = index;
    if (multiSelect(h))
        st.entries.selected[static_cast<size_t>(index)] =
            !st.entries.selected[static_cast<size_t>(index)];
    ::InvalidateRect(h, nullptr, TRUE);
    // The state is updated before the notification, so a handler that asks for the selection sees
    // the new one.
    if (notify && (changed || multiSelect(h)) && (styleOf(h) & LBS_NOTIFY))
        notifyCommand(h, LBN_SELCHANGE);
}

int itemAt(HWND h, const ListBoxState& st, LPARAM lParam) {
    // The vertical position is the high word, taken as signed because mouse coordinates can be
    // negative.
    const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    // With top 3, rows 16 high and y 40, this is 3 + 40 / 16 = 5. A click below the last entry
    // gives an index past the end and so -1.
    const int i = st.top + y / listItemHeight(h);
    return st.entries.valid(i) ? i : -1;
}

}  // namespace

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    // The shared handling goes first; a message it marks as handled does not reach the switch
    // below.
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ListBoxState>(hwnd);
    // The state is created in WM_NCCREATE, and windows receive some messages before that one.
    // Those go to the default procedure, so every case after WM_NCCREATE may use st without a
    // test.
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    // A null text pointer counts as an empty string.
    const auto text = [&] {
        return std::string(lParam ? reinterpret_cast<const char*>(lParam) : "");
    };
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<ListBoxState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case LB_ADDSTRING: {
            const std::string t = text();
            // The position returned to the caller may differ from the end of the list in a sorted
            // box, so callers that set item data must use the result and not the count.
            const int at = (styleOf(hwnd) & LBS_SORT) ? sortedPosition(st->entries.texts, t)
                                                      : st->entries.count();
            st->entries.insert(at, t);
            // Keeps the selection on the same entry, not the same index. With "a" and "c" and cur
            // on "c" (1), adding "b" at 1 moves cur to 2. A cur of -1 is below any position and
            // stays.
            if (st->cur >= at)
                ++st->cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        // Inserts at the given index even in a sorted box. An index past the count is refused,
        // while -1 appends.
        case LB_INSERTSTRING: {
            int at = static_cast<int>(wParam);
            if (at > st->entries.count())
                return LB_ERR;
            at = st->entries.insert(at, text());
            if (st->cur >= at)
                ++st->cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case LB_DELETESTRING: {
            const int i = static_cast<int>(wParam);
            if (!st->entries.valid(i))
                return LB_ERR;
            st->entries.erase(i);
            // Deleting the current entry leaves nothing current; deleting one before it shifts cur
            // down. With cur 3, deleting entry 1 makes it 2.
            if (st->cur == i)
                st->cur = -1;
            else if (st->cur > i)
                --st->cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            // The result is the number of entries left, not an index.
            return st->entries.count();
        }
        case LB_RESETCONTENT:
            st->entries.clear();
            st->cur = -1;
            st->top = 0;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCOUNT:
            return st->entries.count();
        case LB_GETTEXT:
            return copyText(st->entries, static_cast<int>(wParam), lParam, LB_ERR);
        case LB_GETTEXTLEN:
            return copyText(st->entries, static_cast<int>(wParam), 0, LB_ERR);
        case LB_SETCURSEL: {
            if (multiSelect(hwnd))
                return LB_ERR;
            const int i = static_cast<int>(wParam);
            // An index out of range clears the selection, as -1 does. No notification is sent,
            // since this is the program's choice and not the user's.
            st->cur = st->entries.valid(i) ? i : -1;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return st->entries.valid(i) || i == -1 ? st->cur : LB_ERR;
        }
        case LB_GETCURSEL:
            return st->cur;
        case LB_SETSEL: {
            if (!multiSelect(hwnd))
                return LB_ERR;
            const int i = static_cast<int>(lParam);
            // Here the index is in lParam and the new state in wParam; index -1 applies the state
            // to all entries and leaves cur alone.
            if (i == -1) {
                std::fill(st->entries.selected.begin(), st->entries.selected.end(), wParam != 0);
                return 0;
            }
            if (!st->entries.valid(i))
                return LB_ERR;
            st->entries.selected[static_cast<size_t>(i)] = wParam != 0;
            st->cur = i;
            return 0;
        }
        case LB_GETSEL: {
            const int i = static_cast<int>(wParam);
            if (!st->entries.valid(i))
                return LB_ERR;
            // The flags in selected are kept for multi-selection boxes; a single-selection box is
            // answered from cur.
            return multiSelect(hwnd) ? st->entries.selected[static_cast<size_t>(i)] : st->cur == i;
        }
        case LB_GETSELCOUNT:
            if (!multiSelect(hwnd))
                return LB_ERR;
            return std::count(st->entries.selected.begin(), st->entries.selected.end(), true);
        case LB_GETSELITEMS: {
            if (!multiSelect(hwnd))
                return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // wParam is the capacity of the caller's array in ints. Indices are written in
            // ascending order and the loop stops when the array is full, so the result is the
            // number written, which may be less than the number selected.
            for (int i = 0; i < st->entries.count() && n < static_cast<int>(wParam); ++i)
                if (st->entries.selected[static_cast<size_t>(i)])
                    out[n++] = i;
            return n;
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING: {
            const int i =
                findItem(st->entries.texts, static_cast<int>(wParam),
                         reinterpret_cast<const char*>(lParam), msg == LB_FINDSTRINGEXACT);
            if (i < 0)
                return LB_ERR;
            // In a multi-selection box LB_SELECTSTRING just reports the match and selects nothing.
            if (msg == LB_SELECTSTRING && !multiSelect(hwnd)) {
                st->cur = i;
                ::InvalidateRect(hwnd, nullptr, TRUE);
            }
            return i;
        }
        case LB_GETITEMDATA:
            return st->entries.valid(static_cast<int>(wParam)) ? st->entries.data[wParam] : LB_ERR;
        case LB_SETITEMDATA:
            if (!st->entries.valid(static_cast<int>(wParam)))
                return LB_ERR;
            st->entries.data[wParam] = lParam;
            return 0;
        case LB_SETTOPINDEX:
            // Index 0 is accepted even for an empty list, where it is not a valid entry.
            if (!st->entries.valid(static_cast<int>(wParam)) && wParam != 0)
                return LB_ERR;
            st->top = static_cast<int>(wParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETTOPINDEX:
            return st->top;
        case WM_LBUTTONDOWN: {
            ::SetFocus(hwnd);
            const int i = itemAt(hwnd, *st, lParam);
            if (i >= 0)
                listSelect(hwnd, *st, i, true);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            if (itemAt(hwnd, *st, lParam) >= 0 && (styleOf(hwnd) & LBS_NOTIFY))
                notifyCommand(hwnd, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN: {
            // The bounds make an empty list harmless: Down and End give -1, and Up and Home give
            // 0, neither of which is valid there, so listSelect ignores them. With nothing
            // current, Down goes from -1 to 0. Down on the last entry keeps the index, so a
            // single-selection box stays silent.
            int i = st->cur;
            if (wParam == VK_DOWN)
                i = std::min(i + 1, st->entries.count() - 1);
            else if (wParam == VK_UP)
                i = std::max(i - 1, 0);
            else if (wParam == VK_HOME)
                i = 0;
            else if (wParam == VK_END)
                i = st->entries.count() - 1;
            else
                return 0;
            listSelect(hwnd, *st, i, true);
            return 0;
        }
        case WM_SETFOCUS:
            if (styleOf(hwnd) & LBS_NOTIFY)
                notifyCommand(hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (styleOf(hwnd) & LBS_NOTIFY)
                notifyCommand(hwnd, LBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // Without this a dialog would take the arrow keys to move the focus, and WM_KEYDOWN
            // would not see them.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_PAINT:
            paintItems(hwnd, st->entries.texts, st->top, st->cur, st->font);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

namespace {

// The low two bits of the style hold the kind as a number, not as flags: simple is 1, drop-down 2
// and drop-down list 3. A plain bit test for one kind would also match the list kind.
bool dropDownList(HWND h) {
    return (styleOf(h) & 0x3) == CBS_DROPDOWNLIST;
}

// Makes an entry current and shows its text, all of it selected, so that the next typed character
// replaces it. An invalid index clears both the current entry and the text. It sends no
// notification; callers acting for the user do that themselves.
void comboShow(HWND h, ComboState& st, int index) {
    st.cur = st.entries.valid(index) ? index : -1;
    // A WM_SETTEXT from here would come back to comboBoxProc, which for a drop-down list calls
    // this function again.
    setTextRaw(h, st.cur >= 0 ? st.entries.texts[static_cast<size_t>(st.cur)] : "");
    st.selStart = 0;
    st.selEnd = static_cast<int>(textOf(h).size());
    ::InvalidateRect(h, nullptr, TRUE);
}

// The user edits the text of the edit part.
void comboTyped(HWND h, ComboState& st, std::string text) {
    // The limit counts bytes, and a GBK character can take two, so the cut is placed by gbkSafeCut
    // and not simply at the limit. A limit of 0 means none.
    if (st.limit && text.size() > st.limit)
        text.resize(vplat::gbkSafeCut(text, st.limit));
    setTextRaw(h, text);
    st.selStart = st.selEnd = static_cast<int>(text.size());
    // Typing the full text of an entry makes it current; any other text leaves cur at -1.
    st.cur = findItem(st.entries.texts, -1, text.c_str(), true);
    ::InvalidateRect(h, nullptr, TRUE);
    notifyCommand(h, CBN_EDITUPDATE);
    notifyCommand(h, CBN_EDITCHANGE);
}

// A drop-down combo box is as tall as one line of its font: the height a
// template gives it is the height of the dropped list.
void fitClosedHeight(HWND h, HFONT font) {
    // A simple combo box shows its list permanently and keeps its full height.
    if ((static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & 0x3) == CBS_SIMPLE)
        return;
    HDC dc = ::GetDC(h);
    // A null font, as passed on WM_CREATE, means measuring with the font the context already has.
    // The previous font is put back before the context is released.
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    const BOOL measured = ::GetTextMetricsA(dc, &tm);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(h, dc);
    if (!measured)
        return;
    RECT rc{};
    ::GetWindowRect(h, &rc);
    // The window is shrunk but not enlarged. With a text height of 12 the closed height is 20: a
    // box 100 high becomes 20, one 18 high stays as it is. A second call with the same font
    // therefore changes nothing.
    const int closed = static_cast<int>(tm.tmHeight) + 8;
    if (rc.bottom - rc.top > closed)
        ::SetWindowPos(h, nullptr, 0, 0, rc.right - rc.left, closed,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // This comes before the shared handling because a message handled there returns at once. The
    // new font is taken from wParam, since it need not be in the state yet.
    if (msg == WM_CREATE || msg == WM_SETFONT)
        fitClosedHeight(hwnd, msg == WM_SETFONT ? reinterpret_cast<HFONT>(wParam) : nullptr);
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ComboState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    const auto text = [&] {
        return std::string(lParam ? reinterpret_cast<const char*>(lParam) : "");
    };
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<ComboState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_SETTEXT:
            // A drop-down list shows only its entries.
            if (dropDownList(hwnd)) {
                const int i =
                    findItem(st->entries.texts, -1, reinterpret_cast<const char*>(lParam), true);
                // Text that matches no entry is refused, and the box keeps its present text and
                // current entry.
                if (i < 0)
                    return CB_ERR;
                comboShow(hwnd, *st, i);
                return TRUE;
            }
            ::DefWindowProcA(hwnd, msg, wParam, lParam);
            // A box with an edit part accepts any text; cur follows it to the exactly matching
            // entry, or becomes -1.
            st->cur = findItem(st->entries.texts, -1, text().c_str(), true);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case CB_ADDSTRING: {
            const std::string t = text();
            const int at = (styleOf(hwnd) & CBS_SORT) ? sortedPosition(st->entries.texts, t)
                                                      : st->entries.count();
            st->entries.insert(at, t);
            // As in the list box, cur stays with its entry when one is inserted at or before it.
            if (st->cur >= at)
                ++st->cur;
            return at;
        }
        case CB_INSERTSTRING: {
            int at = static_cast<int>(wParam);
            if (at > st->entries.count())
                return CB_ERR;
            at = st->entries.insert(at, text());
            if (st->cur >= at)
                ++st->cur;
            return at;
        }
        case CB_DELETESTRING: {
            const int i = static_cast<int>(wParam);
            if (!st->entries.valid(i))
                return CB_ERR;
            st->entries.erase(i);
            // When the current entry goes, a drop-down list loses its text too, because it may
            // show nothing but entries. A box with an edit part keeps the text as if it had been
            // typed.
            if (st->cur == i) {
                st->cur = -1;
                if (dropDownList(hwnd))
                    setTextRaw(hwnd, "");
            } else if (st->cur > i) {
                --st->cur;
            }
            return st->entries.count();
        }
        case CB_RESETCONTENT:
            st->entries.clear();
            st->cur = -1;
            setTextRaw(hwnd, "");
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case CB_GETCOUNT:
            return st->entries.count();
        case CB_GETLBTEXT:
            return copyText(st->entries, static_cast<int>(wParam), lParam, CB_ERR);
        case CB_GETLBTEXTLEN:
            return copyText(st->entries, static_cast<int>(wParam), 0, CB_ERR);
        case CB_SETCURSEL: {
            const int i = static_cast<int>(wParam);
            comboShow(hwnd, *st, i);
            // For -1 the box is cleared and the result is still CB_ERR, so that value does not by
            // itself mean that nothing changed.
            return st->entries.valid(i) ? i : CB_ERR;
        }
        case CB_GETCURSEL:
            return st->cur;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            const int i =
                findItem(st->entries.texts, static_cast<int>(wParam),
                         reinterpret_cast<const char*>(lParam), msg == CB_FINDSTRINGEXACT);
            if (i < 0)
                return CB_ERR;
            // CB_SELECTSTRING matches in the same way as CB_FINDSTRING and then shows the entry
            // found; without a match the box is left as it was.
            if (msg == CB_SELECTSTRING)
                comboShow(hwnd, *st, i);
            return i;
        }
        case CB_GETITEMDATA:
            return st->entries.valid(static_cast<int>(wParam)) ? st->entries.data[wParam] : CB_ERR;
        case CB_SETITEMDATA:
            if (!st->entries.valid(static_cast<int>(wParam)))
                return CB_ERR;
            st->entries.data[wParam] = lParam;
            return 0;
        case CB_LIMITTEXT:
            // Text already in the box is not cut; the limit is applied the next time the user
            // edits it.
            st->limit = static_cast<UINT>(wParam);
            return TRUE;
        case CB_GETEDITSEL:
            // Either pointer may be null. The packed result holds 16 bits for each end, so texts
            // beyond 65535 bytes need the pointers.
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(st->selStart);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(st->selEnd);
            return static_cast<LRESULT>(
                MAKELONG(static_cast<WORD>(st->selStart), static_cast<WORD>(st->selEnd)));
        case CB_SETEDITSEL: {
            if (dropDownList(hwnd))
                return CB_ERR;
            const int n = static_cast<int>(textOf(hwnd).size());
            const int a = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            const int b = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            // A negative position means the end of the text, and larger ones are cut to it. For a
            // text of 5 bytes, 0 and -1 select 0 to 5, and 2 and 9 select 2 to 5.
            st->selStart = a < 0 ? n : std::min(a, n);
            st->selEnd = b < 0 ? n : std::min(b, n);
            return TRUE;
        }
        case CB_SHOWDROPDOWN:
            // Repeating the present state sends no second notification, so drop-down and close-up
            // come in pairs.
            if ((wParam != 0) != st->dropped) {
                st->dropped = wParam != 0;
                notifyCommand(hwnd, st->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
            }
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return st->dropped;
        case CB_USERSELECT: {
            // The user opens the list, clicks the entry and the list closes.
            const int i = static_cast<int>(wParam);
            if (!st->entries.valid(i))
                return CB_ERR;
            ::SetFocus(hwnd);
            if (!st->dropped) {
                st->dropped = true;
                notifyCommand(hwnd, CBN_DROPDOWN);
            }
            // Compared before comboShow overwrites cur. Picking the entry that is already current
            // still opens and closes the list but sends no CBN_SELCHANGE.
            const bool changed = st->cur != i;
            comboShow(hwnd, *st, i);
            if (changed)
                notifyCommand(hwnd, CBN_SELCHANGE);
            // The flag is cleared before CBN_CLOSEUP, so a handler that asks for the dropped state
            // gets the closed one.
            st->dropped = false;
            notifyCommand(hwnd, CBN_CLOSEUP);
            notifyCommand(hwnd, CBN_SELENDOK);
            return i;
        }
        case WM_CHAR: {
            if (dropDownList(hwnd)) {
                // Typing a letter picks the next entry that begins with it.
                const char prefix[2] = {static_cast<char>(wParam), 0};
                const int i = findItem(st->entries.texts, st->cur, prefix, false);
                // When the search comes back to the current entry, nothing is shown again and no
                // change is reported.
                if (i >= 0 && i != st->cur) {
                    comboShow(hwnd, *st, i);
                    notifyCommand(hwnd, CBN_SELCHANGE);
                }
                return 0;
            }
            std::string t = textOf(hwnd);
            // The stored ends may be reversed by CB_SETEDITSEL, or lie past the end after the text
            // was replaced, so they are ordered and clamped here. After CB_RESETCONTENT, for
            // instance, an old selection of 0 to 5 becomes 0 to 0; without this, erase and replace
            // could throw.
            const int a =
                std::clamp(std::min(st->selStart, st->selEnd), 0, static_cast<int>(t.size()));
            const int b =
                std::clamp(std::max(st->selStart, st->selEnd), 0, static_cast<int>(t.size()));
            if (wParam == VK_BACK) {
                if (a == b && a > 0)
                    t.erase(static_cast<size_t>(a) - 1, 1);
                else
                    t.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
            } else if (wParam >= 0x20) {
                // The character replaces the selection, or is inserted when it is empty. In "abcd"
                // with 1 to 3 selected, typing x gives "axd". Control characters other than
                // backspace are dropped below.
                t.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), 1,
                          static_cast<char>(wParam));
            } else {
                return 0;
            }
            comboTyped(hwnd, *st, t);
            return 0;
        }
        case WM_SETFOCUS:
            notifyCommand(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus closes an open list first, so the owner gets CBN_CLOSEUP before
            // CBN_KILLFOCUS.
            if (st->dropped) {
                st->dropped = false;
                notifyCommand(hwnd, CBN_CLOSEUP);
            }
            notifyCommand(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        case WM_PAINT:
            paintTextBox(hwnd, textOf(hwnd), false, 0, st->font);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vplat::mfc::ctl
