// Lines, shapes, poly records, paths and regions, drawn in the target's
// pixels through the drawing layer's polygons.
#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/gdi/GdiRegion.h"
#include "printer/convert/EmfPlayerCore.h"

namespace emfplay {

namespace {

// Points on the ellipse of a box, from angle a0 sweeping by sweep radians
// (counter-clockwise on the page for a positive sweep), in logical units.
std::vector<Affine::Pt> ellipsePoints(const RECT& box, double a0, double sweep, int steps) {
    // Each coordinate is widened to double before it is added, so boxes near the limits of LONG do
    // not overflow. The minus sign before the sine further down is there because y grows downwards
    // on the page.
    const double cx = (double(box.left) + box.right) / 2.0,
                 cy = (double(box.top) + box.bottom) / 2.0;
    const double rx = (double(box.right) - box.left) / 2.0,
                 ry = (double(box.bottom) - box.top) / 2.0;
    std::vector<Affine::Pt> pts;
    // Both ends of the sweep are included, giving steps + 1 points, so steps must not be zero.
    // Over a full turn the last point falls on the first again, and ellipseFigure() drops it.
    for (int i = 0; i <= steps; ++i) {
        const double t = a0 + sweep * i / steps;
        pts.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
    }
    return pts;
}

// The angle is measured on the ellipse stretched to a circle, so it fits the parameter
// ellipsePoints() uses. For a box of 200 by 100 at the origin, the point (100, 0) gives atan2(1,
// 0), a quarter turn, which is the top. The point need not lie on the ellipse, only in its
// direction. The tiny lower limit on the radii keeps a flat box from dividing by zero.
double angleOf(const RECT& box, POINT p) {
    const double cx = (double(box.left) + box.right) / 2.0,
                 cy = (double(box.top) + box.bottom) / 2.0;
    const double rx = std::max(1e-9, (double(box.right) - box.left) / 2.0);
    const double ry = std::max(1e-9, (double(box.bottom) - box.top) / 2.0);
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx);
}

// The "on" pieces of a polyline under a repeating pattern of dash and gap
// lengths, the pattern running on across its corners, after a gap of lead.
std::vector<Figure> dashed(const Figure& line, const std::vector<double>& pattern, double lead) {
    // The line needs at least one point, which strokeFigure() makes sure of. Even entries of the
    // pattern are dashes and odd ones gaps, so the number of entries has to be even for the two to
    // stay in step as the pattern repeats.
    std::vector<Figure> pieces;
    double total = 0, length = 0;
    for (double d : pattern) total += d;
    for (size_t i = 1; i < line.size(); ++i)
        length += std::hypot(double(line[i].x) - line[i - 1].x, double(line[i].y) - line[i - 1].y);
    // Patterns far finer than the line are drawn solid rather than as
    // millions of pieces.
    if (total <= 0 || length / total > 100000)
        return {line};
    // With a lead the walk starts inside the pattern's last entry, a gap, with only lead of it
    // left. The first switch then wraps k to 0 and begins a full dash.
    size_t k = lead > 0 ? pattern.size() - 1 : 0;
    double left = lead > 0 ? lead : pattern[0];
    bool on = lead <= 0;
    Figure piece;
    if (on)
        piece.push_back(line[0]);
    for (size_t i = 1; i < line.size(); ++i) {
        const double x0 = line[i - 1].x, y0 = line[i - 1].y;
        const double dx = line[i].x - x0, dy = line[i].y - y0;
        const double step = std::hypot(dx, dy);
        double at = 0;
        // For the pattern 3, 1 on a line from 0 to 10, the switches come at 3, 4, 7 and 8, giving
        // the pieces 0-3, 4-7 and 8-10. The comparison is strict, so a segment of no length does
        // not enter the loop and step is not zero in the divisions. A dash that ends exactly on a
        // corner is finished at the start of the next segment.
        while (step - at > left) {
            at += left;
            const POINT p{LONG(std::lround(x0 + dx * at / step)),
                          LONG(std::lround(y0 + dy * at / step))};
            if (on) {
                piece.push_back(p);
                pieces.push_back(std::move(piece));
                piece.clear();
            } else {
                piece.push_back(p);
            }
            on = !on;
            k = (k + 1) % pattern.size();
            left = pattern[k];
        }
        // What the segment used up is taken off the current entry, which carries the rest round
        // the corner. The corner itself joins the piece if a dash is running, so a dash can bend.
        left -= step - at;
        if (on)
            piece.push_back(line[i]);
    }
    if (on && piece.size() >= 2)
        pieces.push_back(std::move(piece));
    return pieces;
}

}  // namespace

// An empty result means either a count of zero or a record too short for its count, so callers
// compare the size with the count to tell them apart. The check also comes before the reserve, so
// a false count cannot ask for a huge block of memory.
std::vector<POINT> Player::readPoints(const Rec& r, size_t at, uint32_t count, bool small) const {
    std::vector<POINT> pts;
    if (!r.holds(at, count, small ? 4 : 8))
        return pts;
    pts.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        pts.push_back(small ? POINT{r.i16(at + 4 * size_t(i)), r.i16(at + 4 * size_t(i) + 2)}
                            : r.point(at + 8 * size_t(i)));
    return pts;
}

Figure Player::mapFigure(const std::vector<POINT>& logical) const {
    Figure f;
    f.reserve(logical.size());
    for (const POINT& p : logical) f.push_back(toTarget(p.x, p.y));
    return f;
}

Figure Player::ellipseFigure(const RECT& box) const {
    const RECT t = boxToTarget(box);
    // The mapped box serves only to choose the number of segments; the points are mapped one by
    // one, so a turned transform turns the ellipse too. A box of 200 by 100 pixels gets 300 / 2 =
    // 150 segments.
    const int steps = std::clamp(int((t.right - t.left + t.bottom - t.top) / 2), 16, 720);
    Figure f;
    for (const Affine::Pt& p : ellipsePoints(box, 0, 2 * std::numbers::pi, steps))
        f.push_back(toTarget(p.x, p.y));
    f.pop_back();
    return f;
}

Figure Player::arcFigure(const RECT& box, POINT start, POINT end, bool) const {
    const double a0 = angleOf(box, start);
    double a1 = angleOf(box, end);
    const double two = 2 * std::numbers::pi;
    // Angles come back between minus and plus half a turn, so the difference may have the wrong
    // sign for the drawing direction and is moved by whole turns. From the right (0) to the bottom
    // (-90 degrees) the sweep is 270 counter-clockwise, but stays -90 clockwise. Equal angles give
    // a whole turn, not an empty arc.
    double sweep = a1 - a0;
    if (m_s.clockwise) {
        while (sweep >= 0) sweep -= two;
    } else {
        while (sweep <= 0) sweep += two;
    }
    const RECT t = boxToTarget(box);
    // For a circle, width plus height is four radii, so this comes to half the arc's length in
    // pixels, or a segment about every two pixels. The limits keep tiny arcs round and huge ones
    // affordable.
    const int steps =
        std::clamp(int(std::fabs(sweep) * (t.right - t.left + t.bottom - t.top) / 8), 4, 720);
    Figure f;
    for (const Affine::Pt& p : ellipsePoints(box, a0, sweep, steps))
        f.push_back(toTarget(p.x, p.y));
    return f;
}

Figure Player::roundRectFigure(const RECT& box, SIZE corner) const {
    // The corner is the full width and height of its ellipse, hence the halves below. It is
    // limited to the box, so that opposite corners at most meet in the middle.
    const double w = std::min<double>(std::abs(corner.cx), double(box.right) - box.left);
    const double h = std::min<double>(std::abs(corner.cy), double(box.bottom) - box.top);
    const double pi = std::numbers::pi;
    struct Quarter {
        double cx, cy, from;
    } const quarters[] = {{box.right - w / 2, box.top + h / 2, 0},
                          {box.left + w / 2, box.top + h / 2, pi / 2},
                          {box.left + w / 2, box.bottom - h / 2, pi},
                          {box.right - w / 2, box.bottom - h / 2, 3 * pi / 2}};
    Figure f;
    // The quarters run counter-clockwise from the right end of the top right corner, and the
    // straight sides appear by themselves between the end of one and the start of the next. For a
    // box of 100 by 60 at the origin with a corner of 20 by 10, the first quarter is centred on
    // (90, 5) and goes from (100, 5) to (90, 0). A corner of zero leaves a plain rectangle.
    for (const Quarter& q : quarters)
        for (int i = 0; i <= 16; ++i) {
            const double t = q.from + (pi / 2) * i / 16;
            f.push_back(toTarget(q.cx + w / 2 * std::cos(t), q.cy - h / 2 * std::sin(t)));
        }
    return f;
}

// The two lists run in parallel: entry i of closed belongs to figure i. Whatever adds or removes a
// figure must change both.
void Player::addFigure(Figure f, bool closed) {
    m_path.figures.push_back(std::move(f));
    m_path.closed.push_back(closed);
}

// Continues the last figure while it is open. After a closed one, or in an empty path, a new
// figure starts at the current position, which is kept in logical units and mapped here.
void Player::extendFigure(const Figure& tail) {
    if (m_path.figures.empty() || m_path.closed.back())
        addFigure({toTarget(m_s.current.x, m_s.current.y)}, false);
    m_path.figures.back().insert(m_path.figures.back().end(), tail.begin(), tail.end());
}

void Player::fillFigures(const std::vector<Figure>& figures) {
    if (m_s.brush.style == BS_NULL)
        return;
    std::vector<POINT> pts;
    std::vector<INT> counts;
    // All figures go into one PolyPolygon call, so that the fill mode decides about holes and
    // overlaps between them; filling them one at a time would paint over the holes. Figures with
    // fewer than three points enclose nothing and are left out.
    for (const Figure& f : figures)
        if (f.size() >= 3) {
            pts.insert(pts.end(), f.begin(), f.end());
            counts.push_back(INT(f.size()));
        }
    if (counts.empty())
        return;
    HBRUSH brush = makeBrush(m_s.brush);
    HGDIOBJ oldBrush = SelectObject(m_hdc, brush);
    // The null pen keeps the fill from drawing an outline of its own; strokeFigure() draws that
    // separately, with the dashes worked out here.
    HGDIOBJ oldPen = SelectObject(m_hdc, GetStockObject(NULL_PEN));
    SetPolyFillMode(m_hdc, m_s.polyFillMode);
    SetROP2(m_hdc, m_s.rop2);
    SetBkColor(m_hdc, resolve(m_s.bkColor));
    SetBkMode(m_hdc, m_s.bkMode);
    // The background colour and mode were just changed behind the back of the text state
    // remembered for the target. Marking it unknown makes the next text record set everything
    // again.
    m_targetText.known = false;
    PolyPolygon(m_hdc, pts.data(), counts.data(), int(counts.size()));
    // The old objects go back first, since GDI does not delete a brush or pen that is still
    // selected.
    SelectObject(m_hdc, oldPen);
    SelectObject(m_hdc, oldBrush);
    DeleteObject(brush);
}

// The dash and gap lengths in target pixels of a pen the drawing layer does
// not dash itself (wide pens, the dash-dot styles, user styles); empty for
// a solid line.
std::vector<double> Player::dashPattern(int width) const {
    const PenObj& p = m_s.pen;
    if (p.style == kPenUserStyle) {
        std::vector<double> d;
        const double k = p.cosmetic ? 1.0 : lengthScale();
        // A dash or gap of less than a pixel is raised to one, so that scaling down does not make
        // it vanish.
        for (uint32_t e : p.userStyle) d.push_back(std::max(1.0, e * k));
        return d.size() % 2 ? std::vector<double>{} : d;
    }
    // This range check also guards the table index below. Thin dashed and dotted lines are left
    // out because makePen() gives them to the drawing layer; the two conditions must agree, or
    // such a line would be dashed twice.
    if (p.style < PS_DASH || p.style > kPenDashDotDot || (width == 1 && p.style <= PS_DOT))
        return {};
    static const std::vector<double> units[] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    // A cosmetic line's dashes are the platform's pixel lengths.
    static const std::vector<double> pixels[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    // The thin table holds pixels, the other multiples of the pen's width: a dashed pen 5 pixels
    // wide gets 3, 1 times 5, so 15 on and 5 off.
    std::vector<double> d = (width == 1 ? pixels : units)[p.style - PS_DASH];
    if (width > 1)
        for (double& x : d) x *= width;
    return d;
}

void Player::strokeFigure(const Figure& f, bool closed) {
    // The null pen has to be caught here, as makePen() would turn it into a solid one.
    if (m_s.pen.style == PS_NULL || f.empty())
        return;
    int width = 1;
    HPEN pen = makePen(&width);
    HGDIOBJ oldPen = SelectObject(m_hdc, pen);
    SetROP2(m_hdc, m_s.rop2);
    Figure all = f;
    // A closed figure is drawn as an open line back to its first point. With one or two points
    // there is no area to go round, so nothing is added.
    if (closed && f.size() > 2)
        all.push_back(f.front());
    // A line leaves out its end point; a single point still shows.
    if (all.size() == 1)
        all.push_back(POINT{all[0].x + 1, all[0].y});
    std::vector<double> dashes = dashPattern(width);
    // The layer's wide lines reach half their width past their ends; flat
    // ends keep a dash to its length.
    double lead = 0;
    if (m_s.pen.flatEnds && width > 1 && !dashes.empty()) {
        // For a pen 5 wide with 15 on and 5 off, the dash becomes 10 and the gap 10. The ends add
        // 2.5 on each side, so 15 shows again and the period stays 20. The lead of 2.5 makes the
        // first dash, ends included, begin at the line's start rather than before it.
        lead = width / 2.0;
        for (size_t i = 0; i < dashes.size(); ++i)
            dashes[i] = i % 2 ? dashes[i] + width : std::max(1.0, dashes[i] - width);
    }
    if (dashes.empty()) {
        MoveToEx(m_hdc, all[0].x, all[0].y, nullptr);
        PolylineTo(m_hdc, all.data() + 1, DWORD(all.size() - 1));
    } else {
        for (const Figure& piece : dashed(all, dashes, lead)) {
            MoveToEx(m_hdc, piece[0].x, piece[0].y, nullptr);
            PolylineTo(m_hdc, piece.data() + 1, DWORD(piece.size() - 1));
        }
    }
    SelectObject(m_hdc, oldPen);
    DeleteObject(pen);
}

void Player::drawClosed(const Figure& fill, const Figure& outline) {
    // Inside a path nothing is painted. Only the fill figure is recorded, and the outline is later
    // taken from that same figure when the path is stroked.
    if (m_path.open) {
        addFigure(fill, true);
        return;
    }
    fillFigures({fill});
    strokeFigure(outline, true);
}

// A box shape, the box's corners in any order.
void Player::drawBox(const RECT& box, Figure (Player::*make)(const RECT&) const) {
    // Sorting the corners first gives the shape functions a box whose width and height are not
    // negative.
    RECT b = box;
    if (b.left > b.right)
        std::swap(b.left, b.right);
    if (b.top > b.bottom)
        std::swap(b.top, b.bottom);
    const Figure f = (this->*make)(b);
    drawClosed(f, f);
}

// Returns true for a record that was dealt with, and false for an unknown type or data that does
// not fit. Types not listed here are offered to the poly, path and region records in turn. Offsets
// count from the start of the record, whose first 8 bytes are its type and size.
bool Player::playDraw(uint32_t type, const Rec& r) {
    switch (type) {
        case U_EMR_RECTANGLE: {
            const RECT b = r.rect(8);
            const POINT a = toTarget(b.left, b.top), c = toTarget(b.right, b.bottom);
            const RECT t{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                         std::max(a.y, c.y)};
            // The right and bottom edges of a rectangle lie outside its fill, so the outline is
            // drawn one pixel further in: for a box from 10 to 20 it runs from 10 to 19. The max()
            // keeps an empty box from turning inside out.
            drawClosed({{t.left, t.top}, {t.right, t.top}, {t.right, t.bottom}, {t.left, t.bottom}},
                       {{t.left, t.top},
                        {std::max(t.left, t.right - 1), t.top},
                        {std::max(t.left, t.right - 1), std::max(t.top, t.bottom - 1)},
                        {t.left, std::max(t.top, t.bottom - 1)}});
            return true;
        }
        case U_EMR_ELLIPSE:
            drawBox(r.rect(8), &Player::ellipseFigure);
            return true;
        case U_EMR_ROUNDRECT: {
            const RECT b = r.rect(8);
            const SIZE corner{r.i32(24), r.i32(28)};
            const Figure f = roundRectFigure(b, corner);
            drawClosed(f, f);
            return true;
        }
        case U_EMR_ARC:
        case U_EMR_ARCTO:
        case U_EMR_CHORD:
        case U_EMR_PIE: {
            const RECT b = r.rect(8);
            const POINT start = r.point(24), end = r.point(32);
            Figure f = arcFigure(b, start, end, type == U_EMR_CHORD);
            if (type == U_EMR_ARCTO) {
                if (m_path.open) {
                    extendFigure(f);
                } else {
                    Figure line{toTarget(m_s.current.x, m_s.current.y)};
                    line.insert(line.end(), f.begin(), f.end());
                    strokeFigure(line, false);
                }
                // The record's end point only gives a direction, so the place where the arc really
                // stops is computed as a sweep of zero from that angle. It stays in logical units,
                // as the current position does.
                const Affine::Pt last = ellipsePoints(b, angleOf(b, end), 0, 1).back();
                m_s.current = POINT{LONG(std::lround(last.x)), LONG(std::lround(last.y))};
            } else if (type == U_EMR_ARC) {
                if (m_path.open)
                    addFigure(f, false);
                else
                    strokeFigure(f, false);
            } else {
                // Closing the figure draws the chord's straight side. For a pie the centre is
                // added first, so that closing gives the two radii instead.
                if (type == U_EMR_PIE)
                    f.push_back(toTarget((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0));
                drawClosed(f, f);
            }
            return true;
        }
        case U_EMR_ANGLEARC: {
            const POINT c = r.point(8);
            const double radius = r.u32(16);
            // The record gives degrees, and the sign of the sweep sets the direction by itself;
            // the arc direction of the state plays no part here.
            const double a0 = r.f32(20) * std::numbers::pi / 180,
                         sweep = r.f32(24) * std::numbers::pi / 180;
            const RECT box{LONG(c.x - radius), LONG(c.y - radius), LONG(c.x + radius),
                           LONG(c.y + radius)};
            // About one segment for every four target pixels of arc: radius 100, a quarter turn
            // and a scale of 2 give 1.57 * 200 / 4, so 78.
            const int steps =
                std::clamp(int(std::fabs(sweep) * radius * lengthScale() / 4), 4, 720);
            Figure f{toTarget(m_s.current.x, m_s.current.y)};
            Affine::Pt last{double(c.x), double(c.y)};
            for (const Affine::Pt& p : ellipsePoints(box, a0, sweep, steps)) {
                f.push_back(toTarget(p.x, p.y));
                last = p;
            }
            // The figure begins with the current position for the line leading to the arc. In a
            // path that point is left off, because extendFigure() joins on to the figure already
            // there.
            if (m_path.open)
                extendFigure(Figure(f.begin() + 1, f.end()));
            else
                strokeFigure(f, false);
            m_s.current = POINT{LONG(std::lround(last.x)), LONG(std::lround(last.y))};
            return true;
        }
        case U_EMR_LINETO: {
            const POINT p = r.point(8);
            const POINT a = toTarget(m_s.current.x, m_s.current.y), b = toTarget(p.x, p.y);
            if (m_path.open)
                extendFigure({b});
            else
                strokeFigure({a, b}, false);
            // Moved only after the line is recorded, since extendFigure() may have to start a
            // figure from the old position.
            m_s.current = p;
            return true;
        }
        case U_EMR_SETPIXELV: {
            const POINT p = toTarget(r.i32(8), r.i32(12));
            SetPixel(m_hdc, p.x, p.y, resolve(r.u32(16)));
            return true;
        }
        default:
            return playPoly(type, r) || playPath(type, r) || playRegion(type, r);
    }
}

bool Player::playPoly(uint32_t type, const Rec& r) {
    // The 16-bit record types are numbered in one unbroken run, so a range test is enough. Their
    // points take 4 bytes instead of 8.
    const bool small = type >= U_EMR_POLYBEZIER16 && type <= U_EMR_POLYDRAW16;
    switch (type) {
        case U_EMR_POLYGON:
        case U_EMR_POLYGON16:
        case U_EMR_POLYLINE:
        case U_EMR_POLYLINE16:
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYBEZIER16:
        case U_EMR_POLYLINETO:
        case U_EMR_POLYLINETO16:
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYBEZIERTO16: {
            const std::vector<POINT> pts = readPoints(r, 28, r.u32(24), small);
            // No points is fine when the record says so; otherwise the record was too short for
            // its count and is refused.
            if (pts.empty())
                return r.u32(24) == 0;
            const bool to = type == U_EMR_POLYLINETO || type == U_EMR_POLYLINETO16 ||
                            type == U_EMR_POLYBEZIERTO || type == U_EMR_POLYBEZIERTO16;
            const bool bezier = type == U_EMR_POLYBEZIER || type == U_EMR_POLYBEZIER16 ||
                                type == U_EMR_POLYBEZIERTO || type == U_EMR_POLYBEZIERTO16;
            // Records that continue from the current position get it as their first point, so the
            // code below can treat both kinds alike.
            std::vector<POINT> logical;
            if (to)
                logical.push_back(m_s.current);
            logical.insert(logical.end(), pts.begin(), pts.end());
            Figure f = mapFigure(logical);
            // A start point is followed by groups of three, two controls and an end: 4 points make
            // one curve, 7 make two, and an incomplete last group is dropped. The points are
            // mapped before flattening, so the curve is divided in target pixels.
            if (bezier) {
                Figure flat{f.front()};
                for (size_t i = 1; i + 2 < f.size(); i += 3)
                    vplat::gdi::flattenBezier(flat.back(), f[i], f[i + 1], f[i + 2], flat);
                f = std::move(flat);
            }
            if (to)
                m_s.current = pts.back();
            if (type == U_EMR_POLYGON || type == U_EMR_POLYGON16) {
                drawClosed(f, f);
            } else if (m_path.open) {
                if (to)
                    extendFigure(Figure(f.begin() + 1, f.end()));
                else
                    addFigure(f, false);
            } else {
                strokeFigure(f, false);
            }
            return true;
        }
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYLINE16:
        case U_EMR_POLYPOLYGON:
        case U_EMR_POLYPOLYGON16: {
            const uint32_t polys = r.u32(24), total = r.u32(28);
            // The length of each figure comes first, then all the points in one block, so the
            // table of lengths must be checked before its size is used to find the points.
            if (!r.holds(32, polys, 4))
                return false;
            const std::vector<POINT> pts = readPoints(r, 32 + size_t(polys) * 4, total, small);
            if (pts.size() != total)
                return false;
            std::vector<Figure> figures;
            size_t at = 0;
            for (uint32_t i = 0; i < polys; ++i) {
                const uint32_t n = r.u32(32 + size_t(i) * 4);
                // Compared with what is left rather than by adding, which could overflow: with 10
                // points and 7 used, a figure of 4 is more than the 3 remaining. Nothing has been
                // drawn yet, so a bad record leaves no half picture.
                if (n > total - at)
                    return false;
                figures.push_back(mapFigure({pts.begin() + long(at), pts.begin() + long(at + n)}));
                at += n;
            }
            const bool polygon = type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16;
            if (m_path.open) {
                for (Figure& f : figures) addFigure(std::move(f), polygon);
            } else {
                // The fill takes all polygons together for the sake of holes, and comes before the
                // outlines so that it does not cover them.
                if (polygon)
                    fillFigures(figures);
                for (const Figure& f : figures) strokeFigure(f, polygon);
            }
            return true;
        }
        case U_EMR_POLYDRAW:
        case U_EMR_POLYDRAW16: {
            const uint32_t n = r.u32(24);
            const std::vector<POINT> pts = readPoints(r, 28, n, small);
            const size_t typesAt = 28 + size_t(n) * (small ? 4 : 8);
            if (pts.size() != n || !r.holds(typesAt, n, 1))
                return false;
            // A path is opened for the length of this record, so that figures can be gathered with
            // addFigure() and extendFigure() even when none is being recorded.
            const bool wasOpen = m_path.open;
            m_path.open = true;
            size_t firstFigure = m_path.figures.size();
            for (uint32_t i = 0; i < n; ++i) {
                const BYTE t = *r.at(typesAt + i);
                if ((t & 6) == 6 && i + 2 < n) {  // three Bézier points
                    Figure flat{toTarget(m_s.current.x, m_s.current.y)};
                    vplat::gdi::flattenBezier(flat[0], toTarget(pts[i].x, pts[i].y),
                                              toTarget(pts[i + 1].x, pts[i + 1].y),
                                              toTarget(pts[i + 2].x, pts[i + 2].y), flat);
                    extendFigure(Figure(flat.begin() + 1, flat.end()));
                    m_s.current = pts[i + 2];
                    i += 2;
                } else if ((t & 6) == 2) {  // line to
                    extendFigure({toTarget(pts[i].x, pts[i].y)});
                    m_s.current = pts[i];
                } else {  // move to
                    m_s.current = pts[i];
                    addFigure({toTarget(pts[i].x, pts[i].y)}, false);
                }
                if ((t & 1) && !m_path.closed.empty())
                    m_path.closed.back() = true;
            }
            // Outside a path the gathered figures are stroked at once and then removed, so figures
            // that were there before are kept. Inside one they simply stay as part of it.
            if (!wasOpen) {
                m_path.open = false;
                for (size_t i = firstFigure; i < m_path.figures.size(); ++i)
                    strokeFigure(m_path.figures[i], m_path.closed[i]);
                m_path.figures.resize(firstFigure);
                m_path.closed.resize(firstFigure);
            }
            return true;
        }
        default:
            return false;
    }
}

bool Player::playPath(uint32_t type, const Rec& r) {
    switch (type) {
        // A new path drops whatever an earlier one left behind. While it is open, shapes are
        // recorded instead of drawn.
        case U_EMR_BEGINPATH:
            m_path = PathState{};
            m_path.open = true;
            return true;
        case U_EMR_ENDPATH:
            // Drawing goes straight to the target again, while the figures wait for a fill, stroke
            // or clip record to use them up. Those records do nothing until done is set.
            m_path.open = false;
            m_path.done = true;
            return true;
        case U_EMR_CLOSEFIGURE:
            if (!m_path.closed.empty())
                m_path.closed.back() = true;
            return true;
        case U_EMR_ABORTPATH:
            m_path = PathState{};
            return true;
        case U_EMR_FLATTENPATH:
        case U_EMR_WIDENPATH:
            // Paths are kept flat already.
            return true;
        case U_EMR_FILLPATH:
        case U_EMR_STROKEPATH:
        case U_EMR_STROKEANDFILLPATH: {
            if (!m_path.done)
                return true;
            if (type != U_EMR_STROKEPATH)
                fillFigures(m_path.figures);
            // Stroking after filling keeps the outline on top. The combined record also closes
            // figures left open, while a plain stroke leaves them as they are.
            if (type != U_EMR_FILLPATH)
                for (size_t i = 0; i < m_path.figures.size(); ++i)
                    strokeFigure(m_path.figures[i],
                                 m_path.closed[i] || type == U_EMR_STROKEANDFILLPATH);
            m_path = PathState{};
            return true;
        }
        case U_EMR_SELECTCLIPPATH: {
            if (!m_path.done)
                return true;
            std::vector<POINT> pts;
            std::vector<INT> counts;
            for (const Figure& f : m_path.figures)
                if (f.size() >= 3) {
                    pts.insert(pts.end(), f.begin(), f.end());
                    counts.push_back(INT(f.size()));
                }
            SetPolyFillMode(m_hdc, m_s.polyFillMode);
            // The figures are already in target pixels, so they are played into a path of the
            // target itself: between BeginPath and EndPath, PolyPolygon records instead of
            // painting. An empty path is still selected, with the combining mode from the record.
            BeginPath(m_hdc);
            if (!counts.empty())
                PolyPolygon(m_hdc, pts.data(), counts.data(), int(counts.size()));
            EndPath(m_hdc);
            SelectClipPath(m_hdc, int(r.u32(8)));
            m_path = PathState{};
            return true;
        }
        default:
            return false;
    }
}

bool Player::playRegion(uint32_t type, const Rec& r) {
    switch (type) {
        case U_EMR_FILLRGN:
        case U_EMR_FRAMERGN: {
            const uint32_t size = r.u32(24), ih = r.u32(28);
            // The frame record has its two stroke sizes, 8 bytes, in front of the region data,
            // hence the later offset.
            HRGN rgn = regionOf(r, type == U_EMR_FILLRGN ? 32 : 40, size);
            if (!rgn)
                return false;
            // An index that names no brush in the object table falls back on the current brush.
            BrushObj b = m_s.brush;
            if (ih < m_objects.size() && m_objects[ih].kind == Object::Brush)
                b = m_objects[ih].brush;
            HBRUSH brush = makeBrush(b);
            if (type == U_EMR_FILLRGN) {
                FillRgn(m_hdc, rgn, brush);
            } else {
                const double sx = m_deviceToTarget.scaleX(), sy = m_deviceToTarget.scaleY();
                // A frame that shrinks to nothing is still drawn one pixel thick: 3 units at a
                // scale of 0.1 round to 0 and become 1.
                FrameRgn(m_hdc, rgn, brush, std::max(1, int(std::lround(r.i32(32) * sx))),
                         std::max(1, int(std::lround(r.i32(36) * sy))));
            }
            DeleteObject(brush);
            DeleteObject(rgn);
            return true;
        }
        case U_EMR_PAINTRGN:
        case U_EMR_INVERTRGN: {
            HRGN rgn = regionOf(r, 28, r.u32(24));
            if (!rgn)
                return false;
            for (const RECT& x : vplat::regionRects(rgn)) {
                if (type == U_EMR_INVERTRGN) {
                    PatBlt(m_hdc, x.left, x.top, x.right - x.left, x.bottom - x.top, DSTINVERT);
                } else {
                    HBRUSH brush = makeBrush(m_s.brush);
                    FillRect(m_hdc, &x, brush);
                    DeleteObject(brush);
                }
            }
            DeleteObject(rgn);
            return true;
        }
        default:
            return false;
    }
}

// The caller owns the pen and deletes it after taking it out of the target. The width also goes
// out through the pointer, so that dashPattern() works with exactly the rounded value the pen has;
// a width of 0 becomes 1.
HPEN Player::makePen(int* outWidth) const {
    const PenObj& p = m_s.pen;
    const double w = std::clamp(p.width * lengthScale(), 1.0, 16384.0);
    const int width = p.cosmetic ? 1 : int(std::lround(w));
    if (outWidth)
        *outWidth = width;
    // The layer dashes only thin lines of its two styles; the rest is dashed here.
    const int style = width == 1 && p.style <= PS_DOT ? p.style : PS_SOLID;
    return CreatePen(style, width, resolve(p.color));
}

// The caller deletes the result; for the stock null brush that does no harm. A pattern that cannot
// be used ends up as a solid brush of the brush's own colour.
HBRUSH Player::makeBrush(const BrushObj& b) const {
    if (b.style == BS_NULL)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (b.style == BS_HATCHED)
        return CreateHatchBrush(b.hatch, resolve(b.color));
    if (b.style == BS_PATTERN && b.pattern.size() >= 40) {
        const auto* bmi = reinterpret_cast<const BITMAPINFO*>(b.pattern.data());
        const BITMAPINFOHEADER& h = bmi->bmiHeader;
        const int w = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        // Up to 8 bits a pixel the pixels follow a colour table, and a count of zero means the
        // full one: 16 entries for 4 bits.
        const size_t colours =
            h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
        const size_t headerBytes = h.biSize + colours * 4;
        // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which round up to 8
        // words, 32 bytes. A negative width counts as zero here, so it does not turn into a huge
        // size before the check below refuses it.
        const size_t stride = ((size_t(std::max(w, 0)) * h.biBitCount + 31) / 32) * 4;
        if (w > 0 && w <= 64 && height > 0 && height <= 64 &&
            headerBytes + stride * height <= b.pattern.size()) {
            HDC mem = CreateCompatibleDC(nullptr);
            HBITMAP bm = CreateBitmap(w, height, 1, 24, nullptr);
            HGDIOBJ old = SelectObject(mem, bm);
            SetDIBitsToDevice(mem, 0, 0, DWORD(w), DWORD(height), 0, 0, 0, UINT(height),
                              b.pattern.data() + headerBytes, bmi, DIB_RGB_COLORS);
            // The bitmap is taken out of the memory DC before it is used for the brush and
            // deleted, as a selected bitmap cannot be deleted.
            SelectObject(mem, old);
            DeleteDC(mem);
            HBRUSH brush = CreatePatternBrush(bm);
            DeleteObject(bm);
            return brush;
        }
    }
    return CreateSolidBrush(resolve(b.color));
}

}  // namespace emfplay
