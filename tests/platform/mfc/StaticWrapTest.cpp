/*
 * Checks that a left-aligned static in a dialog breaks a long text into lines. The dialog is built
 * from a template registered in code, and while it runs modally the test counts black pixels in
 * the first two text rows of the composed control.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/user/Observer.h"

namespace {

constexpr UINT IDD_WRAP = 9601;
constexpr int IDC_WRAPPED = 1001;

// Pixels of the text colour in the rows from top to bottom of the static.
int textPixels(HWND stat, int top, int bottom) {
    ::UpdateWindow(stat);
    RECT rc{};
    ::GetClientRect(stat, &rc);
    std::vector<uint32_t> pixels(static_cast<size_t>(rc.right * rc.bottom));
    EXPECT_TRUE(vplat::composeWindow(stat, rc, pixels.data(), rc.right));
    int n = 0;
    // Rows below the control are left out, and the mask drops the top byte so that only the colour
    // counts.
    for (int y = top; y < bottom && y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            n += (pixels[static_cast<size_t>(y * rc.right + x)] & 0xFFFFFF) == 0;
    return n;
}

TEST(StaticWrapTest, ALeftStaticWrapsWhatDoesNotFitItsWidth) {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_WRAP;
    t.caption = "Wrap";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    t.cx = 120;
    t.cy = 80;
    t.items = {{"Static", IDC_WRAPPED, "alpha beta gamma delta epsilon zeta eta theta", SS_LEFT, 5,
                5, 50, 40}};
    vplat::mfc::registerDialog(t);
    vplat::TestDriver driver;
    CDialog dialog(IDD_WRAP);
    // Set before DoModal, which doesn't return until EndDialog is called in here.
    driver.onModalDialog([&](CWnd*) {
        HWND stat = ::GetDlgItem(dialog.m_hWnd, IDC_WRAPPED);
        HDC dc = ::GetDC(stat);
        TEXTMETRICA tm{};
        ::GetTextMetricsA(dc, &tm);
        ::ReleaseDC(stat, dc);
        const int line = static_cast<int>(tm.tmHeight);
        EXPECT_GT(textPixels(stat, 0, line), 0);
        // Ink in the second line's rows shows that the text wrapped.
        EXPECT_GT(textPixels(stat, line, 2 * line), 0);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
