// The page views' mouse and keys: the hand tool, the crop and mark frames
// with their cursors, text placement, and scrolling by keys.
#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxPageView.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/mfc/CommandBars.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Resources.h"

// Turns the page view's mouse, cursor and key messages into crop and mark frames, text stamps and
// scrolling. The crop and mark rectangles are kept in image coordinates; for tracking they are
// multiplied by the zoom and mapped to client pixels, and the tracked result comes back through
// logical coordinates. The mouse move chooses m_cursor from the frame part under the pointer, and
// the button up reads that cursor to decide whether a mark is pasted, so those two handlers must
// agree on it.
BEGIN_MESSAGE_MAP(CFaxPageView, CScrollView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// The page views' pop-ups are sub-menus of the mailbox's pop-up menu.
constexpr UINT kPopupMenu = 231;

}  // namespace

// Each edge is truncated by itself, so equal widths can scale differently: at zoom 1.5 edges 1 and
// 2 give 1 and 3, while edges 2 and 3 give 3 and 4.
CRect CFaxPageView::Scaled(const CRect& image) const {
    return CRect(int(image.left * m_zoom), int(image.top * m_zoom), int(image.right * m_zoom),
                 int(image.bottom * m_zoom));
}

CRect CFaxPageView::ToDevice(const CRect& logical) {
    CClientDC dc(this);
    // Sets the context's origin from the scroll position; without it the result would be right
    // only for an unscrolled view.
    OnPrepareDC(&dc);
    POINT p[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    ::LPtoDP(dc.GetSafeHdc(), p, 2);
    return CRect(p[0].x, p[0].y, p[1].x, p[1].y);
}

CRect CFaxPageView::ToLogical(const CRect& device) {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    POINT p[2] = {{device.left, device.top}, {device.right, device.bottom}};
    ::DPtoLP(dc.GetSafeHdc(), p, 2);
    return CRect(p[0].x, p[0].y, p[1].x, p[1].y);
}

CPoint CFaxPageView::ToLogical(CPoint device) {
    // The point travels as an empty rectangle whose two corners map alike, so either corner is the
    // answer.
    const CRect r = ToLogical(CRect(device.x, device.y, device.x, device.y));
    return CPoint(r.left, r.top);
}

HCURSOR CFaxPageView::FrameCursor(int hit, HCURSOR outside) const {
    switch (hit) {
        case CRectTracker::hitTopLeft:
        case CRectTracker::hitBottomRight:
            return ::LoadCursor(nullptr, IDC_SIZENWSE);
        case CRectTracker::hitTopRight:
        case CRectTracker::hitBottomLeft:
            return ::LoadCursor(nullptr, IDC_SIZENESW);
        case CRectTracker::hitTop:
        case CRectTracker::hitBottom:
            return ::LoadCursor(nullptr, IDC_SIZENS);
        case CRectTracker::hitRight:
        case CRectTracker::hitLeft:
            return ::LoadCursor(nullptr, IDC_SIZEWE);
        // OnLButtonUp pastes a mark only while m_cursor equals this hand cursor, so another cursor
        // here would stop a moved mark from being placed.
        case CRectTracker::hitMiddle:
            return vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR);
        default:
            return outside;
    }
}

void CFaxPageView::DrawFrames(CDC* dc) {
    // Trackers draw in device coordinates; the context is scrolled.
    const auto toDevice = [dc](const CRect& logical) {
        POINT p[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
        ::LPtoDP(dc->GetSafeHdc(), p, 2);
        return CRect(p[0].x, p[0].y, p[1].x, p[1].y);
    };
    // The trackers' own rectangles are worked out afresh at every draw, so m_markRect and
    // m_cropRect are the values to change, not m_rect.
    if (m_markFrameVisible) {
        m_markFrame.m_rect = toDevice(Scaled(m_markRect));
        m_markFrame.Draw(dc);
    }
    if (m_cropMode && !m_cropRect.IsRectEmpty()) {
        m_cropFrame.m_rect = toDevice(Scaled(m_cropRect));
        m_cropFrame.Draw(dc);
    }
}

void CFaxPageView::TrackCropFrame(CPoint point) {
    m_cropFrame.m_rect = ToDevice(Scaled(m_cropRect));
    // A press off the frame starts a new rubber band; a press on it moves or resizes the frame.
    // Both calls run their own message loop and return when the button is released or the tracking
    // is cancelled.
    if (m_cropFrame.HitTest(point) == CRectTracker::hitNothing)
        m_cropFrame.TrackRubberBand(this, point, TRUE);
    else
        m_cropFrame.Track(this, point, TRUE, nullptr);
    // This only queues the repaint, so the new m_cropRect below is in place by the time the frame
    // is drawn.
    Invalidate(TRUE);
    const CRect frame = ToLogical(m_cropFrame.m_rect);
    m_cropRect = CRect(int(frame.left / m_zoom), int(frame.top / m_zoom), int(frame.right / m_zoom),
                       int(frame.bottom / m_zoom));
}

void CFaxPageView::TrackMarkFrame(CPoint point) {
    m_markFrame.m_rect = ToDevice(Scaled(m_markRect));
    const int hit = m_markFrame.HitTest(point);
    if (hit == CRectTracker::hitNothing)
        return;
    // FALSE forbids inverting, so a resize cannot drag one edge past the opposite one.
    const BOOL changed = m_markFrame.Track(this, point, FALSE, nullptr);
    const CRect frame = ToLogical(m_markFrame.m_rect);
    // A move shifts the old rectangle instead of converting all four edges, which keeps truncation
    // from changing its size. At zoom 1.5 a frame left of 30 is image 20, so a mark at 10 shifts
    // by 10.
    if (hit == CRectTracker::hitMiddle) {
        // Moved: the same size at the new top-left, placed by the button up.
        m_markRect.OffsetRect(int(frame.left / m_zoom) - m_markRect.left,
                              int(frame.top / m_zoom) - m_markRect.top);
        // Track has consumed the real button up in its own loop, so one is sent here for
        // OnLButtonUp to paste the mark at the new place.
        SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        return;
    }
    m_markRect = CRect(int(frame.left / m_zoom), int(frame.top / m_zoom), int(frame.right / m_zoom),
                       int(frame.bottom / m_zoom));
    // A resize does not go through OnLButtonUp; the mark is pasted here, and only if the tracking
    // changed the frame.
    if (changed)
        MarkSeal(m_markRect.left, m_markRect.top);
    Invalidate(TRUE);
}

// The modes are tried in a fixed order: crop, text, mark, then hand tool. The first one that is on
// takes the click, so a drag starts only when the other three are off.
void CFaxPageView::OnLButtonDown(UINT, CPoint point) {
    m_lastClick = ToLogical(point);
    if (m_cropMode) {
        TrackCropFrame(point);
        return;
    }
    if (m_textMode) {
        // Logical coordinates include the zoom, so they are divided by it: a click at 300 with
        // zoom 1.5 is image 200.
        StampText(int(m_lastClick.x / m_zoom), int(m_lastClick.y / m_zoom));
        // Text mode lasts for one click, even when the dialog is cancelled.
        m_textMode = false;
        m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
        return;
    }
    if (m_markPlacement) {
        TrackMarkFrame(point);
        return;
    }
    if (m_handTool) {
        m_dragging = true;
        m_dragPoint = point;
        // With the capture, moves and the button up still arrive when the pointer leaves the view.
        SetCapture();
    }
}

void CFaxPageView::OnLButtonUp(UINT, CPoint) {
    if (m_dragging)
        ::ReleaseCapture();
    m_dragging = false;
    if (m_markPlacement && m_cursor == vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR)) {
        MarkSeal(m_markRect.left, m_markRect.top);
        Invalidate(TRUE);
    }
}

void CFaxPageView::OnRButtonDown(UINT, CPoint point) {
    const int hit = m_cropFrame.HitTest(point);
    if (m_cropMode && hit != CRectTracker::hitNothing && !m_cropRect.IsRectEmpty())
        CropToRect();
    m_markFrame.m_rect = Scaled(m_markRect);
}

void CFaxPageView::OnRButtonUp(UINT, CPoint) {
    CMenu menu;
    if (!menu.LoadMenu(kPopupMenu))
        return;
    if (CMenu* popup = menu.GetSubMenu(m_policy.popupIndex)) {
        popup->SetDefaultItem(0, TRUE);
        POINT at{};
        ::GetCursorPos(&at);
        // With the window in front the menu closes on a click elsewhere; the WM_NULL posted
        // afterwards belongs to the same Windows idiom.
        SetForegroundWindow();
        // The choice comes back to this view as a command.
        auto* frame = dynamic_cast<CXTPFrameWnd*>(GetParentFrame());
        if (frame && frame->GetCommandBars())
            frame->GetCommandBars()->TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, this);
        else
            popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
        PostMessage(WM_NULL, 0, 0);
    }
    menu.DestroyMenu();
}

void CFaxPageView::OnMouseMove(UINT, CPoint point) {
    if (m_cropMode) {
        m_cursor = FrameCursor(m_cropFrame.HitTest(point),
                               vplat::mfc::loadCursorResource(IDC_FAXVIEW_CROP_CURSOR));
        ::SetCursor(m_cursor);
    } else if (m_markPlacement) {
        // Recomputed at each move, because scrolling or zooming shifts the frame on screen while
        // m_markRect stays the same.
        m_markFrame.m_rect = ToDevice(Scaled(m_markRect));
        m_cursor = FrameCursor(m_markFrame.HitTest(point), ::LoadCursor(nullptr, IDC_ARROW));
        ::SetCursor(m_cursor);
    }
    if (!m_dragging)
        return;
    const CPoint at = GetDeviceScrollPosition();
    // OnScroll reads the horizontal code from the low byte and the vertical one from the high
    // byte; 0xFF is no scroll code and leaves that axis alone. From position 100, a drag from x 50
    // to x 30 asks for 120, so the page follows the pointer.
    OnScroll(SB_THUMBTRACK | 0xFF00, static_cast<UINT>(at.x + (m_dragPoint.x - point.x)));
    OnScroll(0xFF | (SB_THUMBTRACK << 8), static_cast<UINT>(at.y + (m_dragPoint.y - point.y)));
    // The next move is measured from here; otherwise the distance already scrolled would be added
    // again.
    m_dragPoint = point;
}

void CFaxPageView::OnKeyDown(UINT key, UINT, UINT) {
    switch (key) {
        case VK_PRIOR:
            OnScroll(0xFF | (SB_PAGEUP << 8), 0);
            break;
        case VK_NEXT:
            OnScroll(0xFF | (SB_PAGEDOWN << 8), 0);
            break;
        case VK_HOME:
            ScrollHome();
            break;
        case VK_END:
            ScrollEnd();
            break;
        case VK_UP:
            OnScroll(0xFF | (SB_LINEUP << 8), 0);
            break;
        case VK_DOWN:
            OnScroll(0xFF | (SB_LINEDOWN << 8), 0);
            break;
        case VK_LEFT:
            OnScroll(SB_LINELEFT | 0xFF00, 0);
            break;
        case VK_RIGHT:
            OnScroll(SB_LINERIGHT | 0xFF00, 0);
            break;
        default:
            break;
    }
}

// TRUE ends the handling, so the window class's cursor does not replace m_cursor between mouse
// moves.
BOOL CFaxPageView::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(m_cursor);
    return TRUE;
}
