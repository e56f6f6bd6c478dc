/*
 * Keeps a description for each status bar pane and feeds it to the painting code. The text, font
 * and mode setters change the description and invalidate the bar without erasing; a caller who
 * writes through the reference from GetPaneInfo has to invalidate the bar as well. SetIndicators
 * sizes the list of descriptions, so it must run before a pane is reached. Progress panes get
 * their control's parent from one file-wide pointer, so a bar must exist before SetMode can make a
 * control.
 */
#include "client/shell/frame/StatusBar.h"

#include <cstdio>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/Controls.h"

#ifndef WM_MBUTTONDBLCLK
#define WM_MBUTTONDBLCLK 0x0209
#endif

namespace {

#ifndef ANSI_VAR_FONT
#define ANSI_VAR_FONT 12
#endif
#ifndef PBS_SMOOTH
#define PBS_SMOOTH 0x01
#endif

// The bar made last owns the progress controls of the pane descriptions.
XStatusBar* g_progressOwner = nullptr;

// Each channel is halved on its own and rounded down, so no bit slips into its neighbour: 240,
// 240, 240 gives 120, 120, 120.
COLORREF halved(COLORREF c) {
    return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
}

LOGFONTA stockVariableFont() {
    LOGFONTA lf{};
    HGDIOBJ font = ::GetStockObject(ANSI_VAR_FONT);
    if (!font)
        font = ::GetStockObject(DEFAULT_GUI_FONT);
    ::GetObjectA(font, sizeof lf, &lf);
    return lf;
}

}  // namespace

XPaneInfo::XPaneInfo() {
    const COLORREF menu = ::GetSysColor(COLOR_MENU);
    m_textColor[0] = halved(menu);
    m_textColor[1] = ::GetSysColor(COLOR_MENUTEXT);
    m_bkColor[0] = m_bkColor[1] = menu;
    m_font = stockVariableFont();
}

// m_pProgress stays null here, so two descriptions never delete the same control.
XPaneInfo::XPaneInfo(const XPaneInfo& other) : CObject() {
    copyFrom(other);
}

// The old control goes before the copy, and the self check keeps a description from losing its own
// control.
XPaneInfo& XPaneInfo::operator=(const XPaneInfo& other) {
    if (this != &other) {
        delete m_pProgress;
        m_pProgress = nullptr;
        copyFrom(other);
    }
    return *this;
}

XPaneInfo::~XPaneInfo() {
    delete m_pProgress;
}

void XPaneInfo::copyFrom(const XPaneInfo& other) {
    for (int i = 0; i < 2; ++i) {
        m_textColor[i] = other.m_textColor[i];
        m_bkColor[i] = other.m_bkColor[i];
        m_text[i] = other.m_text[i];
    }
    m_font = other.m_font;
    m_mode = other.m_mode;
    m_hOffset = other.m_hOffset;
    m_vOffset = other.m_vOffset;
}

// Null is stored as an empty string, and for an empty text DrawTextPane falls back to the bar's
// own pane text.
void XPaneInfo::SetText(LPCSTR enabled, LPCSTR disabled) {
    m_text[1] = enabled ? enabled : "";
    m_text[0] = disabled ? disabled : "";
}

// A bitmap is kept as its resource number in decimal text, which DrawBitmapPane turns back with
// atoi. The mode is not changed here.
void XPaneInfo::SetBitmap(LPCSTR enabled, LPCSTR disabled) {
    SetText(enabled, disabled);
}

void XPaneInfo::SetNumber(int enabled, int disabled) {
    m_text[1] = std::to_string(enabled);
    m_text[0] = std::to_string(disabled);
}

void XPaneInfo::SetFgColor(COLORREF enabled, COLORREF disabled) {
    m_textColor[1] = enabled;
    // COLORREF(-1) has its top byte set, which RGB never does, so even white stays usable as a
    // real colour.
    m_textColor[0] = disabled == COLORREF(-1) ? halved(::GetSysColor(COLOR_MENU)) : disabled;
}

void XPaneInfo::SetBkColor(COLORREF enabled, COLORREF disabled) {
    m_bkColor[1] = enabled;
    m_bkColor[0] = disabled == COLORREF(-1) ? ::GetSysColor(COLOR_MENU) : disabled;
}

void XPaneInfo::SetFont(LPCSTR face, int size) {
    CFont font;
    // When the font cannot be made, m_font keeps its former value.
    if (font.CreatePointFont(size, face))
        font.GetLogFont(&m_font);
}

void XPaneInfo::SetMode(DWORD mode) {
    m_mode = mode;
    if ((mode & XSB_KIND_MASK) != XSB_PROGRESS) {
        delete m_pProgress;
        m_pProgress = nullptr;
        return;
    }
    // An existing control is kept with the style it was made with.
    if (m_pProgress || !g_progressOwner)
        return;
    m_pProgress = new CProgressCtrl;
    const DWORD style = WS_CHILD | WS_VISIBLE | ((mode & XSB_SMOOTH) ? PBS_SMOOTH : 0);
    // Made with an empty rectangle; DrawPane moves it over its pane at each paint.
    m_pProgress->Create(style, CRect(0, 0, 0, 0), g_progressOwner, 1);
}

IMPLEMENT_DYNAMIC(XStatusBar, CStatusBar)

// clang-format off
BEGIN_MESSAGE_MAP(XStatusBar, CStatusBar)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MOUSEMOVE, OnMouseForward)
    ON_MESSAGE(WM_LBUTTONDOWN, OnMouseForward)
    ON_MESSAGE(WM_LBUTTONUP, OnMouseForward)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnMouseForward)
    ON_MESSAGE(WM_RBUTTONDOWN, OnMouseForward)
    ON_MESSAGE(WM_RBUTTONUP, OnMouseForward)
    ON_MESSAGE(WM_RBUTTONDBLCLK, OnMouseForward)
    ON_MESSAGE(WM_MBUTTONDOWN, OnMouseForward)
    ON_MESSAGE(WM_MBUTTONUP, OnMouseForward)
    ON_MESSAGE(WM_MBUTTONDBLCLK, OnMouseForward)
END_MESSAGE_MAP()
// clang-format on

XStatusBar::XStatusBar() {
    g_progressOwner = this;
}

XStatusBar::~XStatusBar() {
    // With two bars, destroying the older one must not clear the pointer the newer one has set.
    if (g_progressOwner == this)
        g_progressOwner = nullptr;
}

BOOL XStatusBar::Create(CWnd* parent, const UINT* ids, int count, UINT style0) {
    m_parent = parent;
    if (!CStatusBar::Create(parent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !SetIndicators(ids, count)) {
        AfxMessageBox("Unable to create Statusbar.");
        return FALSE;
    }
    CStatusBar::SetPaneStyle(0, style0);
    return TRUE;
}

BOOL XStatusBar::SetIndicators(const UINT* ids, int count) {
    const BOOL ok = CStatusBar::SetIndicators(ids, count);
    // Every description starts again from its defaults, and references taken from GetPaneInfo
    // earlier are no longer valid.
    m_panes.assign(static_cast<size_t>(count > 0 ? count : 0), XPaneInfo());
    return ok;
}

XPaneInfo& XStatusBar::GetPaneInfo(int index) {
    // An index out of range throws std::out_of_range; -1 becomes a huge size_t and throws too.
    return m_panes.at(static_cast<size_t>(index));
}

void XStatusBar::SetPaneText(int index, LPCSTR enabled, LPCSTR disabled) {
    GetPaneInfo(index).SetText(enabled, disabled);
    Invalidate(FALSE);
}

void XStatusBar::SetPaneFont(int index, LPCSTR face, int size) {
    GetPaneInfo(index).SetFont(face, size);
    Invalidate(FALSE);
}

void XStatusBar::SetPaneMode(int index, DWORD mode) {
    GetPaneInfo(index).SetMode(mode);
    Invalidate(FALSE);
}

UINT XStatusBar::SetPaneStyle(int index, UINT style) {
    const UINT old = CStatusBar::GetPaneStyle(index);
    CStatusBar::SetPaneStyle(index, style);
    return old;
}

int XStatusBar::SetPaneWidth(int index, int width) {
    UINT id = 0, style = 0;
    int old = 0;
    // The id and style are read first because SetPaneInfo writes all three values at once.
    CStatusBar::GetPaneInfo(index, id, style, old);
    CStatusBar::SetPaneInfo(index, id, style, width);
    return old;
}

UINT XStatusBar::GetPaneStyle(int index) const {
    return CStatusBar::GetPaneStyle(index);
}

int XStatusBar::GetPaneWidth(int index) const {
    UINT id = 0, style = 0;
    int width = 0;
    CStatusBar::GetPaneInfo(index, id, style, width);
    return width;
}

UINT XStatusBar::GetPaneID(int index) const {
    return GetItemID(index);
}

void XStatusBar::SavePane(int index) {
    // The first save wins: a second one before RestorePane is ignored, so the pane returns to its
    // state before the first change.
    if (!m_saved.count(index))
        m_saved.emplace(index, GetPaneInfo(index));
}

void XStatusBar::RestorePane(int index) {
    if (auto it = m_saved.find(index); it != m_saved.end()) {
        // The assignment deletes the pane's live progress control, and the saved copy brings none;
        // SetMode makes a new one.
        GetPaneInfo(index) = it->second;
        m_saved.erase(it);
    }
    Invalidate(FALSE);
}

int XStatusBar::HitTest(CPoint point) const {
    if (m_parent && m_parent->IsKindOf(RUNTIME_CLASS(CDialog))) {
        m_parent->ClientToScreen(&point);
        ScreenToClient(&point);
    }
    for (int i = 0; i < GetCount(); ++i) {
        RECT rc{};
        GetItemRect(i, &rc);
        // Right and bottom edges are exclusive, so a point on a shared border belongs to one pane
        // only.
        if (point.x >= rc.left && point.x < rc.right && point.y >= rc.top && point.y < rc.bottom)
            return i;
    }
    return -1;
}

void XStatusBar::OnTimer(UINT_PTR id) {
    if (id == kAnimationTimer)
        Invalidate(FALSE);
    else
        Default();
}

void XStatusBar::OnDestroy() {
    if (m_animTimer)
        KillTimer(m_animTimer);
    // Zeroed so that IsAnimating no longer reports a timer.
    m_animTimer = 0;
    CStatusBar::OnDestroy();
}

LRESULT XStatusBar::OnMouseForward(WPARAM wParam, LPARAM lParam) {
    // One handler serves all the mouse messages in the map, so the number comes from the current
    // message. The coordinates are passed on unchanged, still relative to the bar.
    const MSG* msg = GetCurrentMessage();
    if (m_parent && m_parent->GetSafeHwnd() && msg)
        m_parent->SendMessage(msg->message, wParam, lParam);
    return Default();
}
