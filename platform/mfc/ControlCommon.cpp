/*
 * Holds what the controls share: a table from window to control state, notifications to the
 * parent, raw text access, common messages and searches in item lists. A control registers its
 * state with putState, looks it up with getState while handling messages, and loses it when
 * commonMessage sees WM_NCDESTROY. The table is locked, and its generation tells each thread when
 * its remembered look-up is out of date.
 */
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/mfc/ControlModels.h"
#include "platform/user/RecentLookups.h"
#include "platform/win32/Gbk.h"

namespace {

struct StateTable {
    std::mutex mutex;
    std::map<HWND, std::unique_ptr<vplat::mfc::ctl::ControlState>> states;
    // Bumped under the mutex by every change of the table.
    std::atomic<uint64_t> generation{1};
};

// The last look-up of this thread: a control gets its messages in runs
// (thousands while a list fills), and the table's lock and search are paid
// once a run while the table is unchanged.
using LastLookup = vplat::RecentLookups<vplat::mfc::ctl::ControlState*, 1>;
[[gnu::tls_model("initial-exec")]] thread_local LastLookup t_last{};

StateTable& table() {
    // Never deleted, so code that still runs during program exit finds the table alive.
    static StateTable* t = new StateTable;
    return *t;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && vplat::gbkCompareNoCase(std::string_view(s).substr(0, n), prefix) == 0;
}

}  // namespace

namespace vplat::mfc::ctl {

void putState(HWND hwnd, std::unique_ptr<ControlState> state) {
    StateTable& t = table();
    std::lock_guard<std::mutex> g(t.mutex);
    t.states[hwnd] = std::move(state);
    t.generation.fetch_add(1, std::memory_order_release);
}

// The table keeps ownership, and the pointer is good until the window's state is replaced or
// dropped. A window without state gives nullptr, and that answer is remembered as well.
ControlState* getState(HWND hwnd) {
    StateTable& t = table();
    ControlState* last = nullptr;
    if (t_last.find(hwnd, t.generation, &last))
        return last;
    std::lock_guard<std::mutex> g(t.mutex);
    auto it = t.states.find(hwnd);
    ControlState* found = it == t.states.end() ? nullptr : it->second.get();
    t_last.remember(hwnd, found, t.generation);
    return found;
}

void dropState(HWND hwnd) {
    // Declared outside the locked block so that the state is destroyed after the mutex is
    // released; its destructor may then use the table.
    std::unique_ptr<ControlState> gone;
    {
        StateTable& t = table();
        std::lock_guard<std::mutex> g(t.mutex);
        auto it = t.states.find(hwnd);
        if (it == t.states.end())
            return;
        gone = std::move(it->second);
        t.states.erase(it);
        t.generation.fetch_add(1, std::memory_order_release);
    }
}

void notifyCommand(HWND control, WORD code) {
    HWND parent = ::GetParent(control);
    if (!parent)
        return;
    const WORD id = static_cast<WORD>(::GetDlgCtrlID(control));
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Fills in the header and returns the parent's answer, or 0 without a parent. hdr should head the
// full record for the code, since the parent casts it back.
LRESULT notifyParent(HWND control, UINT code, NMHDR* hdr) {
    hdr->hwndFrom = control;
    hdr->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
    hdr->code = code;
    HWND parent = ::GetParent(control);
    if (!parent)
        return 0;
    return ::SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// Asks DefWindowProcA directly, so a control's own WM_GETTEXT handling is not entered again. The
// extra byte takes the closing zero, and the final resize cuts it off.
std::string textOf(HWND hwnd) {
    const LRESULT n = ::DefWindowProcA(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const LRESULT got =
        ::DefWindowProcA(hwnd, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    return s;
}

void setTextRaw(HWND hwnd, const std::string& text) {
    ::DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Tells the caller through *handled whether the message is finished; when it is false the return
// value means nothing and the control goes on itself.
LRESULT commonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    switch (msg) {
        case WM_SETFONT:
            if (ControlState* s = getState(hwnd))
                s->font = reinterpret_cast<HFONT>(wParam);
            if (lParam)
                ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: {
            ControlState* s = getState(hwnd);
            return s ? reinterpret_cast<LRESULT>(s->font) : 0;
        }
        case WM_NCDESTROY:
            // Frees the control's state, so a caller must not use a state pointer it fetched
            // before this call.
            dropState(hwnd);
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_ENABLE:
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        default:
            *handled = false;
            return 0;
    }
}

int compareItems(const std::string& a, const std::string& b) {
    return vplat::gbkCompareNoCase(a, b);
}

int findItem(const std::vector<std::string>& items, int start, const char* text, bool exact) {
    const int n = static_cast<int>(items.size());
    if (!text || n == 0)
        return -1;
    // An index out of range starts the search at the top, as -1 does.
    if (start < -1 || start >= n)
        start = -1;
    // Starts after start and wraps, so the start item is tried last: with 3 items and start 1 the
    // order is 2, 0, 1.
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const bool hit = exact ? vplat::gbkEqualsNoCase(items[static_cast<size_t>(i)], text)
                               : startsWithNoCase(items[static_cast<size_t>(i)], text);
        if (hit)
            return i;
    }
    return -1;
}

// Needs items already sorted by compareItems. A text equal to existing ones goes after them, which
// keeps equal items in order of insertion.
int sortedPosition(const std::vector<std::string>& items, const std::string& text) {
    const auto it = std::upper_bound(
        items.begin(), items.end(), text,
        [](const std::string& a, const std::string& b) { return compareItems(a, b) < 0; });
    return static_cast<int>(it - items.begin());
}

int listItemHeight(HWND) {
    // The height of a line of the dialog font (9 points at 96 dpi) and its
    // leading, as the platform lays list boxes out.
    return 13;
}

}  // namespace vplat::mfc::ctl
