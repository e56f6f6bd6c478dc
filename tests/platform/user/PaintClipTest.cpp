/*
 * Checks that painting between BeginPaint and EndPaint changes only the pixels of the window's
 * update region, and that the region grows and shrinks as it should. The first two tests read the
 * client pixels back before and after a partial invalidation and compare them one by one. The
 * third keeps its window hidden, so its region changes only through the test's own calls. The
 * paint procedures read a colour variable when they run, so a test sets it before it pumps the
 * queue or sends WM_PAINT.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindows.h"

namespace {

// Pixel lists are stored row by row, so pixel (x, y) sits at y * kWidth + x: (5, 1) is entry 45.
constexpr int kWidth = 40, kHeight = 30;

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Right and bottom are outside, as in GDI: of {30, 0, 40, 8} the pixel (39, 7) is in and (30, 8)
// is not.
bool inRects(const std::vector<RECT>& rects, int x, int y) {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// The client pixels as the window shows them now.
std::vector<COLORREF> pixelsOf(HWND w) {
    // GetDC, unlike BeginPaint, neither clips to the update region nor validates it, so reading
    // does not disturb what is tested.
    HDC dc = GetDC(w);
    std::vector<COLORREF> out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(w, dc);
    return out;
}

// A plain WS_POPUP has no frame, so the window size set here is also the client size. The window
// stays hidden until a test shows it.
HWND smallWindow(testwin::Handler handler) {
    HWND w = testwin::make("paint clip", std::move(handler), WS_POPUP);
    MoveWindow(w, 0, 0, kWidth, kHeight, FALSE);
    return w;
}

TEST(PaintClip, WindowInvalidatedInOneCornerRepaintsOnlyThatCorner) {
    COLORREF paint = RGB(0, 0, 255);
    std::vector<RECT> painted, clipBoxes;
    // The colour is captured by reference, so a later assignment to it changes what the next
    // WM_PAINT draws.
    HWND w = smallWindow([&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        painted.push_back(ps.rcPaint);
        RECT box{};
        GetClipBox(dc, &box);
        clipBoxes.push_back(box);
        // Paints everything; only the update region takes it.
        RECT all{0, 0, kWidth, kHeight};
        HBRUSH brush = CreateSolidBrush(paint);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        // The line checks that strokes are clipped as fills are. At x = 30 it is already near y =
        // 22, below the corner's bottom of 8, so the second paint must leave no trace of it.
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, kWidth, kHeight);
        EndPaint(h, &ps);
        return 0;
    });
    ShowWindow(w, SW_SHOW);
    vplat::pumpUntilIdle();
    const std::vector<COLORREF> before = pixelsOf(w);
    // Entry 45 is pixel (5, 1), which lies off the diagonal line and so shows the fill.
    ASSERT_EQ(before[static_cast<size_t>(kWidth + 5)], RGB(0, 0, 255));

    paint = RGB(255, 0, 0);
    const RECT corner{30, 0, kWidth, 8};
    InvalidateRect(w, &corner, FALSE);
    vplat::pumpUntilIdle();
    // One paint came from showing the window and one from the corner. This must hold before
    // painted[1] is read.
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_TRUE(sameRect(painted[1], corner));
    EXPECT_TRUE(sameRect(clipBoxes[1], corner));
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));  // BeginPaint validated it
    const std::vector<COLORREF> after = pixelsOf(w);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y * kWidth + x);
            const bool inCorner = inRects({corner}, x, y);
            // Outside the corner the old picture must survive, the blue fill as well as the
            // diagonal line.
            ASSERT_EQ(after[i], inCorner ? RGB(255, 0, 0) : before[i]) << x << "," << y;
        }

    // Painting again without anything invalid changes nothing.
    paint = RGB(0, 255, 0);
    // Sending the message skips the queue, so the handler runs although the update region is
    // empty. Its green fill must then reach no pixel.
    SendMessageA(w, WM_PAINT, 0, 0);
    EXPECT_TRUE(sameRect(painted.back(), RECT{0, 0, 0, 0}));
    EXPECT_EQ(pixelsOf(w), after);
    DestroyWindow(w);
}

TEST(PaintClip, EraseAndPaintCoverTheTwoRectanglesOfTheRegion) {
    // Static because a lambda used as a window procedure cannot capture locals.
    static COLORREF paintColour;
    WNDCLASSA wc{};
    wc.lpszClassName = "PaintClipErase";
    wc.hbrBackground = CreateSolidBrush(RGB(0, 200, 0));
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_PAINT)
            return DefWindowProcA(h, m, wp, lp);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        // A dot in the middle of each rectangle of the update region.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (x % 4 == 2 && y % 4 == 2)
                    SetPixel(dc, x, y, paintColour);
        EndPaint(h, &ps);
        return 0;
    };
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "PaintClipErase", "e", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
    paintColour = RGB(0, 0, 0);
    ShowWindow(w, SW_SHOW);
    vplat::pumpUntilIdle();
    const std::vector<COLORREF> before = pixelsOf(w);

    paintColour = RGB(255, 0, 0);
    const std::vector<RECT> parts = {{0, 0, 8, 8}, {20, 16, 36, 30}};
    HRGN region = vplat::createRegionFromRects(parts);
    // TRUE asks for the background to be erased as well. The region handle is deleted before the
    // paint happens, so the window must not depend on it.
    InvalidateRgn(w, region, TRUE);
    DeleteObject(region);
    vplat::pumpUntilIdle();
    const std::vector<COLORREF> after = pixelsOf(w);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y * kWidth + x);
            COLORREF want = before[i];
            if (inRects(parts, x, y))
                want = x % 4 == 2 && y % 4 == 2 ? RGB(255, 0, 0) : RGB(0, 200, 0);
            ASSERT_EQ(after[i], want) << x << "," << y;
        }
    DestroyWindow(w);
    UnregisterClassA("PaintClipErase", nullptr);
    DeleteObject(wc.hbrBackground);
}

TEST(PaintClip, UpdateRegionFollowsInvalidationAndValidation) {
    HWND w = smallWindow({});  // hidden: never painted by the queue
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), NULLREGION);
    EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));

    const RECT a{2, 2, 10, 10}, b{20, 15, 30, 25};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    // Two separate rectangles stay separate in the region, while GetUpdateRect gives the box round
    // both. That is why (15, 12) is in the box but not in the region.
    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(got, 9, 9));
    EXPECT_FALSE(PtInRegion(got, 15, 12));  // between the two, never invalid
    EXPECT_TRUE(GetUpdateRect(w, &box, FALSE));
    EXPECT_TRUE(sameRect(box, RECT{2, 2, 30, 25}));

    ValidateRect(w, &a);
    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), SIMPLEREGION);
    GetRgnBox(got, &box);
    EXPECT_TRUE(sameRect(box, b));
    // The left half of b: taking x from 20 to 25 away leaves {25, 15, 30, 25}.
    HRGN half = CreateRectRgn(20, 15, 25, 25);
    ValidateRgn(w, half);
    GetUpdateRect(w, &box, FALSE);
    EXPECT_TRUE(sameRect(box, RECT{25, 15, 30, 25}));
    // A null region stands for the whole client area, here and in InvalidateRgn below.
    ValidateRgn(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));

    // Cut to the client area.
    const RECT beyond{30, 20, 90, 90};
    InvalidateRect(w, &beyond, FALSE);
    GetUpdateRect(w, &box, FALSE);
    EXPECT_TRUE(sameRect(box, RECT{30, 20, kWidth, kHeight}));
    InvalidateRgn(w, nullptr, FALSE);
    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), SIMPLEREGION);
    GetRgnBox(got, &box);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, kWidth, kHeight}));
    ValidateRect(w, nullptr);

    // A region given to RedrawWindow stands instead of the rectangle.
    RedrawWindow(w, &a, half, RDW_INVALIDATE);
    GetUpdateRect(w, &box, FALSE);
    EXPECT_TRUE(sameRect(box, RECT{20, 15, 25, 25}));
    // Adds a to the region that holds half, so the box grows from {20, 15, 25, 25} to {2, 2, 25,
    // 25}.
    InvalidateRect(w, &a, FALSE);

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    EXPECT_TRUE(sameRect(ps.rcPaint, RECT{2, 2, 25, 25}));
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_TRUE(sameRect(box, ps.rcPaint));
    EXPECT_EQ(GetClipRgn(dc, got), 0);  // the program selected no clip of its own
    SelectClipRgn(dc, nullptr);         // nor can it paint past the update region
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    // The square up to 12 meets a but not half, which starts at x = 20, so a single rectangle is
    // left.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 12, 12), SIMPLEREGION);
    // The region is already empty before EndPaint, because BeginPaint is what validates it.
    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), NULLREGION);
    EndPaint(w, &ps);

    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), NULLREGION);
    DestroyWindow(w);
    EXPECT_EQ(GetUpdateRgn(w, got, FALSE), RGN_ERROR);
    DeleteObject(half);
    DeleteObject(got);
}

}  // namespace
