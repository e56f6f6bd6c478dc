/*
 * Hit-tests, drags and draws a frame with eight handles. Track turns the point into a handle
 * number and passes it to trackHandle, while TrackRubberBand starts an empty frame and drags its
 * bottom right corner. trackHandle runs its own message loop and has follow recompute m_rect at
 * each mouse move, always from the frame as it was at the start. The handle numbers are shared by
 * HitTest, HandleRect and kEdges, so their order must stay the same in all three.
 */
#include "platform/mfc/RectTracker.h"

#include "platform/gdi/GdiMapping.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/User.h"

namespace {

// Which edges a handle moves: left, top, right, bottom.
struct Edges {
    bool left, top, right, bottom;
};

// Indexed by the TrackerHit values: four corners, four sides, then the middle, which moves every
// edge.
constexpr Edges kEdges[9] = {
    {true, true, false, false},  {false, true, true, false},  {false, false, true, true},
    {true, false, false, true},  {false, true, false, false}, {false, false, true, false},
    {false, false, false, true}, {true, false, false, false}, {true, true, true, true},
};

CPoint clientPoint(const MSG& msg, HWND wnd) {
    // The casts to short keep the sign: with the mouse captured the pointer may be left of or
    // above the window, and 0xFFFB must read as -5, not 65531.
    POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    // A message for another window carries that window's coordinates, so they go through the
    // screen into ours.
    if (msg.hwnd && msg.hwnd != wnd) {
        ::ClientToScreen(msg.hwnd, &p);
        ::ScreenToClient(wnd, &p);
    }
    return CPoint(p.x, p.y);
}

}  // namespace

// The handle must be 0 to 7; it indexes the table unchecked. For a frame from (10,10) to (110,60)
// and size 8, handle 2 starts at (110,60) when outside and at (102,52) when inside.
CRect CRectTracker::HandleRect(int handle) const {
    CRect r = m_rect;
    r.NormalizeRect();
    const int size = m_nHandleSize;
    // Outside handles sit beyond the frame's edges, inside ones within them.
    const bool outside = (m_nStyle & resizeOutside) != 0;
    const int left = outside ? r.left - size : r.left;
    const int top = outside ? r.top - size : r.top;
    const int right = outside ? r.right : r.right - size;
    const int bottom = outside ? r.bottom : r.bottom - size;
    // Taking off the size before halving centres the handle: 10 and 110 with size 8 give 56, so it
    // covers 56 to 64 around 60.
    const int midX = (r.left + r.right - size) / 2;
    const int midY = (r.top + r.bottom - size) / 2;
    const POINT corners[8] = {{left, top}, {right, top},  {right, bottom}, {left, bottom},
                              {midX, top}, {right, midY}, {midX, bottom},  {left, midY}};
    const POINT& c = corners[handle];
    return CRect(c.x, c.y, c.x + size, c.y + size);
}

void CRectTracker::GetTrueRect(LPRECT rect) const {
    CRect r = m_rect;
    r.NormalizeRect();
    if (m_nStyle & resizeOutside)
        r.InflateRect(m_nHandleSize, m_nHandleSize);
    *rect = r;
}

// Handles are tested before the frame because inside handles lie within it. On a small frame where
// they overlap, corners win over sides, having the lower numbers.
int CRectTracker::HitTest(CPoint point) const {
    if (m_nStyle & (resizeInside | resizeOutside))
        for (int h = 0; h < 8; ++h)
            if (HandleRect(h).PtInRect(point))
                return h;
    CRect r = m_rect;
    r.NormalizeRect();
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

void CRectTracker::follow(int handle, const CRect& start, CPoint from, CPoint to,
                          BOOL allowInvert) {
    // The offset is the whole distance from the press, applied to the starting frame, so a clamped
    // move leaves no error behind for the next one.
    const int dx = to.x - from.x, dy = to.y - from.y;
    const Edges e = kEdges[handle];
    CRect r = start;
    if (e.left)
        r.left += dx;
    if (e.top)
        r.top += dy;
    if (e.right)
        r.right += dx;
    if (e.bottom)
        r.bottom += dy;
    // The middle is left out because all its edges move together and the size cannot change.
    if (!allowInvert && handle != hitMiddle) {
        // An edge stops at the opposite one.
        if (e.left && r.left > r.right - m_sizeMin.cx)
            r.left = r.right - m_sizeMin.cx;
        if (e.right && r.right < r.left + m_sizeMin.cx)
            r.right = r.left + m_sizeMin.cx;
        if (e.top && r.top > r.bottom - m_sizeMin.cy)
            r.top = r.bottom - m_sizeMin.cy;
        if (e.bottom && r.bottom < r.top + m_sizeMin.cy)
            r.bottom = r.top + m_sizeMin.cy;
    }
    m_rect = r;
}

BOOL CRectTracker::trackHandle(int handle, CWnd* wnd, CPoint point, BOOL allowInvert,
                               CWnd* clipTo) {
    HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    // hitNothing is -1, so a press outside the frame ends here before the mouse is captured.
    if (!hwnd || handle < 0 || handle > hitMiddle)
        return FALSE;
    const CRect start = m_rect;
    CRect clip;
    if (clipTo && clipTo->GetSafeHwnd())
        clipTo->GetClientRect(&clip);
    ::SetCapture(hwnd);
    bool committed = false;
    MSG msg{};
    for (;;) {
        // GetMessageA returns 0 for WM_QUIT, which it has by then taken off the queue.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // The thread's loop must still see the quit.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Checked after each message, since a dispatched one may have moved the capture elsewhere;
        // the drag then counts as cancelled.
        if (::GetCapture() != hwnd)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            CPoint at = clientPoint(msg, hwnd);
            // An empty clip means no limit. Right and bottom are exclusive, so the pointer stops
            // one pixel short of them.
            if (!clip.IsRectEmpty()) {
                at.x = at.x < clip.left ? clip.left : at.x >= clip.right ? clip.right - 1 : at.x;
                at.y = at.y < clip.top ? clip.top : at.y >= clip.bottom ? clip.bottom - 1 : at.y;
            }
            // The button-up is followed too, so the frame ends exactly where the button was
            // released.
            follow(handle, start, point, at, allowInvert);
            if (msg.message == WM_LBUTTONUP) {
                committed = true;
                break;
            }
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    // A cancel restores the starting frame as it was, without normalising it.
    if (!committed) {
        m_rect = start;
        return FALSE;
    }
    m_rect.NormalizeRect();
    CRect before = start;
    before.NormalizeRect();
    // Both sides are normalised, so a drag that ends where it began reports FALSE even if the
    // starting frame was inverted.
    return m_rect != before ? TRUE : FALSE;
}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo) {
    return trackHandle(HitTest(point), wnd, point, allowInvert, clipTo);
}

// Replaces m_rect at once; after a cancel it is the empty frame at point, not the one held before.
BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) {
    m_rect = CRect(point.x, point.y, point.x, point.y);
    const BOOL changed = trackHandle(hitBottomRight, wnd, point, allowInvert, nullptr);
    // A purely horizontal drag changes the frame but gives it no height, so it still returns
    // FALSE.
    return changed && !m_rect.IsRectEmpty();
}

// Only the origins are set aside and put back.
void CRectTracker::Draw(CDC* dc) const {
    // The frame is in device coordinates, whatever the context maps.
    POINT viewport{0, 0}, window{0, 0};
    ::SetViewportOrgEx(dc->GetSafeHdc(), 0, 0, &viewport);
    ::SetWindowOrgEx(dc->GetSafeHdc(), 0, 0, &window);
    drawFrame(dc);
    ::SetWindowOrgEx(dc->GetSafeHdc(), window.x, window.y, nullptr);
    ::SetViewportOrgEx(dc->GetSafeHdc(), viewport.x, viewport.y, nullptr);
}

void CRectTracker::drawFrame(CDC* dc) const {
    CRect r = m_rect;
    r.NormalizeRect();
    const int style = (m_nStyle & dottedLine) ? PS_DOT : PS_SOLID;
    if (m_nStyle & (solidLine | dottedLine)) {
        CPen pen(style, 1, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        // Lines, not a rectangle: lines keep the pen's dots.
        dc->MoveTo(r.left, r.top);
        // Right and bottom are exclusive, so a frame from 10 to 110 has its last column at 109.
        // LineTo leaves out its end point, which the next line draws.
        dc->LineTo(r.right - 1, r.top);
        dc->LineTo(r.right - 1, r.bottom - 1);
        dc->LineTo(r.left, r.bottom - 1);
        dc->LineTo(r.left, r.top);
        // The old pen goes back before pen is destroyed at the end of the block, as a pen must not
        // be deleted while selected.
        dc->SelectObject(oldPen);
    }
    if (m_nStyle & (resizeInside | resizeOutside))
        for (int h = 0; h < 8; ++h) {
            const CRect handle = HandleRect(h);
            dc->FillSolidRect(&handle, RGB(0, 0, 0));
        }
}
