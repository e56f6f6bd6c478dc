/*
 * Moves and stretches a dialog's child controls as its client area changes, and keeps the window's
 * rectangle in the application's profile. Start notes the client size, SetResize records a
 * control's rectangle with two growth fractions, and a WM_SIZE other than a minimize runs Apply,
 * which works out new positions from those starting values. The dialog and the property page each
 * own a ResizeLayout and forward to it. The dialog alone adds size limits, a painted grip and the
 * saved placement.
 */
#include "platform/mfc/ResizeDialog.h"

#include <cmath>
#include <cstdio>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/App.h"
#include "platform/mfc/GdiClasses.h"

IMPLEMENT_DYNAMIC(CXTResizeDialog, CDialog)
IMPLEMENT_DYNAMIC(CXTResizePropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CXTResizeDialog, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_GETMINMAXINFO()
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CXTResizePropertyPage, CPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace vplat::mfc {

namespace {

SIZE clientSize(HWND h) {
    RECT rc{};
    ::GetClientRect(h, &rc);
    return SIZE{rc.right, rc.bottom};
}

// ScreenToClient converts one point at a time, so the RECT is treated as two POINTs, left/top and
// right/bottom. The result is in the dialog's client coordinates, which MoveWindow expects for a
// child in Apply.
RECT childRect(HWND dialog, HWND child) {
    RECT rc{};
    ::GetWindowRect(child, &rc);
    ::ScreenToClient(dialog, reinterpret_cast<POINT*>(&rc.left));
    ::ScreenToClient(dialog, reinterpret_cast<POINT*>(&rc.right));
    return rc;
}

}  // namespace

void ResizeLayout::SetResize(HWND dialog, int id, XT_RESIZEPOINT topLeft,
                             XT_RESIZEPOINT bottomRight) {
    HWND child = ::GetDlgItem(dialog, id);
    if (!child)
        return;
    if (!m_started)
        Start(dialog);
    // A second call for the same id replaces the first tie. The rectangle is the control's present
    // one while growth counts from the size Start noted, so ties have to be made at that size.
    std::erase_if(m_ties, [&](const Tie& t) { return t.id == id; });
    m_ties.push_back(Tie{id, topLeft, bottomRight, childRect(dialog, child)});
}

void ResizeLayout::Start(HWND dialog) {
    m_startSize = clientSize(dialog);
    m_started = true;
}

// Works from the starting rectangles, not the last ones, so rounding does not add up over many
// resizes. With a start width of 400 and a present width of 501, dx is 101: a fraction of 1 moves
// an edge by 101, and 0.5 moves it by 51, since lround takes 50.5 away from zero.
void ResizeLayout::Apply(HWND dialog) {
    if (!m_started)
        return;
    const SIZE now = clientSize(dialog);
    const float dx = static_cast<float>(now.cx - m_startSize.cx);
    const float dy = static_cast<float>(now.cy - m_startSize.cy);
    for (const Tie& t : m_ties) {
        HWND child = ::GetDlgItem(dialog, t.id);
        if (!child)
            continue;
        const int l = t.start.left + static_cast<int>(std::lround(dx * t.topLeft.x));
        const int tp = t.start.top + static_cast<int>(std::lround(dy * t.topLeft.y));
        const int r = t.start.right + static_cast<int>(std::lround(dx * t.bottomRight.x));
        const int b = t.start.bottom + static_cast<int>(std::lround(dy * t.bottomRight.y));
        ::MoveWindow(child, l, tp, std::max(0, r - l), std::max(0, b - tp), TRUE);
    }
}

}  // namespace vplat::mfc

CXTResizeDialog::CXTResizeDialog(UINT templateId, CWnd* parent, UINT flags)
    : CDialog(templateId, parent), m_nFlags(flags) {}

BOOL CXTResizeDialog::OnInitDialog() {
    const BOOL r = CDialog::OnInitDialog();
    m_layout.Start(m_hWnd);
    // The outer window size, not the client size, because the track sizes set in OnGetMinMaxInfo
    // include the frame.
    CRect rc;
    GetWindowRect(&rc);
    m_initialSize = SIZE{rc.Width(), rc.Height()};
    return r;
}

void CXTResizeDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
    CDialog::OnGetMinMaxInfo(info);
    // This message can arrive during window creation, before OnInitDialog has filled
    // m_initialSize.
    if (m_initialSize.cx <= 0 || !info)
        return;
    if (!(m_nFlags & xtResizeNoMinsize))
        info->ptMinTrackSize = POINT{m_initialSize.cx, m_initialSize.cy};
    // Equal minimum and maximum pin the width, even when xtResizeNoMinsize is set.
    if (m_nFlags & xtResizeNoHorizontal)
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = m_initialSize.cx;
    if (m_nFlags & xtResizeNoVertical)
        info->ptMinTrackSize.y = info->ptMaxTrackSize.y = m_initialSize.cy;
}

void CXTResizeDialog::OnPaint() {
    // Constructed even when no grip is drawn: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (dc.m_hDC && !(m_nFlags & xtResizeNoSizeIcon) && !(GetStyle() & WS_MAXIMIZE))
        DrawSizeGrip(dc);
}

// Diagonal ridges in the corner, as the platform's own grip looks.
void CXTResizeDialog::DrawSizeGrip(CDC& dc) {
    CRect rc;
    GetClientRect(&rc);
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT));
    CPen* old = dc.SelectObject(&shadow);
    for (int i = 1; i <= kGripSize; ++i) {
        // Over 1 to 12 this gives three ridges: light at 1, 5 and 9, shadow on the two lines after
        // each, and gaps at 4, 8 and 12.
        if (i % 4 == 0)
            continue;
        dc.SelectObject(i % 4 == 1 ? &light : &shadow);
        ::MoveToEx(dc, rc.right - i, rc.bottom, nullptr);
        ::LineTo(dc, rc.right, rc.bottom - i);
    }
    // The pens must leave the DC before their destructors delete them.
    dc.SelectObject(old);
}

void CXTResizeDialog::SetResize(int id, XT_RESIZEPOINT topLeft, XT_RESIZEPOINT bottomRight) {
    m_layout.SetResize(m_hWnd, id, topLeft, bottomRight);
}

void CXTResizeDialog::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED)
        m_layout.Apply(m_hWnd);
    if (!(m_nFlags & xtResizeNoSizeIcon))
        Invalidate();  // the grip moves with the corner
}

BOOL CXTResizeDialog::LoadPlacement(LPCSTR name) {
    CWinApp* app = AfxGetApp();
    if (!app || !name)
        return FALSE;
    const CString kept = app->GetProfileString(name, vplat::mfc::kPlacementEntry);
    int l = 0, t = 0, r = 0, b = 0;
    // "100,80,500,380" gives a 400 by 300 window at 100,80. Fewer than four numbers, or an empty
    // or reversed rectangle, leaves the window where it is.
    if (std::sscanf(kept, "%d,%d,%d,%d", &l, &t, &r, &b) != 4 || r <= l || b <= t)
        return FALSE;
    MoveWindow(l, t, r - l, b - t);
    return TRUE;
}

void CXTResizeDialog::SavePlacement(LPCSTR name) {
    CWinApp* app = AfxGetApp();
    if (!app || !name || !m_hWnd)
        return;
    CRect rc;
    GetWindowRect(&rc);
    CString text;
    text.Format("%d,%d,%d,%d", static_cast<int>(rc.left), static_cast<int>(rc.top),
                static_cast<int>(rc.right), static_cast<int>(rc.bottom));
    app->WriteProfileString(name, vplat::mfc::kPlacementEntry, text);
}

void CXTResizeDialog::AutoLoadPlacement(LPCSTR name) {
    // The name is kept even if nothing could be loaded, so a first run still saves. A null name
    // becomes empty, which turns saving off in OnDestroy.
    m_autoName = name ? name : "";
    LoadPlacement(name);
}

void CXTResizeDialog::OnDestroy() {
    // Saved before the base class handles the message, while the window still has a rectangle to
    // read.
    if (!m_autoName.empty())
        SavePlacement(m_autoName.c_str());
    CDialog::OnDestroy();
}

CXTResizePropertyPage::CXTResizePropertyPage(UINT templateId, UINT captionId, UINT flags)
    : CPropertyPage(templateId, captionId), m_nFlags(flags) {}

BOOL CXTResizePropertyPage::OnInitDialog() {
    const BOOL r = CPropertyPage::OnInitDialog();
    m_layout.Start(m_hWnd);
    return r;
}

void CXTResizePropertyPage::SetResize(int id, XT_RESIZEPOINT topLeft, XT_RESIZEPOINT bottomRight) {
    m_layout.SetResize(m_hWnd, id, topLeft, bottomRight);
}

void CXTResizePropertyPage::OnSize(UINT type, int cx, int cy) {
    CPropertyPage::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED)
        m_layout.Apply(m_hWnd);
}
