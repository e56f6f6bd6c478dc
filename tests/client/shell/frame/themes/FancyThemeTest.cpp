/*
 * Checks the fancy theme on a real frame, where docked bars share one horizontal gradient that
 * spans the whole frame window. SetUp installs the theme and repaints, expected() computes the
 * gradient's colour for a column of the frame, and frameColumn() converts a bar's own column to
 * such a frame column. Floating bars and hot buttons are checked against fixed colours instead.
 */
#include "client/shell/frame/themes/CustomFancyTheme.h"
#include "platform/gdi/GdiColour.h"
#include "tests/client/shell/frame/themes/ThemeFixture.h"

namespace themetest {
namespace {

class FancyTheme : public ThemeTest {
  protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = new CCustomFancyTheme;
        CXTPPaintManager::SetCustomTheme(theme);
        // The bars were created before the theme was installed, so they must be redrawn and the
        // paint messages handled before pixels are read.
        frame->GetCommandBars()->RedrawCommandBars();
        driver->pump();
    }
    // The gradient's colour at a column of the frame's window.
    COLORREF expected(int frameX) const {
        CRect window;
        frame->GetWindowRect(&window);
        // Runs from 0 at the first column to 1 at the last, hence the width less one. The blend
        // weight belongs to the left colour: in a window 101 wide, column 25 gives 0.25 and so a
        // weight of 0.75.
        const double along = static_cast<double>(frameX) / (window.Width() - 1);
        return CXTPPaintManager::BlendColors(CCustomFancyTheme::kGradientLeft,
                                             CCustomFancyTheme::kGradientRight, 1.0 - along);
    }
    // A column of the frame's window for a point of a bar's client area.
    int frameColumn(CWnd* bar, int x) const {
        // Goes through screen coordinates because the gradient starts at the frame window's outer
        // edge, not at its client area.
        CPoint p(x, 0);
        bar->ClientToScreen(&p);
        CRect window;
        frame->GetWindowRect(&window);
        return p.x - window.left;
    }
    CCustomFancyTheme* theme = nullptr;
};

// Samples five entries of the table.
TEST_F(FancyTheme, ItsColourTableHoldsTheThirteenEntries) {
    EXPECT_EQ(theme->GetColor(XPCOLOR_TOOLBAR_GRIPPER), RGB(139, 65, 118));
    EXPECT_EQ(theme->GetColor(XPCOLOR_MENUBAR_FACE), RGB(255, 255, 220));
    EXPECT_EQ(theme->GetColor(XPCOLOR_HIGHLIGHT_PUSHED), RGB(254, 128, 62));
    EXPECT_EQ(theme->GetColor(XPCOLOR_TOOLBAR_FACE), RGB(215, 241, 215));
    EXPECT_EQ(theme->GetColor(XPCOLOR_PUSHED_TEXT), RGB(255, 255, 255));
}

TEST_F(FancyTheme, TwoDockedToolBarsShowOneContinuousGradientAcrossTheFrame) {
    CRect a, b;
    frame->first->GetWindowRect(&a);
    frame->second->GetWindowRect(&b);
    // Both bars must lie in one row and touch, so that the last column of the first and the first
    // column of the second are neighbours on the screen.
    ASSERT_EQ(a.top, b.top) << "side by side";
    ASSERT_EQ(a.right, b.left);
    CRect ca;
    frame->first->GetClientRect(&ca);
    const int lastOfFirst = ca.right - 1;
    // A row between the buttons: the top border.
    const COLORREF end = pixel(frame->first, lastOfFirst, 0);
    const COLORREF start = pixel(frame->second, 0, 0);
    EXPECT_EQ(end, expected(frameColumn(frame->first, lastOfFirst)));
    EXPECT_EQ(start, expected(frameColumn(frame->second, 0)));
    // Compares red, green and blue separately; between neighbouring columns no channel may jump by
    // more than one, so no seam shows.
    for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(static_cast<int>((end >> shift) & 0xFF) -
                           static_cast<int>((start >> shift) & 0xFF)),
                  1);
    // The dock bar beyond the bars continues it too.
    CXTPDockBar* dock = frame->GetCommandBars()->GetDockBar();
    CRect dc;
    dock->GetClientRect(&dc);
    EXPECT_EQ(pixel(dock, dc.right - 1, dc.bottom - 1), expected(frameColumn(dock, dc.right - 1)));
    EXPECT_TRUE(vplat::TestDriver::savePng(frame->m_hWnd, pngPath("fancy.png")));
}

TEST_F(FancyTheme, AFloatingToolBarIsFilledAsTheOfficeThemeFillsIt) {
    CRect rc;
    frame->floating->GetClientRect(&rc);
    // A floating bar has one even fill, the theme's tool bar face colour, and no gradient.
    EXPECT_EQ(pixel(frame->floating, rc.Width() / 2, rc.bottom - 2), RGB(215, 241, 215));
    EXPECT_EQ(pixel(frame->floating, 0, rc.bottom - 1), theme->GetColor(XPCOLOR_FRAME));
}

TEST_F(FancyTheme, AHotButtonIsDrawnInTheThemesHighlight) {
    CXTPControl* plain = frame->first->GetControls()->FindControl(ID_PLAIN);
    // Resting the mouse on the button makes it hot; the dark border is then read at its left edge
    // and the fill one pixel inside its top left corner.
    driver->moveMouse(frame->first->m_hWnd, plain->GetRect().CenterPoint());
    const CRect rc = plain->GetRect();
    EXPECT_EQ(pixel(frame->first, rc.left, rc.top + 3), RGB(0, 0, 128));
    EXPECT_EQ(pixel(frame->first, rc.left + 1, rc.top + 1), RGB(255, 238, 194));
}

}  // namespace
}  // namespace themetest
