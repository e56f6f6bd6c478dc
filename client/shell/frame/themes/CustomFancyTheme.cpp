// The fancy theme's colours and its gradient across the frame.
#include "client/shell/frame/themes/CustomFancyTheme.h"

#include "platform/gdi/GdiColour.h"

CCustomFancyTheme::CCustomFancyTheme() {
    // This fills the colour table before the first paint. The class is named outright because a
    // virtual call made during construction would not reach a further derived class anyway.
    CCustomFancyTheme::RefreshMetrics();
}

CCustomFancyTheme::~CCustomFancyTheme() = default;

void CCustomFancyTheme::RefreshMetrics() {
    // The base refresh runs first, so the entries set below have the last word on the indices they
    // name.
    CXTPOfficeTheme::RefreshMetrics();
    struct Entry {
        int index;
        COLORREF colour;
    };
    static const Entry entries[] = {
        {XPCOLOR_TOOLBAR_GRIPPER, RGB(139, 65, 118)},
        {XPCOLOR_SEPARATOR, RGB(106, 140, 203)},
        {XPCOLOR_DISABLED, RGB(109, 150, 208)},
        {XPCOLOR_MENUBAR_FACE, RGB(255, 255, 220)},
        {XPCOLOR_MENUBAR_BORDER, RGB(0, 45, 150)},
        {XPCOLOR_HIGHLIGHT, RGB(255, 238, 194)},
        {XPCOLOR_HIGHLIGHT_BORDER, RGB(0, 0, 128)},
        {XPCOLOR_HIGHLIGHT_PUSHED_BORDER, RGB(0, 0, 128)},
        {XPCOLOR_HIGHLIGHT_CHECKED_BORDER, RGB(0, 0, 128)},
        {XPCOLOR_HIGHLIGHT_PUSHED, RGB(254, 128, 62)},
        {XPCOLOR_HIGHLIGHT_CHECKED, RGB(255, 192, 111)},
        {XPCOLOR_TOOLBAR_FACE, RGB(215, 241, 215)},
        {XPCOLOR_PUSHED_TEXT, RGB(255, 255, 255)},
    };
    for (const Entry& e : entries) SetColor(e.index, e.colour);
}

// Moves each edge of the client rectangle by the distance between the two windows' screen edges,
// which gives the frame's extent in wnd's own coordinates. With the frame at screen x 100 and the
// bar at 110, gradient.left becomes -10, so the bar starts ten columns into the gradient and
// neighbouring bars join up. Without a live frame window the gradient spans wnd alone.
void CCustomFancyTheme::fillFrameGradient(CDC* dc, CWnd* wnd, CWnd* frame) {
    CRect client;
    wnd->GetClientRect(&client);
    CRect gradient = client;
    if (frame && frame->m_hWnd) {
        CRect barWindow, frameWindow;
        wnd->GetWindowRect(&barWindow);
        frame->GetWindowRect(&frameWindow);
        gradient.left += frameWindow.left - barWindow.left;
        gradient.top += frameWindow.top - barWindow.top;
        gradient.right += frameWindow.right - barWindow.right;
        gradient.bottom += frameWindow.bottom - barWindow.bottom;
    }
    // Width minus one lets the last column reach 1.0, and the floor of 1 keeps the division below
    // defined for an empty or one-pixel gradient.
    const int span = std::max(1, gradient.Width() - 1);
    for (int x = client.left; x < client.right; ++x) {
        const double along = static_cast<double>(x - gradient.left) / span;
        // The weight falls from 1.0 at the gradient's left edge to 0.0 at its right, clamped for
        // columns that lie outside the frame.
        const COLORREF c =
            BlendColors(kGradientLeft, kGradientRight, 1.0 - std::min(1.0, std::max(0.0, along)));
        dc->FillSolidRect(x, client.top, 1, client.Height(), c);
    }
}

void CCustomFancyTheme::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    const XTPBarPosition position = bar->GetPosition();
    // Popup and floating bars do not sit inside the frame, so they keep the base theme's fill.
    if (position == xtpBarPopup || position == xtpBarFloating) {
        CXTPOfficeTheme::FillCommandBarEntry(dc, bar);
        return;
    }
    CXTPCommandBars* bars = bar->GetCommandBars();
    fillFrameGradient(dc, bar, bars ? bars->GetSite() : nullptr);
}

void CCustomFancyTheme::FillDockBar(CDC* dc, CXTPDockBar* dockBar) {
    CXTPCommandBars* bars = dockBar->GetCommandBars();
    fillFrameGradient(dc, dockBar, bars ? bars->GetSite() : nullptr);
}
