/*
 * Checks the ledger theme, which paints tool bars as a vertical gradient crossed by stripes and
 * gives menus, pop-ups and floating bars colours of their own. SetUp builds the theme from four
 * test colours, installs it and repaints the frame's bars. The expected colours are then computed
 * with the same BlendColors the paint manager offers, or taken from the theme's own constants.
 */
#include "client/shell/frame/themes/LedgerTheme.h"
#include "platform/gdi/GdiColour.h"
#include "tests/client/shell/frame/themes/ThemeFixture.h"

namespace themetest {
namespace {

// Four clearly different colours, so that a wrong end of the gradient or a stripe mistaken for the
// background shows up at once.
constexpr COLORREF kTop = RGB(40, 40, 40);
constexpr COLORREF kBottom = RGB(10, 10, 60);
constexpr COLORREF kStripeTop = RGB(200, 0, 0);
constexpr COLORREF kStripeBottom = RGB(0, 0, 200);

class LedgerTheme : public ThemeTest {
  protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = new CLedgerTheme(kTop, kBottom, kStripeTop, kStripeBottom);
        CXTPPaintManager::SetCustomTheme(theme);
        // Repaints the existing bars in the new theme before a test looks at them.
        frame->GetCommandBars()->RedrawCommandBars();
        driver->pump();
    }
    CLedgerTheme* theme = nullptr;
};

TEST_F(LedgerTheme, ToolBarsAreAGradientWithAStripeEveryThirdRow) {
    CXTPToolBar* bar = frame->first;
    CRect rc;
    bar->GetClientRect(&rc);
    const int h = rc.Height();
    EXPECT_EQ(pixel(bar, 1, 0), kTop);
    // Stripes lie on rows 1, 4, 7 and so on, where the row less one is divisible by three. The
    // last row h - 1 is used unless it is a stripe: for h = 26 row 25 is one, so row 24 is taken;
    // for h = 27 row 26 is plain.
    const int plain = (h - 2) % 3 == 0 ? h - 2 : h - 1;  // a row without a stripe
    EXPECT_EQ(pixel(bar, 1, plain), CXTPPaintManager::BlendColors(
                                        kTop, kBottom, 1.0 - static_cast<double>(plain) / (h - 1)));
    for (int y : {1, 4, 7}) {
        // The stripe colours are spread over h, while the background uses h - 1. The background
        // therefore reaches its bottom colour in the last row and the stripes stop just short of
        // theirs.
        const COLORREF stripe = CXTPPaintManager::BlendColors(kStripeTop, kStripeBottom,
                                                              1.0 - static_cast<double>(y) / h);
        EXPECT_EQ(pixel(bar, 1, y), stripe) << y;
    }
    EXPECT_NE(pixel(bar, 1, 2), pixel(bar, 1, 1));
    EXPECT_EQ(theme->GetCommandBarBorders(bar), CRect(0, 5, 0, 5));
    EXPECT_TRUE(vplat::TestDriver::savePng(frame->m_hWnd, pngPath("ledger.png")));
}

TEST_F(LedgerTheme, TheMenuBarIsGreyWithoutBorders) {
    CXTPMenuBar* menu = frame->GetCommandBars()->GetMenuBar();
    EXPECT_EQ(pixel(menu, 0, 0), CLedgerTheme::kMenuFace);
    EXPECT_EQ(theme->GetCommandBarBorders(menu), CRect(0, 0, 0, 0));
    // Only floating bars have a gripper.
    EXPECT_EQ(theme->DrawCommandBarGripper(nullptr, frame->first, FALSE), CSize(0, 0));
}

TEST_F(LedgerTheme, PopupItemsShowTheirStatesInTheLedgerColours) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_THEMEBARS));
    std::unique_ptr<CXTPPopupBar> popup(CXTPPopupBar::CreatePopupBar(frame->GetCommandBars()));
    // Gives the frame the chance to set the items' states before LoadMenu reads the menu.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu.GetSubMenu(0)->m_hMenu), 0);
    popup->LoadMenu(menu.GetSubMenu(0));
    const CSize size = popup->CalcLayout();
    ASSERT_TRUE(popup->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, 50, 50, size.cx,
                                size.cy, frame->m_hWnd, nullptr));
    CXTPControls* items = popup->GetControls();
    ASSERT_EQ(items->GetCount(), 3);
    // Selects the first item by hand, since no mouse or menu tracking is involved here.
    items->GetAt(0)->SetSelected(1);
    CRect client;
    popup->GetClientRect(&client);
    EXPECT_EQ(pixel(popup.get(), 0, 0), CLedgerTheme::kPopupFrame);
    EXPECT_EQ(pixel(popup.get(), 5, items->GetAt(1)->GetRect().bottom - 2),
              CLedgerTheme::kMenuFace);
    const CRect selected = items->GetAt(0)->GetRect();
    EXPECT_EQ(pixel(popup.get(), selected.left + 2, selected.top + 1), CLedgerTheme::kSelectedFill);
    // The separator before the checked item, one pixel above it.
    const int y = items->GetAt(1)->GetRect().top - 1;
    // The line runs from x = 16 to 15 pixels before the right edge; the pixels just past both ends
    // must still show the menu face.
    EXPECT_EQ(pixel(popup.get(), 16, y), RGB(112, 112, 112));
    EXPECT_EQ(pixel(popup.get(), client.right - 15, y), RGB(112, 112, 112));
    EXPECT_EQ(pixel(popup.get(), 15, y), CLedgerTheme::kMenuFace);
    EXPECT_EQ(pixel(popup.get(), client.right - 14, y), CLedgerTheme::kMenuFace);
    // Texts: warm on the selected item, grey on the disabled one.
    popup->UpdateWindow();
    // This helper reads the screen directly and does not paint, so it relies on the UpdateWindow
    // call above.
    HDC shown = ::GetDC(popup->m_hWnd);
    // Counts exact matches only. The shapes of the letters depend on the font, so the checks ask
    // just for at least one pixel in each text colour.
    auto count = [&](const CRect& r, COLORREF c) {
        int n = 0;
        for (int yy = r.top; yy < r.bottom; ++yy)
            for (int xx = r.left; xx < r.right; ++xx) n += ::GetPixel(shown, xx, yy) == c;
        return n;
    };
    EXPECT_GT(count(selected, CLedgerTheme::kSelectedText), 0);
    EXPECT_GT(count(items->GetAt(2)->GetRect(), CLedgerTheme::kDisabledText), 0);
    EXPECT_GT(count(items->GetAt(1)->GetRect(), CLedgerTheme::kText), 0);
    ::ReleaseDC(popup->m_hWnd, shown);
}

TEST_F(LedgerTheme, AFloatingBarHasATitleStripInTheGradientBottomColour) {
    CXTPToolBar* bar = frame->floating;
    CRect rc;
    bar->GetClientRect(&rc);
    // The strip starts three pixels from the left and ends three pixels from the right; the pixel
    // at x = 2 still belongs to the border.
    EXPECT_EQ(pixel(bar, 3, 3), kBottom);
    EXPECT_EQ(pixel(bar, rc.right - 4, 3), kBottom);
    EXPECT_NE(pixel(bar, 2, 3), kBottom);
    // Only the returned size is wanted, so no device context is passed. The height is the text
    // height, but at least 15, plus 3: a text height of 13 gives 18, one of 20 gives 23.
    const CSize grip = theme->DrawCommandBarGripper(nullptr, bar, FALSE);
    EXPECT_EQ(grip.cy, std::max(theme->GetTextHeight(), 15) + 3);
}

}  // namespace
}  // namespace themetest
