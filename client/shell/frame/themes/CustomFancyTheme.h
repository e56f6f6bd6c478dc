// The client's fancy theme: the toolkit's Office look with a colour set of
// its own and one pink-to-green gradient running across every docked bar
// and dock bar of the main window.
#pragma once

#include "platform/mfc/PaintManager.h"

class CCustomFancyTheme : public CXTPOfficeTheme {
  public:
    CCustomFancyTheme();
    ~CCustomFancyTheme() override;

    void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) override;
    void FillDockBar(CDC* dc, CXTPDockBar* dockBar) override;
    void RefreshMetrics() override;

    static constexpr COLORREF kGradientLeft = RGB(255, 220, 220);
    static constexpr COLORREF kGradientRight = RGB(150, 254, 150);

  private:
    // Fills the window's client area with its part of the gradient that
    // spans the frame window.
    void fillFrameGradient(CDC* dc, CWnd* wnd, CWnd* frame);
};
