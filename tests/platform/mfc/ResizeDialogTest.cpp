/*
 * Checks how the flags of CXTResizeDialog limit the sizes a dialog can take and whether its size
 * grip is drawn. Each case creates the dialog, asks for half and then double its size, and
 * compares the result with the size it was made with. The grip is then sought by counting pixels
 * of the shadow colour in the client area's corner. A plain window, which sets no limits, serves
 * as the contrast.
 */
#include <gtest/gtest.h>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_SIZED = 9101;
constexpr int IDC_LIST = 1001;

void registerSizedDialog() {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_SIZED;
    t.caption = "可调";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
    t.cx = 160;
    t.cy = 100;
    t.items = {{"ListBox", IDC_LIST, "", LBS_NOTIFY, 5, 5, 150, 70}};
    vplat::mfc::registerDialog(t);
}

class SizedDialog : public CXTResizeDialog {
  public:
    // The template only has to be known by the time Create runs, so registering it after the base
    // constructor is early enough.
    explicit SizedDialog(UINT flags) : CXTResizeDialog(IDD_SIZED, nullptr, flags) {
        registerSizedDialog();
    }
};

CSize windowSize(HWND h) {
    CRect rc;
    ::GetWindowRect(h, &rc);
    return rc.Size();
}

// The pixels of the client area's bottom right square that have the colour.
int cornerPixels(HWND h, COLORREF colour) {
    ::UpdateWindow(h);
    // Painting was forced just above, because pixels read while the resize is still waiting to be
    // painted would show the old picture.
    RECT rc{};
    ::GetClientRect(h, &rc);
    HDC dc = ::GetDC(h);
    int n = 0;
    for (int y = rc.bottom - CXTResizeDialog::kGripSize; y < rc.bottom; ++y)
        for (int x = rc.right - CXTResizeDialog::kGripSize; x < rc.right; ++x)
            n += ::GetPixel(dc, x, y) == colour;
    ::ReleaseDC(h, dc);
    return n;
}

// One set of flags and the outcome expected of it. A fixed direction cannot shrink either, so a
// case with fixedWidth or fixedHeight also sets the matching keeps field.
struct FlagCase {
    const char* name;
    UINT flags;
    bool keepsWidth;   // cannot get narrower than it was made
    bool keepsHeight;  // cannot get lower than it was made
    bool fixedWidth;   // cannot get wider either
    bool fixedHeight;
    bool grip;
};

class ResizeDialogFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ResizeDialogFlags, HonoursItsFlags) {
    const FlagCase& c = GetParam();
    vplat::TestDriver driver;
    SizedDialog dlg(c.flags);
    ASSERT_TRUE(dlg.Create(IDD_SIZED));
    const CSize made = windowSize(dlg.m_hWnd);

    dlg.MoveWindow(0, 0, made.cx / 2, made.cy / 2);
    CSize now = windowSize(dlg.m_hWnd);
    EXPECT_EQ(now.cx, c.keepsWidth ? made.cx : made.cx / 2);
    EXPECT_EQ(now.cy, c.keepsHeight ? made.cy : made.cy / 2);

    // Both requests are computed from the size as made, so this one does not depend on what became
    // of the first.
    dlg.MoveWindow(0, 0, made.cx * 2, made.cy * 2);
    now = windowSize(dlg.m_hWnd);
    EXPECT_EQ(now.cx, c.fixedWidth ? made.cx : made.cx * 2);
    EXPECT_EQ(now.cy, c.fixedHeight ? made.cy : made.cy * 2);

    // The grip follows the corner.
    const int shadow = cornerPixels(dlg.m_hWnd, ::GetSysColor(COLOR_3DSHADOW));
    // A lower bound is enough to tell that the grip is there without tying the test to its exact
    // lines. Without a grip the count must be exactly 0, which relies on nothing else in that
    // square using the shadow colour.
    if (c.grip)
        EXPECT_GT(shadow, 20);
    else
        EXPECT_EQ(shadow, 0);
    dlg.DestroyWindow();
}

// NoHorizontal also lifts the minimum size, which shows that a fixed width holds by itself while
// the height may be halved. NoVertical leaves the minimum on, so its width can grow but not
// shrink. The names become the test suffixes, where gtest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Flags, ResizeDialogFlags,
    ::testing::Values(FlagCase{"Default", 0, true, true, false, false, true},
                      FlagCase{"NoMinsize", xtResizeNoMinsize, false, false, false, false, true},
                      FlagCase{"NoSizeIcon", xtResizeNoSizeIcon, true, true, false, false, false},
                      FlagCase{"NoHorizontal", xtResizeNoHorizontal | xtResizeNoMinsize, true,
                               false, true, false, true},
                      FlagCase{"NoVertical", xtResizeNoVertical, true, true, false, true, true}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST(ResizeDialogTest, AWindowThatSaysNothingTakesAnySize) {
    vplat::TestDriver driver;
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "框", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                               nullptr, nullptr));
    plain.MoveWindow(0, 0, 20, 10);
    EXPECT_EQ(windowSize(plain.m_hWnd), CSize(20, 10));
    plain.DestroyWindow();
}

}  // namespace
