// The scroll bar control's model and CScrollBar over it.
#include "platform/mfc/ScrollBar.h"

#include <algorithm>
#include <memory>

#include "platform/mfc/ControlModels.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/SendMessage.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// The furthest position: the range's end less the page; in 64 bits, since a
// page may span the whole of int.
int scrollLimit(int min, int max, UINT page) {
    // Page 10 on a range of 0 to 100 ends at 100 - 9 = 91. Pages 0 and 1 both leave the end at
    // 100, as the inner max keeps page - 1 from going negative.
    const long long end =
        static_cast<long long>(max) - std::max(0LL, static_cast<long long>(page) - 1);
    // A page longer than the range would end before min: 0 to 5 with page 10 gives -4, raised here
    // to 0.
    return static_cast<int>(std::max<long long>(min, end));
}

}  // namespace

namespace vplat::mfc::ctl {

namespace {

// A fresh control's range is empty (0 to 0), unlike a window's own bars.
struct ScrollBarState : ControlState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;

    int limit() const { return scrollLimit(min, max, page); }
    // Must run after a change of range, page or position. The page is cut first because limit()
    // depends on it: 0 to 100 with page 200 cuts the page to 101, which leaves 0 as the only
    // position.
    void clamp() {
        const long long span = static_cast<long long>(max) - min + 1;
        // With max below min the span is zero or less, so the page becomes 0 and limit() falls
        // back to min, which keeps the bounds of the next clamp in order.
        page = static_cast<UINT>(std::clamp<long long>(page, 0, std::max(0LL, span)));
        pos = std::clamp(pos, min, limit());
    }
};

void paintBar(HWND hwnd, const ScrollBarState& st, HFONT font) {
    ControlPainter p(hwnd, 0, font);
    if (!p.dc())
        return;
    const RECT& c = p.client();
    fillSolid(p.dc(), c, kFaceColour);
    const bool vertical = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    const int length = vertical ? c.bottom : c.right;
    const int thickness = vertical ? c.right : c.bottom;
    const long long span = static_cast<long long>(st.limit()) - st.min;
    // The thumb is a square as long as the bar is thick, whatever the page, so it can travel the
    // length less the thickness.
    const int travel = std::max(0, length - thickness);
    // A bar 200 long and 16 thick has a travel of 184; position 50 of 0 to 100 without a page puts
    // the thumb at 50 * 184 / 100 = 92. The product is taken in 64 bits, and an empty span skips
    // the division.
    const int at =
        span > 0 ? static_cast<int>((static_cast<long long>(st.pos) - st.min) * travel / span) : 0;
    const RECT thumb =
        vertical ? RECT{0, at, c.right, at + thickness} : RECT{at, 0, at + thickness, c.bottom};
    frame(p.dc(), thumb, kShadowColour);
}

// The setting messages all end here. Only the fields named in the mask are replaced, but the whole
// state is clamped afterwards, so a narrower range or a longer page can move the position too.
// Returns the position after clamping.
LRESULT setInfo(HWND hwnd, ScrollBarState& st, const SCROLLINFO* info, bool redraw) {
    if (!info)
        return st.pos;
    if (info->fMask & SIF_RANGE) {
        st.min = info->nMin;
        st.max = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        st.page = info->nPage;
    if (info->fMask & SIF_POS)
        st.pos = info->nPos;
    st.clamp();
    if (redraw)
        ::InvalidateRect(hwnd, nullptr, TRUE);
    return st.pos;
}

BOOL getInfo(const ScrollBarState& st, SCROLLINFO* info) {
    if (!info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = st.min;
        info->nMax = st.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = st.page;
    if (info->fMask & SIF_POS)
        info->nPos = st.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = st.trackPos;
    return TRUE;
}

}  // namespace

LRESULT scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const LRESULT common = commonMessage(hwnd, msg, wParam, lParam, &handled);
    if (handled)
        return common;
    auto* st = stateOf<ScrollBarState>(hwnd);
    // The cases below use st unchecked, so until WM_NCCREATE has stored a state the default
    // procedure answers.
    if (!st && msg != WM_NCCREATE)
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            // st was read before this state was stored and is still null here, so this case must
            // not use it.
            putState(hwnd, std::make_unique<ScrollBarState>());
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
        case SBM_SETPOS: {
            // Kept beforehand, since setInfo returns the new position and this message answers
            // with the previous one.
            const int old = st->pos;
            SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
            setInfo(hwnd, *st, &info, lParam != 0);
            return old;
        }
        case SBM_GETPOS:
            return st->pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            const int old = st->pos;
            SCROLLINFO info{
                sizeof info, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0,
                0,           0};
            setInfo(hwnd, *st, &info, msg == SBM_SETRANGEREDRAW);
            return old;
        }
        case SBM_GETRANGE:
            // Either pointer may be null when the caller wants only one end of the range.
            if (auto* minPos = reinterpret_cast<int*>(wParam))
                *minPos = st->min;
            if (auto* maxPos = reinterpret_cast<int*>(lParam))
                *maxPos = st->max;
            return 0;
        case SBM_SETSCROLLINFO:
            return setInfo(hwnd, *st, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
        case SBM_GETSCROLLINFO:
            return getInfo(*st, reinterpret_cast<SCROLLINFO*>(lParam));
        case WM_PAINT:
            paintBar(hwnd, *st, st->font);
            return 0;
        default:
            return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace vplat::mfc::ctl

using vplat::mfc::send;

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ScrollBar", nullptr, style, rect, parent, id);
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    return send<int>(this, SBM_SETPOS, static_cast<WPARAM>(pos), redraw);
}

int CScrollBar::GetScrollPos() const {
    return send<int>(this, SBM_GETPOS);
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    // The two ends of the range fill both message parameters, so the redraw choice is carried by
    // the message itself.
    send(this, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
}

void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const {
    send(this, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw) {
    if (!info)
        return FALSE;
    send(this, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info));
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
    if (!info)
        return FALSE;
    // The mask argument replaces whatever mask the caller had put in the structure.
    info->fMask = mask;
    return send<BOOL>(this, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info));
}

int CScrollBar::GetScrollLimit() {
    // The fields start at zero, so a request that fills in nothing yields a limit of 0.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&info, SIF_RANGE | SIF_PAGE);
    return scrollLimit(info.nMin, info.nMax, info.nPage);
}

CScrollBar* AfxScrollBarFromHandle(HWND hwnd) {
    // A window whose object is of another class gives nullptr.
    return dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(hwnd));
}
