/*
 * Checks that windows of the layer look and behave on a real X server as the layer believes they
 * do. Each test makes a window, waits for its X window, changes something on one side and looks at
 * the other: screenshots are compared with the layer's own pixels, and properties, position and
 * map state are read through a separate connection. Since the server answers in its own time, most
 * checks are repeated by settle until they hold or its time is up.
 */
#include <cstring>

#include "platform/win32/Gbk.h"
#include "tests/platform/display/DisplayFixture.h"

using namespace displaytest;

namespace {

// What the layer itself holds for the client area, row by row without padding. The top byte is
// cleared so that only the colours are compared.
std::vector<uint32_t> composed(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    std::vector<uint32_t> px(size_t(rc.right) * rc.bottom);
    EXPECT_TRUE(vplat::composeWindow(hwnd, rc, px.data(), rc.right));
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

// The server draws and sizes what the layer sent in its own time: wait,
// with a bound, until the window on the screen has exactly the client
// area's size and composed pixels.
bool showsComposed(HWND hwnd, unsigned long xid) {
    // Size and pixels are taken anew at each try, since the window may be resized or repainted in
    // between. The size is compared first, so the pixels are only composed and compared for a shot
    // of the right size.
    return settle([&] {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        Screenshot shot;
        return screenshot(server().display(), xid, &shot) && shot.width == rc.right &&
               shot.height == rc.bottom && shot.pixels == composed(hwnd);
    });
}

TEST(DisplayTest, ScreenShowsExactlyThePixelsTheLayerComposed) {
    TestWindow w = makeWindow("显示窗口", 40, 30, 420, 300);
    SetWindowTextA(w.edit, "文字 text");
    const unsigned long xid = shownAs(w.hwnd);
    ASSERT_NE(xid, 0u);
    EXPECT_TRUE(showsComposed(w.hwnd, xid));

    // Resized, and painted again in part: still the same pixels.
    MoveWindow(w.hwnd, 60, 40, 500, 340, TRUE);
    RECT part{100, 100, 140, 130};
    // Only this 40 by 30 piece is invalid here, yet the whole window is compared, so a partial
    // update put in the wrong place shows.
    InvalidateRect(w.hwnd, &part, TRUE);
    EXPECT_TRUE(showsComposed(w.hwnd, xid));
    DestroyWindow(w.hwnd);
}

TEST(DisplayTest, UncoveredWindowIsDrawnAgainFromItsPixels) {
    TestWindow w = makeWindow("遮挡", 40, 30, 360, 240);
    const unsigned long xid = shownAs(w.hwnd);
    ASSERT_NE(xid, 0u);
    // Nothing is invalidated by the test itself; the server's request alone must bring the pixels
    // back.
    coverAndUncover(xid);
    EXPECT_TRUE(showsComposed(w.hwnd, xid));
    DestroyWindow(w.hwnd);
}

TEST(DisplayTest, WindowManagersMoveAndSizeReachTheWindow) {
    TestWindow w = makeWindow("移动", 40, 30, 360, 240);
    const unsigned long xid = shownAs(w.hwnd);
    ASSERT_NE(xid, 0u);
    // Written as position plus size: 500 by 300 at (200, 150). These are the client area's
    // numbers, as the checks below show.
    placeAsWindowManager(xid, RECT{200, 150, 200 + 500, 150 + 300});
    ASSERT_TRUE(settle([&] {
        RECT rc{};
        GetClientRect(w.hwnd, &rc);
        return rc.right == 500 && rc.bottom == 300;
    }));
    POINT origin{0, 0};
    ClientToScreen(w.hwnd, &origin);
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 150);
    // It repaints at its new size, and the screen shows that.
    EXPECT_TRUE(showsComposed(w.hwnd, xid));
    DestroyWindow(w.hwnd);
}

TEST(DisplayTest, IconAndMinimisingReachTheWindowManager) {
    TestWindow w = makeWindow("图标", 40, 30, 300, 200);
    const unsigned long xid = shownAs(w.hwnd);
    ASSERT_NE(xid, 0u);
    // Wider than high, so that a swapped width and height would show.
    std::vector<uint32_t> px(8 * 4);
    // Gives each pixel its own colour. The largest, 31 * 0x030507 = 0x5D9BD9, stays below the top
    // byte, so all remain opaque.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
    SendMessageA(w.hwnd, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(vplat::createIcon(8, 4, px.data())));
    // The property holds the width, the height and then the pixels by rows, here 2 + 32 = 34
    // items.
    std::vector<uint32_t> want{8, 4};
    want.insert(want.end(), px.begin(), px.end());
    // Items of 32 bits come as longs; only their 32 bits count.
    const auto icon = [&] {
        const std::string p = property(xid, "_NET_WM_ICON");
        // Xlib hands out 32-bit items as longs, so with longs of 8 bytes the 34 items take 272
        // bytes.
        std::vector<uint32_t> items(p.size() / sizeof(long));
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = static_cast<uint32_t>(reinterpret_cast<const unsigned long*>(p.data())[i]);
        return items;
    };
    EXPECT_TRUE(settle([&] { return icon() == want; }));

    watchRoot();
    ShowWindow(w.hwnd, SW_MINIMIZE);
    vplat::display::syncForTesting();
    EXPECT_TRUE(awaitIconifyRequest(xid));
    DestroyWindow(w.hwnd);
}

TEST(DisplayTest, WindowCarriesTitlePlaceOwnerAndShowState) {
    TestWindow w = makeWindow("传真 Velmora", 100, 80, 300, 200);
    // Can name the class directly because makeWindow has already registered it.
    HWND owned =
        CreateWindowExA(0, "DisplayTestWindow", "owned", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150,
                        120, 120, 90, w.hwnd, nullptr, nullptr, nullptr);
    const unsigned long xid = shownAs(w.hwnd);
    const unsigned long ownedXid = shownAs(owned);
    // The window's title is GBK in the program, but _NET_WM_NAME is UTF-8 by convention.
    EXPECT_EQ(property(xid, "_NET_WM_NAME"), vplat::gbkToUtf8("传真 Velmora"));
    EXPECT_EQ(transientFor(ownedXid), xid);

    POINT origin{0, 0};
    ClientToScreen(w.hwnd, &origin);
    RECT placed{};
    ASSERT_TRUE(geometry(xid, &placed));
    // The X window is the client area alone, so its corner is the client origin and not that of
    // the caption.
    EXPECT_EQ(placed.left, origin.x);
    EXPECT_EQ(placed.top, origin.y);

    SetWindowTextA(w.hwnd, "改名");
    EXPECT_TRUE(settle([&] { return property(xid, "_NET_WM_NAME") == vplat::gbkToUtf8("改名"); }));

    ShowWindow(w.hwnd, SW_HIDE);
    EXPECT_TRUE(settle([&] { return mapState(xid) == MapState::Unmapped; }));
    // Maximised on the display's screen, which the layer now has.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    ShowWindow(w.hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(settle([&] { return mapState(xid) == MapState::Viewable; }));
    RECT rc{};
    GetClientRect(w.hwnd, &rc);
    EXPECT_TRUE(settle([&] {
        RECT g{};
        return geometry(xid, &g) && g.right - g.left == rc.right && g.bottom - g.top == rc.bottom;
    }));
    // The state property is a list of atoms, each stored as a long, so the atom is looked for by
    // its bytes wherever it stands in the list.
    const unsigned long vert = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    EXPECT_NE(property(xid, "_NET_WM_STATE")
                  .find(std::string(reinterpret_cast<const char*>(&vert), sizeof vert)),
              std::string::npos);
    DestroyWindow(w.hwnd);
    // Only the owner was destroyed; the owned window must go with it and lose its X window.
    EXPECT_TRUE(settle([&] { return vplat::display::xWindowForTesting(owned) == 0; }));
}

}  // namespace
