// The toolkit's own themes: classic 3-D (default), Office XP, Office 2003,
// native Windows XP and Visual Studio 2005.
#include "platform/gdi/GdiColour.h"
#include "platform/mfc/PaintManager.h"

namespace {

// Paints bar backgrounds, control states and separators for the toolkit's themes, each class
// overriding what it draws differently and passing the rest to a base class. Colours mostly come
// from GetColor, while the RefreshMetrics overrides store a theme's own values with SetColor. That
// is how the Office XP drawing code, inherited by the later Office and Visual Studio looks, shows
// their colours without being rewritten. The fills cover the whole client area, so edges, bands
// and frames have to be drawn after them.
CRect clientOf(CWnd* wnd) {
    CRect rc;
    if (wnd->m_hWnd)
        wnd->GetClientRect(&rc);
    return rc;
}

// The checkerboard of the face and highlight colours the classic look
// fills checked buttons with.
void fillChecker(CDC* dc, const CRect& rect) {
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Parity is taken from the DC coordinates, not from the rectangle's corner: (10,5) sums to 15
    // and is light, (11,5) sums to 16 and is face.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            dc->SetPixel(x, y, ((x + y) & 1) ? light : face);
}

}  // namespace

// --- default (classic) ------------------------------------------------------

void CXTPDefaultTheme::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    CRect rc = clientOf(bar);
    FillSolid(dc, rc, GetColor(COLOR_3DFACE));
    RECT edge = rc;
    // Position is tested before type, so a floating menu bar still gets the full raised edge; one
    // that is neither floating nor a pop-up gets none.
    if (bar->GetPosition() == xtpBarPopup || bar->GetPosition() == xtpBarFloating)
        ::DrawEdge(dc->m_hDC, &edge, EDGE_RAISED, BF_RECT);
    else if (bar->GetType() != xtpBarTypeMenuBar)
        ::DrawEdge(dc->m_hDC, &edge, BDR_RAISEDINNER, BF_RECT);
}

void CXTPDefaultTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled,
                                     BOOL checked, BOOL popuped, XTPBarType barType,
                                     XTPBarPosition position) {
    if (!enabled)
        return;
    // In a pop-up only selection shows here; pressed, checked and popuped have no effect.
    if (barType == xtpBarTypePopup) {
        if (selected)
            FillSolid(dc, rect, GetColor(COLOR_HIGHLIGHT));
        return;
    }
    // The checkerboard must precede the base call, which draws over it. It stays one pixel inside:
    // a 23 by 22 button gets a 21 by 20 pattern.
    if (checked && !pressed) {
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        fillChecker(dc, inner);
    }
    CXTPPaintManager::DrawRectangle(dc, rect, selected, pressed, enabled, checked, popuped, barType,
                                    position);
}

CSize CXTPDefaultTheme::DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) {
    if (draw && control->GetSelected() && control->GetEnabled()) {
        FillSolid(dc, control->GetRect(), GetColor(COLOR_HIGHLIGHT));
        // Called with draw FALSE for the size alone; the caption is drawn below in the highlight
        // text colour, which must be set first.
        const CSize size = CXTPPaintManager::DrawControlPopupParent(dc, control, FALSE);
        dc->SetTextColor(GetColor(COLOR_HIGHLIGHTTEXT));
        const CRect rc = control->GetRect();
        DrawControlText(dc, control, CRect(rc.left + 20, rc.top, rc.right - 20, rc.bottom),
                        DT_LEFT | DT_VCENTER);
        return size;
    }
    return CXTPPaintManager::DrawControlPopupParent(dc, control, draw);
}

// --- Office XP --------------------------------------------------------------

void CXTPOfficeTheme::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    const CRect rc = clientOf(bar);
    if (bar->GetPosition() == xtpBarPopup) {
        // The face covers everything, so band and frame follow it. With rc.left at 0 the band
        // fills columns 1 to 19, leaving column 0 to the frame.
        FillSolid(dc, rc, GetColor(XPCOLOR_MENUBAR_FACE));
        // The band behind the icons.
        FillSolid(dc, CRect(rc.left + 1, rc.top + 1, rc.left + 20, rc.bottom - 1),
                  GetColor(XPCOLOR_TOOLBAR_FACE));
        FrameSolid(dc, rc, GetColor(XPCOLOR_MENUBAR_BORDER));
        return;
    }
    // Returns before the floating test, so a menu bar has no frame here even when it floats.
    if (bar->GetType() == xtpBarTypeMenuBar) {
        FillSolid(dc, rc, GetColor(COLOR_3DFACE));
        return;
    }
    FillSolid(dc, rc, GetColor(XPCOLOR_TOOLBAR_FACE));
    if (bar->GetPosition() == xtpBarFloating)
        FrameSolid(dc, rc, GetColor(XPCOLOR_FRAME));
}

void CXTPOfficeTheme::FillDockBar(CDC* dc, CXTPDockBar* dockBar) {
    FillSolid(dc, clientOf(dockBar), GetColor(COLOR_3DFACE));
}

void CXTPOfficeTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed, BOOL enabled,
                                    BOOL checked, BOOL popuped, XTPBarType barType,
                                    XTPBarPosition) {
    // A disabled control goes on only when selected, and then gets the neutral colours below;
    // disabled and merely checked draws nothing.
    if (!enabled && !selected)
        return;
    if (popuped) {
        FillSolid(dc, rect, GetColor(XPCOLOR_MENUBAR_EXPANDED));
        FrameSolid(dc, rect, GetColor(XPCOLOR_MENUBAR_BORDER));
        return;
    }
    // These defaults also apply to an enabled control with no state set, so call this only for one
    // that should look highlighted.
    COLORREF fill = GetColor(XPCOLOR_HIGHLIGHT);
    COLORREF border = GetColor(XPCOLOR_HIGHLIGHT_BORDER);
    // The order sets the priority: disabled, then pressed, then checked. A checked button that is
    // also selected takes the pushed colours.
    if (!enabled) {
        fill = GetColor(XPCOLOR_MENUBAR_FACE);
        border = GetColor(XPCOLOR_DISABLED);
    } else if (pressed || (checked && selected)) {
        fill = GetColor(XPCOLOR_HIGHLIGHT_PUSHED);
        border = GetColor(XPCOLOR_HIGHLIGHT_PUSHED_BORDER);
    } else if (checked) {
        fill = GetColor(XPCOLOR_HIGHLIGHT_CHECKED);
        border = GetColor(XPCOLOR_HIGHLIGHT_CHECKED_BORDER);
    }
    (void)barType;
    FillSolid(dc, rect, fill);
    FrameSolid(dc, rect, border);
}

CSize CXTPOfficeTheme::DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) {
    if (draw && control->GetSelected()) {
        CRect rc = control->GetRect();
        rc.DeflateRect(1, 0);
        DrawRectangle(dc, rc, TRUE, FALSE, control->GetEnabled(), FALSE, FALSE, xtpBarTypePopup,
                      xtpBarPopup);
    }
    // Drawn after the selection so the box stays visible on a selected row. Enabled is passed as
    // TRUE because FALSE without selection would return early, and a disabled checked item would
    // lose its box.
    if (draw && control->GetChecked()) {
        const CRect rc = control->GetRect();
        const CRect box(rc.left + 2, rc.top + 1, rc.left + 19, rc.bottom - 1);
        DrawRectangle(dc, box, FALSE, FALSE, TRUE, TRUE, FALSE, xtpBarTypePopup, xtpBarPopup);
    }
    // Skips CXTPDefaultTheme on purpose: its selected branch would fill the row with
    // COLOR_HIGHLIGHT over the rectangles just drawn.
    return CXTPPaintManager::DrawControlPopupParent(dc, control, draw);
}

CSize CXTPOfficeTheme::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                               BOOL draw) {
    const bool vertical = bar->GetType() == xtpBarTypePopup;
    // The line lies in the room the return value reserves before the control, so offsets and sizes
    // must change together. In a pop-up, a control at top 50 has its line at 48, within the 3
    // pixels 47 to 49.
    if (draw) {
        const CRect rc = control->GetRect();
        if (vertical)
            Line(dc, rc.left + 24, rc.top - 2, rc.right, rc.top - 2, GetColor(XPCOLOR_SEPARATOR));
        else
            Line(dc, rc.left - 3, rc.top + 2, rc.left - 3, rc.bottom - 2,
                 GetColor(XPCOLOR_SEPARATOR));
    }
    return vertical ? CSize(0, 3) : CSize(6, 0);
}

// --- Office 2003 and Visual Studio 2005 -------------------------------------

void CXTPOffice2003Theme::RefreshMetrics() {
    // The base goes first so that the values set here have the last word. Entries not set below,
    // such as XPCOLOR_HIGHLIGHT_PUSHED_BORDER, stay as the base leaves them.
    CXTPOfficeTheme::RefreshMetrics();
    m_gradientLight = RGB(227, 239, 255);
    m_gradientDark = RGB(123, 164, 224);
    SetColor(XPCOLOR_HIGHLIGHT, RGB(255, 238, 194));
    SetColor(XPCOLOR_HIGHLIGHT_BORDER, RGB(0, 0, 128));
    SetColor(XPCOLOR_HIGHLIGHT_PUSHED, RGB(254, 128, 62));
    SetColor(XPCOLOR_HIGHLIGHT_CHECKED, RGB(255, 192, 111));
    SetColor(XPCOLOR_MENUBAR_BORDER, RGB(0, 45, 150));
    SetColor(XPCOLOR_TOOLBAR_FACE, RGB(158, 190, 245));
}

void CXTPOffice2003Theme::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    // Pop-ups, floating bars and menu bars keep the flat Office XP fill, in this theme's colours;
    // the gradient is left for the remaining bars.
    if (bar->GetPosition() == xtpBarPopup || bar->GetPosition() == xtpBarFloating ||
        bar->GetType() == xtpBarTypeMenuBar)
        return CXTPOfficeTheme::FillCommandBarEntry(dc, bar);
    GradientFill(dc, clientOf(bar), m_gradientLight, m_gradientDark, FALSE);
}

void CXTPOffice2003Theme::FillDockBar(CDC* dc, CXTPDockBar* dockBar) {
    GradientFill(dc, clientOf(dockBar), RGB(158, 190, 245), RGB(196, 218, 250), TRUE);
}

void CXTPWhidbeyTheme::RefreshMetrics() {
    // Must run first: it assigns the same gradient and colour entries and would otherwise
    // overwrite these. This theme differs from Office 2003 only in the values set here.
    CXTPOffice2003Theme::RefreshMetrics();
    m_gradientLight = RGB(250, 249, 245);
    m_gradientDark = RGB(192, 192, 168);
    SetColor(XPCOLOR_HIGHLIGHT, RGB(193, 210, 238));
    SetColor(XPCOLOR_HIGHLIGHT_BORDER, RGB(49, 106, 197));
    SetColor(XPCOLOR_HIGHLIGHT_PUSHED, RGB(152, 181, 226));
    SetColor(XPCOLOR_HIGHLIGHT_CHECKED, RGB(225, 230, 232));
    SetColor(XPCOLOR_MENUBAR_BORDER, RGB(138, 134, 122));
    SetColor(XPCOLOR_TOOLBAR_FACE, RGB(229, 229, 215));
}

// --- native Windows XP --------------------------------------------------------

void CXTPNativeXPTheme::DrawRectangle(CDC* dc, CRect rect, BOOL selected, BOOL pressed,
                                      BOOL enabled, BOOL checked, BOOL popuped, XTPBarType barType,
                                      XTPBarPosition position) {
    // The classic version draws nothing for a disabled control and a plain highlight fill for a
    // selected pop-up item.
    if (!enabled || barType == xtpBarTypePopup)
        return CXTPDefaultTheme::DrawRectangle(dc, rect, selected, pressed, enabled, checked,
                                               popuped, barType, position);
    // The XP look: a soft fill with a frame, darker when pressed.
    FillSolid(dc, rect, pressed || checked ? RGB(225, 225, 218) : RGB(250, 250, 248));
    // Selected and popuped are not consulted, so any enabled control that is neither pressed nor
    // checked gets the lighter pair.
    FrameSolid(dc, rect, pressed || checked ? RGB(150, 150, 140) : RGB(200, 200, 190));
}
