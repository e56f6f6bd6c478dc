// A context that records what is drawn on it instead of keeping pixels (a
// printer's, recording a metafile). The hooked calls of this layer do their
// usual work on the context's state and then hand their arguments, in
// logical units, to the recorder. For the print system's layer.
#pragma once

#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace vplat::gdi {

// Metafile record types the hooks name.
enum : unsigned {
    kEmrPolyBezier = 2,
    kEmrPolygon = 3,
    kEmrPolyline = 4,
    kEmrPolyBezierTo = 5,
    kEmrPolylineTo = 6,
    kEmrPolyPolygon = 8,
    kEmrSetMapMode = 17,
    kEmrSetBkMode = 18,
    kEmrSetPolyFillMode = 19,
    kEmrSetRop2 = 20,
    kEmrSetStretchBltMode = 21,
    kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24,
    kEmrSetBkColor = 25,
    kEmrEllipse = 42,
    kEmrRectangle = 43,
    kEmrRoundRect = 44,
    kEmrBeginPath = 59,
    kEmrEndPath = 60,
    kEmrCloseFigure = 61,
    kEmrFillPath = 62,
    kEmrStrokeAndFillPath = 63,
    kEmrStrokePath = 64,
    kEmrSelectClipPath = 67,
    kEmrAbortPath = 68,
};

class DcRecorder {
  public:
    virtual ~DcRecorder() = default;
    // DeleteDC, before the context goes: the recorder ends what it holds
    // and frees itself.
    virtual void contextDeleted(Dc& dc) = 0;
    // GetDeviceCaps of the recording device; false leaves the layer's own.
    virtual bool deviceCaps(int index, int* value) = 0;

    // A pen, brush or font made current on the context.
    virtual void selected(Dc& dc, Object& obj) = 0;
    // SetTextColor, SetBkColor, SetBkMode and the one-value settings of
    // GdiPaths.h (map mode, fill mode, ROP2, text align, stretch mode), by
    // their metafile record type.
    virtual void setting(unsigned emrType, DWORD value) = 0;

    // Rectangle, Ellipse, RoundRect (corner), by metafile record type.
    virtual void shape(unsigned emrType, const RECT& box, SIZE corner) = 0;
    virtual void moveTo(POINT p) = 0;
    virtual void lineTo(POINT p) = 0;
    // Polyline, Polygon, PolyBezier, PolyBezierTo, PolylineTo (one figure)
    // and PolyPolygon (several), by record type.
    virtual void points(unsigned emrType, const std::vector<POINT>& pts,
                        const std::vector<DWORD>& counts) = 0;
    // TextOutA: the GBK bytes at (x, y).
    virtual void text(Dc& dc, int x, int y, const char* gbk, int count) = 0;
    // FillRect and PatBlt: a rectangle filled with the brush (null: the
    // selected one) by the raster operation.
    virtual void fill(Dc& dc, const RECT& r, Brush* brush, DWORD rop) = 0;
    // A picture copied into dest from src of a packed DIB (header, colour
    // table, rows) by the raster operation.
    virtual void picture(const RECT& dest, const RECT& src, const std::vector<BYTE>& packedDib,
                         DWORD rop) = 0;

    virtual void saveDc() = 0;
    virtual void restoreDc(int which) = 0;
    // Every change of the clip region, which this layer keeps in device
    // coordinates: rects op the RGN_ mode; rects null (with RGN_COPY) takes
    // the clip region away.
    virtual void clipRegion(const std::vector<RECT>* rects, int mode) = 0;
    virtual void offsetClip(POINT by) = 0;
    // SetWindowOrgEx and SetViewportOrgEx (viewport true), and their
    // extents (GdiPaths.h).
    virtual void origin(bool viewport, POINT p) = 0;
    virtual void extent(bool viewport, SIZE s) = 0;
    // SetWorldTransform (mode 0) and ModifyWorldTransform (its MWT_ mode):
    // eM11, eM12, eM21, eM22, eDx, eDy.
    virtual void transform(const float m[6], DWORD mode) = 0;
    // The path calls without arguments (begin, end, close figure, fill,
    // stroke, stroke and fill, abort) and SelectClipPath (value its mode).
    virtual void path(unsigned emrType, DWORD value) = 0;
};

// Hands a picture to the context's recorder as a bottom-up packed DIB: the
// memory rows firstScan.. of bits (scans of them) for SetDIBitsToDevice and
// StretchDIBits (src counts rows from the picture's top), or the pixels of
// src in the source context's bitmap for BitBlt and StretchBlt.
bool recordDib(Dc& dc, const RECT& dest, const RECT& src, const void* bits, const BITMAPINFO* bmi,
               UINT usage, UINT firstScan, UINT scans, DWORD rop);
BOOL recordBlit(HDC dest, const RECT& destRect, HDC src, const RECT& srcRect, DWORD rop);

// Where a logical point of a context lands in device units by its world
// transform, map mode, extents and origins, as the records it makes are
// played back; a recording context takes its clip rectangles so.
void logicalToDevice(const Dc& dc, double x, double y, double* dx, double* dy);

// The recorder of a context, nullptr for an ordinary one.
inline DcRecorder* recorderOf(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    return dc ? dc->recorder : nullptr;
}

}  // namespace vplat::gdi
