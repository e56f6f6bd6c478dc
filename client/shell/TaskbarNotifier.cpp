/*
 * Draws and moves three kinds of pop-up window: a skinned one shaped by its bitmap, a message that
 * slides in and out beside the taskbar, and a balloon sized to its text. The sliding message is a
 * small state machine: PopMsg() starts the move-in timer, OnTimer() passes from moving in to
 * waiting to moving out, and OnMouseMove() holds or reverses that course while the pointer is over
 * the window. Step() does the moving for both directions. That window frees itself when destroyed,
 * while the other two leave their lifetime to whoever made them.
 */
#include "client/shell/TaskbarNotifier.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/GdiColour.h"

IMPLEMENT_DYNAMIC(CTaskbarNotifier, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarMsgWnd, CWnd)
IMPLEMENT_DYNAMIC(CTBalloon, CWnd)

BEGIN_MESSAGE_MAP(CTaskbarNotifier, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CStatusBarMsgWnd, CWnd)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTBalloon, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

LPCSTR popupClass(UINT style) {
    // MFC builds the class name from these arguments, so repeated calls with the same style share
    // one window class.
    return AfxRegisterWndClass(style, ::LoadCursorA(nullptr, IDC_ARROW),
                               ::GetSysColorBrush(COLOR_WINDOW));
}

void fontFor(CFont& font, LPCSTR face, int size, int style) {
    LOGFONTA lf{};
    // CreatePointFontIndirect() reads lfHeight as tenths of a point, so 90 means 9 points. The
    // style bits add up: 5 gives bold and underlined.
    lf.lfHeight = size;
    lf.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style & 2) ? 1 : 0;
    lf.lfUnderline = (style & 4) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    // At most 31 characters are copied into a zeroed structure, so the name stays terminated.
    // Without a face name the system picks the font.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    // A CFont must hold no handle when it takes a new one, so the old font goes first. This lets
    // SetTextFont() be called again.
    font.DeleteObject();
    font.CreatePointFontIndirect(&lf);
}

}  // namespace

int CTaskbarNotifier::Create(CWnd* owner) {
    m_pOwner = owner;
    return CreateEx(0, popupClass(0), nullptr, WS_POPUP, 0, 0, 0, 0,
                    owner ? owner->GetSafeHwnd() : nullptr, nullptr)
               ? 1
               : 0;
}

int CTaskbarNotifier::SetSkin(UINT bitmapId, short red, short green, short blue) {
    m_biSkin.DeleteObject();
    if (!m_biSkin.LoadBitmap(bitmapId))
        return 0;
    BITMAP bm{};
    m_biSkin.GetBitmap(&bm);
    // The size has to be stored before RegionOf() runs, because its loops are bounded by these two
    // members.
    m_nSkinWidth = bm.bmWidth;
    m_nSkinHeight = bm.bmHeight;
    m_rcText.SetRect(0, 0, m_nSkinWidth, m_nSkinHeight);
    // -1 in one of the colours means no shaping. The window must exist too, so Create() comes
    // before SetSkin() when a shape is wanted. After a successful SetWindowRgn() the system owns
    // the region, and it must not be deleted here.
    if (red != -1 && green != -1 && blue != -1 && m_hWnd)
        SetWindowRgn(RegionOf(m_biSkin, RGB(static_cast<BYTE>(red), static_cast<BYTE>(green),
                                            static_cast<BYTE>(blue))),
                     TRUE);
    return 1;
}

HRGN CTaskbarNotifier::RegionOf(CBitmap& bitmap, COLORREF transparent) const {
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&bitmap);
    std::vector<RECT> rects;
    for (int y = 0; y < m_nSkinHeight; ++y) {
        int x = 0;
        // Each pass skips transparent pixels and then collects one run of others as a rectangle
        // one pixel high. In a row of six pixels with only 2, 3 and 4 opaque, the run starts at 2
        // and ends at 5, as right edges are exclusive. A row ending in transparent pixels leaves x
        // equal to start and adds nothing.
        while (x < m_nSkinWidth) {
            while (x < m_nSkinWidth && mem.GetPixel(x, y) == transparent) ++x;
            const int start = x;
            while (x < m_nSkinWidth && mem.GetPixel(x, y) != transparent) ++x;
            if (x > start)
                rects.push_back(RECT{start, y, x, y + 1});
        }
    }
    // The bitmap has to leave the memory DC before it can be selected into another, as
    // OnEraseBkgnd() does later.
    if (old)
        mem.SelectObject(old);
    return vplat::createRegionFromRects(rects);
}

void CTaskbarNotifier::SetTextFont(LPCSTR face, int size, int normalStyle, int selectedStyle) {
    fontFor(m_fontNormal, face, size, normalStyle);
    fontFor(m_fontSelected, face, size, selectedStyle);
}

void CTaskbarNotifier::SetTextColor(COLORREF normal, COLORREF selected) {
    m_crNormal = normal;
    m_crSelected = selected;
    // The erase flag brings the skin back under the text before it is drawn in the new colour, and
    // the update happens before this call returns.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// SetSkin() resets this area to the whole bitmap, so a narrower one has to be set after the skin.
void CTaskbarNotifier::SetTextRect(int left, int top, int right, int bottom) {
    m_rcText.SetRect(left, top, right, bottom);
}

BOOL CTaskbarNotifier::OnEraseBkgnd(CDC* dc) {
    // Without a skin the class brush paints the background.
    if (!dc || !dc->m_hDC || !m_biSkin.m_hObject)
        return CWnd::OnEraseBkgnd(dc);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_biSkin);
    ::BitBlt(*dc, 0, 0, m_nSkinWidth, m_nSkinHeight, mem, 0, 0, SRCCOPY);
    if (old)
        mem.SelectObject(old);
    // TRUE tells Windows that the background is done; otherwise it would be marked as still
    // needing an erase.
    return TRUE;
}

void CTaskbarNotifier::OnPaint() {
    // The paint DC is made before the test for text because it also validates the window. Without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!dc.m_hDC || m_strText.IsEmpty())
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crNormal);
    CFont* old = m_fontNormal.m_hObject ? dc.SelectObject(&m_fontNormal) : nullptr;
    CRect rc = m_rcText;
    ::DrawTextA(dc, m_strText, -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
    if (old)
        dc.SelectObject(old);
}

CStatusBarMsgWnd* CStatusBarMsgWnd::CreateObject(LPCSTR title, LPCSTR message, int width,
                                                 int height, UINT waitMs, UINT stepMs,
                                                 int stepPixels) {
    auto* w = new CStatusBarMsgWnd;
    w->m_strTitle = title ? title : "";
    w->m_strMessage = message ? message : "";
    w->m_nWidth = std::max(width, 1);
    w->m_nHeight = std::max(height, 1);
    w->m_nWaitMs = waitMs;
    // The lower bounds keep the slide going: a step of 0 pixels would never reach the end, and 10
    // ms is the shortest interval a Windows timer accepts.
    w->m_nStepMs = std::max<UINT>(stepMs, 10);
    w->m_nStepPixels = std::max(stepPixels, 1);

    // The taskbar lies on the side where the work area stops short of the
    // screen; the window comes in from that side, at the far corner.
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // On a 1920 x 1080 screen with a 40-pixel taskbar at the bottom, the work area ends at 1040
    // and the first three tests fail, which leaves Bottom. A message of 200 x 100 then gets the
    // shown rectangle 1720, 940 to 1920, 1040. A work area that fills the screen also counts as
    // Bottom.
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    if (work.top > 0)
        w->m_edge = Edge::Top;
    else if (work.left > 0)
        w->m_edge = Edge::Left;
    else if (work.right < sw)
        w->m_edge = Edge::Right;
    else
        w->m_edge = Edge::Bottom;
    (void)sh;
    switch (w->m_edge) {
        case Edge::Bottom:
            w->m_rcShown.SetRect(work.right - w->m_nWidth, work.bottom - w->m_nHeight, work.right,
                                 work.bottom);
            break;
        case Edge::Top:
            w->m_rcShown.SetRect(work.right - w->m_nWidth, work.top, work.right,
                                 work.top + w->m_nHeight);
            break;
        case Edge::Left:
            w->m_rcShown.SetRect(work.left, work.bottom - w->m_nHeight, work.left + w->m_nWidth,
                                 work.bottom);
            break;
        case Edge::Right:
            w->m_rcShown.SetRect(work.right - w->m_nWidth, work.bottom - w->m_nHeight, work.right,
                                 work.bottom);
            break;
    }
    if (!w->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, popupClass(CS_DBLCLKS), w->m_strTitle,
                     WS_POPUP, w->m_rcShown.left, w->m_rcShown.top, 0, 0, nullptr, nullptr)) {
        delete w;
        return nullptr;
    }
    return w;
}

void CStatusBarMsgWnd::PopMsg() {
    m_nShown = 0;
    m_bLeaving = false;
    // The first step is taken before the window is shown, so it appears with a strip already
    // visible instead of at size 0. Showing it without activation leaves the keyboard focus where
    // it was.
    Step(true);
    ShowWindow(SW_SHOWNOACTIVATE);
    SetTimer(kTimerMoveIn, m_nStepMs);
}

bool CStatusBarMsgWnd::Step(bool in) {
    const int full = (m_edge == Edge::Left || m_edge == Edge::Right) ? m_nWidth : m_nHeight;
    // Clamping lets the last step fall short: at a height of 100 with steps of 30, the shown part
    // goes 30, 60, 90, 100. On the way out it stops at 0 in the same manner.
    m_nShown = std::clamp(m_nShown + (in ? m_nStepPixels : -m_nStepPixels), 0, full);
    // Each position is worked out from the final rectangle, which stays unchanged, so turning
    // round halfway adds up no error.
    CRect r = m_rcShown;
    // Only the part inside the work area is the window; it grows from the
    // taskbar's side.
    switch (m_edge) {
        case Edge::Bottom:
            r.top = r.bottom - m_nShown;
            break;
        case Edge::Top:
            r.bottom = r.top + m_nShown;
            break;
        case Edge::Left:
            r.right = r.left + m_nShown;
            break;
        case Edge::Right:
            r.left = r.right - m_nShown;
            break;
    }
    MoveWindow(&r);
    return in ? m_nShown == full : m_nShown == 0;
}

void CStatusBarMsgWnd::OnTimer(UINT_PTR id) {
    switch (id) {
        case kTimerMoveIn:
            if (Step(true)) {
                KillTimer(kTimerMoveIn);
                // With the pointer over the window no wait begins here; OnMouseMove() starts it
                // when the pointer leaves.
                if (!m_bTracking)
                    SetTimer(kTimerWait, std::max<UINT>(m_nWaitMs, 10));
            }
            return;
        case kTimerWait:
            // Windows timers repeat, so this one is stopped on its first tick to make the wait
            // happen once.
            KillTimer(kTimerWait);
            m_bLeaving = true;
            SetTimer(kTimerMoveOut, m_nStepMs);
            return;
        case kTimerMoveOut:
            if (Step(false)) {
                KillTimer(kTimerMoveOut);
                // Destroying the window ends in PostNcDestroy(), which deletes this object. No
                // member may be touched after this call.
                DestroyWindow();
            }
            return;
        default:
            CWnd::OnTimer(id);
    }
}

void CStatusBarMsgWnd::OnMouseMove(UINT flags, CPoint point) {
    CRect rc;
    GetClientRect(&rc);
    if (!m_bTracking) {
        // The pointer came over it: it stays (and comes back if leaving).
        m_bTracking = true;
        // The capture keeps mouse moves coming after the pointer has left the window, and the
        // branch below depends on them to notice the departure.
        SetCapture();
        KillTimer(kTimerWait);
        // m_nShown is kept, so a window on its way out turns round from where it stands instead of
        // starting again at the edge.
        if (m_bLeaving) {
            m_bLeaving = false;
            KillTimer(kTimerMoveOut);
            SetTimer(kTimerMoveIn, m_nStepMs);
        }
    } else if (!rc.PtInRect(point)) {
        m_bTracking = false;
        ::ReleaseCapture();
        const int full = (m_edge == Edge::Left || m_edge == Edge::Right) ? m_nWidth : m_nHeight;
        // If the window is still moving in, the wait is left to the end of that move in OnTimer().
        if (m_nShown == full)
            SetTimer(kTimerWait, std::max<UINT>(m_nWaitMs, 10));
        return;
    }
    CWnd::OnMouseMove(flags, point);
}

void CStatusBarMsgWnd::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_INFOBK));
    ::FrameRect(dc, &rc, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    CRect title(4, 2, rc.right - 4, 18);
    ::DrawTextA(dc, m_strTitle, -1, &title, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    CRect body(4, 20, rc.right - 4, rc.bottom - 2);
    ::DrawTextA(dc, m_strMessage, -1, &body, DT_LEFT | DT_WORDBREAK);
}

void CStatusBarMsgWnd::PostNcDestroy() {
    // This is the last call MFC makes for a destroyed window. It requires an object from new,
    // which the protected constructor and CreateObject() ensure.
    delete this;
}

CTBalloon::CTBalloon() {
    // The gradient is set up once here; OnPaint() draws it at whatever size the balloon has then.
    m_gradient.SetColours(3, kTopColour, kMiddleColour, kBottomColour);
    m_gradient.SetDirection(2);
}

BOOL CTBalloon::Create(CWnd* owner) {
    // The window has no size until ShowBalloon() measures a text, but it must exist by then
    // because the measuring uses its DC.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, popupClass(0), nullptr, WS_POPUP, 0, 0, 0, 0,
                    owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

void CTBalloon::ShowBalloon(LPCSTR text, CPoint tip) {
    m_strText = text ? text : "";
    // Room for the text and the tip below it.
    CClientDC dc(this);
    // Text wraps at 200 pixels and the height follows from the lines; a single longer word widens
    // the rectangle. The DC's own font measures here and draws in OnPaint(), so a font added to
    // one is needed in the other.
    CRect rc(0, 0, 200, 0);
    if (dc.m_hDC)
        ::DrawTextA(dc, m_strText, -1, &rc, DT_CALCRECT | DT_WORDBREAK);
    // The extra 16 and 12 pixels are the margins OnPaint() leaves, 8 at each side and 6 above and
    // below, and the last 10 are the strip for the tip. A text of 100 x 16 gives a window of 116 x
    // 38 whose bottom edge lies at tip.y.
    const int w = std::max(40, static_cast<int>(rc.Width()) + 16);
    const int h = std::max(20, static_cast<int>(rc.Height()) + 12) + 10;
    MoveWindow(tip.x - 12, tip.y - h, w, h);
    SetWindowText(m_strText);
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate();
}

void CTBalloon::HideBalloon() {
    ShowWindow(SW_HIDE);
}

void CTBalloon::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    // The lowest 10 pixels are kept for the tip, matching the height ShowBalloon() adds.
    // Background, frame and text use what remains.
    rc.bottom -= 10;
    m_gradient.Draw(dc, rc, 0, -1, 0);
    CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_INFOTEXT));
    // Rectangle() fills with the current brush, so the empty brush is needed to keep the gradient
    // visible inside the frame.
    HGDIOBJ oldBrush = dc.SelectObject(::GetStockObject(NULL_BRUSH));
    CPen* oldPen = dc.SelectObject(&frame);
    dc.Rectangle(&rc);
    // The tip, from the bottom edge down to the point.
    for (int i = 0; i < 10; ++i) {
        ::MoveToEx(dc, 8 + i, rc.bottom + i, nullptr);
        ::LineTo(dc, 20 - i, rc.bottom + i);
    }
    // The frame pen is destroyed before the DC, and GDI does not delete a pen that is still
    // selected, so the old one goes back first.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_INFOTEXT));
    CRect text(8, 6, rc.right - 8, rc.bottom - 6);
    ::DrawTextA(dc, m_strText, -1, &text, DT_LEFT | DT_WORDBREAK);
}
