// The class library's rectangle tracker: a frame with eight handles that the
// user moves, resizes or draws anew with the left button. Track and
// TrackRubberBand are modal loops that hold the mouse capture and read the
// thread's messages themselves until the button comes up (committed), or
// Escape, the right button or a lost capture ends them (cancelled). Other
// messages are dispatched meanwhile. Coordinates are the window's client
// (device) coordinates. Window thread only.
#pragma once

#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Geometry.h"

class CWnd;

class CRectTracker {
  public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(LPCRECT rect, UINT style) : m_rect(*rect), m_nStyle(style) {}

    // The handle (0 to 7), 8 inside the frame, -1 outside.
    int HitTest(CPoint point) const;
    // Moves (from inside) or resizes (from a handle) the frame from point;
    // nothing happens from outside. TRUE when the button came up with the
    // frame changed; m_rect is then the new frame, normalised.
    BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
    // A new frame from point to where the button comes up; TRUE when it
    // came up with a frame of some size.
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);
    // The frame in its line style and, for the resize styles, the handles,
    // in device coordinates (the context's origins are set aside meanwhile).
    void Draw(CDC* dc) const;
    // The frame with its outside handles.
    void GetTrueRect(LPRECT rect) const;
    // The rectangle of handle 0 to 7.
    CRect HandleRect(int handle) const;

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 8;
    CSize m_sizeMin{0, 0};

  private:
    void drawFrame(CDC* dc) const;
    BOOL trackHandle(int handle, CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo);
    // Moves the edges that the handle holds to follow the pointer.
    void follow(int handle, const CRect& start, CPoint from, CPoint to, BOOL allowInvert);
};
