/*
 * Checks the bevel theme pixel by pixel against the system colours and the blends made from them.
 * Some tests call the theme directly, with a Canvas to draw on where needed; others install it
 * with SetCustomTheme and read the bars and pop-up menus of a real frame. A theme handed to
 * SetCustomTheme is created with new and not deleted by the test. The blends are cached colours
 * that follow a system colour change only after WM_SYSCOLORCHANGE has reached the frame.
 */
#include "client/shell/frame/themes/CustomBevelTheme.h"
#include "platform/gdi/GdiColour.h"
#include "tests/client/shell/frame/themes/ThemeFixture.h"

namespace themetest {
namespace {

struct BlendCase {
    const char* name;
    COLORREF a, b, expected;
};

class BevelBlend : public ::testing::TestWithParam<BlendCase> {};

// Each channel is blended by itself, and half the step is rounded down even when the step is
// negative. From 10 to 5 the step is -5, its half becomes -3 and the result 7; plain integer
// division would cut it to -2 and give 8.
TEST_P(BevelBlend, IsTheFirstColourPlusHalfTheStepRoundedDown) {
    EXPECT_EQ(CCustomBevelTheme::halfway(GetParam().a, GetParam().b), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, BevelBlend,
    ::testing::Values(BlendCase{"FaceToShadow", RGB(212, 208, 200), RGB(128, 128, 128),
                                RGB(170, 168, 164)},
                      BlendCase{"OddStepDown", RGB(10, 11, 0), RGB(5, 0, 0), RGB(7, 5, 0)},
                      BlendCase{"OddStepUp", RGB(5, 0, 0), RGB(10, 11, 1), RGB(7, 5, 0)},
                      BlendCase{"Equal", RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9)}),
    [](const auto& info) { return std::string(info.param.name); });

class BevelTheme : public ThemeTest {
  protected:
    // The button rectangle drawn on the canvas.
    static constexpr int l = 4, t = 4, r = 40, b = 30;
    // These three are read when the test object is built, so they keep the old values when a test
    // changes a system colour later.
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
};

TEST_F(BevelTheme, BlendsComeFromTheSystemColours) {
    CCustomBevelTheme theme;
    EXPECT_EQ(theme.faceShadowBlend(), CCustomBevelTheme::halfway(face, shadow));
    EXPECT_EQ(theme.shadowDarkBlend(),
              CCustomBevelTheme::halfway(shadow, ::GetSysColor(COLOR_3DDKSHADOW)));
}

TEST_F(BevelTheme, AnEnabledButtonGetsTheBevelFrameAtItsFixedPixels) {
    CCustomBevelTheme theme;
    Canvas canvas;
    // The five flags are selected, pressed, enabled, checked and popped up, in that order. The
    // right and bottom edges lie outside the rectangle, so the last column is r - 1 = 39 and the
    // last row b - 1 = 29.
    theme.DrawRectangle(canvas.dc(), CRect(l, t, r, b), TRUE, FALSE, TRUE, FALSE, FALSE,
                        xtpBarTypeNormal, xtpBarTop);
    const COLORREF blend = theme.faceShadowBlend();
    const COLORREF dark = theme.shadowDarkBlend();
    EXPECT_EQ(canvas.at(l + 2, t + 10), light);  // highlight, left
    EXPECT_EQ(canvas.at(l + 10, t + 2), light);  // highlight, top
    EXPECT_EQ(canvas.at(l + 3, t + 3), light);
    // Towards the bottom and right the bevel darkens in two steps: the face and shadow blend three
    // pixels from the edge, then the full shadow colour two pixels from it.
    EXPECT_EQ(canvas.at(l + 10, b - 3), blend);
    EXPECT_EQ(canvas.at(r - 3, t + 10), blend);
    EXPECT_EQ(canvas.at(l + 10, b - 2), shadow);
    EXPECT_EQ(canvas.at(r - 2, t + 10), shadow);
    EXPECT_EQ(canvas.at(r - 3, b - 3), shadow);
    // The outline pixels on both sides of each rounded corner take the darker blend, which softens
    // the corner.
    for (POINT p : {POINT{l, t + 2}, POINT{l + 2, t}, POINT{r - 3, t}, POINT{r - 1, t + 2},
                    POINT{r - 1, b - 3}, POINT{r - 3, b - 1}, POINT{l + 2, b - 1}, POINT{l, b - 3}})
        EXPECT_EQ(canvas.at(p.x, p.y), dark) << p.x << "," << p.y;
    // The inner corner pixels take the lighter blend at three corners only; at the bottom right,
    // (r - 3, b - 3) is in the shadow colour, as checked above.
    for (POINT p : {POINT{l + 1, t + 2}, POINT{l + 2, t + 1}, POINT{r - 3, t + 1},
                    POINT{r - 2, t + 2}, POINT{l + 2, b - 2}, POINT{l + 1, b - 3}})
        EXPECT_EQ(canvas.at(p.x, p.y), blend) << p.x << "," << p.y;
    // The outline in the window frame colour, the face inside.
    EXPECT_EQ(canvas.at(l + 10, t), ::GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(canvas.at(l + 10, t + 10), face);
    // Lines leave out their end points.
    EXPECT_EQ(canvas.at(l + 2, b - 4), light);
    // The highlight row ends before this column and the blend column starts below this row, so the
    // face stays visible between them.
    EXPECT_EQ(canvas.at(r - 3, t + 2), face);
    // Outside the rounded corner the canvas shows.
    EXPECT_EQ(canvas.at(l, t), RGB(1, 2, 3));
}

// Neighbours in a row must differ and diagonal neighbours must match, but which colour comes first
// is left open. Pressing wins over the checked state and gives an even fill in the face and shadow
// blend.
TEST_F(BevelTheme, ACheckedButtonIsACheckerboardUntilPressed) {
    CCustomBevelTheme theme;
    Canvas checked, pressed;
    theme.DrawRectangle(checked.dc(), CRect(l, t, r, b), FALSE, FALSE, TRUE, TRUE, FALSE,
                        xtpBarTypeNormal, xtpBarTop);
    theme.DrawRectangle(pressed.dc(), CRect(l, t, r, b), FALSE, TRUE, TRUE, TRUE, FALSE,
                        xtpBarTypeNormal, xtpBarTop);
    const COLORREF a = checked.at(20, 15), c = checked.at(21, 15), d = checked.at(20, 16);
    EXPECT_TRUE((a == face && c == light) || (a == light && c == face));
    EXPECT_NE(a, c);
    EXPECT_EQ(c, d);
    EXPECT_EQ(pressed.at(20, 15), theme.faceShadowBlend());
    EXPECT_EQ(pressed.at(21, 15), theme.faceShadowBlend());
}

TEST_F(BevelTheme, ADisabledButtonIsAFlatRoundedRectangleAndKeyboardSelectionAFocusFrame) {
    CCustomBevelTheme theme;
    Canvas off, keyboard;
    // The selected flag is set here too, but a disabled button must ignore it and show no
    // highlight or bevel.
    theme.DrawRectangle(off.dc(), CRect(l, t, r, b), TRUE, FALSE, FALSE, FALSE, FALSE,
                        xtpBarTypeNormal, xtpBarTop);
    EXPECT_EQ(off.at(l + 10, t), shadow);
    EXPECT_EQ(off.at(l + 10, t + 2), face);
    EXPECT_EQ(off.at(l + 10, b - 2), face);
    // A selected value of 2 instead of TRUE means selection by keyboard, which adds the focus
    // frame.
    theme.DrawRectangle(keyboard.dc(), CRect(l, t, r, b), 2, FALSE, TRUE, FALSE, FALSE,
                        xtpBarTypeNormal, xtpBarTop);
    // Every other pixel of the shrunk rectangle is inverted.
    int inverted = 0;
    // The loop covers 30 pixels, x from 7 to 36, of which about half are inverted, so more than 10
    // is a loose lower bound.
    for (int x = l + 3; x < r - 3; ++x)
        inverted +=
            keyboard.at(x, b - 3) != theme.faceShadowBlend() && keyboard.at(x, b - 3) != shadow;
    EXPECT_GT(inverted, 10);
}

TEST_F(BevelTheme, APopupMenuHasATextColouredFrameAroundARaisedEdge) {
    CXTPPaintManager::SetCustomTheme(new CCustomBevelTheme);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_THEMEBARS));
    // Filled from inside the enumeration callback. EnumThreadWindows takes a plain function
    // pointer, so that lambda cannot capture and gets the array through its LPARAM.
    COLORREF seen[5] = {};
    auto previous = vplat::setPopupMenuHookForTesting([&](HMENU, UINT, int, int, HWND) -> UINT {
        // The pop-up bar is on screen while the user chooses.
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND hwnd, LPARAM p) -> BOOL {
                // Windows without a permanent MFC object give nullptr here and are passed over.
                CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
                if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CXTPPopupBar)))
                    return TRUE;
                auto* out = reinterpret_cast<COLORREF*>(p);
                CRect rc;
                wnd->GetClientRect(&rc);
                out[0] = pixel(wnd, 0, 0);
                out[1] = pixel(wnd, 1, 1);
                out[2] = pixel(wnd, rc.right - 2, rc.bottom - 2);
                out[3] = pixel(wnd, rc.right - 1, rc.bottom - 1);
                out[4] = pixel(wnd, 2, rc.bottom - 3);
                // Stops at the first pop-up bar, so its colours are not overwritten by another
                // window's.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(seen));
        return 0;
    });
    frame->GetCommandBars()->TrackPopupMenu(menu.GetSubMenu(0), 0, 10, 10, frame);
    // The hook is global, so the earlier one is put back for later tests.
    vplat::setPopupMenuHookForTesting(previous);
    EXPECT_EQ(seen[0], ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(seen[1], light);
    EXPECT_EQ(seen[2], shadow);
    EXPECT_EQ(seen[3], ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(seen[4], face);
}

TEST_F(BevelTheme, CheckedToolBarButtonsShowTheCheckerboardOnTheFrame) {
    CXTPPaintManager::SetCustomTheme(new CCustomBevelTheme);
    frame->GetCommandBars()->RedrawCommandBars();
    driver->pump();
    CXTPControl* checked = frame->first->GetControls()->FindControl(ID_CHECKED);
    ASSERT_TRUE(checked->GetChecked());
    const CRect rc = checked->GetRect();
    // The two points are neighbours in one row, well inside the button, so a checkerboard must
    // give them different colours.
    const COLORREF a = pixel(frame->first, rc.left + 6, rc.top + 6);
    const COLORREF c = pixel(frame->first, rc.left + 7, rc.top + 6);
    EXPECT_NE(a, c);
    EXPECT_TRUE(a == light || a == face);
    EXPECT_TRUE(vplat::TestDriver::savePng(frame->m_hWnd, pngPath("bevel.png")));
}

TEST_F(BevelTheme, ChangedSystemColoursChangeTheBlendsAtTheNextRepaint) {
    auto* theme = new CCustomBevelTheme;
    CXTPPaintManager::SetCustomTheme(theme);
    const COLORREF before = theme->faceShadowBlend();
    vplat::setSysColorForTesting(COLOR_3DSHADOW, RGB(0, 0, 100));
    // Tells the frame about the new colour; the theme's blends are expected to be made anew by
    // this message.
    frame->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_NE(theme->faceShadowBlend(), before);
    EXPECT_EQ(theme->faceShadowBlend(), CCustomBevelTheme::halfway(face, RGB(0, 0, 100)));
    Canvas canvas;
    // Pressed but not checked, so the inside is filled with the blend and shows whether drawing
    // uses the new colour.
    theme->DrawRectangle(canvas.dc(), CRect(l, t, r, b), FALSE, TRUE, TRUE, FALSE, FALSE,
                         xtpBarTypeNormal, xtpBarTop);
    EXPECT_EQ(canvas.at(20, 15), CCustomBevelTheme::halfway(face, RGB(0, 0, 100)));
    EXPECT_EQ(canvas.at(l + 10, b - 2), RGB(0, 0, 100));
}

// On a tool bar the rectangle grows by one pixel on the two sides across the bar: top and bottom
// when horizontal, left and right when the last argument says vertical. In a pop-up it loses three
// pixels at the left and right and gains three at the top and bottom, so (10, 10, 40, 30) becomes
// (13, 7, 37, 33). A combo box that is on no bar is left unchanged.
TEST_F(BevelTheme, ExcludedRectanglesGrowOrShrinkByTheBarKind) {
    CCustomBevelTheme theme;
    CXTPControl* onBar = frame->first->GetControls()->GetAt(0);
    CRect rc(10, 10, 40, 30);
    theme.AdjustExcludeRect(rc, onBar, FALSE);
    EXPECT_EQ(rc, CRect(10, 9, 40, 31));
    rc = CRect(10, 10, 40, 30);
    theme.AdjustExcludeRect(rc, onBar, TRUE);
    EXPECT_EQ(rc, CRect(9, 10, 41, 30));
    std::unique_ptr<CXTPPopupBar> popup(CXTPPopupBar::CreatePopupBar(frame->GetCommandBars()));
    CXTPControl* inPopup = popup->GetControls()->Add(xtpControlButton, ID_PLAIN);
    rc = CRect(10, 10, 40, 30);
    theme.AdjustExcludeRect(rc, inPopup, FALSE);
    EXPECT_EQ(rc, CRect(13, 7, 37, 33));
    CXTPControl combo(xtpControlComboBox);
    rc = CRect(10, 10, 40, 30);
    theme.AdjustExcludeRect(rc, &combo, FALSE);
    EXPECT_EQ(rc, CRect(10, 10, 40, 30));
}

}  // namespace
}  // namespace themetest
