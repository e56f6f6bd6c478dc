// Composing a window with its children into a caller's buffer of exactly
// the area's size, wherever the area lies against the client.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/user/Observer.h"
#include "platform/user/User.h"
#include "tests/platform/user/TestWindows.h"

namespace {

// Paints a parent and its bordered child in two solid colours, composes areas of the pair and
// checks each pixel by its position: the child's colour, the parent's, or the fill value left
// alone. The areas come from the list of cases below and are in the parent's client coordinates. A
// separate test covers the calls that must be refused.
constexpr int kWidth = 40, kHeight = 30;
// Differs from both colours and has a top byte of its own. Outside pixels are compared whole, so a
// write that changed only the alpha would show too.
constexpr uint32_t kUntouched = 0x12345678;
constexpr COLORREF kParent = RGB(0, 0, 255);
constexpr COLORREF kChild = RGB(255, 0, 0);
// The child, a bordered window touching the parent's right and bottom edges.
constexpr RECT kChildRect{25, 18, kWidth, kHeight};

void fill(HWND w, COLORREF colour) {
    // The rectangle is far larger than either window; the window's DC clips it to the client area.
    HDC dc = GetDC(w);
    RECT all{0, 0, 1000, 1000};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
}

// As composed pixels hold it, alpha left out.
uint32_t rgb(COLORREF c) {
    // A COLORREF keeps red in the low byte and a pixel keeps it in the third, so kChild, 0x0000FF,
    // becomes 0xFF0000.
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

struct AreaCase {
    const char* name;
    RECT area;
};

class ComposeWindowTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ComposeWindowTest, FillsOnlyTheClientPartOfAnExactBuffer) {
    HWND parent = testwin::make("compose", {}, WS_POPUP | WS_VISIBLE);
    MoveWindow(parent, 0, 0, kWidth, kHeight, FALSE);
    HWND child = testwin::make("child", {}, WS_CHILD | WS_VISIBLE | WS_BORDER, parent);
    MoveWindow(child, kChildRect.left, kChildRect.top, kChildRect.right - kChildRect.left,
               kChildRect.bottom - kChildRect.top, FALSE);
    // Handles messages left over from making and moving the windows now, so that no late paint
    // covers the fills.
    vplat::pumpUntilIdle();
    fill(parent, kParent);
    fill(child, kChild);
    const int border = GetSystemMetrics(SM_CXBORDER);
    // With a border of 1 this is 26,19 to 39,29. The ring around it is expected in the parent's
    // colour.
    const RECT childClient{kChildRect.left + border, kChildRect.top + border,
                           kChildRect.right - border, kChildRect.bottom - border};

    const RECT& area = GetParam().area;
    const int w = area.right - area.left, h = area.bottom - area.top;
    // Exactly w * h: a write past the area is an overrun the sanitizer sees.
    std::vector<uint32_t> pixels(size_t(w) * h, kUntouched);
    ASSERT_TRUE(vplat::composeWindow(parent, area, pixels.data(), w));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Buffer position to client position: in AboveAndLeft, i = 8 and j = 6 give 0,0, the
            // first pixel that is written.
            const int x = area.left + i, y = area.top + j;
            const uint32_t got = pixels[size_t(j) * w + i];
            if (inside(childClient, x, y))
                ASSERT_EQ(got & 0xFFFFFF, rgb(kChild)) << "at " << x << "," << y;
            else if (inside(RECT{0, 0, kWidth, kHeight}, x, y))
                ASSERT_EQ(got & 0xFFFFFF, rgb(kParent)) << "at " << x << "," << y;
            else
                ASSERT_EQ(got, kUntouched) << "at " << x << "," << y;
        }
    DestroyWindow(parent);
}

// An area wholly outside the client still succeeds and writes nothing. The case names become part
// of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Areas, ComposeWindowTest,
    ::testing::Values(
        AreaCase{"WholeClient", {0, 0, kWidth, kHeight}},
        AreaCase{"BottomRightCorner", {10, 5, kWidth, kHeight}},
        AreaCase{"OnePixelOfTheChild", {30, 20, 31, 21}},
        AreaCase{"LastPixelOfTheChild", {kWidth - 2, kHeight - 2, kWidth - 1, kHeight - 1}},
        AreaCase{"LargerThanTheClient", {0, 0, 64, 48}}, AreaCase{"AboveAndLeft", {-8, -6, 16, 12}},
        AreaCase{"PastTheBottomRight", {kWidth - 1, kHeight - 1, kWidth + 10, kHeight + 10}},
        AreaCase{"WhollyOutside", {kWidth + 5, 0, kWidth + 9, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeWindow, RefusesAnEmptyAreaAndAnotherThreadsWindow) {
    HWND w = testwin::make("compose", {}, WS_POPUP);
    uint32_t px = kUntouched;
    EXPECT_FALSE(vplat::composeWindow(w, RECT{5, 5, 5, 9}, &px, 1));
    // Starts as true, so that false can only have come from the call.
    bool other = true;
    std::thread([&] { other = vplat::composeWindow(w, RECT{0, 0, 1, 1}, &px, 1); }).join();
    EXPECT_FALSE(other);
    EXPECT_EQ(px, kUntouched);
    DestroyWindow(w);
}

}  // namespace
