// The ledger theme's fills, menu items, buttons, gripper and separators.
#include "client/shell/frame/themes/LedgerTheme.h"

#include <algorithm>

#include "platform/gdi/GdiColour.h"

CLedgerTheme::CLedgerTheme(COLORREF gradientTop, COLORREF gradientBottom, COLORREF stripeTop,
                           COLORREF stripeBottom)
    : m_gradientTop(gradientTop),
      m_gradientBottom(gradientBottom),
      m_stripeTop(stripeTop),
      m_stripeBottom(stripeBottom) {
    // The four colours are already set here, since the member initialisers run before the body.
    RefreshMetrics();
}

CLedgerTheme::~CLedgerTheme() = default;

void CLedgerTheme::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    CRect rc;
    bar->GetClientRect(&rc);
    if (bar->GetType() == xtpBarTypeMenuBar) {
        dc->FillSolidRect(&rc, kMenuFace);
        return;
    }
    if (bar->GetType() == xtpBarTypePopup) {
        dc->FillSolidRect(&rc, kMenuFace);
        dc->Draw3dRect(&rc, kPopupFrame, kPopupFrame);
        return;
    }
    GradientFill(dc, rc, m_gradientTop, m_gradientBottom, FALSE);
    const int height = std::max(1, rc.Height());
    // Draws a one-pixel stripe on every third row, starting one row below the top. At height 30
    // the first stripe has a top weight of 1 - 1/30, about 0.97, and the last, 28 rows down, about
    // 0.07, so the stripes shade along with the gradient under them.
    for (int y = rc.top + 1; y < rc.bottom; y += 3) {
        const double weightOfTop = 1.0 - static_cast<double>(y - rc.top) / height;
        dc->FillSolidRect(rc.left, y, rc.Width(), 1,
                          BlendColors(m_stripeTop, m_stripeBottom, weightOfTop));
    }
}

// The one-pixel border of a popup leaves room for the frame line that FillCommandBarEntry draws on
// its edge. Menu bars get no border, and other bars get five pixels above and below.
CRect CLedgerTheme::GetCommandBarBorders(CXTPCommandBar* bar) {
    if (bar->GetType() == xtpBarTypePopup)
        return CRect(1, 1, 1, 1);
    if (bar->GetType() == xtpBarTypeMenuBar)
        return CRect(0, 0, 0, 0);
    return CRect(0, 5, 0, 5);
}

// The size is the same whether or not anything is drawn, so measuring and painting agree. Only
// popups get a visible line; other bars just get the gap.
CSize CLedgerTheme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                            BOOL draw) {
    if (draw && bar->GetType() == xtpBarTypePopup) {
        CRect client;
        bar->GetClientRect(&client);
        const int y = control->GetRect().top - 1;
        dc->FillSolidRect(16, y, client.right - 14 - 16, 1, kSeparator);
    }
    return CSize(0, 3);
}

// The base class is called with draw FALSE to supply the size, and the item is then painted here
// in layers: selection fill, check mark, submenu arrow, caption, shortcut. The fill has to come
// first or it would cover the rest.
CSize CLedgerTheme::DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) {
    const CSize size = CXTPDefaultTheme::DrawControlPopupParent(dc, control, FALSE);
    if (!draw)
        return size;
    const CRect rc = control->GetRect();
    const BOOL selected = control->GetSelected() != 0;
    if (selected)
        dc->FillSolidRect(&rc, kSelectedFill);
    // Disabled is tested before selected, so a disabled item under the cursor gets the selection
    // fill but keeps its grey text.
    const COLORREF text = !control->GetEnabled() ? kDisabledText : selected ? kSelectedText : kText;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    if (control->GetChecked()) {
        // A 20-pixel square at the left edge, centred in the row. In a row 26 pixels high it
        // starts 3 pixels down.
        const CRect box(rc.left, rc.top + (rc.Height() - 20) / 2, rc.left + 20,
                        rc.top + (rc.Height() - 20) / 2 + 20);
        DrawCheckMark(dc, box, text);
    }
    if (control->GetType() == xtpControlPopup) {
        // A right-pointing triangle of three pixels.
        const int x = rc.right - 11;
        const int y = rc.top + rc.Height() / 2;
        // The columns are 5, 3 and 1 pixels high, starting at y - 2, y - 1 and y, so the shape
        // narrows to its tip on the row's middle line.
        for (int i = 0; i < 3; ++i) dc->FillSolidRect(x + i, y - (2 - i), 1, 2 * (2 - i) + 1, text);
    }
    DrawControlText(dc, control, CRect(rc.left + 16, rc.top, rc.right, rc.bottom),
                    DT_LEFT | DT_VCENTER);
    const CString shortcut = control->GetShortcutText();
    if (!shortcut.IsEmpty()) {
        CFont* old = dc->SelectObject(GetRegularFont());
        // The right margin of 19 keeps the shortcut clear of the submenu arrow, which starts 11
        // pixels from the edge.
        RECT r{rc.left + 20, rc.top, rc.right - 19, rc.bottom};
        dc->DrawText(shortcut, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        dc->SelectObject(old);
    }
    return size;
}

// As for popup items, the base supplies the size and the painting is done here, with disabled
// again winning over selected in the choice of colour.
CSize CLedgerTheme::DrawControlToolBarParent(CDC* dc, CXTPControl* control, BOOL draw) {
    const CSize size = CXTPDefaultTheme::DrawControlToolBarParent(dc, control, FALSE);
    if (draw)
        DrawToolBarControl(dc, control,
                           !control->GetEnabled()   ? kDisabledButtonText
                           : control->GetSelected() ? kSelectedText
                                                    : kText);
    return size;
}

CSize CLedgerTheme::DrawSpecialControl(CDC* dc, XTPSpecialControl what, CXTPControl* control,
                                       CXTPCommandBar* bar, BOOL draw, LPVOID param) {
    // Anything but a drawn hide button with a rectangle goes to the base with draw FALSE, so the
    // base is asked for a size and not for its own painting.
    if (!draw || what != xtpButtonHideFloating || !param)
        return CXTPDefaultTheme::DrawSpecialControl(dc, what, control, bar, FALSE, param);
    const CRect& r = *static_cast<const CRect*>(param);
    const COLORREF c = control && control->GetSelected() ? kSelectedText : kText;
    // Two diagonals form a cross, from (2,2) to (8,8) and from (8,2) to (2,8), meeting at (5,5)
    // when i is 3. That leaves a margin of two pixels in the 11 by 11 button.
    for (int i = 0; i < 7; ++i) {
        dc->SetPixel(r.left + 2 + i, r.top + 2 + i, c);
        dc->SetPixel(r.left + 8 - i, r.top + 2 + i, c);
    }
    return CSize(11, 11);
}

// Bars that are not floating report no gripper at all. For a floating bar this is the title strip,
// and its height is worked out before the draw test so that measuring and painting agree. A text
// height of 13 gives a strip of 15 and, with the three-pixel gap above it, a returned height of
// 18.
CSize CLedgerTheme::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) {
    if (bar->GetPosition() != xtpBarFloating)
        return CSize(0, 0);
    const int h = std::max(GetTextHeight(), 15);
    if (draw) {
        CRect client;
        bar->GetClientRect(&client);
        const CRect strip(client.left + 3, client.top + 3, client.right - 3, client.top + 3 + h);
        dc->FillSolidRect(&strip,
                          bar->GetType() == xtpBarTypeMenuBar ? kSelectedFill : m_gradientBottom);
        CFont* old = dc->SelectObject(GetRegularFont());
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetXtremeColor(COLOR_BTNHIGHLIGHT));
        RECT text{strip.left + 5, strip.top, strip.right - 14, strip.bottom};
        dc->DrawText(bar->GetTitle(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc->SelectObject(old);
        // An 11-pixel square, centred in the strip: with h at 15 it starts 2 pixels down. The
        // title's rectangle ends one pixel to its left, so long titles do not run under the
        // button.
        CRect button(strip.right - 13, strip.top + (h - 11) / 2, strip.right - 2,
                     strip.top + (h - 11) / 2 + 11);
        // No control is passed, so the cross is drawn in the plain text colour.
        DrawSpecialControl(dc, xtpButtonHideFloating, nullptr, bar, TRUE, &button);
    }
    return CSize(0, h + 3);
}

void CLedgerTheme::DrawImage(CDC* dc, CPoint point, CSize, CXTPImageManagerIcon* image,
                             BOOL selected, BOOL pressed, BOOL enabled, BOOL checked, BOOL popuped,
                             BOOL) {
    if (!image)
        return;
    if (!enabled) {
        image->Draw(dc, point, CXTPImageManagerIcon::disabled);
        return;
    }
    // An image whose popup is open stays normal even when selected or pressed, unless it is also
    // checked. Disabled images have returned before this point.
    const bool hot = (checked || !popuped) && (selected || pressed);
    image->Draw(dc, point, hot ? CXTPImageManagerIcon::hot : CXTPImageManagerIcon::normal);
}
