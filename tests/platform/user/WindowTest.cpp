/*
 * Exercises the window layer through its Win32-style calls, from handles, message order and text
 * to stacking, focus, painting and saved pixels. Windows come from testwin::make unless a test
 * needs a class of its own. The class behind make logs each message in one registry for the whole
 * process before it asks the window's handler, so a test can look up what a window received, even
 * after the window is gone. Queued painting happens when vplat::pumpUntilIdle runs, while sent
 * messages and UpdateWindow act at once. Stacking order, focus and system colours are shared
 * between tests, so windows are destroyed and colours reset at the end.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <thread>

#include "platform/gdi/GdiColour.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindows.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(WindowHandle, UniqueNonZeroAndNeverReused) {
    std::set<uint32_t> seen;
    // Each window is destroyed before the next is made, so a handle just given back would show up
    // at once if it were handed out again.
    for (int i = 0; i < 600; ++i) {  // more than one block of handles
        HWND w = testwin::make("h");
        ASSERT_NE(w, nullptr);
        const uint32_t v = vplat::handleValue(w);
        EXPECT_NE(v, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(w), v);  // fits 32 bits
        EXPECT_TRUE(seen.insert(v).second) << "handle used twice: " << v;
        DestroyWindow(w);
        EXPECT_FALSE(IsWindow(w));
    }
}

TEST(WindowLife, CreationAndDestructionMessagesInOrder) {
    HWND parent = testwin::make("parent");
    HWND child = testwin::make("child", {}, WS_CHILD | WS_VISIBLE, parent, 5);
    // For a WS_POPUP window the parent argument names the owner. The window is not a child, so
    // IsChild is false although GetParent returns the owner.
    HWND owned = testwin::make("owned", {}, WS_POPUP, parent);
    // The handlers stay in the registry after this test returns, so each holds a share of the log
    // instead of a reference to a local.
    auto log = std::make_shared<std::vector<std::string>>();
    auto rec = [log](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        char t[16] = {};
        if (m == WM_DESTROY || m == WM_NCDESTROY) {
            // The handle and the title must still work during WM_NCDESTROY, the last message a
            // window gets.
            EXPECT_TRUE(IsWindow(h));
            GetWindowTextA(h, t, sizeof t);
            log->push_back(std::string(m == WM_DESTROY ? "D:" : "N:") + t);
        }
        return std::nullopt;
    };
    testwin::setHandler(parent, rec);
    testwin::setHandler(child, rec);
    testwin::setHandler(owned, rec);
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetParent(owned), parent);  // the owner
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    EXPECT_EQ(GetDlgItem(parent, 5), child);
    EXPECT_TRUE(IsChild(parent, child));
    EXPECT_FALSE(IsChild(parent, owned));
    ASSERT_TRUE(DestroyWindow(parent));
    // Owned windows go first and completely. The parent then hears WM_DESTROY before its child,
    // but WM_NCDESTROY only after the child is finished.
    EXPECT_EQ(*log, (std::vector<std::string>{"D:owned", "N:owned", "D:parent", "D:child",
                                              "N:child", "N:parent"}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    // No handler was set during creation, but the registry logged these messages anyway and keeps
    // them after the window is destroyed.
    const auto created = testwin::sequence(parent);
    ASSERT_GE(created.size(), 4u);
    EXPECT_EQ(created[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(created[1], static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(created[2], static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(created[3], static_cast<UINT>(WM_MOVE));
}

TEST(WindowLife, DestroyOnlyOnTheOwnerThread) {
    HWND w = testwin::make("mine");
    // Starts as TRUE so that only a refusal from DestroyWindow can make the check pass. The join
    // ensures the result is written before it is read.
    BOOL fromOther = TRUE;
    std::thread([&] { fromOther = DestroyWindow(w); }).join();
    EXPECT_FALSE(fromOther);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(DestroyWindow(w));
}

TEST(WindowLife, CreateFailsWhenCreateHandlerRefuses) {
    WNDCLASSA wc{};
    wc.lpszClassName = "Refusing";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Returning -1 from WM_CREATE cancels the creation, and CreateWindowExA then returns null.
        // Other messages take the default path, so that WM_NCCREATE succeeds and WM_CREATE is
        // reached.
        return m == WM_CREATE ? -1 : DefWindowProcA(h, m, wp, lp);
    };
    RegisterClassA(&wc);
    EXPECT_EQ(
        CreateWindowExA(0, "refusing", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST(WindowText, GbkTextKeptAndCut) {
    HWND w = testwin::make("撰写传真");
    char buf[64];
    // Lengths count bytes without the closing zero: four characters of two bytes each in GBK make
    // 8.
    EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "撰写传真");
    EXPECT_EQ(GetWindowTextLengthA(w), 8);
    SetWindowTextA(w, "abcdef");
    // The size includes the closing zero, so a buffer of 4 takes three characters.
    EXPECT_EQ(GetWindowTextA(w, buf, 4), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(FindWindowA(nullptr, "abcdef"), w);
    // Class names are compared without regard to case, and a null class matches any. The title
    // must match as a whole, so "abcde" does not find "abcdef".
    EXPECT_EQ(FindWindowA("testwindow", "abcdef"), w);
    EXPECT_EQ(FindWindowA(nullptr, "abcde"), nullptr);
    DestroyWindow(w);
}

TEST(WindowShow, MaximiseMinimiseRestoreAndVisibility) {
    HWND w = testwin::make("frame");
    EXPECT_FALSE(IsWindowVisible(w));
    HWND child = testwin::make("child", {}, WS_CHILD | WS_VISIBLE, w);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    // ShowWindow returns whether the window was visible before, not whether the call worked. The
    // child becomes visible along with its parent because it already has WS_VISIBLE.
    EXPECT_FALSE(ShowWindow(w, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(IsZoomed(w));
    RECT r, area;
    GetWindowRect(w, &r);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_TRUE(EqualRect(&r, &area));
    auto sizes = testwin::seen(w, WM_SIZE);
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(testwin::seen(w, WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(w));
    // The window has been maximised, minimised and hidden by now. Restoring must bring back the
    // normal rectangle from make: left 10 and width 300, so right is 310.
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 310);
    DestroyWindow(w);
}

TEST(WindowGeometry, ClientAreaExcludesFrameAndChildrenSitInParentClient) {
    HWND w = testwin::make("geo", {}, WS_OVERLAPPEDWINDOW);
    RECT c;
    GetClientRect(w, &c);
    // The frame is taken off on both sides, the caption only at the top. AdjustWindowRectEx does
    // the reverse below and must arrive at 300 by 200 again.
    EXPECT_EQ(c.right, 300 - 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(c.bottom, 200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
    RECT adj{0, 0, c.right, c.bottom};
    AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(adj.right - adj.left, 300);
    EXPECT_EQ(adj.bottom - adj.top, 200);
    HWND child = testwin::make("c", {}, WS_CHILD, w);
    MoveWindow(child, 5, 6, 20, 30, TRUE);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // A child is placed from its parent's client corner, so its screen position is the window's
    // 10, plus the frame, plus its own offset. The caption adds to y only.
    EXPECT_EQ(p.x, 10 + GetSystemMetrics(SM_CXFRAME) + 5);
    EXPECT_EQ(p.y, 10 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 6);
    // Going back through the parent's client area cancels frame and caption and leaves the offsets
    // 5 and 6.
    ScreenToClient(w, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    DestroyWindow(w);
}

TEST(WindowZOrder, TopLevelWindowsStackAndComeToTop) {
    HWND a = testwin::make("a");
    HWND b = testwin::make("b");
    HWND c = testwin::make("c");
    // A new window goes on top of the others, so from the top the order is c, b, a. A topmost
    // window left by another test would break this.
    EXPECT_EQ(GetTopWindow(nullptr), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    BringWindowToTop(a);
    EXPECT_EQ(GetTopWindow(nullptr), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    // The two flags make the call ignore the zero position and size, so only the stacking changes.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // From the top the order is now b, c, a. Bringing a to the foreground next makes it b, a, c,
    // which the enumeration below confirms.
    BringWindowToTop(c);
    EXPECT_EQ(GetTopWindow(nullptr), b);  // topmost stays above
    EXPECT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetActiveWindow(), a);
    std::vector<HWND> order;
    EnumWindows(
        [](HWND h, LPARAM lp) {
            // EnumWindows goes from top to bottom for as long as the callback returns TRUE. The
            // callback cannot capture, so the vector travels through the LPARAM.
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&order));
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], c);
    DestroyWindow(a);
    DestroyWindow(b);
    DestroyWindow(c);
}

TEST(WindowInput, FocusEnableAndCapture) {
    HWND w = testwin::make("input", {}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND e1 = testwin::make("e1", {}, WS_CHILD | WS_VISIBLE, w, 1);
    HWND e2 = testwin::make("e2", {}, WS_CHILD | WS_VISIBLE, w, 2);
    SetFocus(e1);
    EXPECT_EQ(GetFocus(), e1);
    // SetFocus returns the window that had the focus before, and each side gets exactly one
    // message about the change.
    EXPECT_EQ(SetFocus(e2), e1);
    EXPECT_EQ(testwin::seen(e1, WM_KILLFOCUS).size(), 1u);
    EXPECT_EQ(testwin::seen(e2, WM_SETFOCUS).size(), 1u);
    // EnableWindow returns whether the window was disabled before the call: false here, true when
    // it is enabled again below.
    EXPECT_FALSE(EnableWindow(e2, FALSE));
    EXPECT_FALSE(IsWindowEnabled(e2));
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses focus
    EXPECT_EQ(SetFocus(e2), nullptr);
    EXPECT_TRUE(EnableWindow(e2, TRUE));
    // A value that is not null, so the null checked afterwards must have come from SetFocus.
    HWND focusFromOther = reinterpret_cast<HWND>(1);
    std::thread([&] { focusFromOther = SetFocus(e1); }).join();
    EXPECT_EQ(focusFromOther, nullptr);  // not that thread's window
    SetCapture(e1);
    EXPECT_EQ(GetCapture(), e1);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(testwin::seen(e1, WM_CAPTURECHANGED).size(), 1u);
    SetCursorPos(40, 50);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 50);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    // Loading a system cursor again gives the same shared handle, so there is nothing to destroy
    // here.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    SetCursor(arrow);
    EXPECT_EQ(GetCursor(), arrow);
    DestroyWindow(w);
}

TEST(WindowIcon, SetIconKeepsSmallAndBigApart) {
    HWND w = testwin::make("icons");
    const uint32_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
    HICON small = vplat::createIcon(2, 2, red);
    // The copy has its own handle and must be destroyed separately from the first icon.
    HICON big = CopyIcon(small);
    EXPECT_NE(small, big);
    // WM_SETICON returns the icon it replaces, and there was none yet.
    EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    SendMessageA(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(w, WM_GETICON, ICON_SMALL, 0)), small);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(w, WM_GETICON, ICON_BIG, 0)), big);
    int iw, ih;
    const uint32_t* px;
    ASSERT_TRUE(vplat::iconInfo(big, &iw, &ih, &px));
    EXPECT_EQ(iw, 2);
    // Entry 3 is the last of the 2 by 2 pixels, so the copy has to hold the whole image. The
    // pixels are read before the icon is destroyed.
    EXPECT_EQ(px[3], 0xFFFF0000u);
    EXPECT_TRUE(DestroyIcon(big));
    EXPECT_FALSE(vplat::iconInfo(big, nullptr, nullptr, nullptr));
    DestroyIcon(small);
    DestroyWindow(w);
}

TEST(WindowPaint, InvalidationUnitesAndBeginPaintValidates) {
    std::vector<RECT> painted;
    HWND w = testwin::make("paint", [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(h, &ps);
        return 0;
    });
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    // The rectangle stays pending while the window is hidden. Showing the window merges it into
    // the full client area, hence one paint and not two.
    InvalidateRect(w, &a, FALSE);
    vplat::pumpUntilIdle();
    EXPECT_TRUE(painted.empty());  // hidden windows are not painted
    ShowWindow(w, SW_SHOW);
    vplat::pumpUntilIdle();
    ASSERT_EQ(painted.size(), 1u);  // showing paints the whole client area once
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, TRUE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    vplat::pumpUntilIdle();
    ASSERT_EQ(painted.size(), 2u);
    // rcPaint is the box round both rectangles: the smaller left and top, 10 and 5, and the larger
    // right and bottom, 40 and 20.
    EXPECT_EQ(painted[1].left, 10);
    EXPECT_EQ(painted[1].top, 5);
    EXPECT_EQ(painted[1].right, 40);
    EXPECT_EQ(painted[1].bottom, 20);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);  // paints at once, without the queue
    EXPECT_EQ(painted.size(), 3u);
    // UpdateWindow has validated the window, so no WM_PAINT is left over for the queue.
    EXPECT_EQ(vplat::pumpUntilIdle(), 0);
    DestroyWindow(w);
}

TEST(Rects, HelpersExcludeRightAndBottom) {
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(PtInRect(&r, POINT{9, 9}));
    EXPECT_FALSE(PtInRect(&r, POINT{10, 5}));
    RECT o{5, 5, 15, 15}, i;
    EXPECT_TRUE(IntersectRect(&i, &r, &o));
    EXPECT_EQ(i.left, 5);
    EXPECT_EQ(i.right, 10);
    // This rectangle only touches r at x = 10. The overlap would run from 10 to 10, so the call
    // returns false and sets the result to an empty rectangle.
    RECT far{10, 0, 20, 10};
    EXPECT_FALSE(IntersectRect(&i, &r, &far));
    EXPECT_TRUE(IsRectEmpty(&i));
}

}  // namespace

namespace {

TEST(WindowPixels, PaintedWindowWithChildSavedAsPng) {
    WNDCLASSA wc{};
    wc.lpszClassName = "PaintedWindow";
    // A system colour index plus one can stand in for a brush handle. The added one keeps index 0
    // apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r{10, 10, 30, 20};
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &r, red);
            DeleteObject(red);
            EndPaint(h, &ps);
            return 0;
        }
        return DefWindowProcA(h, m, wp, lp);
    };
    RegisterClassA(&wc);
    // Must be set before the window is first erased, since the class brush names the colour by its
    // index.
    vplat::setSysColorForTesting(COLOR_WINDOW, RGB(200, 200, 255));
    HWND w = CreateWindowExA(0, "PaintedWindow", "p", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr,
                             nullptr, nullptr, nullptr);
    HWND child = testwin::make(
        "c",
        [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            // These are the child's own client coordinates. With the child at (40, 20), its black
            // square covers x from 40 to 50 and y from 20 to 30 in the parent.
            RECT all{0, 0, 10, 10};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(h, &ps);
            return 0;
        },
        WS_CHILD | WS_VISIBLE, w);
    // make creates the child at 300 by 200, so it is resized before the pump delivers the first
    // paint.
    MoveWindow(child, 40, 20, 10, 10, TRUE);
    vplat::pumpUntilIdle();
    testsupport::TempFolder tmp;
    const std::string path = tmp.file("w.png");
    ASSERT_TRUE(vplat::saveWindowAsPng(w, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    auto pixel = [&](int x, int y) {
        // Rows are a stride apart in bytes, which can be more than four times the width. The mask
        // drops the top byte, leaving red, green and blue from high to low, so RGB(200, 200, 255)
        // reads as 0xC8C8FF.
        const auto* row =
            cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 0), 0xC8C8FFu);    // erased with the class brush
    EXPECT_EQ(pixel(15, 15), 0xFF0000u);  // painted
    EXPECT_EQ(pixel(30, 15), 0xC8C8FFu);  // right edge left out
    EXPECT_EQ(pixel(45, 25), 0x000000u);  // the child on top
    cairo_surface_destroy(png);
    // The colour table outlives this test, so the change has to be undone for the tests that
    // follow.
    vplat::resetSysColorsForTesting();
    DestroyWindow(w);
}

}  // namespace
