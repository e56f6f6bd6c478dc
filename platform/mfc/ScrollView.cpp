// The scroll view: sizes, positions, bar codes and the scrolled origin.
#include "platform/mfc/ScrollView.h"

#include <algorithm>

#include "platform/gdi/GdiMapping.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

void CScrollView::SetScrollSizes(int, SIZE total, const SIZE& page, const SIZE& line) {
    m_total = CSize(std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0));
    // The defaults apply only when both axes are 0: a total of 1000 gives a page of 100 and a line
    // of 10, while a page of (0, 50) is kept as given.
    m_page = page.cx || page.cy ? CSize(page) : CSize(m_total.cx / 10, m_total.cy / 10);
    m_line = line.cx || line.cy ? CSize(line) : CSize(m_page.cx / 10, m_page.cy / 10);
    // A smaller total can leave the old position past the new limit, so it is clamped again.
    ScrollToPosition(m_pos);
}

CSize CScrollView::GetScrollLimit() const {
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    // A total of 1000 in a client 300 wide scrolls to 700 at most; a client larger than the total
    // gives 0.
    return CSize(std::max<LONG>(m_total.cx - client.Width(), 0),
                 std::max<LONG>(m_total.cy - client.Height(), 0));
}

void CScrollView::ScrollToPosition(POINT pt) {
    const CSize limit = GetScrollLimit();
    const CPoint next(std::clamp<LONG>(pt.x, 0, limit.cx), std::clamp<LONG>(pt.y, 0, limit.cy));
    if (next == m_pos)
        return;
    m_pos = next;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

int CScrollView::scrollDelta(UINT code, UINT pos, int current, int page, int line,
                             int limit) const {
    switch (code) {
        case SB_LINEUP:
            return -line;
        case SB_LINEDOWN:
            return line;
        case SB_PAGEUP:
            return -page;
        case SB_PAGEDOWN:
            return page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb's position is absolute, so it is turned into a step: 300 while at 120
            // gives 180.
            return static_cast<int>(pos) - current;
        case SB_TOP:
            return -current;
        case SB_BOTTOM:
            return limit - current;
        default:
            return 0;
    }
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll) {
    const CSize limit = GetScrollLimit();
    const UINT h = scrollCode & 0xFF, v = (scrollCode >> 8) & 0xFF;
    CSize by(0, 0);
    // 0xFF leaves an axis where it is; pos is shared by both axes.
    if (h != 0xFF)
        by.cx = scrollDelta(h, pos, m_pos.x, m_page.cx, m_line.cx, limit.cx);
    if (v != 0xFF)
        by.cy = scrollDelta(v, pos, m_pos.y, m_page.cy, m_line.cy, limit.cy);
    return OnScrollBy(by, doScroll);
}

// Tells whether the position would change after clamping: at 690 with a limit of 700, a step of 20
// moves 10, and a further one returns FALSE. With doScroll FALSE it only answers and moves
// nothing.
BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
    const CSize limit = GetScrollLimit();
    const CPoint next(std::clamp<LONG>(m_pos.x + size.cx, 0, limit.cx),
                      std::clamp<LONG>(m_pos.y + size.cy, 0, limit.cy));
    if (next == m_pos)
        return FALSE;
    if (doScroll)
        ScrollToPosition(next);
    return TRUE;
}

void CScrollView::OnPrepareDC(CDC* dc) {
    // A page starts at its own origin, wherever the screen is scrolled.
    if (dc && !dc->IsPrinting())
        ::SetViewportOrgEx(dc->GetSafeHdc(), -m_pos.x, -m_pos.y, nullptr);
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    // The unused axis gets 0xFF, so SB_PAGEDOWN is passed on as 0xFF03 here and as 0x03FF by
    // OnVScroll.
    OnScroll((code & 0xFF) | 0xFF00, pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    OnScroll(0xFF | ((code & 0xFF) << 8), pos);
}

void CScrollView::OnSize(UINT, int, int) {
    // A larger client lowers the limit, so the position may have to come back.
    ScrollToPosition(m_pos);
}
