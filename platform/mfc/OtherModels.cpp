// Tab control, progress bar, date and time picker and tool tips.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Gbk.h"

namespace vplat::mfc::ctl {

namespace {

DWORD styleOf(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

void copyOut(const std::string& s, LPSTR buffer, int size) {
    // The size is tested while still signed: a negative one cast to size_t would become a huge
    // length. Zero or less writes nothing, not even a terminator.
    if (size > 0)
        vplat::gbkCopyCut(s, buffer, static_cast<size_t>(size));
}

// --- Tab control ---

struct Tab {
    std::string text;
    LPARAM data = 0;
    int image = -1;
};

// Tabs run from left to right in the order of the vector. cur is an index into it, or -1 for no
// current tab, so insertions and deletions have to move it along.
struct TabState : ControlState {
    std::vector<Tab> tabs;
    int cur = -1;
};

constexpr int kTabHeight = 20;

// Finds a tab's place by adding up the widths of the tabs before it. Painting and mouse hits both
// use it, so what is drawn and what is clicked agree. Without a context, texts of 5 and 3 bytes
// make tabs 42 and 30 wide, at 2 to 44 and 44 to 74. An index outside the vector gives an empty
// rectangle.
RECT tabRect(HWND h, const TabState& st, int index) {
    HDC dc = ::GetDC(h);
    HGDIOBJ old = dc && st.font ? ::SelectObject(dc, st.font) : nullptr;
    int x = 2;
    RECT r{0, 0, 0, 0};
    for (int i = 0; i < static_cast<int>(st.tabs.size()); ++i) {
        // Without a context the width follows the text's length.
        const int w = (dc ? textWidth(dc, st.tabs[static_cast<size_t>(i)].text)
                          : 6 * static_cast<int>(st.tabs[static_cast<size_t>(i)].text.size())) +
                      12;
        if (i == index) {
            r = RECT{x, 2, x + w, kTabHeight};
            break;
        }
        x += w;
    }
    if (dc) {
        if (old)
            ::SelectObject(dc, old);
        ::ReleaseDC(h, dc);
    }
    return r;
}

LRESULT tabNotify(HWND h, UINT code) {
    NMHDR hdr{};
    return notifyParent(h, code, &hdr);
}

}  // namespace

LRESULT tabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<TabState>(hwnd);
    // A window can get messages before WM_NCCREATE, WM_GETMINMAXINFO for one, when no state is
    // attached yet. This check lets the other cases use st without testing it.
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    // Counted before the switch, so in TCM_INSERTITEMA it is still the number of tabs before the
    // insertion.
    const int count = st ? static_cast<int>(st->tabs.size()) : 0;
    switch (msg) {
        case WM_NCCREATE:
            // st stays null for the rest of this call although the state now exists.
            putState(hwnd, std::make_unique<TabState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case TCM_INSERTITEMA: {
            const auto* in = reinterpret_cast<const TCITEMA*>(lParam);
            if (!in)
                return -1;
            // Members the mask does not name may be uninitialised in the caller's structure, so
            // they keep Tab's defaults.
            Tab t;
            if ((in->mask & TCIF_TEXT) && in->pszText)
                t.text = in->pszText;
            if (in->mask & TCIF_PARAM)
                t.data = in->lParam;
            if (in->mask & TCIF_IMAGE)
                t.image = in->iImage;
            // A position past the end appends: with 3 tabs, 99 becomes 3. The answer is the index
            // really used.
            const int at = std::clamp(static_cast<int>(wParam), 0, count);
            st->tabs.insert(st->tabs.begin() + at, t);
            // The first tab becomes the current one.
            if (st->cur < 0)
                st->cur = 0;
            else if (st->cur >= at && count > 0)
                ++st->cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return at;
        }
        case TCM_DELETEITEM: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= count)
                return FALSE;
            st->tabs.erase(st->tabs.begin() + i);
            // Removing the current tab leaves none current and sends no notification. Removing one
            // before it moves the index: with cur 3, deleting tab 1 makes it 2, still the same
            // tab.
            if (st->cur == i)
                st->cur = -1;
            else if (st->cur > i)
                --st->cur;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            st->tabs.clear();
            st->cur = -1;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMCOUNT:
            return count;
        case TCM_GETITEMA:
        case TCM_SETITEMA: {
            const int i = static_cast<int>(wParam);
            auto* item = reinterpret_cast<TCITEMA*>(lParam);
            if (!item || i < 0 || i >= count)
                return FALSE;
            Tab& t = st->tabs[static_cast<size_t>(i)];
            if (msg == TCM_SETITEMA) {
                if ((item->mask & TCIF_TEXT) && item->pszText)
                    t.text = item->pszText;
                if (item->mask & TCIF_PARAM)
                    t.data = item->lParam;
                if (item->mask & TCIF_IMAGE)
                    t.image = item->iImage;
                ::InvalidateRect(hwnd, nullptr, TRUE);
                return TRUE;
            }
            if (item->mask & TCIF_TEXT)
                copyOut(t.text, item->pszText, item->cchTextMax);
            if (item->mask & TCIF_PARAM)
                item->lParam = t.data;
            if (item->mask & TCIF_IMAGE)
                item->iImage = t.image;
            return TRUE;
        }
        case TCM_GETCURSEL:
            return st->cur;
        // Returns the tab that was current, or -1 for a bad index, which leaves the selection
        // alone. Unlike a click, this sends no notification.
        case TCM_SETCURSEL: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= count)
                return -1;
            const int old = st->cur;
            st->cur = i;
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case TCM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!r || i < 0 || i >= count)
                return FALSE;
            *r = tabRect(hwnd, *st, i);
            return TRUE;
        }
        // Converts in place: a non-zero wParam turns a display area into the window rectangle
        // around it, zero does the reverse. A window of 0, 0, 200, 100 gives the display area 4,
        // 24, 196, 96, and the other branch gives the window back.
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            // The display area lies below the tabs, inside the frame.
            if (wParam) {
                r->left -= 4;
                r->right += 4;
                r->top -= kTabHeight + 4;
                r->bottom += 4;
            } else {
                r->left += 4;
                r->right -= 4;
                r->top += kTabHeight + 4;
                r->bottom -= 4;
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // The casts through SHORT keep coordinates left of or above the window negative.
            const POINT pt{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                           static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
            for (int i = 0; i < count; ++i) {
                const RECT r = tabRect(hwnd, *st, i);
                if (!::PtInRect(&r, pt))
                    continue;
                // TCN_SELCHANGING goes out while cur is still the old tab, and a non-zero answer
                // keeps it. TCN_SELCHANGE follows the change, so a parent that sends TCM_GETCURSEL
                // gets the old tab during the first and the new one during the second. Clicking
                // the current tab sends neither.
                if (i != st->cur && !tabNotify(hwnd, TCN_SELCHANGING)) {
                    st->cur = i;
                    ::InvalidateRect(hwnd, nullptr, TRUE);
                    tabNotify(hwnd, TCN_SELCHANGE);
                }
                break;
            }
            return 0;
        }
        case WM_PAINT: {
            ControlPainter p(hwnd, 0, st->font);
            if (!p.dc())
                return 0;
            const RECT& c = p.client();
            frame(p.dc(), RECT{0, kTabHeight, c.right, c.bottom}, kShadowColour);
            for (int i = 0; i < count; ++i) {
                RECT r = tabRect(hwnd, *st, i);
                // The current tab reaches up to the window's edge, and its text rises with it
                // because it is placed from r.top.
                if (i == st->cur)
                    r.top -= 2;
                frame(p.dc(), r, i == st->cur ? kTextColour : kShadowColour);
                textLine(p.dc(), r.left + 6, r.top + 3, st->tabs[static_cast<size_t>(i)].text,
                         p.textColour());
            }
            return 0;
        }
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

namespace {

struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

}  // namespace

LRESULT progressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ProgressState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    // Changes of position go through here and answer with the one before, which the PBM_ messages
    // return. std::clamp needs an upper bound not below the lower, so a reversed range pins the
    // position at low.
    const auto setPos = [&](int p) {
        const int old = st->pos;
        st->pos = std::clamp(p, st->low, std::max(st->low, st->high));
        if (st->pos != old)
            ::InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    };
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<ProgressState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            // Packed before the limits are overwritten. Each is cut to 16 bits, so wider limits
            // set by PBM_SETRANGE32 do not come back whole.
            const LRESULT old = static_cast<LRESULT>(
                MAKELONG(static_cast<WORD>(st->low), static_cast<WORD>(st->high)));
            if (msg == PBM_SETRANGE) {
                st->low = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
                st->high = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
            } else {
                st->low = static_cast<int>(wParam);
                st->high = static_cast<int>(lParam);
            }
            // The old position may lie outside the new range: 80 becomes 50 when the range shrinks
            // to 0 to 50.
            setPos(st->pos);
            return old;
        }
        case PBM_GETRANGE: {
            if (auto* r = reinterpret_cast<PBRANGE*>(lParam))
                *r = PBRANGE{st->low, st->high};
            return wParam ? st->low : st->high;
        }
        case PBM_SETPOS:
            return setPos(static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return setPos(st->pos + static_cast<int>(wParam));
        case PBM_SETSTEP: {
            const int old = st->step;
            st->step = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            // Past the end the bar starts again from the beginning.
            int p = st->pos + st->step;
            // With a range of 0 to 100, position 95 and step 10 give 105, which becomes 5. Landing
            // exactly on 100 stays there, so a full bar can be seen.
            if (p > st->high)
                p = st->low + (p - st->high);
            return setPos(p);
        }
        case PBM_GETPOS:
            return st->pos;
        case WM_PAINT: {
            ControlPainter p(hwnd, 0, st->font);
            if (!p.dc())
                return 0;
            const RECT& c = p.client();
            frame(p.dc(), c, kShadowColour);
            // At least 1, as an empty range would divide by zero. The two pixels taken off the
            // width are the frame's: a client 202 wide at 25 of 0 to 100 gets a bar of 200 * 25 /
            // 100 = 50.
            const int span = std::max(1, st->high - st->low);
            const int w = (c.right - 2) * (st->pos - st->low) / span;
            if (w > 0)
                fillSolid(p.dc(), RECT{1, 1, 1 + w, c.bottom - 1}, kHighlightColour);
            return 0;
        }
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

namespace {

// With valid false the picker shows no date, while value still holds the last one. A limit counts
// only while its has flag is set.
struct DateTimeState : ControlState {
    SYSTEMTIME value{};
    bool valid = true;
    bool hasMin = false, hasMax = false;
    SYSTEMTIME minValue{}, maxValue{};
    std::string format;
};

// One number that sorts like the date and time. Each factor exceeds the greatest value of the part
// added after it (13 for months up to 12, 32 for days up to 31), so no part spills into the next.
// Up to the day, 31 January 2024 gives 842047 and 1 February 842049. Weekday and milliseconds do
// not count.
int64_t key(const SYSTEMTIME& t) {
    return ((((static_cast<int64_t>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 +
            t.wMinute) *
               60 +
           t.wSecond;
}

// The control's text: the date, or the time for a time picker.
void showValue(HWND h, const DateTimeState& st) {
    char buf[64];
    // An empty text stands for no date. DTS_TIMEFORMAT has more than one bit and shares one with
    // DTS_UPDOWN, so the whole mask is compared; a test for any bit would take a date picker with
    // an up-down for a time picker.
    if (!st.valid) {
        buf[0] = 0;
    } else if ((styleOf(h) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", st.value.wHour, st.value.wMinute,
                      st.value.wSecond);
    } else {
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", st.value.wYear, st.value.wMonth,
                      st.value.wDay);
    }
    setTextRaw(h, buf);
    ::InvalidateRect(h, nullptr, TRUE);
}

// After creation, new values from the messages and from a changed range pass through here. Returns
// false and changes nothing when the style does not allow an empty picker, or when t is null or
// has a month or day out of bounds.
bool setValue(HWND h, DateTimeState& st, WPARAM flag, const SYSTEMTIME* t) {
    if (flag == GDT_NONE) {
        if (!(styleOf(h) & DTS_SHOWNONE))
            return false;
        st.valid = false;
    } else {
        if (!t || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 || t->wDay > 31)
            return false;
        // Works on a copy, since t may be st's own value, as in DTM_SETRANGE. The maximum is
        // applied last and so wins over a minimum above it. A clamped value takes the limit's time
        // of day too.
        SYSTEMTIME v = *t;
        if (st.hasMin && key(v) < key(st.minValue))
            v = st.minValue;
        if (st.hasMax && key(v) > key(st.maxValue))
            v = st.maxValue;
        st.value = v;
        st.valid = true;
    }
    showValue(h, st);
    return true;
}

}  // namespace

LRESULT dateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<DateTimeState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: {
            auto s = std::make_unique<DateTimeState>();
            ::GetLocalTime(&s->value);
            putState(hwnd, std::move(s));
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_CREATE:
            showValue(hwnd, *st);
            return 0;
        case DTM_GETSYSTEMTIME:
            // Without a date the caller's structure is left untouched, so the return value has to
            // be checked first.
            if (!st->valid)
                return GDT_NONE;
            if (auto* out = reinterpret_cast<SYSTEMTIME*>(lParam))
                *out = st->value;
            return GDT_VALID;
        case DTM_SETSYSTEMTIME:
            return setValue(hwnd, *st, wParam, reinterpret_cast<const SYSTEMTIME*>(lParam));
        // The same change as DTM_SETSYSTEMTIME, but the parent is told, and only when the value
        // was accepted. After GDT_NONE the structure still carries the last date, so dwFlags
        // decides whether it counts.
        case DTM_USERSET: {
            if (!setValue(hwnd, *st, wParam, reinterpret_cast<const SYSTEMTIME*>(lParam)))
                return FALSE;
            NMDATETIMECHANGE nm{};
            nm.dwFlags = st->valid ? GDT_VALID : GDT_NONE;
            nm.st = st->value;
            notifyParent(hwnd, DTN_DATETIMECHANGE, &nm.nmhdr);
            return TRUE;
        }
        case DTM_SETRANGE: {
            const auto* r = reinterpret_cast<const SYSTEMTIME*>(lParam);
            // A limit missing from wParam is dropped, not kept, so each call replaces the whole
            // range. lParam is an array of two with the minimum first, even when just the maximum
            // is used.
            st->hasMin = (wParam & GDTR_MIN) && r;
            st->hasMax = (wParam & GDTR_MAX) && r;
            if (st->hasMin)
                st->minValue = r[0];
            if (st->hasMax)
                st->maxValue = r[1];
            // Brings the present value inside the new range without telling the parent.
            if (st->valid)
                setValue(hwnd, *st, GDT_VALID, &st->value);
            return TRUE;
        }
        case DTM_GETRANGE: {
            auto* r = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (r) {
                r[0] = st->hasMin ? st->minValue : SYSTEMTIME{};
                r[1] = st->hasMax ? st->maxValue : SYSTEMTIME{};
            }
            return (st->hasMin ? GDTR_MIN : 0) | (st->hasMax ? GDTR_MAX : 0);
        }
        case DTM_SETFORMATA:
            st->format = lParam ? reinterpret_cast<const char*>(lParam) : "";
            return TRUE;
        case WM_PAINT:
            paintTextBox(hwnd, textOf(hwnd), false, 0, st->font);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

namespace {

// The pair of hwnd and id identifies a tool. With TTF_IDISHWND the id is itself a window handle
// and that whole window is the tool; otherwise rect is an area in hwnd's client coordinates.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::string text;
};

// current is an index into tools, or -1, and has to follow erasures. It stays set when the tip is
// hidden, which keeps the tip from coming back while the pointer rests on the same tool.
struct ToolTipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    int current = -1;  // the tool under the pointer
    int initialMs = 500;
    int popMs = 5000;
    int maxWidth = -1;
};

// The show timer runs from entering a tool until its tip appears, the pop timer from then until
// the tip goes away.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

int findTool(const ToolTipState& st, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < st.tools.size(); ++i)
        if (st.tools[i].hwnd == hwnd && st.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Both timers stop even when the tip is not up, since a pending show timer would still bring it
// up. TTN_POP names the current tool, so callers hide before they change current or erase the
// tool.
void hide(HWND h, ToolTipState& st) {
    ::KillTimer(h, kShowTimer);
    ::KillTimer(h, kPopTimer);
    if (::IsWindowVisible(h)) {
        ::ShowWindow(h, SW_HIDE);
        NMHDR hdr{h, st.current >= 0 ? st.tools[static_cast<size_t>(st.current)].id : 0, TTN_POP};
        if (HWND owner = ::GetWindow(h, GW_OWNER))
            ::SendMessageA(owner, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }
}

// The tool whose window (or rectangle in its window) holds the pointer.
int toolAt(const ToolTipState& st, const MSG& m) {
    const POINT pt{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(m.lParam))),
                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(m.lParam)))};
    // Where areas overlap, the tool that comes first in the vector wins.
    for (size_t i = 0; i < st.tools.size(); ++i) {
        const Tool& t = st.tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == m.hwnd)
                return static_cast<int>(i);
        } else if (t.hwnd == m.hwnd && ::PtInRect(&t.rect, pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

LRESULT toolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ToolTipState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    // Cast for every message but read just in the tool cases; TTM_RELAYEVENT, for one, passes a
    // MSG instead.
    const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
    switch (msg) {
        case WM_NCCREATE:
            putState(hwnd, std::make_unique<ToolTipState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case TTM_ADDTOOLA: {
            if (!ti)
                return FALSE;
            Tool t;
            t.flags = ti->uFlags;
            t.hwnd = ti->hwnd;
            t.id = ti->uId;
            t.rect = ti->rect;
            // A callback marker or a resource id is not a pointer to characters and must not be
            // read as one; the text stays empty.
            if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA) {
                if (IS_INTRESOURCE(ti->lpszText))
                    t.text.clear();
                else
                    t.text = ti->lpszText;
            }
            // Adding a known tool again replaces it in its place, so current keeps pointing to the
            // right entry.
            const int i = findTool(*st, t.hwnd, t.id);
            if (i >= 0)
                st->tools[static_cast<size_t>(i)] = t;
            else
                st->tools.push_back(t);
            return TRUE;
        }
        case TTM_DELTOOLA: {
            const int i = ti ? findTool(*st, ti->hwnd, ti->uId) : -1;
            if (i < 0)
                return 0;
            // Done before the erasure, as hide reads the current tool's id. With current 3,
            // deleting tool 1 makes it 2.
            if (i == st->current) {
                hide(hwnd, *st);
                st->current = -1;
            } else if (i < st->current) {
                --st->current;
            }
            st->tools.erase(st->tools.begin() + i);
            return 0;
        }
        case TTM_NEWTOOLRECTA: {
            const int i = ti ? findTool(*st, ti->hwnd, ti->uId) : -1;
            if (i >= 0)
                st->tools[static_cast<size_t>(i)].rect = ti->rect;
            return 0;
        }
        case TTM_UPDATETIPTEXTA: {
            const int i = ti ? findTool(*st, ti->hwnd, ti->uId) : -1;
            if (i >= 0) {
                st->tools[static_cast<size_t>(i)].text =
                    ti->lpszText && !IS_INTRESOURCE(ti->lpszText) ? ti->lpszText : "";
                // A tip on the screen shows its window text, so that has to change too; a hidden
                // one gets the new text from the show timer.
                if (i == st->current && ::IsWindowVisible(hwnd))
                    setTextRaw(hwnd, st->tools[static_cast<size_t>(i)].text);
            }
            return 0;
        }
        case TTM_GETTEXTA: {
            auto* out = reinterpret_cast<TOOLINFOA*>(lParam);
            const int i = out ? findTool(*st, out->hwnd, out->uId) : -1;
            if (i < 0 || !out->lpszText)
                return 0;
            const std::string& t = st->tools[static_cast<size_t>(i)].text;
            // The caller's buffer is taken to hold the platform's 80 bytes.
            copyOut(t, out->lpszText, wParam ? static_cast<int>(wParam) : 80);
            return static_cast<LRESULT>(std::strlen(out->lpszText));
        }
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(st->tools.size());
        case TTM_ACTIVATE:
            st->active = wParam != 0;
            if (!st->active)
                hide(hwnd, *st);
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            const int old = st->maxWidth;
            st->maxWidth = static_cast<int>(lParam);
            return old;
        }
        case TTM_SETDELAYTIME: {
            const int ms = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
            if (wParam == TTDT_INITIAL)
                st->initialMs = ms;
            else if (wParam == TTDT_AUTOPOP)
                st->popMs = ms;
            else if (wParam == TTDT_AUTOMATIC) {
                // A value of 500 gives 500 and 5000, the same as the starting delays.
                st->initialMs = ms;
                st->popMs = ms * 10;
            }
            return 0;
        }
        case TTM_POP:
            hide(hwnd, *st);
            return 0;
        case TTM_RELAYEVENT: {
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            if (!m || !st->active)
                return 0;
            // A button press ends the tip, but current stays, so moves within the same tool do not
            // start it again.
            if (m->message != WM_MOUSEMOVE) {
                if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN)
                    hide(hwnd, *st);
                return 0;
            }
            const int i = toolAt(*st, *m);
            // Moves inside one tool end here; otherwise each would restart the wait, and a moving
            // pointer would hold the tip back.
            if (i == st->current)
                return 0;
            // Hidden before current changes, so that TTN_POP carries the id of the tool being
            // left.
            hide(hwnd, *st);
            st->current = i;
            // The floor of 10 ms also keeps a negative delay from turning into a huge unsigned
            // one.
            if (i >= 0)
                ::SetTimer(hwnd, kShowTimer, static_cast<UINT>(std::max(st->initialMs, 10)),
                           nullptr);
            return 0;
        }
        case WM_TIMER:
            // A Win32 timer repeats until it is killed, so the show timer is stopped on its first
            // tick. The tip is shown without activation, which leaves the keyboard focus where it
            // was, and the pop timer starts only now.
            if (wParam == kShowTimer) {
                ::KillTimer(hwnd, kShowTimer);
                if (st->current >= 0) {
                    const Tool& t = st->tools[static_cast<size_t>(st->current)];
                    setTextRaw(hwnd, t.text);
                    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
                    NMHDR hdr{hwnd, t.id, TTN_SHOW};
                    if (HWND owner = ::GetWindow(hwnd, GW_OWNER))
                        ::SendMessageA(owner, WM_NOTIFY, hdr.idFrom,
                                       reinterpret_cast<LPARAM>(&hdr));
                    ::SetTimer(hwnd, kPopTimer, static_cast<UINT>(std::max(st->popMs, 10)),
                               nullptr);
                }
            } else if (wParam == kPopTimer) {
                hide(hwnd, *st);
            }
            return 0;
        case WM_PAINT: {
            ControlPainter p(hwnd, 0, st->font);
            if (p.dc()) {
                fillSolid(p.dc(), p.client(), RGB(255, 255, 225));
                frame(p.dc(), p.client(), kTextColour);
                textLine(p.dc(), 3, 2, textOf(hwnd), kTextColour);
            }
            return 0;
        }
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vplat::mfc::ctl
