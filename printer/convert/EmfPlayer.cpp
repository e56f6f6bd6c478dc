// The player's state records, objects, mapping and clip, and PlayEnhMetaFile.
#include "printer/convert/EmfPlayer.h"

#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/spool/Utf16.h"
#include "platform/win32/Gbk.h"
#include "printer/convert/EmfPlayerCore.h"

namespace emfplay {

// Offsets count from the start of the record, whose type and size fill the first eight bytes, so a
// record's own fields begin at 8. A read past the end gives 0 and sets m_bad, which play() checks
// at the end; handlers need not test each read.
uint32_t Rec::u32(size_t at) const {
    if (at + 4 > m_size) {
        m_bad = true;
        return 0;
    }
    uint32_t v;
    // memcpy, because a field's address need not be aligned for a 32-bit read.
    std::memcpy(&v, m_p + at, 4);
    return v;
}

int16_t Rec::i16(size_t at) const {
    if (at + 2 > m_size) {
        m_bad = true;
        return 0;
    }
    int16_t v;
    std::memcpy(&v, m_p + at, 2);
    return v;
}

float Rec::f32(size_t at) const {
    const uint32_t u = u32(at);
    float f;
    std::memcpy(&f, &u, 4);
    // Infinities and NaN become 0, so that they cannot spread through the world transform.
    return std::isfinite(f) ? f : 0.0f;
}

// Applies this transform first and n second, so the order counts. Doubling and then shifting by 10
// takes x to 2x + 10; shifting first and then doubling gives 2x + 20.
Affine Affine::then(const Affine& n) const {
    return Affine{a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                  c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
}

// The length to which a unit step along x is mapped; it stays right under rotation, where a alone
// would shrink.
double Affine::scaleX() const {
    return std::hypot(a, b);
}

double Affine::scaleY() const {
    return std::hypot(c, d);
}

namespace {

// Page units a logical unit covers in the fixed map modes, as device
// pixels per unit from the reference device's pixels and millimetres.
bool fixedScale(int mode, const EmfHeaderInfo& h, double* sx, double* sy) {
    // On a device 1000 pixels and 200 mm wide, MM_LOMETRIC gives 0.1 * 1000 / 200 = 0.5 pixels a
    // unit. The y scale is negative because these modes count upwards and pixels downwards.
    double mmPerUnit = 0;
    switch (mode) {
        case MM_LOMETRIC:
            mmPerUnit = 0.1;
            break;
        case MM_HIMETRIC:
            mmPerUnit = 0.01;
            break;
        case MM_LOENGLISH:
            mmPerUnit = 0.254;
            break;
        case MM_HIENGLISH:
            mmPerUnit = 0.0254;
            break;
        case MM_TWIPS:
            mmPerUnit = 25.4 / 1440;
            break;
        default:
            // The other modes leave *sx and *sy as the caller set them.
            return false;
    }
    *sx = mmPerUnit * h.devicePixels.cx / h.millimetres.cx;
    *sy = -mmPerUnit * h.devicePixels.cy / h.millimetres.cy;
    return true;
}

}  // namespace

Player::Player(HDC hdc, const EnhMetaFile& emf, const RECT& rect) : m_hdc(hdc), m_emf(emf) {
    const EmfHeaderInfo& h = emf.header();
    // Reference device pixels to hundredths of a millimetre, then the frame
    // onto the rectangle.
    const double fw = double(h.frame.right) - h.frame.left,
                 fh = double(h.frame.bottom) - h.frame.top;
    const double kx = double(rect.right - rect.left) / fw, ky = double(rect.bottom - rect.top) / fh;
    const double ux = 100.0 * h.millimetres.cx / h.devicePixels.cx;
    const double uy = 100.0 * h.millimetres.cy / h.devicePixels.cy;
    // With 2000 pixels on 200 mm, ux is 10 hundredths a pixel; a 20000-wide frame on a 1000-pixel
    // rectangle makes kx 0.05, so a reference pixel covers 0.5 target pixels. The last two terms
    // move the frame's corner to the rectangle's corner.
    m_deviceToTarget =
        Affine{ux * kx, 0, 0, uy * ky, rect.left - h.frame.left * kx, rect.top - h.frame.top * ky};
    // The context's own state comes back when the player ends.
    m_targetSave = SaveDC(hdc);
    // The player works out target pixels itself, so both origins are set to zero to keep the
    // context from shifting them again; the old ones are kept for the destructor.
    SetWindowOrgEx(hdc, 0, 0, &m_targetWindowOrg);
    SetViewportOrgEx(hdc, 0, 0, &m_targetViewportOrg);
    m_baseClip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when a clip is set. Otherwise m_baseClip becomes null, which
    // SelectClipRgn takes as "no clip" when a record resets it.
    if (GetClipRgn(hdc, m_baseClip) != 1) {
        DeleteObject(m_baseClip);
        m_baseClip = nullptr;
    }
    SetBkMode(hdc, OPAQUE);
    refreshMapping();
}

// RestoreDC to the constructor's level also drops the levels that unmatched save records left
// open. The fonts are deleted after it, because a font still selected into the context must not be
// deleted.
Player::~Player() {
    AbortPath(m_hdc);
    SetROP2(m_hdc, R2_COPYPEN);
    SetPolyFillMode(m_hdc, ALTERNATE);
    RestoreDC(m_hdc, m_targetSave);
    SetWindowOrgEx(m_hdc, m_targetWindowOrg.x, m_targetWindowOrg.y, nullptr);
    SetViewportOrgEx(m_hdc, m_targetViewportOrg.x, m_targetViewportOrg.y, nullptr);
    if (m_baseClip)
        DeleteObject(m_baseClip);
    for (auto& [key, entry] : m_fonts) DeleteObject(entry.font);
}

// Has to run after every change to the map mode, extents, origins or world transform, since the
// drawing functions use the m_toTarget computed here. playState keeps zero extents out, as the
// divisions need.
void Player::refreshMapping() {
    const DcState& s = m_s;
    double sx = 1, sy = 1;
    if (!fixedScale(s.mapMode, m_emf.header(), &sx, &sy) &&
        (s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC)) {
        sx = double(s.viewportExt.cx) / s.windowExt.cx;
        sy = double(s.viewportExt.cy) / s.windowExt.cy;
        if (s.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale and keep their direction: 2 and -0.5 become 0.5 and
            // -0.5.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    // Amounts to (x - windowOrg) * scale + viewportOrg: with origin 100, scale 2 and viewport
    // origin 10, x = 150 lands at 110.
    const Affine page{
        sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
    // Logical units pass through the world transform, then the page mapping to reference pixels,
    // then on to the target.
    m_toTarget = s.world.then(page).then(m_deviceToTarget);
}

namespace {

// Points far off the page keep their side but stay in the range the
// drawing layer's arithmetic takes.
LONG pixel(double v) {
    // The limit is 16777216 either way. A value that is not finite becomes 0, since lround has no
    // defined result for it.
    constexpr double kFar = 1 << 24;
    return LONG(std::lround(std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0));
}

}  // namespace

POINT Player::toTarget(double x, double y) const {
    const Affine::Pt p = mapPoint(x, y);
    return POINT{pixel(p.x), pixel(p.y)};
}

POINT Player::deviceToTarget(double x, double y) const {
    const Affine::Pt p = m_deviceToTarget.apply(x, y);
    return POINT{pixel(p.x), pixel(p.y)};
}

// A negative scale swaps the corners, so they are sorted again to keep left below right and top
// below bottom.
RECT Player::boxToTarget(const RECT& r) const {
    const POINT a = toTarget(r.left, r.top), b = toTarget(r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The mean of both axis scales, for lengths that have no direction of their own.
double Player::lengthScale() const {
    return (m_toTarget.scaleX() + m_toTarget.scaleY()) / 2;
}

// Region data: a 32-byte header, then its rectangles in device units.
HRGN Player::regionOf(const Rec& r, size_t at, uint32_t size) const {
    if (size < 32 || !r.holds(at, size, 1))
        return nullptr;
    const uint32_t count = r.u32(at + 8);
    // The count comes from the record, so it is checked against both the record and the stated
    // size. The product is taken in 64 bits: 0x10000000 rectangles times 16 would wrap to 0 in 32.
    if (!r.holds(at + 32, count, 16) || 32 + uint64_t(count) * 16 > size)
        return nullptr;
    std::vector<RECT> rects;
    for (uint32_t i = 0; i < count; ++i) {
        const RECT d = r.rect(at + 32 + size_t(i) * 16);
        const POINT a = deviceToTarget(d.left, d.top), b = deviceToTarget(d.right, d.bottom);
        rects.push_back(
            RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    // The caller owns the region and deletes it, as playClip does.
    return vplat::createRegionFromRects(rects);
}

// The player's state and the context are saved together, so that m_saved[n] matches context level
// m_targetSave + 1 + n. A SaveDC left open elsewhere would break this match.
void Player::saveState() {
    m_saved.push_back(m_s);
    SaveDC(m_hdc);
}

void Player::restoreState(int relative) {
    const int depth = int(m_saved.size());
    // Negative values count back from the newest save, positive ones from the oldest. With three
    // saves, -1 gives index 2 and 1 gives index 0; 0 and values out of range are ignored.
    const int n = relative < 0 ? depth + relative : relative - 1;
    if (n < 0 || n >= depth)
        return;
    m_s = m_saved[size_t(n)];
    // Drops the restored entry and the newer ones, just as RestoreDC does with its levels.
    m_saved.resize(size_t(n));
    RestoreDC(m_hdc, m_targetSave + 1 + n);
    // RestoreDC may have changed the context's text settings, so what m_targetText holds can no
    // longer be relied on.
    m_targetText.known = false;
    refreshMapping();
}

// Cases that break have changed the mapping and go on to refreshMapping; those that return true
// only set a value, act at once or are ignored.
bool Player::playState(uint32_t type, const Rec& r) {
    DcState& s = m_s;
    switch (type) {
        case U_EMR_SETMAPMODE:
            s.mapMode = int(r.u32(8));
            break;
        case U_EMR_SETWINDOWEXTEX:
        case U_EMR_SETVIEWPORTEXTEX: {
            const SIZE e{r.i32(8), r.i32(12)};
            // A zero extent would end up as a divisor or a zero scale, so the old one is kept and
            // the record counts as played.
            if (e.cx == 0 || e.cy == 0)
                return true;
            (type == U_EMR_SETWINDOWEXTEX ? s.windowExt : s.viewportExt) = e;
            break;
        }
        case U_EMR_SETWINDOWORGEX:
            s.windowOrg = r.point(8);
            break;
        case U_EMR_SETVIEWPORTORGEX:
            s.viewportOrg = r.point(8);
            break;
        case U_EMR_SCALEVIEWPORTEXTEX:
        case U_EMR_SCALEWINDOWEXTEX: {
            SIZE& e = type == U_EMR_SCALEWINDOWEXTEX ? s.windowExt : s.viewportExt;
            const int32_t xd = r.i32(12), yd = r.i32(20);
            if (xd == 0 || yd == 0)
                return true;
            // The product needs 64 bits before the division. An extent of 1000 times 3 / 4 gives
            // 750, while 1 times 1 / 2 gives 0 and leaves the extent alone.
            const SIZE n{LONG(int64_t(e.cx) * r.i32(8) / xd), LONG(int64_t(e.cy) * r.i32(16) / yd)};
            if (n.cx != 0 && n.cy != 0)
                e = n;
            break;
        }
        case U_EMR_SETWORLDTRANSFORM:
        case U_EMR_MODIFYWORLDTRANSFORM: {
            const Affine x{r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28)};
            // The left product applies the new transform before the present one, the right product
            // after it. With a world shift of 10 and a new scale of 2, x = 5 goes to 20 from the
            // left and to 30 from the right.
            const uint32_t mode = type == U_EMR_SETWORLDTRANSFORM ? 0 : r.u32(32);
            if (mode == 0)
                s.world = x;
            else if (mode == MWT_IDENTITY)
                s.world = Affine{};
            else if (mode == MWT_LEFTMULTIPLY)
                s.world = x.then(s.world);
            else if (mode == MWT_RIGHTMULTIPLY)
                s.world = s.world.then(x);
            break;
        }
        case U_EMR_SETBKMODE:
            s.bkMode = int(r.u32(8));
            return true;
        case U_EMR_SETBKCOLOR:
            s.bkColor = r.u32(8);
            return true;
        case U_EMR_SETTEXTCOLOR:
            s.textColor = r.u32(8);
            return true;
        case U_EMR_SETTEXTALIGN:
            s.textAlign = r.u32(8);
            return true;
        case U_EMR_SETROP2:
            // The defined raster operations run from 1 (R2_BLACK) to 16 (R2_WHITE).
            s.rop2 = std::clamp(int(r.u32(8)), 1, 16);
            return true;
        case U_EMR_SETPOLYFILLMODE:
            s.polyFillMode = r.u32(8) == WINDING ? WINDING : ALTERNATE;
            return true;
        case U_EMR_SETARCDIRECTION:
            s.clockwise = r.u32(8) == 2;
            return true;
        case U_EMR_MOVETOEX:
            s.current = r.point(8);
            // In an open path the move also goes into the path, as a figure starting at this
            // point; outside one only the position is kept.
            if (m_path.open)
                addFigure({toTarget(s.current.x, s.current.y)}, false);
            return true;
        case U_EMR_SAVEDC:
            saveState();
            return true;
        case U_EMR_RESTOREDC:
            restoreState(r.i32(8));
            return true;
        case U_EMR_SETSTRETCHBLTMODE:
        case U_EMR_SETMITERLIMIT:
        case U_EMR_SETBRUSHORGEX:
        case U_EMR_SETMAPPERFLAGS:
        case U_EMR_SETICMMODE:
        case U_EMR_SETLAYOUT:
        case U_EMR_COMMENT:
        case U_EMR_HEADER:
        case U_EMR_EOF:
        case U_EMR_SETCOLORADJUSTMENT:
            // Settings without an effect on these pages.
            return true;
        default:
            return false;
    }
    refreshMapping();
    return true;
}

bool Player::playObject(uint32_t type, const Rec& r) {
    const uint32_t ih = r.u32(8);
    if (type == U_EMR_SELECTOBJECT) {
        if (ih & U_STOCK_OBJECT) {
            const uint32_t stock = ih & 0x7FFFFFFF;
            if (stock <= BLACK_BRUSH || stock == NULL_BRUSH) {
                static const BYTE grey[] = {255, 192, 128, 64, 0};
                m_s.brush = BrushObj{};
                // NULL_BRUSH is 5 and the table ends at index 4, so it has to be handled before
                // the lookup; index 2, GRAY_BRUSH, gives 128.
                if (stock == NULL_BRUSH)
                    m_s.brush.style = BS_NULL;
                else
                    m_s.brush.color = RGB(grey[stock], grey[stock], grey[stock]);
            } else if (stock == WHITE_PEN || stock == BLACK_PEN || stock == NULL_PEN) {
                m_s.pen = PenObj{};
                m_s.pen.style = stock == NULL_PEN ? PS_NULL : PS_SOLID;
                m_s.pen.color = stock == WHITE_PEN ? RGB(255, 255, 255) : 0;
            } else if (stock >= 10 && stock <= DEFAULT_GUI_FONT) {
                m_s.font = FontObj{};
            }
            return true;
        }
        if (ih >= m_objects.size())
            return true;
        // Selecting copies the object's values into the state, so deleting or refilling its slot
        // later does not change the current pen, brush or font, nor the saved ones.
        const Object& o = m_objects[ih];
        if (o.kind == Object::Pen)
            m_s.pen = o.pen;
        else if (o.kind == Object::Brush)
            m_s.brush = o.brush;
        else if (o.kind == Object::Font)
            m_s.font = o.font;
        return true;
    }
    if (type == U_EMR_DELETEOBJECT) {
        // The slot is emptied, not removed, because the handles are indexes into the table.
        if (ih < m_objects.size())
            m_objects[ih] = Object{};
        return true;
    }
    // Handles are bounded by the header's count; a larger one is refused.
    if (ih == 0 || ih > 65535)
        return false;
    if (ih >= m_objects.size())
        m_objects.resize(ih + 1);
    Object& o = m_objects[ih];
    o = Object{};
    switch (type) {
        case U_EMR_CREATEPEN:
            o.kind = Object::Pen;
            o.pen.style = int(r.u32(12) & 0xF);
            o.pen.width = r.i32(16);
            o.pen.cosmetic = o.pen.width <= 1;
            o.pen.color = r.u32(24);
            return true;
        case U_EMR_EXTCREATEPEN:
            o.kind = Object::Pen;
            o.pen.style = int(r.u32(28) & 0xF);
            o.pen.width = r.i32(32);
            // 0x10000 marks a geometric pen, and 0x200 within 0xF00 flat ends. Style 0x10200 with
            // width 10 is therefore geometric with flat ends; with width 1 it counts as cosmetic.
            o.pen.cosmetic = !(r.u32(28) & 0x10000) || o.pen.width <= 1;
            o.pen.color = r.u32(40);
            if (r.u32(36) == BS_NULL)
                o.pen.style = PS_NULL;
            o.pen.flatEnds = !o.pen.cosmetic && (r.u32(28) & 0xF00) == 0x200;
            if (o.pen.style == kPenUserStyle) {
                const uint32_t n = r.u32(48);
                // Both the limit of 16 and the record's length are checked before the dash lengths
                // are read.
                if (n > 16 || !r.holds(52, n, 4))
                    return false;
                for (uint32_t i = 0; i < n; ++i) o.pen.userStyle.push_back(r.u32(52 + 4 * i));
            }
            return true;
        case U_EMR_CREATEBRUSHINDIRECT:
            o.kind = Object::Brush;
            o.brush.style = int(r.u32(12));
            o.brush.color = r.u32(16);
            o.brush.hatch = r.i32(20);
            // Styles other than these three are drawn solid in the brush's own colour.
            if (o.brush.style != BS_SOLID && o.brush.style != BS_NULL &&
                o.brush.style != BS_HATCHED)
                o.brush.style = BS_SOLID;
            return true;
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH: {
            o.kind = Object::Brush;
            o.brush.style = BS_PATTERN;
            const uint32_t offBmi = r.u32(16), cbBmi = r.u32(20), offBits = r.u32(24),
                           cbBits = r.u32(28);
            // The offsets count from the record's start. 40 bytes is the size of the basic bitmap
            // info header; with less, or with data outside the record, the brush turns solid.
            if (!r.holds(offBmi, cbBmi, 1) || !r.holds(offBits, cbBits, 1) || cbBmi < 40) {
                o.brush.style = BS_SOLID;
                return true;
            }
            // The header and colours, then the bits, end up in one block without the gap they may
            // have in the record.
            o.brush.pattern.assign(r.at(offBmi), r.at(offBmi) + cbBmi);
            o.brush.pattern.insert(o.brush.pattern.end(), r.at(offBits), r.at(offBits) + cbBits);
            return true;
        }
        case U_EMR_EXTCREATEFONTINDIRECTW: {
            o.kind = Object::Font;
            LOGFONTA& lf = o.font.lf;
            lf.lfHeight = r.i32(12);
            lf.lfWidth = r.i32(16);
            lf.lfEscapement = r.i32(20);
            lf.lfOrientation = r.i32(24);
            lf.lfWeight = r.i32(28);
            // Four one-byte fields read as one number: 0x86000001 is italic with character set
            // 0x86, which is 134, GB2312_CHARSET.
            const uint32_t flags = r.u32(32);
            lf.lfItalic = BYTE(flags);
            lf.lfUnderline = BYTE(flags >> 8);
            lf.lfStrikeOut = BYTE(flags >> 16);
            lf.lfCharSet = BYTE(flags >> 24);
            std::u16string face;
            for (size_t i = 0; i < 32; ++i) {
                // Goes through uint16_t so that a unit above 0x7FFF keeps its value. The name ends
                // at a zero or after 32 units.
                const char16_t ch = char16_t(uint16_t(r.i16(40 + 2 * i)));
                if (!ch)
                    break;
                face.push_back(ch);
            }
            // A Chinese character takes two bytes in GBK, so 32 units can need more than the
            // LF_FACESIZE bytes of lfFaceName.
            vplat::gbkCopyCut(vplat::spool::utf16ToGbk(face), lf.lfFaceName, LF_FACESIZE);
            return true;
        }
        case U_EMR_CREATECOLORSPACE:
        case U_EMR_CREATECOLORSPACEW:
            // Selecting an object of this kind changes nothing, as it is no pen, brush or font.
            o.kind = Object::Other;
            return true;
        default:
            return false;
    }
}

bool Player::playClip(uint32_t type, const Rec& r) {
    switch (type) {
        case U_EMR_INTERSECTCLIPRECT:
        case U_EMR_EXCLUDECLIPRECT: {
            const RECT b = boxToTarget(r.rect(8));
            if (type == U_EMR_INTERSECTCLIPRECT)
                IntersectClipRect(m_hdc, b.left, b.top, b.right, b.bottom);
            else
                ExcludeClipRect(m_hdc, b.left, b.top, b.right, b.bottom);
            return true;
        }
        case U_EMR_EXTSELECTCLIPRGN: {
            const uint32_t size = r.u32(8), mode = r.u32(12);
            // The combine modes run from RGN_AND (1) to RGN_COPY (5).
            if (mode < RGN_AND || mode > RGN_COPY)
                return false;
            if (size == 0) {
                // RGN_COPY without a region: the clip the context came with.
                if (mode == RGN_COPY)
                    SelectClipRgn(m_hdc, m_baseClip);
                return true;
            }
            HRGN rgn = regionOf(r, 16, size);
            if (!rgn)
                return false;
            ExtSelectClipRgn(m_hdc, rgn, int(mode));
            // The context works on a copy of the region, so this one is still ours to delete.
            DeleteObject(rgn);
            return true;
        }
        case U_EMR_OFFSETCLIPRGN: {
            // The offset is a distance, so the mapped origin is subtracted to cancel the shifts.
            // With scale 0.5 and shift 100, an offset of 20 maps to 110, less 100 leaves 10.
            const Affine::Pt o = mapPoint(r.i32(8), r.i32(12)), z = mapPoint(0, 0);
            OffsetClipRgn(m_hdc, int(std::lround(o.x - z.x)), int(std::lround(o.y - z.y)));
            return true;
        }
        case U_EMR_SETMETARGN:
            return true;
        default:
            return false;
    }
}

bool Player::play(uint32_t type, const Rec& r) {
    const bool ok = playState(type, r) || playPalette(type, r) || playObject(type, r) ||
                    playClip(type, r) || playDraw(type, r) || playImage(type, r) ||
                    playText(type, r);
    // A record read past its end counts as refused even when a handler accepted it; what it has
    // already drawn stays.
    return ok && !r.bad();
}

}  // namespace emfplay

BOOL PlayEnhMetaFile(HDC hdc, const EnhMetaFile* emf, const RECT* rect, EmfPlayStats* stats) {
    if (!hdc || !emf || !rect || GetDeviceCaps(hdc, BITSPIXEL) == 0)
        return FALSE;
    EmfPlayStats counts;
    {
        // The inner block ends the player, and so puts the context's state back, before the
        // function returns.
        emfplay::Player player(hdc, *emf, *rect);
        // What enumerate returns is added to the skipped records below. Single refused records do
        // not fail the call: it returns TRUE, and the caller learns of them only through stats.
        const int refused =
            emf->enumerate([&](uint32_t type, const uint8_t* record, uint32_t size) {
                if (player.play(type, emfplay::Rec(record, size)))
                    ++counts.played;
                else
                    ++counts.skipped;
                return true;
            });
        counts.skipped += refused;
    }
    if (stats)
        *stats = counts;
    return TRUE;
}
