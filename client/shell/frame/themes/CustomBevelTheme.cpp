// The bevel theme's colours, pens, button frames and bar fills.
#include "client/shell/frame/themes/CustomBevelTheme.h"

#include "platform/gdi/GdiColour.h"

CCustomBevelTheme::CCustomBevelTheme() {
    // Runs once here so that the colours and pens exist before the first drawing call.
    CCustomBevelTheme::RefreshMetrics();
}

CCustomBevelTheme::~CCustomBevelTheme() = default;

COLORREF CCustomBevelTheme::halfway(COLORREF a, COLORREF b) {
    auto channel = [&](int shift) {
        const int x = static_cast<int>((a >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        // Floor, also when b is darker than a.
        const int d = y - x;
        // Plain division would round towards zero. From 200 to 101, d is -99 and half is -50,
        // giving 150; from 101 to 200, half is 49, giving 150 as well.
        const int half = d >= 0 ? d / 2 : -((-d + 1) / 2);
        return static_cast<COLORREF>(x + half) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

void CCustomBevelTheme::RefreshMetrics() {
    CXTPDefaultTheme::RefreshMetrics();
    m_clr3DHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    m_clr3DLight = ::GetSysColor(COLOR_3DLIGHT);
    m_clrFace = ::GetSysColor(COLOR_3DFACE);
    m_clrShadow = ::GetSysColor(COLOR_3DSHADOW);
    m_clrDarkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    // The blends need the colours read above, and m_penBlend below needs the first blend, so the
    // order matters.
    m_clrFaceShadow = halfway(m_clrFace, m_clrShadow);
    m_clrShadowDark = halfway(m_clrShadow, m_clrDarkShadow);
    // Each pen object must let go of its old handle before it can take a new one.
    m_penShadow.DeleteObject();
    m_penHighlight.DeleteObject();
    m_penBlend.DeleteObject();
    m_penShadow.CreatePen(PS_SOLID, 1, m_clrShadow);
    m_penHighlight.CreatePen(PS_SOLID, 1, m_clr3DHighlight);
    m_penBlend.CreatePen(PS_SOLID, 1, m_clrFaceShadow);
}

void CCustomBevelTheme::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    const XTPBarPosition position = bar->GetPosition();
    // Only pop-up and floating bars get the double frame; bars in other positions keep the default
    // theme's fill.
    if (position != xtpBarPopup && position != xtpBarFloating) {
        CXTPDefaultTheme::FillCommandBarEntry(dc, bar);
        return;
    }
    CRect rc;
    bar->GetClientRect(&rc);
    dc->FillSolidRect(&rc, ::GetSysColor(COLOR_3DFACE));
    dc->Draw3dRect(&rc, ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNTEXT));
    // The second frame lies one pixel inside the first, light at the top left and dark at the
    // bottom right, which makes the bar look raised.
    rc.DeflateRect(1, 1);
    dc->Draw3dRect(&rc, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_3DSHADOW));
}

void CCustomBevelTheme::drawBevel(CDC* dc, const CRect& rc) {
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // Uses the brush and pen the caller has selected. It comes first because its fill would cover
    // the bevel lines drawn after it.
    dc->RoundRect(l, t, r, b, 6, 6);
    CPen* old = dc->SelectObject(&m_penHighlight);
    // LineTo stops before its end point, so the lines below are given ends one pixel further on.
    // For a button from 0 to 24 across, the top line ends at pixel 20, not 21.
    dc->MoveTo(l + 2, b - 4);
    dc->LineTo(l + 2, t + 2);
    dc->LineTo(r - 3, t + 2);
    dc->SetPixel(l + 3, t + 3, m_clr3DHighlight);
    dc->SelectObject(&m_penBlend);
    dc->MoveTo(l + 3, b - 3);
    dc->LineTo(r - 4, b - 3);
    dc->LineTo(r - 4, b - 4);
    dc->LineTo(r - 3, b - 4);
    dc->LineTo(r - 3, t + 2);
    dc->SelectObject(&m_penShadow);
    dc->MoveTo(l + 3, b - 2);
    dc->LineTo(r - 3, b - 2);
    dc->LineTo(r - 3, b - 3);
    dc->LineTo(r - 2, b - 3);
    dc->LineTo(r - 2, t + 2);
    dc->SelectObject(old);
    // These pixels lie on the outline, on either side of each rounded corner, and are set last to
    // soften the step there.
    const POINT darkCorners[] = {{l, t + 2},     {l + 2, t},     {r - 3, t},     {r - 1, t + 2},
                                 {r - 1, b - 3}, {r - 3, b - 1}, {l + 2, b - 1}, {l, b - 3}};
    for (const POINT& p : darkCorners) dc->SetPixel(p, m_clrShadowDark);
    const POINT softCorners[] = {{l + 1, t + 2}, {l + 2, t + 1}, {r - 3, t + 1},
                                 {r - 2, t + 2}, {l + 2, b - 2}, {l + 1, b - 3}};
    for (const POINT& p : softCorners) dc->SetPixel(p, m_clrFaceShadow);
}

void CCustomBevelTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed,
                                      BOOL enabled, BOOL checked, BOOL popuped, XTPBarType,
                                      XTPBarPosition) {
    // A disabled button is flat: no bevel, no focus rectangle, and the checked and pressed states
    // make no difference.
    if (!enabled) {
        CBrush face(m_clrFace);
        CBrush* oldBrush = dc->SelectObject(&face);
        CPen* oldPen = dc->SelectObject(&m_penShadow);
        dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, 6, 6);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        return;
    }
    // A one-bit pattern brush takes its two colours from the context's text and background
    // colours, so both are set before the button is filled and put back at the end.
    const COLORREF oldBk = dc->SetBkColor(::GetSysColor(COLOR_3DFACE));
    const COLORREF oldText = dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    CBrush fill;
    // A checked button shows the pattern until it is pressed, even with its pop-up open. Otherwise
    // pressed or popped-up buttons get the blend and the rest the plain face colour.
    if (checked && !pressed) {
        // Rows of alternating bits: face and highlight in a checkerboard.
        static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        CBitmap pattern;
        pattern.CreateBitmap(8, 8, 1, 1, rows);
        fill.CreatePatternBrush(&pattern);
    } else if (!pressed && !popuped) {
        fill.CreateSolidBrush(m_clrFace);
    } else {
        fill.CreateSolidBrush(m_clrFaceShadow);
    }
    CPen outline(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
    CBrush* oldBrush = dc->SelectObject(&fill);
    CPen* oldPen = dc->SelectObject(&outline);
    drawBevel(dc, rect);
    // The local pen and brush leave the context before they are destroyed at the end of the
    // method.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // Only the value 2 brings the focus rectangle; a plain TRUE does not.
    if (selected == 2 && !popuped) {
        CRect focus = rect;
        focus.DeflateRect(2, 2);
        dc->DrawFocusRect(&focus);
    }
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBk);
}

// Combo boxes keep their rectangle. A null control has no parent bar, so only the vertical flag
// decides.
void CCustomBevelTheme::AdjustExcludeRect(CRect& rect, CXTPControl* control, BOOL vertical) {
    if (control && control->GetType() == xtpControlComboBox)
        return;
    CXTPCommandBar* parent = control ? control->GetParent() : nullptr;
    if (parent && parent->GetType() == xtpBarTypePopup) {
        // In a pop-up the rectangle gets narrower and taller: 10, 20, 50, 40 becomes 13, 17, 47,
        // 43.
        rect.DeflateRect(3, 0);
        rect.InflateRect(0, 3);
    } else if (vertical) {
        rect.InflateRect(1, 0);
    } else {
        rect.InflateRect(0, 1);
    }
}
