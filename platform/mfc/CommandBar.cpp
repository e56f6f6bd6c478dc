// A command bar's window: layout from the paint manager, painting, the
// pointer, clicks and command states; the tool bar, menu bar, pop-up bar
// and the dock bar that holds the docked ones.
#include <algorithm>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/CommandBars.h"
#include "platform/mfc/PaintManager.h"
#include "platform/mfc/Resources.h"

// Measures, paints and operates command bars, with the current paint manager deciding sizes and
// looks. CalcLayout gives each visible control its rectangle, and painting and hit testing then
// work from those rectangles, so a change to the controls has to pass through controlsChanged or
// CalcLayout before it shows properly. Mouse messages lead to ExecuteControl, which opens a
// submenu or sends WM_COMMAND to the frame, while OnUpdateCmdUI brings enabled, checked and
// caption states back from the frame's handlers. The loaders fill a bar from a tool bar resource
// or a menu, and the dock bar arranges the top-docked bars in rows.
IMPLEMENT_DYNAMIC(CXTPCommandBar, CControlBar)
IMPLEMENT_DYNAMIC(CXTPToolBar, CXTPCommandBar)
IMPLEMENT_DYNAMIC(CXTPMenuBar, CXTPToolBar)
IMPLEMENT_DYNAMIC(CXTPPopupBar, CXTPCommandBar)
IMPLEMENT_DYNAMIC(CXTPDockBar, CWnd)

BEGIN_MESSAGE_MAP(CXTPCommandBar, CControlBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CXTPDockBar, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// The state of one control for its update handler.
class CXTPControlCmdUI : public CCmdUI {
  public:
    explicit CXTPControlCmdUI(CXTPControl* control) : m_control(control) {}
    // Besides passing the state to the control, this records that a handler has set it, in the
    // flag the base class keeps for that.
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        m_control->SetEnabled(on);
    }
    // A control is only on or off here, so the indeterminate value 2 shows as checked. SetRadio is
    // inherited and ends up here too.
    void SetCheck(int check) override { m_control->SetChecked(check != 0); }
    void SetText(LPCSTR text) override { m_control->SetCaption(text); }

  private:
    CXTPControl* m_control;
};

// A screen-compatible memory context for measuring.
class MeasureDc {
  public:
    MeasureDc() { m_dc.CreateCompatibleDC(nullptr); }
    CDC* get() { return &m_dc; }

  private:
    CDC m_dc;
};

// Asked for again at each layout and paint instead of being kept, so a newly chosen paint manager
// is picked up the next time.
CXTPPaintManager* painter() {
    return CXTPPaintManager::current();
}

}  // namespace

CXTPCommandBar::CXTPCommandBar() : m_controls(this) {}

// The window goes while this class's members still exist, so messages sent during destruction can
// still use m_controls. Any derived part is already gone by then, and its overrides no longer run.
CXTPCommandBar::~CXTPCommandBar() {
    if (m_hWnd)
        DestroyWindow();
}

void CXTPCommandBar::SetTitle(LPCSTR title) {
    m_title = title ? title : "";
    if (m_hWnd)
        ::SetWindowTextA(m_hWnd, m_title.c_str());
}

// m_visible holds the wish and can be set before there is a window; a bar without a window counts
// as hidden whatever the wish.
BOOL CXTPCommandBar::IsVisible() const {
    return m_visible && m_hWnd;
}

// SW_SHOWNA shows the bar without activating it, so the focus stays where the user was working.
// The frame layout is redone because a shown or hidden bar changes the space the docked bars need.
void CXTPCommandBar::SetVisible(BOOL visible) {
    m_visible = visible ? TRUE : FALSE;
    if (m_hWnd)
        ShowWindow(m_visible ? SW_SHOWNA : SW_HIDE);
    if (m_commandBars)
        m_commandBars->RecalcFrameLayout();
}

// Switches between docked at the top and floating, and refuses other positions. Asking for the
// present position succeeds even without a window; a real change needs the window, the owning
// command bars and their site.
BOOL CXTPCommandBar::SetPosition(XTPBarPosition position) {
    if (position != xtpBarTop && position != xtpBarFloating)
        return FALSE;
    if (position == m_position)
        return TRUE;
    CXTPCommandBars* bars = m_commandBars;
    if (!bars || !bars->GetSite() || !m_hWnd)
        return FALSE;
    const BOOL visible = m_visible;
    m_position = position;
    if (position == xtpBarFloating) {
        // The screen rectangle is read before the parent changes, so that the floating window
        // opens exactly where the docked bar stood.
        CRect rc;
        GetWindowRect(&rc);
        ::SetParent(m_hWnd, nullptr);
        // The style follows the parent: WS_CHILD is dropped only after the window has left its
        // parent, and on docking it is set before the new parent is given. SetParent does not
        // change these styles itself.
        ModifyStyle(WS_CHILD, WS_POPUP);
        ::SetWindowLongPtrA(m_hWnd, GWLP_ID, 0);
        MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    } else {
        ModifyStyle(WS_POPUP, WS_CHILD);
        ::SetParent(m_hWnd, bars->GetDockBar()->m_hWnd);
    }
    // Puts the visibility back on the restyled window and, through SetVisible, has the frame laid
    // out for the new position.
    SetVisible(visible);
    return TRUE;
}

// Changes the plain buttons already on the bar; the stored flag lets LoadToolBar give the same
// style to buttons it makes later. Turning it off sets the automatic style, not whatever style a
// button had before.
void CXTPCommandBar::ShowTextBelowIcons(BOOL show) {
    m_textBelowIcons = show ? TRUE : FALSE;
    for (int i = 0; i < m_controls.GetCount(); ++i)
        if (m_controls.GetAt(i)->GetType() == xtpControlButton)
            m_controls.GetAt(i)->SetStyle(show ? xtpButtonIconAndCaptionBelow : xtpButtonAutomatic);
    controlsChanged();
}

void CXTPCommandBar::SetBorders(int left, int top, int right, int bottom) {
    m_borders = CRect(left, top, right, bottom);
    // A flag of its own is needed because borders of zero are a valid choice and must still
    // replace the paint manager's.
    m_bordersSet = TRUE;
    controlsChanged();
}

// Does nothing before the window exists; LayoutBars calls CalcLayout itself when it places a bar.
void CXTPCommandBar::controlsChanged() {
    if (!m_hWnd)
        return;
    CalcLayout();
    Invalidate(FALSE);
    if (m_commandBars)
        m_commandBars->RecalcFrameLayout();
}

// Places the visible controls in one row, or in one column for a pop-up bar, and stores the total
// in m_size. The paint manager's drawing calls take FALSE here and only measure. Example: left
// border 2, docked gripper 8 wide, buttons of 23x22 and 40x20. They start at x 10 and 33, the row
// ends at 73, and both become 22 high.
CSize CXTPCommandBar::CalcLayout() {
    CXTPPaintManager* pm = painter();
    MeasureDc measure;
    CDC* dc = measure.get();
    const CRect borders = m_bordersSet ? m_borders : pm->GetCommandBarBorders(this);
    const CSize gripper = pm->DrawCommandBarGripper(dc, this, FALSE);
    const bool vertical = m_barType == xtpBarTypePopup;
    // Floating bars carry their gripper as a strip across the top.
    const bool gripperOnTop = vertical || m_position == xtpBarFloating;
    int x = borders.left + (gripperOnTop ? 0 : gripper.cx);
    int y = borders.top + (gripperOnTop ? gripper.cy : 0);
    int extent = 0;  // the height of a row, or the width of a column
    bool first = true;
    std::vector<CXTPControl*> shown;
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        CXTPControl* c = m_controls.GetAt(i);
        if (!c->IsVisible())
            continue;
        // A group that starts at the first visible control gets no separator. DrawCommandBar
        // applies the same test, and the two must agree or separators would be painted where no
        // room was left.
        if (c->GetBeginGroup() && !first) {
            const CSize sep = pm->DrawCommandBarSeparator(dc, this, c, FALSE);
            if (vertical)
                y += sep.cy;
            else
                x += sep.cx;
        }
        first = false;
        const CSize size = pm->DrawControl(dc, c, FALSE);
        c->SetRect(CRect(x, y, x + size.cx, y + size.cy));
        if (vertical) {
            y += size.cy;
            extent = std::max<int>(extent, size.cx);
        } else {
            x += size.cx;
            extent = std::max<int>(extent, size.cy);
        }
        shown.push_back(c);
    }
    // Controls of one bar share its row height (or column width).
    for (CXTPControl* c : shown) {
        CRect r = c->GetRect();
        if (vertical)
            r.right = r.left + extent;
        else
            r.bottom = r.top + extent;
        c->SetRect(r);
    }
    // The gripper's width is a lower limit, so a bar with few or no controls still has room for
    // it. A row counts as at least 16 high, which keeps an empty bar from collapsing; the control
    // rectangles keep the measured height.
    if (vertical)
        m_size = CSize(borders.left + std::max<int>(extent, gripper.cx) + borders.right,
                       y + borders.bottom);
    else
        m_size = CSize(std::max<int>(x, borders.left + gripper.cx) + borders.right,
                       y + std::max<int>(extent, 16) + borders.bottom);
    return m_size;
}

// The height found by the last CalcLayout; it does not measure again.
int CXTPCommandBar::CalcHeight() const {
    return m_size.cy;
}

void CXTPCommandBar::DrawCommandBar(CDC* dc) {
    CXTPPaintManager* pm = painter();
    // The background comes first and covers the whole bar, since OnEraseBkgnd leaves the old
    // pixels in place.
    pm->FillCommandBarEntry(dc, this);
    pm->DrawCommandBarGripper(dc, this, TRUE);
    bool first = true;
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        CXTPControl* c = m_controls.GetAt(i);
        if (!c->IsVisible())
            continue;
        if (c->GetBeginGroup() && !first)
            pm->DrawCommandBarSeparator(dc, this, c, TRUE);
        first = false;
        pm->DrawControl(dc, c, TRUE);
    }
}

// Disabled controls are found as well, so callers that act on the result check GetEnabled
// themselves.
CXTPControl* CXTPCommandBar::HitTest(CPoint point) const {
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        CXTPControl* c = m_controls.GetAt(i);
        if (c->IsVisible() && c->GetRect().PtInRect(point))
            return c;
    }
    return nullptr;
}

void CXTPCommandBar::ExecuteControl(CXTPControl* control) {
    if (!control || !control->GetEnabled() || !m_commandBars)
        return;
    CFrameWnd* site = m_commandBars->GetSite();
    if (!site)
        return;
    if (control->GetType() == xtpControlPopup || control->GetType() == xtpControlButtonPopup) {
        CMenu* popup = nullptr;
        if (IsKindOf(RUNTIME_CLASS(CXTPMenuBar))) {
            auto* menuBar = static_cast<CXTPMenuBar*>(this);
            int index = -1;
            // n counts the popup controls passed so far, so index becomes the control's place
            // among the popups alone. With File, Edit and View all popups, View gets 2.
            for (int i = 0, n = 0; i < m_controls.GetCount(); ++i) {
                if (m_controls.GetAt(i) == control)
                    index = n;
                if (m_controls.GetAt(i)->IsPopup())
                    ++n;
            }
            popup = menuBar->GetMenu()->GetSubMenu(index);
        }
        if (popup) {
            CRect rc = control->GetRect();
            ClientToScreen(&rc);
            painter()->AdjustExcludeRect(rc, control, FALSE);
            // The control is marked as open only while the menu is tracked. Other code can run
            // during tracking, so the window is checked again before repainting.
            control->SetPopuped(TRUE);
            m_commandBars->TrackPopupMenu(popup, 0, rc.left, rc.bottom, site, &rc);
            control->SetPopuped(FALSE);
            if (m_hWnd)
                Invalidate(FALSE);
        }
        return;
    }
    // Low word the id, high word 0 and no window handle: the form of a menu command, which matches
    // CN_COMMAND in the message maps. The id has to fit in 16 bits. SendMessage returns only after
    // the handler has run.
    if (control->GetID())
        site->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->GetID()), 0), 0);
}

void CXTPCommandBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        CXTPControl* c = m_controls.GetAt(i);
        // Popups and controls without an id have no command to ask about.
        if (!c->GetID() || c->GetType() == xtpControlPopup)
            continue;
        // A fresh object for each control keeps the changed and continue-routing flags of one
        // command from leaking into the next. The index counts hidden controls too.
        CXTPControlCmdUI state(c);
        state.m_nID = c->GetID();
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(m_controls.GetCount());
        state.DoUpdate(target, disableIfNoHandler);
    }
}

BOOL CXTPCommandBar::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CXTPCommandBar::OnPaint() {
    CPaintDC dc(this);
    if (dc.m_hDC)
        DrawCommandBar(&dc);
}

void CXTPCommandBar::OnMouseMove(UINT, CPoint point) {
    CXTPControl* hot = HitTest(point);
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        CXTPControl* c = m_controls.GetAt(i);
        const int selected = c == hot ? 1 : 0;
        // Only controls whose highlight changes are repainted, usually the one left and the one
        // entered, so moving within a button costs no painting.
        if (c->GetSelected() != selected) {
            c->SetSelected(selected);
            CRect r = c->GetRect();
            InvalidateRect(&r, FALSE);
        }
    }
}

void CXTPCommandBar::OnLButtonDown(UINT, CPoint point) {
    CXTPControl* c = HitTest(point);
    if (!c || !c->GetEnabled())
        return;
    if (c->GetType() == xtpControlPopup) {
        // A menu opens on the press, as the platform's do.
        ExecuteControl(c);
        return;
    }
    // Other controls act on release. The capture makes sure the button-up arrives here even when
    // the pointer has left the bar.
    m_pressedControl = c;
    c->SetPressed(TRUE);
    CRect r = c->GetRect();
    InvalidateRect(&r, FALSE);
    SetCapture();
}

void CXTPCommandBar::OnLButtonUp(UINT, CPoint point) {
    CXTPControl* pressed = m_pressedControl;
    // Cleared before the capture is released and the command sent, because both can run other code
    // that might come back to this bar.
    m_pressedControl = nullptr;
    if (!pressed)
        return;
    ::ReleaseCapture();
    pressed->SetPressed(FALSE);
    CRect r = pressed->GetRect();
    InvalidateRect(&r, FALSE);
    // Releasing elsewhere cancels the click. The command goes last, after the pressed look is
    // undone.
    if (HitTest(point) == pressed)
        ExecuteControl(pressed);
}

// --- tool bars ------------------------------------------------------------

BOOL CXTPToolBar::LoadToolBar(UINT id, BOOL loadIcons) {
    const vplat::mfc::ToolBarResource* res = vplat::mfc::findToolBar(id);
    if (!res)
        return FALSE;
    m_barId = id;
    m_controls.RemoveAll();
    std::vector<uint32_t> strip;
    int stripWidth = 0;
    int stripHeight = 0;
    // The icons are optional: if the bitmap can't be loaded, strip stays empty and the buttons are
    // still made, without images from here.
    if (loadIcons && res->bitmapId) {
        HBITMAP bitmap = vplat::mfc::loadBitmapResource(res->bitmapId);
        BITMAP bm{};
        if (bitmap && ::GetObjectA(bitmap, sizeof(bm), &bm)) {
            stripWidth = bm.bmWidth;
            stripHeight = bm.bmHeight;
            HDC dc = ::CreateCompatibleDC(nullptr);
            HGDIOBJ old = ::SelectObject(dc, bitmap);
            strip.resize(static_cast<size_t>(stripWidth) * stripHeight);
            for (int y = 0; y < stripHeight; ++y)
                for (int x = 0; x < stripWidth; ++x) {
                    // COLORREF keeps red in the low byte, while the icon pixels are 0xAARRGGBB.
                    // Pure red, 0x000000FF, becomes 0xFFFF0000; magenta becomes 0x00FF00FF, fully
                    // transparent.
                    const COLORREF c = ::GetPixel(dc, x, y);
                    // Magenta is the resource's transparent colour.
                    const uint32_t alpha = c == RGB(255, 0, 255) ? 0 : 0xFF000000u;
                    strip[static_cast<size_t>(y) * stripWidth + x] =
                        alpha | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                }
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
        }
        if (bitmap)
            ::DeleteObject(bitmap);
    }
    bool group = false;
    int image = 0;
    for (UINT command : res->commands) {
        // A zero command is a separator: it uses no image and makes the next button begin a group.
        if (!command) {
            group = true;
            continue;
        }
        // Skips buttons whose picture would run past the strip. With 16-pixel buttons, image 2
        // covers columns 32 to 47 and needs a strip at least 48 wide.
        if (!strip.empty() && m_commandBars && (image + 1) * res->buttonWidth <= stripWidth) {
            std::vector<uint32_t> px(static_cast<size_t>(res->buttonWidth) * stripHeight);
            for (int y = 0; y < stripHeight; ++y)
                for (int x = 0; x < res->buttonWidth; ++x)
                    px[static_cast<size_t>(y) * res->buttonWidth + x] =
                        strip[static_cast<size_t>(y) * stripWidth + image * res->buttonWidth + x];
            m_commandBars->setImage(command, std::make_unique<CXTPImageManagerIcon>(
                                                 res->buttonWidth, stripHeight, std::move(px)));
        }
        // Counted even when no icon was stored, so later buttons stay in step with their pictures.
        ++image;
        // The frame may supply its own control for the command; otherwise a plain button is added.
        CXTPControl* made =
            m_commandBars ? m_commandBars->createControlByFrame(this, command, TRUE) : nullptr;
        CXTPControl* c =
            made ? m_controls.Add(made, command) : m_controls.Add(xtpControlButton, command);
        c->SetBeginGroup(group);
        if (m_textBelowIcons && c->GetType() == xtpControlButton)
            c->SetStyle(xtpButtonIconAndCaptionBelow);
        group = false;
    }
    controlsChanged();
    return TRUE;
}

BOOL CXTPMenuBar::LoadMenuBar(UINT menuId) {
    m_menu.DestroyMenu();
    if (!m_menu.LoadMenu(menuId))
        return FALSE;
    m_barId = menuId;
    m_controls.RemoveAll();
    for (int i = 0; i < m_menu.GetMenuItemCount(); ++i) {
        CString text;
        m_menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // GetMenuItemID gives -1 for an item that opens a submenu. Such an item becomes a popup
        // with id 0, which OnUpdateCmdUI passes over.
        const UINT id = m_menu.GetMenuItemID(i);
        CXTPControl* c =
            m_controls.Add(id == static_cast<UINT>(-1) ? xtpControlPopup : xtpControlButton,
                           id == static_cast<UINT>(-1) ? 0 : id);
        c->SetCaption(text);
        c->SetStyle(xtpButtonCaption);
    }
    controlsChanged();
    return TRUE;
}

// Makes the bar without a window and does not add it to commandBars. The popup type is what makes
// CalcLayout stack the controls in a column.
CXTPPopupBar* CXTPPopupBar::CreatePopupBar(CXTPCommandBars* commandBars) {
    auto* bar = new CXTPPopupBar;
    bar->m_barType = xtpBarTypePopup;
    bar->m_position = xtpBarPopup;
    bar->m_commandBars = commandBars;
    return bar;
}

// Copies the menu's items and their present states, so later changes to the menu don't reach the
// bar. Separators become the group flag of the next item, and one at the very end leaves no trace.
// A null menu just empties the bar.
void CXTPPopupBar::LoadMenu(CMenu* menu) {
    m_controls.RemoveAll();
    if (!menu)
        return;
    bool group = false;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            group = true;
            continue;
        }
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        const UINT id = menu->GetMenuItemID(i);
        const bool popup = id == static_cast<UINT>(-1);
        CXTPControl* c = m_controls.Add(popup ? xtpControlPopup : xtpControlButton, popup ? 0 : id);
        c->SetCaption(text);
        c->SetEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
        c->SetChecked((state & MF_CHECKED) != 0);
        c->SetBeginGroup(group);
        group = false;
    }
    CalcLayout();
}

// --- the dock bar ---------------------------------------------------------

int CXTPDockBar::LayoutBars(int width) {
    int y = 0;
    int x = 0;
    int rowHeight = 0;
    // Index -1 stands for the menu bar, which puts it above the bars from the list.
    for (int i = -1; i < m_commandBars->GetCount(); ++i) {
        CXTPCommandBar* bar = i < 0 ? static_cast<CXTPCommandBar*>(m_commandBars->GetMenuBar())
                                    : m_commandBars->GetAt(i);
        if (!bar || !bar->m_hWnd || bar->GetPosition() != xtpBarTop || !bar->IsVisible())
            continue;
        const CSize size = bar->CalcLayout();
        // The menu bar has a row of its own across the whole strip.
        const bool own = bar->GetType() == xtpBarTypeMenuBar;
        // A row's first bar is never wrapped, so one wider than the strip stays at x 0 instead of
        // leaving an empty row above it.
        if (x > 0 && (own || x + size.cx > width)) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        const int w = own ? width : size.cx;
        bar->MoveWindow(x, y, w, size.cy);
        // After the menu bar x equals the full width, which pushes the next bar of any real width
        // to a new row.
        x = own ? width : x + w;
        rowHeight = std::max<int>(rowHeight, size.cy);
    }
    return y + rowHeight;
}

// Reports the background as done, since OnPaint fills the strip; erasing first would only add
// flicker.
BOOL CXTPDockBar::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CXTPDockBar::OnPaint() {
    CPaintDC dc(this);
    if (dc.m_hDC)
        painter()->FillDockBar(&dc, this);
}
