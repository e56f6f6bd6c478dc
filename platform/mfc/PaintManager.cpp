// The paint manager base: the toolkit's colour table, the current theme, and
// the drawing every theme shares (sizes of controls, texts, images).
#include "platform/mfc/PaintManager.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/gdi/GdiColour.h"

namespace {

// Holds the system colours under their COLOR_ index, with the toolkit's own entries in the same
// array. It is all zeros until makeColours has run, which g_coloursMade records.
std::array<COLORREF, XPCOLOR_LAST> g_colours{};
bool g_coloursMade = false;
// Owns the theme in use. It stays null until one is asked for or set, while g_theme already tells
// which kind will be made.
std::unique_ptr<CXTPPaintManager> g_current;
XTPPaintTheme g_theme = xtpThemeOfficeXP;
CXTThemeManager g_themeManager;

COLORREF mix(int a, int b, double weightOfA) {
    return CXTPPaintManager::BlendColors(::GetSysColor(a), ::GetSysColor(b), weightOfA);
}

void makeColours() {
    // The loop stops at XPCOLOR_TOOLBAR_FACE even if there are more system colours, so that a copy
    // cannot land on that entry or those after it. The toolkit's colours are worked out from the
    // live system colours, so the table goes stale when those change.
    for (int i = 0; i < COLOR_COUNT && i < XPCOLOR_TOOLBAR_FACE; ++i)
        g_colours[static_cast<size_t>(i)] = ::GetSysColor(i);
    auto set = [](int index, COLORREF c) { g_colours[static_cast<size_t>(index)] = c; };
    set(XPCOLOR_TOOLBAR_FACE, mix(COLOR_3DFACE, COLOR_WINDOW, 0.835));
    set(XPCOLOR_HIGHLIGHT, mix(COLOR_HIGHLIGHT, COLOR_WINDOW, 0.3));
    set(XPCOLOR_HIGHLIGHT_BORDER, ::GetSysColor(COLOR_HIGHLIGHT));
    set(XPCOLOR_HIGHLIGHT_PUSHED, mix(COLOR_HIGHLIGHT, COLOR_WINDOW, 0.5));
    set(XPCOLOR_MENUBAR_TEXT, ::GetSysColor(COLOR_MENUTEXT));
    set(XPCOLOR_HIGHLIGHT_TEXT, ::GetSysColor(COLOR_MENUTEXT));
    set(XPCOLOR_HIGHLIGHT_CHECKED, mix(COLOR_HIGHLIGHT, COLOR_WINDOW, 0.1));
    set(XPCOLOR_HIGHLIGHT_CHECKED_BORDER, ::GetSysColor(COLOR_HIGHLIGHT));
    set(XPCOLOR_TOOLBAR_GRIPPER, mix(COLOR_3DSHADOW, COLOR_WINDOW, 0.75));
    set(XPCOLOR_SEPARATOR, mix(COLOR_3DSHADOW, COLOR_WINDOW, 0.7));
    set(XPCOLOR_DISABLED, mix(COLOR_3DSHADOW, COLOR_WINDOW, 0.9));
    set(XPCOLOR_MENUBAR_FACE, mix(COLOR_3DFACE, COLOR_WINDOW, 0.143));
    set(XPCOLOR_MENUBAR_EXPANDED, mix(COLOR_3DFACE, COLOR_WINDOW, 0.9));
    set(XPCOLOR_MENUBAR_BORDER, mix(COLOR_BTNTEXT, COLOR_3DSHADOW, 0.4));
    set(XPCOLOR_TOOLBAR_TEXT, ::GetSysColor(COLOR_BTNTEXT));
    set(XPCOLOR_FRAME, mix(COLOR_BTNTEXT, COLOR_3DSHADOW, 0.4));
    set(XPCOLOR_PUSHED_TEXT, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    set(XPCOLOR_HIGHLIGHT_PUSHED_BORDER, ::GetSysColor(COLOR_HIGHLIGHT));
    g_coloursMade = true;
}

// Office XP and any other value without a case of its own get the Office theme.
std::unique_ptr<CXTPPaintManager> makeTheme(XTPPaintTheme theme) {
    switch (theme) {
        case xtpThemeOffice2000:
            return std::make_unique<CXTPDefaultTheme>();
        case xtpThemeOffice2003:
            return std::make_unique<CXTPOffice2003Theme>();
        case xtpThemeNativeWinXP:
            return std::make_unique<CXTPNativeXPTheme>();
        case xtpThemeWhidbey:
            return std::make_unique<CXTPWhidbeyTheme>();
        default:
            return std::make_unique<CXTPOfficeTheme>();
    }
}

// Takes over the new theme and destroys the one before, so a pointer got earlier from current() is
// dead after this.
void install(std::unique_ptr<CXTPPaintManager> pm) {
    g_current = std::move(pm);
    // Each theme reads its metrics once it is in place (its constructor
    // cannot reach the overrides of a derived theme).
    g_current->RefreshMetrics();
}

}  // namespace

// Builds the table on first use. An index out of range, negative ones included, gives 0, which is
// black.
COLORREF GetXtremeColor(int index) {
    if (!g_coloursMade)
        makeColours();
    return index >= 0 && index < XPCOLOR_LAST ? g_colours[static_cast<size_t>(index)] : 0;
}

// Needed after a change of the system colours, as GetXtremeColor builds the table only once.
// Colours given to a theme by SetColor are not touched.
void RefreshXtremeColors() {
    makeColours();
}

// One object with static storage shared by all callers, who must not delete it.
CXTThemeManager* XTThemeManager() {
    return &g_themeManager;
}

CXTPPaintManager::CXTPPaintManager() = default;
CXTPPaintManager::~CXTPPaintManager() = default;

void CXTPPaintManager::SetTheme(XTPPaintTheme theme) {
    // There is nothing to build for xtpThemeCustom: a custom theme already in place stays, and
    // without one the request falls back to Office XP. Any other value makes a fresh theme, even
    // when it is the current one.
    if (theme == xtpThemeCustom && g_current && g_theme == xtpThemeCustom)
        return;
    g_theme = theme == xtpThemeCustom ? xtpThemeOfficeXP : theme;
    install(makeTheme(g_theme));
}

// Takes ownership: the theme must come from new, and the caller must not delete it. Null is
// ignored and leaves the current theme in place.
void CXTPPaintManager::SetCustomTheme(CXTPPaintManager* theme) {
    if (!theme)
        return;
    g_theme = xtpThemeCustom;
    g_current.reset(theme);
}

XTPPaintTheme CXTPPaintManager::GetCurrentTheme() {
    return g_theme;
}

// Makes the theme on the first request, so drawing needs no earlier SetTheme.
CXTPPaintManager* CXTPPaintManager::current() {
    if (!g_current)
        install(makeTheme(g_theme));
    return g_current.get();
}

void CXTPPaintManager::refreshCurrent() {
    current()->RefreshMetrics();
}

void CXTPPaintManager::RefreshMetrics() {
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // The members may hold fonts from an earlier refresh, so these are deleted before new ones are
    // made. The bold font differs from the regular one in its weight alone.
    m_regularFont.DeleteObject();
    m_regularFont.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_boldFont.DeleteObject();
    m_boldFont.CreateFontIndirect(&lf);
    // A memory context is enough for measuring, so no window is needed. The old font goes back
    // before dc is destroyed, so that m_regularFont is not left selected.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&m_regularFont);
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    m_textHeight = tm.tmHeight;
    dc.SelectObject(old);
}

// A colour set on this theme comes before the shared table. Such colours belong to the theme
// object and are gone once it is replaced.
COLORREF CXTPPaintManager::GetColor(int index) const {
    const auto it = m_colors.find(index);
    return it != m_colors.end() ? it->second : GetXtremeColor(index);
}

void CXTPPaintManager::SetColor(int index, COLORREF color) {
    m_colors[index] = color;
}

// --- helpers --------------------------------------------------------------

COLORREF CXTPPaintManager::BlendColors(COLORREF a, COLORREF b, double weightOfA) {
    // Blends one channel and leaves it at its place in the COLORREF. Adding 0.5 rounds to the
    // nearest: 10 and 13 at weight 0.5 make 11.5, which becomes 12. The clamp keeps the result
    // within a byte when the weight lies outside 0 to 1.
    auto ch = [&](int shift) {
        const double v =
            ((a >> shift) & 0xFF) * weightOfA + ((b >> shift) & 0xFF) * (1.0 - weightOfA);
        return static_cast<COLORREF>(std::clamp(static_cast<int>(v + 0.5), 0, 255)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

void CXTPPaintManager::FillSolid(CDC* dc, const CRect& rect, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc->m_hDC, &rect, brush);
    ::DeleteObject(brush);
}

void CXTPPaintManager::FrameSolid(CDC* dc, const CRect& rect, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FrameRect(dc->m_hDC, &rect, brush);
    ::DeleteObject(brush);
}

// LineTo leaves out the end point, so the pixel at x2, y2 is not painted. The pen has to be
// deselected before it is deleted.
void CXTPPaintManager::Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = ::SelectObject(dc->m_hDC, pen);
    ::MoveToEx(dc->m_hDC, x1, y1, nullptr);
    ::LineTo(dc->m_hDC, x2, y2);
    ::SelectObject(dc->m_hDC, old);
    ::DeleteObject(pen);
}

void CXTPPaintManager::GradientFill(CDC* dc, const CRect& rect, COLORREF from, COLORREF to,
                                    BOOL horizontal) {
    const int steps = horizontal ? rect.Width() : rect.Height();
    for (int i = 0; i < steps; ++i) {
        // Five rows get the weights 1, 0.75, 0.5, 0.25 and 0, so both end colours appear unmixed.
        // A single row takes the first colour, which avoids a division by zero.
        const double w = steps > 1 ? 1.0 - static_cast<double>(i) / (steps - 1) : 1.0;
        const COLORREF c = BlendColors(from, to, w);
        const CRect band = horizontal
                               ? CRect(rect.left + i, rect.top, rect.left + i + 1, rect.bottom)
                               : CRect(rect.left, rect.top + i, rect.right, rect.top + i + 1);
        FillSolid(dc, band, c);
    }
}

void CXTPPaintManager::DrawCheckMark(CDC* dc, const CRect& box, COLORREF color) {
    // A tick seven pixels wide and three thick.
    const int x = box.left + (box.Width() - 7) / 2;
    const int y = box.top + (box.Height() - 7) / 2;
    // From the left the columns start at y plus 2, 3, 4, 3, 2, 1 and 0: three going down, then
    // four going up. With three pixels in each, the tick spans rows y to y + 6.
    for (int i = 0; i < 7; ++i) {
        const int top = i < 3 ? y + 2 + i : y + 4 - (i - 2);
        for (int k = 0; k < 3; ++k) dc->SetPixel(x + i, top + k, color);
    }
}

// --- shared drawing -------------------------------------------------------

CSize CXTPPaintManager::DrawControl(CDC* dc, CXTPControl* control, BOOL draw) {
    // Popup bars get the menu layout; a control without a bar is treated like one on a toolbar.
    // With draw false the same path only measures.
    CXTPCommandBar* bar = control->GetParent();
    if (bar && bar->GetType() == xtpBarTypePopup)
        return DrawControlPopupParent(dc, control, draw);
    return DrawControlToolBarParent(dc, control, draw);
}

void CXTPPaintManager::DrawControlText(CDC* dc, CXTPControl* control, CRect rect, UINT format) {
    std::string caption = static_cast<LPCSTR>(control->GetCaption());
    // Just the part before a tab is drawn; DrawControlPopupParent draws the shortcut by itself.
    // The text colour is the caller's to set, and dc is left in transparent background mode.
    const size_t tab = caption.find('\t');
    if (tab != std::string::npos)
        caption.resize(tab);
    CFont* old = dc->SelectObject(&m_regularFont);
    dc->SetBkMode(TRANSPARENT);
    ::DrawTextA(dc->m_hDC, caption.c_str(), -1, &rect, format | DT_SINGLELINE);
    dc->SelectObject(old);
}

CSize CXTPPaintManager::ToolBarControlSize(CDC* dc, CXTPControl* control) {
    CFont* old = dc->SelectObject(&m_regularFont);
    std::string caption = static_cast<LPCSTR>(control->GetCaption());
    const size_t tab = caption.find('\t');
    if (tab != std::string::npos)
        caption.resize(tab);
    RECT r{0, 0, 0, 0};
    ::DrawTextA(dc->m_hDC, caption.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    const int textWidth = caption.empty() ? 0 : r.right - r.left;
    dc->SelectObject(old);
    // List boxes and static texts are sized on their own, a set width coming before the default,
    // and never reach the image and style rules.
    switch (control->GetType()) {
        case xtpControlListBox:
            return CSize(control->GetWidth() ? control->GetWidth() : 140,
                         control->GetLinesMin() * (m_textHeight + 2) + 4);
        case xtpControlStatic:
            return CSize(control->GetWidth() ? control->GetWidth() : textWidth + 8,
                         m_textHeight + 6);
        default:
            break;
    }
    CXTPImageManagerIcon* image = control->GetImage();
    const XTPButtonStyle style = control->GetStyle();
    // A caption style without an image falls back to text alone, while an icon style without one
    // keeps room for 16 by 15.
    const bool caption_only = style == xtpButtonCaption || (!image && style != xtpButtonIcon);
    if (caption_only)
        return CSize(textWidth + 12, std::max(m_textHeight + 6, 20));
    // With an image of 16 by 16 and text 40 wide and 13 high, an icon alone takes 23 by 23, a
    // caption below it 48 by 38 and a caption beside it 69 by 23. A split button adds 11 to the
    // width. DrawToolBarControl places image and text by offsets that go with these sums, so
    // change them together.
    const int iw = image ? image->GetWidth() : 16;
    const int ih = image ? image->GetHeight() : 15;
    const int split = control->GetType() == xtpControlSplitButtonPopup ? 11 : 0;
    if (style == xtpButtonIconAndCaptionBelow)
        return CSize(std::max(iw + 7, textWidth + 8) + split, ih + 7 + m_textHeight + 2);
    if (style == xtpButtonIconAndCaption)
        return CSize(iw + 7 + textWidth + 6 + split, std::max(ih + 7, m_textHeight + 6));
    return CSize(iw + 7 + split, ih + 7);
}

CSize CXTPPaintManager::DrawControlToolBarParent(CDC* dc, CXTPControl* control, BOOL draw) {
    const CSize size = ToolBarControlSize(dc, control);
    if (draw)
        DrawToolBarControl(
            dc, control,
            control->GetEnabled() ? GetColor(XPCOLOR_TOOLBAR_TEXT) : GetColor(COLOR_GRAYTEXT));
    return size;
}

void CXTPPaintManager::DrawToolBarControl(CDC* dc, CXTPControl* control, COLORREF text) {
    CXTPCommandBar* bar = control->GetParent();
    const CRect rc = control->GetRect();
    const BOOL enabled = control->GetEnabled();
    const BOOL active = control->GetSelected() || control->GetPressed() || control->GetChecked() ||
                        control->GetPopuped();
    // The rectangle goes first, since image and text lie on top of it. An idle control has none.
    if (active)
        DrawRectangle(dc, rc, control->GetSelected(), control->GetPressed(), enabled,
                      control->GetChecked(), control->GetPopuped(),
                      bar ? bar->GetType() : xtpBarTypeNormal,
                      bar ? bar->GetPosition() : xtpBarTop);
    dc->SetTextColor(text);
    CXTPImageManagerIcon* image = control->GetImage();
    const XTPButtonStyle style = control->GetStyle();
    if (!image || style == xtpButtonCaption) {
        DrawControlText(dc, control, rc, DT_CENTER | DT_VCENTER);
        return;
    }
    const bool below = style == xtpButtonIconAndCaptionBelow;
    const CPoint at(below ? rc.left + (rc.Width() - image->GetWidth()) / 2 : rc.left + 3,
                    below ? rc.top + 3 : rc.top + (rc.Height() - image->GetHeight()) / 2);
    DrawImage(dc, at, CSize(image->GetWidth(), image->GetHeight()), image, control->GetSelected(),
              control->GetPressed(), enabled, control->GetChecked(), control->GetPopuped(), TRUE);
    if (below)
        DrawControlText(dc, control,
                        CRect(rc.left, rc.top + image->GetHeight() + 5, rc.right, rc.bottom),
                        DT_CENTER | DT_TOP);
    else if (style == xtpButtonIconAndCaption)
        DrawControlText(dc, control,
                        CRect(rc.left + image->GetWidth() + 7, rc.top, rc.right, rc.bottom),
                        DT_LEFT | DT_VCENTER);
}

CSize CXTPPaintManager::DrawControlPopupParent(CDC* dc, CXTPControl* control, BOOL draw) {
    CFont* old = dc->SelectObject(&m_regularFont);
    const std::string caption = static_cast<LPCSTR>(control->GetCaption());
    // The caption is measured with its tab and what follows, so the item has room for both parts.
    // The 60 added later covers the 20 kept free at the left and at the right, and 20 more.
    RECT r{0, 0, 0, 0};
    ::DrawTextA(dc->m_hDC, caption.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    dc->SelectObject(old);
    const CSize size(std::max<int>(r.right - r.left + 60, 80), std::max(m_textHeight + 7, 20));
    // List boxes and static texts take their toolbar size and are not drawn here, whatever draw
    // says.
    if (!draw || control->GetType() == xtpControlListBox || control->GetType() == xtpControlStatic)
        return control->GetType() == xtpControlListBox || control->GetType() == xtpControlStatic
                   ? ToolBarControlSize(dc, control)
                   : size;
    const CRect rc = control->GetRect();
    dc->SetTextColor(control->GetEnabled() ? GetColor(COLOR_MENUTEXT) : GetColor(COLOR_GRAYTEXT));
    DrawControlText(dc, control, CRect(rc.left + 20, rc.top, rc.right - 20, rc.bottom),
                    DT_LEFT | DT_VCENTER);
    const CString shortcut = control->GetShortcutText();
    if (!shortcut.IsEmpty()) {
        RECT s{rc.left + 20, rc.top, rc.right - 19, rc.bottom};
        CFont* f = dc->SelectObject(&m_regularFont);
        ::DrawTextA(dc->m_hDC, shortcut, -1, &s, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        dc->SelectObject(f);
    }
    return size;
}

CSize CXTPPaintManager::DrawSpecialControl(CDC* dc, XTPSpecialControl what, CXTPControl*,
                                           CXTPCommandBar*, BOOL draw, LPVOID param) {
    const CSize size(11, 11);
    // The size is the same for every kind. Only xtpButtonHideFloating is drawn, and param must
    // then point to its CRect.
    if (!draw || what != xtpButtonHideFloating || !param)
        return size;
    // A cross in the text colour.
    const CRect& r = *static_cast<const CRect*>(param);
    const COLORREF c = GetColor(COLOR_BTNTEXT);
    // Both diagonals run over offsets 2 to 8, which leaves two free pixels on each side of the 11
    // by 11 box, and they cross at 5, 5.
    for (int i = 0; i < 7; ++i) {
        dc->SetPixel(r.left + 2 + i, r.top + 2 + i, c);
        dc->SetPixel(r.left + 8 - i, r.top + 2 + i, c);
    }
    return size;
}

void CXTPPaintManager::FillCommandBarEntry(CDC* dc, CXTPCommandBar* bar) {
    CRect rc;
    bar->GetClientRect(&rc);
    FillSolid(dc, rc, GetColor(COLOR_3DFACE));
}

void CXTPPaintManager::FillDockBar(CDC* dc, CXTPDockBar* dockBar) {
    CRect rc;
    dockBar->GetClientRect(&rc);
    FillSolid(dc, rc, GetColor(COLOR_3DFACE));
}

// Returns the room the gripper takes: a height on a floating bar, otherwise a width. The sizes do
// not depend on the client rectangle, so a bar without a window can be measured with draw false.
CSize CXTPPaintManager::DrawCommandBarGripper(CDC* dc, CXTPCommandBar* bar, BOOL draw) {
    if (bar->GetType() == xtpBarTypePopup || !bar->GetShowGripper())
        return CSize(0, 0);
    CRect rc;
    if (bar->m_hWnd)
        bar->GetClientRect(&rc);
    if (bar->GetPosition() == xtpBarFloating) {
        // The title strip of a floating bar, its hide button at the right.
        const int h = std::max(m_textHeight, 15);
        if (draw) {
            const CRect strip(3, 3, rc.right - 3, 3 + h);
            FillSolid(dc, strip, GetColor(COLOR_ACTIVECAPTION));
            dc->SetTextColor(GetColor(COLOR_CAPTIONTEXT));
            CFont* old = dc->SelectObject(&m_boldFont);
            // The title stops 14 short of the strip's right end, clear of the hide button, which
            // is 11 wide and has 2 pixels to its right. In a strip 15 high the button starts 2
            // below the top.
            RECT text{strip.left + 3, strip.top, strip.right - 14, strip.bottom};
            dc->SetBkMode(TRANSPARENT);
            ::DrawTextA(dc->m_hDC, bar->GetTitle(), -1, &text,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            dc->SelectObject(old);
            CRect button(strip.right - 13, strip.top + (h - 11) / 2, strip.right - 2,
                         strip.top + (h - 11) / 2 + 11);
            DrawSpecialControl(dc, xtpButtonHideFloating, nullptr, bar, TRUE, &button);
        }
        return CSize(0, h + 3);
    }
    // A menu bar shows no ridge and keeps 2 pixels; other bars keep 8, for the ridge from 3 to 6
    // and a gap after it.
    if (draw && bar->GetType() != xtpBarTypeMenuBar) {
        RECT grip{3, 3, 6, rc.bottom - 3};
        ::DrawEdge(dc->m_hDC, &grip, BDR_RAISEDINNER, BF_RECT);
    }
    return CSize(bar->GetType() == xtpBarTypeMenuBar ? 2 : 8, 0);
}

CSize CXTPPaintManager::DrawCommandBarSeparator(CDC* dc, CXTPCommandBar* bar, CXTPControl* control,
                                                BOOL draw) {
    // Tells how the controls are stacked, not how the line runs: in a popup the line is horizontal
    // and lies above the control, elsewhere it stands to its left. It is drawn outside the
    // control's rectangle, so the layout has to leave the returned 6 pixels free before the
    // control.
    const bool vertical = bar->GetType() == xtpBarTypePopup;
    if (draw) {
        const CRect rc = control->GetRect();
        RECT line = vertical ? RECT{rc.left + 2, rc.top - 4, rc.right - 2, rc.top - 2}
                             : RECT{rc.left - 4, rc.top + 2, rc.left - 2, rc.bottom - 2};
        ::DrawEdge(dc->m_hDC, &line, EDGE_ETCHED, vertical ? BF_TOP : BF_LEFT);
    }
    return vertical ? CSize(0, 6) : CSize(6, 0);
}

// The four numbers are border widths for left, top, right and bottom, not a place on the bar.
CRect CXTPPaintManager::GetCommandBarBorders(CXTPCommandBar* bar) {
    if (bar->GetType() == xtpBarTypePopup)
        return CRect(3, 3, 3, 3);
    return CRect(2, 2, 2, 2);
}

// A control that is merely selected gets a raised edge, one that is pressed, checked or popped up
// a sunken one, and a disabled one none. The unnamed parameters make no difference in this base
// drawing.
void CXTPPaintManager::DrawRectangle(CDC* dc, CRect rect, BOOL, BOOL pressed, BOOL enabled,
                                     BOOL checked, BOOL popuped, XTPBarType, XTPBarPosition) {
    if (!enabled)
        return;
    RECT r = rect;
    ::DrawEdge(dc->m_hDC, &r, (pressed || checked || popuped) ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
               BF_RECT);
}

// The base drawing excludes nothing, so the rectangle stays as it came.
void CXTPPaintManager::AdjustExcludeRect(CRect&, CXTPControl*, BOOL) {}

void CXTPPaintManager::DrawImage(CDC* dc, CPoint point, CSize, CXTPImageManagerIcon* image,
                                 BOOL selected, BOOL pressed, BOOL enabled, BOOL, BOOL, BOOL) {
    if (!image)
        return;
    // A disabled icon ignores selected and pressed, so it neither lights up nor moves.
    if (!enabled) {
        image->Draw(dc, point, CXTPImageManagerIcon::disabled);
        return;
    }
    // Pressed icons move with the button.
    const CPoint at = pressed ? CPoint(point.x + 1, point.y + 1) : point;
    image->Draw(dc, at, selected ? CXTPImageManagerIcon::hot : CXTPImageManagerIcon::normal);
}
