// The client's bevel theme: rounded, bevelled buttons in the system's 3-D
// colours over the toolkit's default theme, and pop-up and floating bars
// framed in the button text colour around a raised edge.
#pragma once

#include "platform/mfc/PaintManager.h"

class CCustomBevelTheme : public CXTPDefaultTheme {
  public:
    CCustomBevelTheme();
    ~CCustomBevelTheme() override;

    void FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) override;
    void DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled, BOOL checked,
                       BOOL popuped, XTPBarType barType, XTPBarPosition barPosition) override;
    void AdjustExcludeRect(CRect& rect, CXTPControl* control, BOOL vertical) override;
    // Reads the five system colours again, recomputes the two blends and
    // makes the three pens anew.
    void RefreshMetrics() override;

    COLORREF faceShadowBlend() const { return m_clrFaceShadow; }
    COLORREF shadowDarkBlend() const { return m_clrShadowDark; }
    // a + floor((b - a) / 2), channel by channel.
    static COLORREF halfway(COLORREF a, COLORREF b);

  private:
    COLORREF m_clr3DHighlight = 0;
    COLORREF m_clr3DLight = 0;
    COLORREF m_clrFace = 0;
    COLORREF m_clrFaceShadow = 0;
    COLORREF m_clrShadow = 0;
    COLORREF m_clrDarkShadow = 0;
    COLORREF m_clrShadowDark = 0;
    CPen m_penShadow;
    CPen m_penHighlight;
    CPen m_penBlend;

    void drawBevel(CDC* dc, const CRect& rect);
};
