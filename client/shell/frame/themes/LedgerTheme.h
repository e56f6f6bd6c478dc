// A dark theme over the toolkit's default theme, in four colours given at
// construction: a toolbar gradient from top to bottom with fine stripes, and
// grey menus with warm text.
#pragma once

#include "platform/mfc/PaintManager.h"

// The item overrides take their sizes from the default theme and do the painting themselves, so
// layout stays the toolkit's while the look is this class's. The toolbar colours vary by instance;
// the menu and text colours are constants shared by all instances.
class CLedgerTheme : public CXTPDefaultTheme {
  public:
    CLedgerTheme(COLORREF gradientTop, COLORREF gradientBottom, COLORREF stripeTop,
                 COLORREF stripeBottom);
    ~CLedgerTheme() override;

    CSize DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) override;
    CSize DrawControlToolBarParent(CDC* dc, CXTPControl* control, BOOL draw) override;
    void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) override;
    CSize DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw = TRUE) override;
    CSize DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                  BOOL draw = TRUE) override;
    // For the hide button, param must point to a CRect giving the button's place;
    // DrawCommandBarGripper passes one.
    CSize DrawSpecialControl(CDC* dc, XTPSpecialControl what, CXTPControl* control,
                             CXTPCommandBar* bar, BOOL draw, LPVOID param) override;
    CRect GetCommandBarBorders(CXTPCommandBar* bar) override;
    void DrawImage(CDC* dc, CPoint point, CSize size, CXTPImageManagerIcon* image, BOOL selected,
                   BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped, BOOL toolBar) override;

    static constexpr COLORREF kMenuFace = RGB(91, 91, 91);
    static constexpr COLORREF kPopupFrame = RGB(68, 68, 68);
    // Serves both as the fill of a selected menu item and as the title strip of a floating menu
    // bar.
    static constexpr COLORREF kSelectedFill = RGB(80, 80, 80);
    static constexpr COLORREF kSeparator = RGB(112, 112, 112);
    static constexpr COLORREF kDisabledText = RGB(145, 145, 145);
    // Toolbar buttons use this lighter grey when disabled, while menu items use kDisabledText.
    static constexpr COLORREF kDisabledButtonText = RGB(177, 177, 177);
    static constexpr COLORREF kSelectedText = RGB(255, 223, 127);
    static constexpr COLORREF kText = RGB(255, 255, 249);

  private:
    COLORREF m_gradientTop;
    // Also the title strip's colour on floating bars other than menu bars.
    COLORREF m_gradientBottom;
    COLORREF m_stripeTop;
    COLORREF m_stripeBottom;
};
