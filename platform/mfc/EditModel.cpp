// Edit controls, single and multi-line, and the rich edit control, which
// here keeps text only.
#include <algorithm>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/win32/Gbk.h"

namespace vplat::mfc::ctl {

namespace {

// Runs the plain and the rich edit box through one handler, editMessage, which keeps an EditState
// for its window. Messages that commonMessage handles end there; the rest work on the text from
// textOf and on that state. Typing, deleting and EM_REPLACESEL meet in replaceSelection, which
// stores the new text, moves the caret and tells the parent through changed. Positions are byte
// offsets into the text, so stepping and cutting must keep a double-byte character whole. The line
// messages work out the line starts from the text anew, so there is no line table to keep in step.
constexpr UINT kDefaultLimit = 32767;

// The text itself is not held here; textOf fetches it when needed. Both anchor and caret are byte
// offsets, and either may be the larger, so readers go through selMin and selMax.
struct EditState : ControlState {
    int anchor = 0;  // the selection runs from anchor to caret
    int caret = 0;
    // Counted in bytes, and applied to typed and replaced text but not to text set through
    // WM_SETTEXT.
    UINT limit = kDefaultLimit;
    bool modified = false;
    char passwordChar = 0;
    // First byte of a double-byte character whose second byte has not come yet; zero when none is
    // waiting.
    unsigned char pendingLead = 0;
    bool rich = false;
    // Read by changed for rich controls alone; it starts at zero, so a new rich edit reports no
    // changes until EM_SETEVENTMASK.
    DWORD eventMask = 0;
};

// Read from the window at each use and not cached, so a style changed by EM_SETREADONLY counts
// from the next message on.
DWORD styleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

bool multiLine(HWND h) {
    return (styleOf(h) & ES_MULTILINE) != 0;
}

int selMin(const EditState& st) {
    return std::min(st.anchor, st.caret);
}
int selMax(const EditState& st) {
    return std::max(st.anchor, st.caret);
}

// Rich edit controls tell their parent of changes only when asked to.
void changed(HWND h, const EditState& st) {
    // A plain edit reports both EN_UPDATE and EN_CHANGE; a rich one reports each only when its own
    // mask bit is set.
    if (st.rich && !(st.eventMask & ENM_UPDATE) && !(st.eventMask & ENM_CHANGE))
        return;
    if (!st.rich || (st.eventMask & ENM_UPDATE))
        notifyCommand(h, EN_UPDATE);
    if (!st.rich || (st.eventMask & ENM_CHANGE))
        notifyCommand(h, EN_CHANGE);
}

// The start of the character before pos (double-byte characters whole).
int prevChar(const std::string& s, int pos) {
    int last = 0;
    for (int i = 0; i < pos;) {
        last = i;
        i += (vplat::isGbkLeadByte(static_cast<unsigned char>(s[static_cast<size_t>(i)])) &&
              i + 1 < static_cast<int>(s.size()))
                 ? 2
                 : 1;
    }
    // A "\r\n" pair counts as one character, so Backspace and Left never stop between its two
    // bytes.
    if (pos >= 2 && s[static_cast<size_t>(pos) - 2] == '\r' &&
        s[static_cast<size_t>(pos) - 1] == '\n')
        return pos - 2;
    return last;
}

// Expects pos at a character's first byte. "\r\n" is stepped over as a pair, and the result is
// held to the text's length, so a lead byte that ends the text moves by one and not past the end.
int nextChar(const std::string& s, int pos) {
    const int n = static_cast<int>(s.size());
    if (pos >= n)
        return n;
    if (s[static_cast<size_t>(pos)] == '\r' && pos + 1 < n &&
        s[static_cast<size_t>(pos) + 1] == '\n')
        return pos + 2;
    return std::min(
        n,
        pos + (vplat::isGbkLeadByte(static_cast<unsigned char>(s[static_cast<size_t>(pos)])) ? 2
                                                                                             : 1));
}

// Replaces the selection; text typed or replaced is held to the limit.
void replaceSelection(HWND h, EditState& st, std::string text, bool held) {
    std::string cur = textOf(h);
    // Offsets kept from an earlier text are clamped, so that the replace below stays within the
    // present one.
    const int s = std::clamp(selMin(st), 0, static_cast<int>(cur.size()));
    const int e = std::clamp(selMax(st), 0, static_cast<int>(cur.size()));
    const DWORD style = styleOf(h);
    for (size_t i = 0; i < text.size(); ++i) {
        // The second byte of a double-byte character can have the value of an ASCII letter, so
        // both bytes are skipped and the case change cannot alter the character.
        if (vplat::isGbkLeadByte(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        if ((style & ES_UPPERCASE) && text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
        if ((style & ES_LOWERCASE) && text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
    if (!multiLine(h)) {
        // One line only: the text stops at its first line break.
        const size_t br = text.find_first_of("\r\n");
        if (br != std::string::npos)
            text.resize(br);
    }
    bool cut = false;
    if (held) {
        // Room is what the limit leaves after the bytes that stay. With a limit of 10, 8 bytes of
        // text and 3 selected, 5 stay and 5 may come in. The comparison keeps the unsigned
        // subtraction from wrapping when the kept text is already over the limit.
        const size_t keep = cur.size() - static_cast<size_t>(e - s);
        const size_t room = st.limit > keep ? st.limit - keep : 0;
        if (text.size() > room) {
            text.resize(vplat::gbkSafeCut(text, room));
            cut = true;
        }
    }
    // Nothing to insert and nothing to remove: the text and the modified flag stay as they are,
    // but the parent still hears when the limit swallowed the input.
    if (text.empty() && s == e) {
        if (cut)
            notifyCommand(h, EN_MAXTEXT);
        return;
    }
    cur.replace(static_cast<size_t>(s), static_cast<size_t>(e - s), text);
    setTextRaw(h, cur);
    // Text, caret and modified flag are all in place before changed runs, so a parent that queries
    // the control from its handler gets the new values.
    st.anchor = st.caret = s + static_cast<int>(text.size());
    st.modified = true;
    ::InvalidateRect(h, nullptr, TRUE);
    changed(h, st);
    if (cut)
        notifyCommand(h, EN_MAXTEXT);
}

// Line starts of the text (lines end with "\r\n" or "\n").
std::vector<int> lineStarts(const std::string& s) {
    std::vector<int> starts{0};
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n')
            starts.push_back(static_cast<int>(i + 1));
    return starts;
}

// Counts the bytes without the line break. For "ab\r\ncd" from 0, the '\n' is at 3, the '\r'
// before it is dropped, and the length is 2.
int lineLength(const std::string& s, int start) {
    size_t end = s.find('\n', static_cast<size_t>(start));
    if (end == std::string::npos)
        end = s.size();
    if (end > static_cast<size_t>(start) && s[end - 1] == '\r')
        --end;
    return static_cast<int>(end) - start;
}

int lineOf(const std::vector<int>& starts, int pos) {
    const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    return static_cast<int>(it - starts.begin()) - 1;
}

// A start of -1 drops the selection at the caret and ignores end; a lower start, and a negative or
// too large end, mean the end of the text. On 5 bytes, (0, -1) selects everything, while (-2, 3)
// gives anchor 5 and caret 3, which selMin and selMax read as 3 to 5.
void setSelection(HWND h, EditState& st, int start, int end) {
    const int n = static_cast<int>(textOf(h).size());
    if (start == -1) {
        st.anchor = st.caret;
        return;
    }
    if (start < 0)
        start = n;
    if (end < 0 || end > n)
        end = n;
    st.anchor = std::min(start, n);
    st.caret = end;
    ::InvalidateRect(h, nullptr, TRUE);
}

LRESULT editMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool rich) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<EditState>(hwnd);
    // Windows can send messages before WM_NCCREATE, when there is no state yet. They take the
    // default path, and the cases below may use st without a check, except WM_NCCREATE, which
    // makes it.
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: {
            auto s = std::make_unique<EditState>();
            s->rich = rich;
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs && (cs->style & ES_PASSWORD))
                s->passwordChar = '*';
            putState(hwnd, std::move(s));
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_SETTEXT: {
            // The default procedure takes the text first; the old offsets mean nothing in the new
            // text, so the selection goes back to 0 before the parent is told.
            const LRESULT r = ::DefWindowProcA(hwnd, msg, wParam, lParam);
            st->anchor = st->caret = 0;
            st->modified = false;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            // The platform does not tell of a multi-line edit's text set
            // through WM_SETTEXT.
            if (!multiLine(hwnd) || rich)
                changed(hwnd, *st);
            return r;
        }
        case WM_CHAR: {
            const auto ch = static_cast<unsigned char>(wParam);
            if (styleOf(hwnd) & ES_READONLY)
                return 0;
            // A double-byte character arrives as two WM_CHAR messages. This test comes before the
            // others because the second byte may look like an ordinary character: 0xD6 is stored,
            // then 0xD0 joins it and both go in as one pair, which the limit keeps or refuses
            // together.
            if (st->pendingLead) {
                const char pair[3] = {static_cast<char>(st->pendingLead), static_cast<char>(ch), 0};
                st->pendingLead = 0;
                replaceSelection(hwnd, *st, pair, true);
                return 0;
            }
            if (ch == VK_BACK) {
                // With nothing selected, the anchor moves back over one character, and the same
                // call then deletes either that or the user's selection.
                if (st->anchor == st->caret && st->caret > 0)
                    st->anchor = prevChar(textOf(hwnd), st->caret);
                replaceSelection(hwnd, *st, "", false);
                return 0;
            }
            if (ch == '\r') {
                if (multiLine(hwnd))
                    replaceSelection(hwnd, *st, "\r\n", true);
                return 0;
            }
            // Other control characters, such as Tab and Escape, leave no byte in the text.
            if (ch < 0x20)
                return 0;
            // Tested before the lead byte below, so a number field never starts a double-byte
            // character.
            if ((styleOf(hwnd) & ES_NUMBER) && (ch < '0' || ch > '9'))
                return 0;  // refused, as the platform refuses it
            if (vplat::isGbkLeadByte(ch)) {
                st->pendingLead = ch;
                return 0;
            }
            replaceSelection(hwnd, *st, std::string(1, static_cast<char>(ch)), true);
            return 0;
        }
        // Characters come as WM_CHAR; only editing and movement keys act here. A movement sets
        // anchor and caret together and so drops the selection.
        case WM_KEYDOWN: {
            const std::string text = textOf(hwnd);
            switch (wParam) {
                case VK_DELETE:
                    if (styleOf(hwnd) & ES_READONLY)
                        return 0;
                    // Selects the character after the caret. At the end of the text nextChar
                    // returns the same place, and replaceSelection then finds nothing to do.
                    if (st->anchor == st->caret)
                        st->caret = nextChar(text, st->caret);
                    replaceSelection(hwnd, *st, "", false);
                    return 0;
                case VK_LEFT:
                    st->anchor = st->caret = prevChar(text, st->caret);
                    return 0;
                case VK_RIGHT:
                    st->anchor = st->caret = nextChar(text, st->caret);
                    return 0;
                case VK_HOME:
                    st->anchor = st->caret = 0;
                    return 0;
                case VK_END:
                    st->anchor = st->caret = static_cast<int>(text.size());
                    return 0;
                default:
                    return 0;
            }
        }
        case WM_LBUTTONDOWN:
            ::SetFocus(hwnd);
            return 0;
        case WM_SETFOCUS:
            ::InvalidateRect(hwnd, nullptr, TRUE);
            notifyCommand(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            ::InvalidateRect(hwnd, nullptr, TRUE);
            notifyCommand(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE:
            // With ES_WANTRETURN a multi-line edit claims all keys, so Enter makes a new line
            // instead of pressing the dialog's default button.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   (multiLine(hwnd) && (styleOf(hwnd) & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
        case EM_GETSEL: {
            const int a = selMin(*st), b = selMax(*st);
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
            // The packed result has 16 bits for each end, so larger offsets show as 65535; an end
            // at 70000 comes back whole only through the pointers.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(a, 0xFFFF)),
                                                 static_cast<WORD>(std::min(b, 0xFFFF))));
        }
        case EM_SETSEL:
            setSelection(hwnd, *st, static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case EM_EXGETSEL: {
            auto* r = reinterpret_cast<CHARRANGE*>(lParam);
            if (r)
                *r = CHARRANGE{selMin(*st), selMax(*st)};
            return 0;
        }
        case EM_EXSETSEL: {
            auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
            if (r)
                setSelection(hwnd, *st, r->cpMin, r->cpMax);
            return selMax(*st);
        }
        case EM_REPLACESEL:
            // Works on a read-only control too, unlike typing; a null text deletes the selection.
            replaceSelection(hwnd, *st, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
            return 0;
        case EM_LIMITTEXT:
            // Zero asks for the largest limit, which depends on the style. Text already longer
            // stays; the limit counts when text is next put in.
            st->limit =
                wParam ? static_cast<UINT>(wParam) : (multiLine(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
            return 0;
        case EM_EXLIMITTEXT:
            // The rich edit's message carries the limit in lParam, and zero restores the default
            // instead of lifting the limit.
            st->limit = lParam ? static_cast<UINT>(lParam) : kDefaultLimit;
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(st->limit);
        case EM_SETREADONLY: {
            DWORD s = styleOf(hwnd);
            // Kept in the window style and not in EditState, because the typing code tests the
            // style.
            s = wParam ? (s | ES_READONLY) : (s & ~static_cast<DWORD>(ES_READONLY));
            ::SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(s));
            return TRUE;
        }
        case EM_GETMODIFY:
            return st->modified;
        case EM_SETMODIFY:
            st->modified = wParam != 0;
            return 0;
        case EM_GETLINECOUNT:
            return multiLine(hwnd) ? static_cast<LRESULT>(lineStarts(textOf(hwnd)).size()) : 1;
        case EM_LINEINDEX: {
            const auto starts = lineStarts(textOf(hwnd));
            int line = static_cast<int>(wParam);
            // A line of -1 stands for the caret's line; a line that does not exist gives -1.
            if (line == -1)
                line = lineOf(starts, st->caret);
            return line >= 0 && line < static_cast<int>(starts.size())
                       ? starts[static_cast<size_t>(line)]
                       : -1;
        }
        case EM_LINEFROMCHAR: {
            const auto starts = lineStarts(textOf(hwnd));
            const int pos = static_cast<int>(wParam) == -1 ? st->caret : static_cast<int>(wParam);
            return lineOf(starts, pos);
        }
        case EM_LINELENGTH: {
            const std::string text = textOf(hwnd);
            const auto starts = lineStarts(text);
            const int pos = static_cast<int>(wParam) == -1 ? st->caret : static_cast<int>(wParam);
            return lineLength(text, starts[static_cast<size_t>(lineOf(starts, pos))]);
        }
        case EM_GETLINE: {
            const std::string text = textOf(hwnd);
            const auto starts = lineStarts(text);
            const int line = static_cast<int>(wParam);
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || line < 0 || line >= static_cast<int>(starts.size()))
                return 0;
            // The caller puts the buffer's size in its first WORD, so it must be read before the
            // copy overwrites it. No ending zero is written; the caller goes by the returned
            // count.
            const int size = *reinterpret_cast<const WORD*>(buffer);
            const int start = starts[static_cast<size_t>(line)];
            const int n = std::min(size, lineLength(text, start));
            std::copy_n(text.data() + start, n, buffer);
            return n;
        }
        case EM_GETTEXTRANGE: {
            auto* r = reinterpret_cast<TEXTRANGEA*>(lParam);
            const std::string text = textOf(hwnd);
            if (!r || !r->lpstrText)
                return 0;
            // A negative cpMax means the end of the text, and the end is never before the start,
            // so the length cannot be negative. On 5 bytes, 2 and -1 copy 3 bytes. The buffer
            // needs one more byte for the ending zero.
            const int a =
                std::clamp(static_cast<int>(r->chrg.cpMin), 0, static_cast<int>(text.size()));
            const int b = r->chrg.cpMax < 0 ? static_cast<int>(text.size())
                                            : std::clamp(static_cast<int>(r->chrg.cpMax), a,
                                                         static_cast<int>(text.size()));
            std::copy(text.begin() + a, text.begin() + b, r->lpstrText);
            r->lpstrText[b - a] = 0;
            return b - a;
        }
        case EM_SETPASSWORDCHAR:
            st->passwordChar = static_cast<char>(wParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR:
            // The cast keeps a mask character of 0x80 or above from coming back as a negative
            // number.
            return static_cast<unsigned char>(st->passwordChar);
        case EM_SETEVENTMASK: {
            // The old mask is returned so that the caller can silence the control for a while and
            // then put the mask back.
            const DWORD old = st->eventMask;
            st->eventMask = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(old);
        }
        case EM_GETEVENTMASK:
            return static_cast<LRESULT>(st->eventMask);
        case EM_SETBKGNDCOLOR:
        case EM_SETCHARFORMAT:
            return 1;
        // replaceSelection keeps no earlier text, so there is nothing to undo.
        case EM_CANUNDO:
        case EM_UNDO:
        case EM_SCROLLCARET:
        case EM_EMPTYUNDOBUFFER:
            return 0;
        case WM_PAINT:
            // The mask character goes to the painting alone; the stored text stays as typed.
            paintTextBox(hwnd, textOf(hwnd), multiLine(hwnd), st->passwordChar, st->font);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return editMessage(hwnd, msg, wParam, lParam, false);
}

LRESULT richEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return editMessage(hwnd, msg, wParam, lParam, true);
}

}  // namespace vplat::mfc::ctl
