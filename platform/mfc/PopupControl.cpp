// The toolkit's pop-up notice: its items, its steps on the clock and its
// painting.
#include "platform/mfc/PopupControl.h"

#include <algorithm>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/Clock.h"

// Runs a pop-up window through its states with one timer that is armed afresh for each step:
// OnTimer stops it, and setState records the start tick, arms the next delay and tells the notify
// window. The mouse handlers turn points into item indices kept in m_hot and m_pressed; OnPaint
// hands these to the items for drawing, and OnTimer reads them to decide whether the pop-up may
// go. Items measure their captions in the control's font, so they need to be added before they are
// fitted. Closing destroys only the window, so the object can be shown again.
IMPLEMENT_DYNAMIC(CXTPPopupControl, CWnd)

BEGIN_MESSAGE_MAP(CXTPPopupControl, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kStepTimer = 1;

// A memory context with the font selected, for measuring.
class MeasureDc {
  public:
    explicit MeasureDc(HFONT font) : m_dc(::CreateCompatibleDC(nullptr)) {
        // Without a font the stock GUI font is measured instead. The previous object is kept
        // because the font has to be out of the context before the context is deleted.
        m_old = ::SelectObject(m_dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    }
    ~MeasureDc() {
        ::SelectObject(m_dc, m_old);
        ::DeleteDC(m_dc);
    }
    // A copy would delete the same context twice.
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC dc() const { return m_dc; }

  private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace

// --- items --------------------------------------------------------------

CXTPPopupItem::CXTPPopupItem(LPCRECT rect, LPCSTR caption, COLORREF background, COLORREF border)
    : m_rect(rect ? *rect : RECT{0, 0, 0, 0}),
      m_caption(caption ? caption : ""),
      m_background(background),
      m_border(border) {}

void CXTPPopupItem::SetIcons(UINT bitmapId, COLORREF transparent) {
    m_iconsBitmap = bitmapId;
    m_transparent = transparent;
}

void CXTPPopupItem::CalculateHeight() {
    // An item not yet added to a control has no m_control and is measured in the stock GUI font,
    // which may not be the font it is later painted with.
    MeasureDc m(m_control ? static_cast<HFONT>(m_control->GetFont()->m_hObject) : nullptr);
    // The rectangle starts with no height and the item's full width; DT_CALCRECT then moves its
    // bottom edge and draws nothing.
    RECT r{m_rect.left, m_rect.top, m_rect.right, m_rect.top};
    // Vertical alignment is taken out for measuring, so that the text is laid out from the top
    // edge.
    const UINT format = (m_format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT;
    ::DrawTextA(m.dc(), m_caption.c_str(), -1, &r, format);
    m_rect.bottom = m_rect.top + (r.bottom - r.top);
}

void CXTPPopupItem::CalculateWidth() {
    MeasureDc m(m_control ? static_cast<HFONT>(m_control->GetFont()->m_hObject) : nullptr);
    // The left edge stays where it is and only the right one moves.
    m_rect.right = m_rect.left + vplat::mfc::ctl::textWidth(m.dc(), m_caption);
}

void CXTPPopupItem::Draw(CDC* dc, BOOL hot, BOOL pressed) {
    namespace ctl = vplat::mfc::ctl;
    // COLORREF(-1) means no colour of the item's own: nothing is filled, and what the control
    // painted beneath stays visible.
    if (m_background != COLORREF(-1))
        ctl::fillSolid(dc->m_hDC, m_rect, m_background);
    if (m_border != COLORREF(-1))
        ctl::frame(dc->m_hDC, m_rect, m_border);
    if (m_iconsBitmap) {
        int w = 0;
        int h = 0;
        if (vplat::mfc::bitmapResourceSize(m_iconsBitmap, &w, &h)) {
            HBITMAP bitmap = vplat::mfc::loadBitmapResource(m_iconsBitmap);
            HDC src = ::CreateCompatibleDC(dc->m_hDC);
            // The old bitmap is kept to be selected back, since a bitmap still selected into a
            // context cannot be deleted.
            HGDIOBJ old = ::SelectObject(src, bitmap);
            // The strip holds three images of equal width. With w = 48 a cell is 16 wide: normal
            // starts at x = 0, hot at 16 and pressed at 32. Pressed wins over hot when both are
            // set.
            const int cell = w / 3;
            const int image = pressed ? 2 : (hot ? 1 : 0);
            // The image sits at the item's top left corner unscaled, and is cut off where the item
            // is smaller than the cell.
            for (int y = 0; y < std::min(h, m_rect.Height()); ++y)
                for (int x = 0; x < std::min(cell, m_rect.Width()); ++x) {
                    const COLORREF c = ::GetPixel(src, image * cell + x, y);
                    if (c != m_transparent)
                        ::SetPixel(dc->m_hDC, m_rect.left + x, m_rect.top + y, c);
                }
            ::SelectObject(src, old);
            ::DeleteDC(src);
            ::DeleteObject(bitmap);
        }
    }
    // An item with icons alone ends here.
    if (m_caption.empty())
        return;
    COLORREF colour = m_textColour != COLORREF(-1) ? m_textColour : ::GetSysColor(COLOR_BTNTEXT);
    // A hyperlink ignores the item's own text colour: red under the pointer, blue otherwise.
    if (m_hyperLink)
        colour = hot ? RGB(255, 0, 0) : RGB(0, 0, 255);
    ::SetTextColor(dc->m_hDC, colour);
    ::SetBkMode(dc->m_hDC, TRANSPARENT);
    RECT r = m_rect;
    ::DrawTextA(dc->m_hDC, m_caption.c_str(), -1, &r, m_format | DT_NOPREFIX);
}

// --- the control --------------------------------------------------------

CXTPPopupControl::CXTPPopupControl() {
    // The stock font is copied into a font of the control's own, so that items can be measured
    // before there is a window.
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    m_font.CreateFontIndirect(&lf);
}

// The window has to go while this class is still whole: from a base class destructor the virtual
// PostNcDestroy would no longer reach the override here, and the items would already be deleted.
CXTPPopupControl::~CXTPPopupControl() {
    if (m_hWnd)
        DestroyWindow();
}

// From here the control deletes the item, so the same pointer must not be added twice or to a
// second control. The pointer returned is only a loan.
CXTPPopupItem* CXTPPopupControl::AddItem(CXTPPopupItem* item) {
    if (!item)
        return nullptr;
    item->m_control = this;
    m_items.emplace_back(item);
    return item;
}

// Deletes the items, so pointers got from AddItem or GetItem become invalid. The two indices are
// reset because they would otherwise refer to items that are gone.
void CXTPPopupControl::RemoveAllItems() {
    m_items.clear();
    m_hot = -1;
    m_pressed = -1;
}

CXTPPopupItem* CXTPPopupControl::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)].get()
                                                : nullptr;
}

// Does not repaint by itself; an open pop-up takes the new look at its next paint, which
// RedrawControl can request.
void CXTPPopupControl::SetTheme(XTPPopupPaintTheme theme) {
    m_theme = theme;
}

BOOL CXTPPopupControl::Show(CWnd* parent) {
    if (m_hWnd || !parent || !parent->m_hWnd)
        return FALSE;
    // Only the pointer is kept, so the parent object has to outlive the pop-up's use of it.
    m_notifyWnd = parent;
    CRect over;
    parent->GetWindowRect(&over);
    // The pop-up ends two pixels inside the parent's right and bottom edges. For a parent ending
    // at (800, 600) and a size of 170 x 130 its corner is at (628, 468).
    const int x = over.right - m_size.cx - 2;
    const int y = over.bottom - m_size.cy - 2;
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                  AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), nullptr,
                  WS_POPUP | WS_VISIBLE, x, y, m_size.cx, m_size.cy, parent->m_hWnd, nullptr))
        return FALSE;
    // Without animation the expanding step is skipped and the show time starts at once.
    setState(m_animation == xtpPopupAnimationNone ? xtpPopupStateShow : xtpPopupStateExpanding);
    return TRUE;
}

// The change of state is reported from PostNcDestroy, so it is the same whichever way the window
// is destroyed.
void CXTPPopupControl::Close() {
    if (m_hWnd)
        DestroyWindow();
}

void CXTPPopupControl::PostNcDestroy() {
    // The object outlives its window; closing is a change of state.
    const bool wasOpen = m_state != xtpPopupStateClosed;
    // The state is set before the message goes out, so a handler that asks for it gets closed. A
    // window that never left the closed state reports nothing.
    m_state = xtpPopupStateClosed;
    if (wasOpen && m_notifyWnd && ::IsWindow(m_notifyWnd->m_hWnd))
        m_notifyWnd->SendMessage(XTPWM_POPUPCONTROL_NOTIFY, XTP_PCN_STATECHANGED,
                                 reinterpret_cast<LPARAM>(this));
}

void CXTPPopupControl::setState(XTPPopupState state) {
    m_state = state;
    // GetCurrentAlpha counts the fade from this tick.
    m_stateStart = GetTickCount();
    // Setting a timer with the same id replaces the running one, so a change of state in mid-step
    // drops the old deadline. A delay of 0 is raised to 1 ms.
    if (state == xtpPopupStateExpanding || state == xtpPopupStateCollapsing)
        SetTimer(kStepTimer, std::max<UINT>(1, m_animateDelay));
    else if (state == xtpPopupStateShow)
        SetTimer(kStepTimer, std::max<UINT>(1, m_showDelay));
    // The message is sent and not posted, and comes last: the handler sees the new state with its
    // timer running, and nothing here undoes a Close it makes.
    if (m_notifyWnd && ::IsWindow(m_notifyWnd->m_hWnd))
        m_notifyWnd->SendMessage(XTPWM_POPUPCONTROL_NOTIFY, XTP_PCN_STATECHANGED,
                                 reinterpret_cast<LPARAM>(this));
}

BYTE CXTPPopupControl::GetCurrentAlpha() const {
    if (!m_hWnd || m_state == xtpPopupStateClosed)
        return 0;
    // The test for a zero delay also keeps the division below from dividing by zero.
    if (m_state == xtpPopupStateShow || m_animateDelay == 0)
        return m_transparency;
    // Unsigned subtraction stays right when the tick count wraps. A late timer cannot push the
    // value past the full delay.
    const DWORD elapsed = std::min<DWORD>(GetTickCount() - m_stateStart, m_animateDelay);
    // With m_transparency 200 and a delay of 256, 64 ms give 200 * 64 / 256 = 50: an expanding
    // pop-up has alpha 50, a collapsing one 150.
    const DWORD part = m_transparency * elapsed / m_animateDelay;
    return static_cast<BYTE>(m_state == xtpPopupStateExpanding ? part : m_transparency - part);
}

void CXTPPopupControl::OnTimer(UINT_PTR id) {
    if (id != kStepTimer)
        return CWnd::OnTimer(id);
    // Window timers repeat, so this one is stopped first; stopping it after setState would kill
    // the timer just armed for the next step.
    KillTimer(kStepTimer);
    switch (m_state) {
        case xtpPopupStateExpanding:
            setState(xtpPopupStateShow);
            break;
        case xtpPopupStateShow:
            // Entering the show state again grants another full show delay, and also sends the
            // state notification once more.
            if (m_hot >= 0 || m_pressed >= 0) {
                // The user is at it: it stays.
                setState(xtpPopupStateShow);
                break;
            }
            if (m_animation == xtpPopupAnimationNone)
                Close();
            else
                setState(xtpPopupStateCollapsing);
            break;
        case xtpPopupStateCollapsing:
            Close();
            break;
        case xtpPopupStateClosed:
            break;
    }
}

void CXTPPopupControl::RedrawControl() {
    if (m_hWnd)
        Invalidate(FALSE);
}

int CXTPPopupControl::itemAt(CPoint point) const {
    // Goes from last to first because later items are painted over earlier ones, so the topmost
    // item wins where they overlap.
    for (int i = GetItemCount() - 1; i >= 0; --i)
        if (m_items[static_cast<size_t>(i)]->GetRect().PtInRect(point))
            return i;
    return -1;
}

void CXTPPopupControl::OnMouseMove(UINT, CPoint point) {
    if (m_dragging) {
        CPoint screen = point;
        // Client coordinates shift with the window as it moves, so the drag is followed in screen
        // coordinates.
        ClientToScreen(&screen);
        CRect rc;
        GetWindowRect(&rc);
        // The window moves by the distance since the last point: with the left edge at 100 and the
        // pointer going from 300 to 310 it lands at 110.
        MoveWindow(rc.left + screen.x - m_dragAt.x, rc.top + screen.y - m_dragAt.y, rc.Width(),
                   rc.Height());
        m_dragAt = screen;
        return;
    }
    const int hot = itemAt(point);
    // Repaints only when the pointer enters another item or leaves one, not on every move.
    if (hot != m_hot) {
        m_hot = hot;
        Invalidate(FALSE);
    }
    // Back from fading while the pointer is over it.
    if (m_state == xtpPopupStateCollapsing)
        setState(xtpPopupStateShow);
}

void CXTPPopupControl::OnLButtonDown(UINT, CPoint point) {
    m_pressed = itemAt(point);
    if (m_pressed < 0 && m_allowMove) {
        // Off the items the user takes the pop-up somewhere else.
        m_dragging = true;
        m_dragAt = point;
        ClientToScreen(&m_dragAt);
        // With the capture, moves and the button's release still arrive when the pointer gets
        // ahead of the window.
        SetCapture();
        return;
    }
    Invalidate(FALSE);
}

void CXTPPopupControl::OnLButtonUp(UINT flags, CPoint point) {
    if (m_dragging) {
        // Takes the last stretch up to the release point, and so has to run while m_dragging is
        // still set.
        OnMouseMove(flags, point);
        m_dragging = false;
        ::ReleaseCapture();
        return;
    }
    const int pressed = m_pressed;
    m_pressed = -1;
    Invalidate(FALSE);
    // A click counts only when the button is released over the item it was pressed on.
    // RemoveAllItems resets m_pressed, so a press on an item since removed ends here too.
    if (pressed < 0 || itemAt(point) != pressed || !m_notifyWnd)
        return;
    m_notifyWnd->SendMessage(XTPWM_POPUPCONTROL_NOTIFY, XTP_PCN_ITEMCLICK,
                             reinterpret_cast<LPARAM>(m_items[static_cast<size_t>(pressed)].get()));
}

BOOL CXTPPopupControl::OnEraseBkgnd(CDC*) {
    // Reports the background as erased; OnPaint fills the client area itself, and erasing first
    // would flicker.
    return TRUE;
}

void CXTPPopupControl::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    namespace ctl = vplat::mfc::ctl;
    CRect rc;
    GetClientRect(&rc);
    switch (m_theme) {
        case xtpPopupThemeOffice2000: {
            ctl::fillSolid(dc.m_hDC, rc, ::GetSysColor(COLOR_3DFACE));
            RECT edge = rc;
            ::DrawEdge(dc.m_hDC, &edge, EDGE_RAISED, BF_RECT);
            break;
        }
        case xtpPopupThemeOfficeXP:
            ctl::fillSolid(dc.m_hDC, rc, RGB(246, 246, 246));
            ctl::frame(dc.m_hDC, rc, RGB(10, 36, 106));
            break;
        case xtpPopupThemeOffice2003:
            ctl::fillSolid(dc.m_hDC, rc, RGB(227, 239, 255));
            ctl::frame(dc.m_hDC, rc, RGB(0, 45, 150));
            break;
        case xtpPopupThemeMSN:
            ctl::fillSolid(dc.m_hDC, rc, RGB(255, 255, 255));
            ctl::frame(dc.m_hDC, rc, RGB(166, 180, 207));
            break;
    }
    // Items draw in whatever font the context holds, so it is selected once for them all and taken
    // out before the paint context ends.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, m_font.m_hObject);
    for (int i = 0; i < GetItemCount(); ++i)
        m_items[static_cast<size_t>(i)]->Draw(&dc, i == m_hot, i == m_pressed);
    ::SelectObject(dc.m_hDC, old);
}
