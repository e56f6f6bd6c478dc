// Polygons, Béziers and paths rasterised by the fill mode, the mix modes,
// and the mapping settings a context keeps; a printer's context records them.
#include "platform/gdi/GdiPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiPathsDc.h"
#include "platform/gdi/GdiRecorder.h"
#include "platform/gdi/GdiRegion.h"

using namespace vplat::gdi;

namespace {

using Figure = std::vector<POINT>;

// Shared body of the setters: checks the handle and the caller's verdict on the value, tells a
// recorder if there is one, then stores the value and returns the old one. A failure returns 0 and
// changes and records nothing. An emrType of 0 means the setting has no record and is only stored.
template <class T>
T setValue(HDC hdc, T PathState::*field, T value, unsigned emrType, bool valid) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !valid)
        return 0;
    if (dc->recorder && emrType)
        dc->recorder->setting(emrType, static_cast<DWORD>(value));
    return std::exchange(dc->paths.*field, value);
}

// Reads a setting through the same member pointers as setValue; a handle that is not a live
// context gives 0.
template <class T>
T getValue(HDC hdc, T PathState::*field) {
    Dc* dc = dcFrom(hdc);
    return dc ? dc->paths.*field : 0;
}

// Copies n points and adds the origin shift to each, so the caller's array stays as it was. The
// drawing functions below expect the points this returns.
Figure shifted(const Dc& dc, const POINT* pts, size_t n) {
    const POINT d = originShift(dc);
    Figure f(pts, pts + n);
    for (POINT& p : f) {
        p.x += d.x;
        p.y += d.y;
    }
    return f;
}

// The pixels of row y inside the figures by the fill mode, as column runs.
std::vector<std::pair<int, int>> rowRuns(const std::vector<Figure>& figures, int y, int mode) {
    struct Cross {
        double x;
        int dir;
    };
    std::vector<Cross> xs;
    // Rows are sampled at pixel centres. Points are whole numbers, so y + 0.5 never hits a vertex,
    // and each closed figure crosses the row an even number of times.
    const double yc = y + 0.5;
    for (const Figure& f : figures) {
        for (size_t i = 0; i < f.size(); ++i) {
            // The modulo joins the last point to the first, so a figure is filled as closed even
            // if it was left open. A one-point figure yields a level edge and is skipped.
            const POINT a = f[i], b = f[(i + 1) % f.size()];
            if (a.y == b.y)
                continue;
            const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (yc < lo || yc >= hi)
                continue;
            const double x = a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y);
            // The sign records whether the edge runs down or up the bitmap; the WINDING sum needs
            // it, ALTERNATE ignores it.
            xs.push_back({x, b.y > a.y ? 1 : -1});
        }
    }
    // The crossings of all figures are sorted together, which lets one figure cut a hole in
    // another.
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    std::vector<std::pair<int, int>> runs;
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        winding += xs[i].dir;
        // WINDING fills wherever the directions passed so far do not cancel out; ALTERNATE fills
        // from each even crossing to the next odd one.
        const bool inside = mode == WINDING ? winding != 0 : (i % 2) == 0;
        if (!inside)
            continue;
        // A pixel belongs to the run if its centre lies between the crossings: edges at x = 0 and
        // x = 4 give ceil(-0.5) = 0 and ceil(3.5) = 4, so columns 0 to 3. Both ends round alike,
        // so neighbouring runs may touch but never overlap, and a mix mode that reads the
        // destination touches each pixel once.
        const int x0 = static_cast<int>(std::ceil(xs[i].x - 0.5));
        const int x1 = static_cast<int>(std::ceil(xs[i + 1].x - 0.5));
        if (x0 < x1)
            runs.emplace_back(x0, x1);
    }
    return runs;
}

// Finds the rows the figures span. The bottom works as an exclusive limit, because the centre of
// that row lies below the lowest point. Without points, top stays above bottom and the callers'
// row loops do not run.
void boundsOf(const std::vector<Figure>& figures, int* top, int* bottom) {
    *top = INT32_MAX;
    *bottom = INT32_MIN;
    for (const Figure& f : figures)
        for (const POINT& p : f) {
            *top = std::min<int>(*top, p.y);
            *bottom = std::max<int>(*bottom, p.y);
        }
}

// Fills all figures as one shape, row by row. The caller must have made sure that the context has
// a bitmap; a missing or null-style brush draws nothing.
void fillFigures(Dc& dc, const std::vector<Figure>& figures) {
    if (!dc.brush || dc.brush->style == BS_NULL || figures.empty())
        return;
    Bitmap& bm = *dc.bitmap;
    const Clip clip(dc);
    int top = 0, bottom = 0;
    boundsOf(figures, &top, &bottom);
    // Only rows of the bitmap are visited, so a figure reaching far beyond it costs no extra rows.
    top = std::max(top, 0);
    bottom = std::min(bottom, bm.height);
    const BrushInk ink(dc, *dc.brush);
    const int rop2 = dc.paths.rop2;
    const uint32_t pixel = dcPixel(dc, dc.brush->color) & 0xFFFFFF;
    // Cairo must finish its own pending drawing before the pixels are written directly, and must
    // be told afterwards that they changed; one flush and one mark serve the whole batch.
    cairo_surface_flush(bm.surface);
    for (int y = top; y < bottom; ++y)
        for (const auto& [x0, x1] : rowRuns(figures, y, dc.paths.polyFillMode)) {
            // BrushInk serves the plain copy mode. The other modes combine with what is already
            // there, so they go through mixSpan with a single colour.
            if (rop2 == R2_COPYPEN)
                ink.fill(bm, clip, y, x0, x1);
            else
                mixSpan(bm, clip, rop2, y, x0, x1, pixel);
        }
    cairo_surface_mark_dirty(bm.surface);
}

// Cuts the segment to the box (Liang-Barsky); false when none of it is
// inside.
bool cutToBox(double x0, double y0, double x1, double y1, double left, double top, double right,
              double bottom, POINT* a, POINT* b) {
    // t0 and t1 bound the visible part of the segment as fractions of its length. For x from -10
    // to 30 and a box from 0 to 20, the left side gives t = 10/40 = 0.25 and the right side 30/40
    // = 0.75, so the cut ends are x = 0 and x = 20.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside it or not limited by
        // it, and dividing by zero is avoided.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side and raises the start; a positive
        // one means it leaves and lowers the end. Once they cross, nothing is inside.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    *a = POINT{LONG(std::lround(x0 + t0 * dx)), LONG(std::lround(y0 + t0 * dy))};
    *b = POINT{LONG(std::lround(x0 + t1 * dx)), LONG(std::lround(y0 + t1 * dy))};
    return true;
}

// One pen line from a up to, not including, b.
void strokeLine(Dc& dc, const Clip& clip, POINT a, POINT b) {
    // Leaving out b lets strokeFigures chain segments without painting a shared corner twice,
    // which would show in modes such as XOR. A line with equal ends paints nothing. The caller
    // checks the pen, flushes the surface and marks it dirty.
    Bitmap& bm = *dc.bitmap;
    const uint32_t px = dcPixel(dc, dc.pen->color) & 0xFFFFFF;
    // A pen wider than the bitmap covers all of it already.
    const int width = std::clamp(dc.pen->width, 1, std::max(bm.width, bm.height) * 2 + 1);
    // The pen is a square around the point; an even width has its extra pixel to the right and
    // below. Width 4 gives grow = 1 and covers x - 1 to x + 2.
    const int grow = (width - 1) / 2;
    // A line reaching far outside the bitmap is stepped only where it can
    // touch it.
    const double m = width + 2.0;
    // The margin exceeds the pen's reach, so a cut end lies too far out for its square to touch
    // the bitmap, and cutting there leaves no visible gap.
    const auto outside = [&](POINT p) {
        return p.x < -m || p.y < -m || p.x > bm.width + m || p.y > bm.height + m;
    };
    if (outside(a) || outside(b)) {
        POINT ca, cb;
        if (!cutToBox(a.x, a.y, b.x, b.y, -m, -m, bm.width + m, bm.height + m, &ca, &cb))
            return;
        a = ca;
        b = cb;
    }
    int x = a.x, y = a.y;
    const int dx = std::abs(int(b.x - a.x)), sx = a.x < b.x ? 1 : -1;
    const int dy = -std::abs(int(b.y - a.y)), sy = a.y < b.y ? 1 : -1;
    // Integer line stepping, with dy kept negative. From (0,0) to (4,2), dx = 4, dy = -2 and err
    // starts at 2; the points painted are (0,0), (1,1), (2,1) and (3,2), and the loop stops on
    // reaching (4,2).
    int err = dx + dy;
    while (x != b.x || y != b.y) {
        for (int yy = y - grow; yy < y - grow + width; ++yy)
            mixSpan(bm, clip, dc.paths.rop2, yy, x - grow, x - grow + width, px);
        // Both tests must use the error from before this step; taking it again after the x move
        // would spoil the diagonal steps.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// closed needs one entry per figure. A missing pen or a null-style one draws nothing; the caller
// guarantees the bitmap.
void strokeFigures(Dc& dc, const std::vector<Figure>& figures, const std::vector<bool>& closed) {
    if (!dc.pen || dc.pen->style == PS_NULL)
        return;
    const Clip clip(dc);
    cairo_surface_flush(dc.bitmap->surface);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        for (size_t k = 1; k < f.size(); ++k) strokeLine(dc, clip, f[k - 1], f[k]);
        // With only two points the closing line would run back over the one just drawn.
        if (closed[i] && f.size() > 2)
            strokeLine(dc, clip, f.back(), f.front());
    }
    cairo_surface_mark_dirty(dc.bitmap->surface);
}

// Draws closed figures (device points) or adds them to the open path.
BOOL polygons(Dc& dc, std::vector<Figure> figures) {
    // While a path is open nothing is painted; the figures wait in it, already marked closed.
    if (dc.paths.inPath) {
        for (Figure& f : figures) {
            dc.paths.figures.push_back(std::move(f));
            dc.paths.closed.push_back(true);
        }
        return TRUE;
    }
    // The fill comes first so that the outline lies on top of it.
    fillFigures(dc, figures);
    strokeFigures(dc, figures, std::vector<bool>(figures.size(), true));
    return TRUE;
}

// An open figure of device points from its first point.
BOOL openFigure(Dc& dc, Figure f) {
    if (dc.paths.inPath) {
        // The first point is not added: it must already be the path's current position. PolyBezier
        // therefore starts a new figure before calling this, while the "To" functions carry on the
        // current one.
        for (size_t i = 1; i < f.size(); ++i) pathLineTo(dc, f[i]);
        return TRUE;
    }
    strokeFigures(dc, {f}, {false});
    return TRUE;
}

// Expects a start point followed by three points for each curve; every curve begins where the
// previous one ended. Seven points make two curves, read at i = 1 and i = 4.
Figure bezierFigure(const Figure& pts) {
    Figure out{pts.front()};
    for (size_t i = 1; i + 2 < pts.size(); i += 3)
        flattenBezier(out.back(), pts[i], pts[i + 1], pts[i + 2], out);
    return out;
}

// Entry of the path functions: resolves the handle and passes the call to a recorder if there is
// one. The context is returned in both cases, so callers test the recorder themselves where they
// must not draw.
Dc* pathDc(HDC hdc, unsigned emrType, DWORD value = 0) {
    Dc* dc = dcFrom(hdc);
    if (dc && dc->recorder)
        dc->recorder->path(emrType, value);
    return dc;
}

// Drops the path whether it is still open or finished. figures and closed are parallel lists and
// must be cleared together.
void endPathState(Dc& dc) {
    dc.paths.inPath = false;
    dc.paths.hasPath = false;
    dc.paths.figures.clear();
    dc.paths.closed.clear();
}

// Copies out the finished path; it does not join any ends. Fails before EndPath, after the path
// was used up, or without a bitmap.
bool closedPath(Dc& dc, std::vector<Figure>* out) {
    if (!dc.paths.hasPath || !dc.bitmap)
        return false;
    *out = dc.paths.figures;
    return true;
}

BOOL drawPath(HDC hdc, unsigned emrType, bool fill, bool stroke) {
    Dc* dc = pathDc(hdc, emrType);
    if (!dc)
        return FALSE;
    // The recorder already has the call, and a recording context keeps its points there and not in
    // the path, so there is nothing to draw.
    if (dc->recorder)
        return TRUE;
    std::vector<Figure> figures;
    if (!closedPath(*dc, &figures))
        return FALSE;
    if (fill)
        fillFigures(*dc, figures);
    // When filling too, every outline is closed to match the filled shape; a stroke alone closes
    // only the figures marked by CloseFigure.
    if (stroke)
        strokeFigures(*dc, figures,
                      fill ? std::vector<bool>(figures.size(), true) : dc->paths.closed);
    // Drawing uses the path up, so a second call fails until a new one is made.
    endPathState(*dc);
    return TRUE;
}

// The result applies a first, then b. Doubling followed by a shift of 10 takes 3 to 16; the shift
// followed by doubling takes it to 26. The product is built in r because out may be the same array
// as a or b.
void multiply(const double a[6], const double b[6], double out[6]) {
    const double r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                         a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                         a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    std::copy(r, r + 6, out);
}

BOOL setExtent(HDC hdc, SIZE PathState::*field, bool viewport, int x, int y, SIZE* old) {
    Dc* dc = dcFrom(hdc);
    // A zero extent is refused because logicalToDevice divides by the window extent. Negative ones
    // are allowed and mirror the axis.
    if (!dc || x == 0 || y == 0)
        return FALSE;
    if (old)
        *old = dc->paths.*field;
    dc->paths.*field = SIZE{x, y};
    if (dc->recorder)
        dc->recorder->extent(viewport, SIZE{x, y});
    return TRUE;
}

}  // namespace

namespace vplat::gdi {

// Applies the world transform, then takes off the window origin, scales by the map mode and adds
// the viewport origin. The origins are therefore in different units: the window's is scaled, the
// viewport's is in device pixels.
void logicalToDevice(const Dc& dc, double x, double y, double* dx, double* dy) {
    const PathState& ps = dc.paths;
    const double* w = ps.world;
    const double px = w[0] * x + w[2] * y + w[4], py = w[1] * x + w[3] * y + w[5];
    // Device pixels a logical unit covers: fixed by the map mode from the
    // device's resolution, or the extents' ratio.
    double mm = 0;
    // mm is the size of a logical unit in millimetres. It stays 0 for the modes that have no
    // physical size, and they are handled below.
    switch (ps.mapMode) {
        case MM_LOMETRIC:
            mm = 0.1;
            break;
        case MM_HIMETRIC:
            mm = 0.01;
            break;
        case MM_LOENGLISH:
            mm = 0.254;
            break;
        case MM_HIENGLISH:
            mm = 0.0254;
            break;
        case MM_TWIPS:
            mm = 25.4 / 1440;
            break;
        default:
            break;
    }
    double sx = 1, sy = 1;
    if (mm > 0) {
        // In MM_LOMETRIC at 96 pixels per inch a unit is 0.1 * 96 / 25.4, about 0.378 pixels, so
        // 100 units cover about 38. The y scale is negative because these modes count upwards
        // while device rows count downwards.
        sx = mm * dc.logPixelsX / 25.4;
        sy = -mm * dc.logPixelsY / 25.4;
    } else if (ps.mapMode == MM_ISOTROPIC || ps.mapMode == MM_ANISOTROPIC) {
        sx = double(ps.viewportExt.cx) / ps.windowExt.cx;
        sy = double(ps.viewportExt.cy) / ps.windowExt.cy;
        if (ps.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale, each keeping its own sign: window 100 x 100 on
            // viewport 200 x 50 gives 2 and 0.5, so 0.5 is used for both.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    *dx = (px - dc.windowOrg.x) * sx + dc.viewportOrg.x;
    *dy = (py - dc.windowOrg.y) * sy + dc.viewportOrg.y;
}

uint32_t mixPixel(int rop2, uint32_t pen, uint32_t dest) {
    // The mode less one is a four-bit truth table, one bit for each combination of pen and
    // destination bits. R2_COPYPEN is 13, so t = 12 sets the two pen terms and the result is the
    // pen; R2_XORPEN is 7, so t = 6 sets the two terms where the bits differ.
    const unsigned t = static_cast<unsigned>(rop2 - 1) & 15u;
    uint32_t r = 0;
    if (t & 1)
        r |= ~pen & ~dest;
    if (t & 2)
        r |= ~pen & dest;
    if (t & 4)
        r |= pen & ~dest;
    if (t & 8)
        r |= pen & dest;
    return r & 0xFFFFFF;
}

// Paints columns x0 to x1 - 1 of a row within the clip. Like the span functions of the layer it
// leaves flushing and marking dirty to the caller.
void mixSpan(Bitmap& bm, const Clip& clip, int rop2, int y, int x0, int x1, uint32_t pixel) {
    if (rop2 == R2_COPYPEN) {
        clip.span(bm, y, x0, x1, pixel);
        return;
    }
    if (y < 0 || y >= bm.height)
        return;
    // The columns are limited to the bitmap here because the loop writes straight into the row.
    // Each mixed colour then passes through devicePixel, since mixing can yield a colour that a
    // bitmap of low depth does not hold.
    clip.eachRun(y, std::max(x0, 0), std::min(x1, bm.width), [&](int a, int b) {
        uint32_t* row = bm.row(y);
        for (int x = a; x < b; ++x)
            row[x] = devicePixel(bm, colorOfPixel(mixPixel(rop2, pixel, row[x] & 0xFFFFFF)));
    });
}

// Every figure gets its closed flag at the same time; the two lists must stay equally long.
void pathMoveTo(Dc& dc, POINT p) {
    dc.paths.figures.push_back({p});
    dc.paths.closed.push_back(false);
}

void pathLineTo(Dc& dc, POINT p) {
    // A closed figure cannot be extended, so a line after CloseFigure starts a new one at the pen
    // position.
    if (dc.paths.figures.empty() || dc.paths.closed.back())
        pathMoveTo(dc, dc.penPos);
    dc.paths.figures.back().push_back(p);
}

// Appends the points after p0, which the caller already has in out. p0 is taken by value, as
// bezierFigure passes out.back() and that element can move when the vector grows.
void flattenBezier(POINT p0, POINT p1, POINT p2, POINT p3, std::vector<POINT>& out) {
    // Enough steps that the chords stay within a quarter pixel of the curve.
    const double d1 = std::hypot(p1.x - 2.0 * p0.x + p2.x, p1.y - 2.0 * p0.y + p2.y);
    // The chord error is at most 0.75 * d / steps², with d the larger of d1 and d2, so sqrt(3d)
    // steps keep it to a quarter pixel: d = 12 gives 6 steps. Evenly spaced controls on a line
    // give one step, and the limit of 1000 takes precedence over the error bound for huge curves.
    // The last step has t = 1 and lands exactly on p3.
    const double d2 = std::hypot(p2.x - 2.0 * p1.x + p3.x, p2.y - 2.0 * p1.y + p3.y);
    const int steps =
        std::clamp(static_cast<int>(std::ceil(std::sqrt(3.0 * std::max(d1, d2)))), 1, 1000);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back(
            POINT{static_cast<LONG>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                  static_cast<LONG>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
    }
}

}  // namespace vplat::gdi

int SetPolyFillMode(HDC hdc, int mode) {
    return setValue(hdc, &PathState::polyFillMode, mode, kEmrSetPolyFillMode,
                    mode == ALTERNATE || mode == WINDING);
}
int GetPolyFillMode(HDC hdc) {
    return getValue(hdc, &PathState::polyFillMode);
}
int SetROP2(HDC hdc, int mode) {
    // The range check matters to mixPixel, which derives its truth table from the number.
    return setValue(hdc, &PathState::rop2, mode, kEmrSetRop2, mode >= R2_BLACK && mode <= R2_WHITE);
}
int GetROP2(HDC hdc) {
    return getValue(hdc, &PathState::rop2);
}
int SetMapMode(HDC hdc, int mode) {
    return setValue(hdc, &PathState::mapMode, mode, kEmrSetMapMode,
                    mode >= MM_TEXT && mode <= MM_ANISOTROPIC);
}
int GetMapMode(HDC hdc) {
    return getValue(hdc, &PathState::mapMode);
}
// The metafile has no record of its own for the graphics mode; the world
// transform records carry what it allows.
int SetGraphicsMode(HDC hdc, int mode) {
    return setValue(hdc, &PathState::graphicsMode, mode, 0u,
                    mode == GM_COMPATIBLE || mode == GM_ADVANCED);
}
int GetGraphicsMode(HDC hdc) {
    return getValue(hdc, &PathState::graphicsMode);
}
// Does not use setValue because 0 is a valid alignment; failure has to be reported as GDI_ERROR.
UINT SetTextAlign(HDC hdc, UINT align) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return GDI_ERROR;
    if (dc->recorder)
        dc->recorder->setting(kEmrSetTextAlign, align);
    return std::exchange(dc->paths.textAlign, align);
}
UINT GetTextAlign(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    return dc ? dc->paths.textAlign : GDI_ERROR;
}
int SetStretchBltMode(HDC hdc, int mode) {
    return setValue(hdc, &PathState::stretchMode, mode, kEmrSetStretchBltMode,
                    mode >= BLACKONWHITE && mode <= HALFTONE);
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    return setExtent(hdc, &PathState::windowExt, false, x, y, old);
}
BOOL GetWindowExtEx(HDC hdc, SIZE* ext) {
    Dc* dc = dcFrom(hdc);
    return dc && ext ? (*ext = dc->paths.windowExt, TRUE) : FALSE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
    return setExtent(hdc, &PathState::viewportExt, true, x, y, old);
}
BOOL GetViewportExtEx(HDC hdc, SIZE* ext) {
    Dc* dc = dcFrom(hdc);
    return dc && ext ? (*ext = dc->paths.viewportExt, TRUE) : FALSE;
}

BOOL SetWorldTransform(HDC hdc, const XFORM* x) {
    // Mode 0 is this layer's own value for replacing the matrix. A null matrix is refused there,
    // as only MWT_IDENTITY does without one.
    return ModifyWorldTransform(hdc, x, 0);
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* x, DWORD mode) {
    Dc* dc = dcFrom(hdc);
    // Contexts start in the compatible mode, so SetGraphicsMode(GM_ADVANCED) must come before any
    // transform call.
    if (!dc || dc->paths.graphicsMode != GM_ADVANCED || (!x && mode != MWT_IDENTITY) || mode > 3)
        return FALSE;
    double* w = dc->paths.world;
    const double m[6] = {x ? x->eM11 : 1.0, x ? x->eM12 : 0.0, x ? x->eM21 : 0.0,
                         x ? x->eM22 : 1.0, x ? x->eDx : 0.0,  x ? x->eDy : 0.0};
    if (mode == 0)
        std::copy(m, m + 6, w);
    else if (mode == MWT_IDENTITY)
        std::copy_n(std::begin({1.0, 0.0, 0.0, 1.0, 0.0, 0.0}), 6, w);
    else if (mode == MWT_LEFTMULTIPLY)
        multiply(m, w, w);
    else
        multiply(w, m, w);
    // The recorder gets the matrix as passed and the mode, not the combined result.
    if (dc->recorder) {
        const float f[6] = {float(m[0]), float(m[1]), float(m[2]),
                            float(m[3]), float(m[4]), float(m[5])};
        dc->recorder->transform(f, mode);
    }
    return TRUE;
}

BOOL GetWorldTransform(HDC hdc, XFORM* x) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !x)
        return FALSE;
    const double* w = dc->paths.world;
    *x = XFORM{float(w[0]), float(w[1]), float(w[2]), float(w[3]), float(w[4]), float(w[5])};
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !points || count < 2)
        return FALSE;
    // A recorder receives the points as the program gave them, before the origin shift.
    if (dc->recorder)
        return dc->recorder->points(kEmrPolygon, {points, points + count}, {}), TRUE;
    return polygons(*dc, {shifted(*dc, points, size_t(count))});
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int n) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !points || !counts || n < 1)
        return FALSE;
    std::vector<DWORD> sizes;
    size_t total = 0;
    // All counts are checked before anything is drawn or recorded, so a bad one leaves no partial
    // result.
    for (int i = 0; i < n; ++i) {
        if (counts[i] < 2)
            return FALSE;
        sizes.push_back(DWORD(counts[i]));
        total += size_t(counts[i]);
    }
    if (dc->recorder)
        return dc->recorder->points(kEmrPolyPolygon, {points, points + total}, sizes), TRUE;
    std::vector<Figure> figures;
    size_t at = 0;
    for (DWORD c : sizes) {
        figures.push_back(shifted(*dc, points + at, c));
        at += c;
    }
    // The polygons go in as one set, so under ALTERNATE a polygon inside another becomes a hole.
    return polygons(*dc, std::move(figures));
}

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count) {
    Dc* dc = dcFrom(hdc);
    // One start point plus three for each curve: 4, 7, 10 and so on.
    if (!dc || !dc->bitmap || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    if (dc->recorder)
        return dc->recorder->points(kEmrPolyBezier, {points, points + count}, {}), TRUE;
    const Figure f = bezierFigure(shifted(*dc, points, count));
    // The curve is a figure of its own; without this move it would be joined to the figure before
    // it, and its start point would be lost.
    if (dc->paths.inPath)
        pathMoveTo(*dc, f.front());
    return openFigure(*dc, f);
}

BOOL PolyBezierTo(HDC hdc, const POINT* points, DWORD count) {
    Dc* dc = dcFrom(hdc);
    // The pen position is the start point, so the count is a plain multiple of three.
    if (!dc || !dc->bitmap || !points || count < 3 || count % 3 != 0)
        return FALSE;
    if (dc->recorder) {
        dc->recorder->points(kEmrPolyBezierTo, {points, points + count}, {});
    } else {
        Figure all{dc->penPos};
        all.insert(all.end(), points, points + count);
        const POINT d = originShift(*dc);
        for (size_t i = 1; i < all.size(); ++i) all[i] = POINT{all[i].x + d.x, all[i].y + d.y};
        openFigure(*dc, bezierFigure(all));
    }
    // The pen moves on for recording contexts too, so a following call starts from the right
    // place.
    dc->penPos = points[count - 1];
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || !points || count < 1)
        return FALSE;
    if (dc->recorder) {
        dc->recorder->points(kEmrPolylineTo, {points, points + count}, {});
    } else {
        Figure all{dc->penPos};
        all.insert(all.end(), points, points + count);
        openFigure(*dc, all);
    }
    // The next "To" call continues from the last point, whether this one was drawn, recorded or
    // added to a path.
    dc->penPos = points[count - 1];
    return TRUE;
}

BOOL BeginPath(HDC hdc) {
    Dc* dc = pathDc(hdc, kEmrBeginPath);
    if (!dc)
        return FALSE;
    // Any earlier path is discarded, finished or not.
    endPathState(*dc);
    dc->paths.inPath = true;
    return TRUE;
}

BOOL EndPath(HDC hdc) {
    Dc* dc = pathDc(hdc, kEmrEndPath);
    if (!dc || !dc->paths.inPath)
        return FALSE;
    // From here on new drawing goes to the bitmap again, and the drawing and clipping functions
    // accept the path.
    dc->paths.inPath = false;
    dc->paths.hasPath = true;
    return TRUE;
}

BOOL CloseFigure(HDC hdc) {
    Dc* dc = pathDc(hdc, kEmrCloseFigure);
    if (!dc || !dc->paths.inPath)
        return FALSE;
    // Only the latest figure is marked; with an empty path the call succeeds without effect.
    if (!dc->paths.closed.empty())
        dc->paths.closed.back() = true;
    return TRUE;
}

BOOL AbortPath(HDC hdc) {
    Dc* dc = pathDc(hdc, kEmrAbortPath);
    if (!dc)
        return FALSE;
    endPathState(*dc);
    return TRUE;
}

BOOL FillPath(HDC hdc) {
    return drawPath(hdc, kEmrFillPath, true, false);
}
BOOL StrokePath(HDC hdc) {
    return drawPath(hdc, kEmrStrokePath, false, true);
}
BOOL StrokeAndFillPath(HDC hdc) {
    return drawPath(hdc, kEmrStrokeAndFillPath, true, true);
}

BOOL SelectClipPath(HDC hdc, int mode) {
    Dc* dc = pathDc(hdc, kEmrSelectClipPath, DWORD(mode));
    if (!dc)
        return FALSE;
    if (dc->recorder)
        return TRUE;
    std::vector<Figure> figures;
    if (!closedPath(*dc, &figures))
        return FALSE;
    std::vector<RECT> rects;
    int top = 0, bottom = 0;
    boundsOf(figures, &top, &bottom);
    // Each run becomes a rectangle one row high. The rows are not limited to the bitmap as in
    // fillFigures, so a tall path yields rectangles for every row it covers.
    for (int y = top; y < bottom; ++y)
        for (const auto& [x0, x1] : rowRuns(figures, y, dc->paths.polyFillMode))
            rects.push_back(RECT{x0, y, x1, y + 1});
    HRGN region = vplat::createRegionFromRects(rects);
    const int kind = ExtSelectClipRgn(hdc, region, mode);
    DeleteObject(region);
    // The path is used up even when selecting the region failed.
    endPathState(*dc);
    return kind != RGN_ERROR;
}
