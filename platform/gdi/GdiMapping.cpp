// Window and viewport origins and the conversions between logical and device
// points.
#include "platform/gdi/GdiMapping.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiRecorder.h"

using namespace vplat::gdi;

namespace {

// Shared by both origins, with which naming the member to set. The old value is copied out before
// the new one is stored, and the recorder learns from a flag whether it was the viewport's.
BOOL setPoint(HDC hdc, POINT Dc::*which, int x, int y, POINT* old) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->*which;
    dc->*which = POINT{x, y};
    if (dc->recorder)
        dc->recorder->origin(which == &Dc::viewportOrg, POINT{x, y});
    return TRUE;
}

BOOL getPoint(HDC hdc, POINT Dc::*which, POINT* out) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->*which;
    return TRUE;
}

// A sign of 1 goes from logical to device, -1 back. With the viewport origin at (10,20) and the
// window origin at (0,5), logical (1,1) becomes device (11,16).
BOOL shiftPoints(HDC hdc, POINT* points, int count, int sign) {
    Dc* dc = dcFrom(hdc);
    // A null array is accepted when there are no points to convert.
    if (!dc || (!points && count > 0))
        return FALSE;
    const POINT d = originShift(*dc);
    for (int i = 0; i < count; ++i) {
        points[i].x += sign * d.x;
        points[i].y += sign * d.y;
    }
    return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    return setPoint(hdc, &Dc::viewportOrg, x, y, old);
}

BOOL GetViewportOrgEx(HDC hdc, POINT* org) {
    return getPoint(hdc, &Dc::viewportOrg, org);
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return FALSE;
    // Goes through setPoint with the sum, so the old origin and the recorder are handled as for an
    // absolute change.
    return setPoint(hdc, &Dc::viewportOrg, dc->viewportOrg.x + dx, dc->viewportOrg.y + dy, old);
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    return setPoint(hdc, &Dc::windowOrg, x, y, old);
}

BOOL GetWindowOrgEx(HDC hdc, POINT* org) {
    return getPoint(hdc, &Dc::windowOrg, org);
}

BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    return shiftPoints(hdc, points, count, -1);
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    return shiftPoints(hdc, points, count, 1);
}

// Both values are checked before either is stored, so a refused call leaves the resolution as it
// was.
bool vplat::gdi::setLogPixels(HDC hdc, int x, int y) {
    Dc* dc = dcFrom(hdc);
    if (!dc || x <= 0 || y <= 0)
        return false;
    dc->logPixelsX = x;
    dc->logPixelsY = y;
    return true;
}
