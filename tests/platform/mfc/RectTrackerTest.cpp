// The rectangle tracker: hit codes, the tracking loops fed by a queued drag,
// and the frame it draws.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/RectTracker.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/user/Observer.h"

namespace {

struct TrackerWindow {
    TrackerWindow() {
        wnd = new CFrameWnd;
        EXPECT_TRUE(
            wnd->Create(nullptr, "tracker", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 300)));
    }
    // No delete follows the destruction, because a CFrameWnd deletes itself when its window goes.
    ~TrackerWindow() {
        if (::IsWindow(wnd->m_hWnd))
            wnd->DestroyWindow();
    }
    CFrameWnd* wnd = nullptr;
};

// The tracker each test starts from: 100 by 50 pixels, with 8-pixel handles lying outside its
// edges. Handles and rectangle together cover 92 to 208 across and 92 to 158 down, right and
// bottom excluded.
CRectTracker frame() {
    const CRect r(100, 100, 200, 150);
    CRectTracker t(&r, CRectTracker::dottedLine | CRectTracker::resizeOutside);
    t.m_nHandleSize = 8;
    return t;
}

TEST(RectTracker, HitCodesOfOutsideHandles) {
    const CRectTracker t = frame();
    struct Case {
        CPoint at;
        int hit;
    };
    // Codes 0 to 3 are the corners, clockwise from the top left; 4 to 7 are the top, right, bottom
    // and left side handles; 8 is the inside and -1 a miss. (100, 100) is the rectangle's own
    // first pixel, so it counts as inside and not as the corner handle.
    const Case cases[] = {
        {{95, 95}, 0},   {{204, 95}, 1},   {{204, 154}, 2}, {{95, 154}, 3},  {{150, 95}, 4},
        {{204, 125}, 5}, {{150, 154}, 6},  {{95, 125}, 7},  {{150, 125}, 8}, {{100, 100}, 8},
        {{50, 50}, -1},  {{209, 159}, -1}, {{91, 91}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(t.HitTest(c.at), c.hit) << c.at.x << "," << c.at.y;
}

TEST(RectTracker, TrackMovesFromInsideAndResizesFromAHandle) {
    vplat::TestDriver driver;
    TrackerWindow w;
    CRectTracker t = frame();
    // The moves and the up wait in the queue, as the user's would.
    ::PostMessageA(w.wnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(160, 130));
    ::PostMessageA(w.wnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(170, 145));
    ::PostMessageA(w.wnd->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(170, 145));
    // Track runs its own message loop until the button comes up, so the drag has to be posted
    // before the call. The grab is inside, hence a move: from (150, 125) to (170, 145) shifts
    // every edge by 20.
    const BOOL changed = t.Track(w.wnd, CPoint(150, 125));
    EXPECT_TRUE(changed);
    EXPECT_EQ(t.m_rect, CRect(120, 120, 220, 170));
    EXPECT_EQ(::GetCapture(), nullptr);

    ::PostMessageA(w.wnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(240, 200));
    ::PostMessageA(w.wnd->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(240, 200));
    EXPECT_TRUE(t.Track(w.wnd, CPoint(224, 174)));  // the bottom-right handle
    // Only the right and bottom edges follow a drag by this handle. The mouse went 16 across and
    // 26 down, so 220 becomes 236 and 170 becomes 196; the corner moves by that distance and does
    // not jump to the mouse.
    EXPECT_EQ(t.m_rect, CRect(120, 120, 236, 196));
}

TEST(RectTracker, EscapeAndAButtonUpInPlaceChangeNothing) {
    vplat::TestDriver driver;
    TrackerWindow w;
    CRectTracker t = frame();
    ::PostMessageA(w.wnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(180, 140));
    ::PostMessageA(w.wnd->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    // The queued move alone would have shifted the rectangle by (30, 15); Escape discards it.
    EXPECT_FALSE(t.Track(w.wnd, CPoint(150, 125)));
    EXPECT_EQ(t.m_rect, CRect(100, 100, 200, 150));
    ::PostMessageA(w.wnd->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 125));
    EXPECT_FALSE(t.Track(w.wnd, CPoint(150, 125)));
    EXPECT_EQ(t.m_rect, CRect(100, 100, 200, 150));
    // Nothing is posted for this call, so a loop would have no button-up to end it.
    EXPECT_FALSE(t.Track(w.wnd, CPoint(10, 10)));  // outside: no loop at all
}

TEST(RectTracker, RubberBandDrawnBackwardsIsNormalised) {
    vplat::TestDriver driver;
    TrackerWindow w;
    CRectTracker t = frame();
    ::PostMessageA(w.wnd->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 70));
    ::PostMessageA(w.wnd->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(40, 30));
    // The far corner comes from the button-up at (40, 30), not from the last move at (60, 70). It
    // lies left of and above the start, so the edges are swapped to keep left below right and top
    // below bottom.
    EXPECT_TRUE(t.TrackRubberBand(w.wnd, CPoint(80, 90)));
    EXPECT_EQ(t.m_rect, CRect(40, 30, 80, 90));
}

TEST(RectTracker, DrawsADottedFrameAndBlackHandlesOutside) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, 300, 300);
    // The previous bitmap is kept to be selected back at the end, since a bitmap should not be
    // deleted while a device context holds it.
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all{0, 0, 300, 300};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CDC* cdc = CDC::FromHandle(dc);
    frame().Draw(cdc);
    const auto at = [&](int x, int y) { return ::GetPixel(dc, x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(95, 95), 0u);           // top-left handle
    EXPECT_EQ(at(203, 153), 0u);         // bottom-right handle
    EXPECT_EQ(at(150, 125), 0xFFFFFFu);  // inside stays
    int black = 0, white = 0;
    // Columns 110 to 139 lie between the corner handle, which ends at 100, and the middle one
    // around 150, so only the frame line can be black here.
    for (int x = 110; x < 140; ++x) (at(x, 100) == 0 ? black : white)++;
    EXPECT_GT(black, 5);  // dotted: some of the top edge is drawn,
    EXPECT_GT(white, 5);  // and some is not
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
}

}  // namespace
