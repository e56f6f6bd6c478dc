// Pictures and text of a metafile.
#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/spool/Utf16.h"
#include "platform/win32/Gbk.h"
#include "printer/convert/EmfPlayerCore.h"

namespace emfplay {

namespace {

// Options of the text records.
constexpr UINT kEtoOpaque = 0x2;
constexpr UINT kEtoClipped = 0x4;
constexpr UINT kEtoNoRect = 0x100;
constexpr UINT kEtoSmallChars = 0x200;

}  // namespace

// The bits of a DIB the drawing layer takes (1, 4, 8 or 24 bits, no
// compression), checked against the record; a 32-bit one is turned into
// 24 bits in copy, and a colour table of palette indexes into colours.
bool Player::usableDib(const Rec& r, const DibRef& dib, int scans, std::vector<uint8_t>* copy,
                       const BITMAPINFO** bmi, const uint8_t** bits) const {
    const uint32_t offBmi = dib.offBmi, cbBmi = dib.cbBmi, offBits = dib.offBits,
                   cbBits = dib.cbBits;
    if (cbBmi < 40 || !r.holds(offBmi, cbBmi, 1) || !r.holds(offBits, cbBits, 1) ||
        dib.usage > DIB_PAL_COLORS)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, r.at(offBmi), 40);
    const int depth = h.biBitCount;
    const int64_t rows = scans > 0 ? scans : std::llabs(int64_t(h.biHeight));
    if (h.biSize < 40 || h.biSize > cbBmi || h.biWidth <= 0 || h.biWidth > 65536 || rows <= 0 ||
        h.biCompression != BI_RGB ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32))
        return false;
    const size_t colours = depth <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << depth) : 0;
    const size_t entryBytes = dib.usage == DIB_PAL_COLORS ? 2 : 4;
    if (colours > (1u << std::min(depth, 8)) || h.biSize + colours * entryBytes > cbBmi)
        return false;
    const uint64_t stride = ((uint64_t(h.biWidth) * depth + 31) / 32) * 4;
    if (stride * uint64_t(rows) > cbBits)
        return false;
    *bits = r.at(offBits);
    if (depth != 32) {
        // The header and colour table copied, so that they are read aligned;
        // only what the record holds is read, a table of indexes being half
        // the size of the colours it becomes.
        copy->assign(r.at(offBmi), r.at(offBmi) + h.biSize + colours * entryBytes);
        copy->resize(h.biSize + colours * 4);
        if (dib.usage == DIB_PAL_COLORS) {
            const std::vector<COLORREF>& palette = selectedPalette();
            for (size_t i = 0; i < colours; ++i) {
                uint16_t index;
                std::memcpy(&index, r.at(offBmi + h.biSize + i * 2), 2);
                const COLORREF c = palette[index < palette.size() ? index : 0];
                const RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
                std::memcpy(copy->data() + h.biSize + i * 4, &q, 4);
            }
        }
        *bmi = reinterpret_cast<const BITMAPINFO*>(copy->data());
        return true;
    }
    // 32 bits a pixel: the same rows at 24.
    const size_t out = ((size_t(h.biWidth) * 24 + 31) / 32) * 4;
    copy->assign(40 + out * size_t(rows), 0);
    BITMAPINFOHEADER n = h;
    n.biSize = 40;
    n.biBitCount = 24;
    n.biClrUsed = 0;
    std::memcpy(copy->data(), &n, 40);
    for (int64_t y = 0; y < rows; ++y)
        for (int x = 0; x < h.biWidth; ++x)
            std::memcpy(copy->data() + 40 + size_t(y) * out + size_t(x) * 3,
                        *bits + size_t(y) * stride + size_t(x) * 4, 3);
    *bmi = reinterpret_cast<const BITMAPINFO*>(copy->data());
    *bits = copy->data() + 40;
    return true;
}

// A picture whose place on the target is mirrored or turned: painted
// through the parallelogram its destination maps to. ySrcTop counts from the
// picture's top; a negative source extent mirrors it too.
bool Player::drawTurnedDib(const RECT& dest, int xSrc, int ySrcTop, int cxSrc, int cySrc,
                           const Rec& r, const DibRef& dib) {
    const double x0 = cxSrc < 0 ? dest.right : dest.left, x1 = cxSrc < 0 ? dest.left : dest.right;
    const double y0 = cySrc < 0 ? dest.bottom : dest.top, y1 = cySrc < 0 ? dest.top : dest.bottom;
    const Affine::Pt corner[3] = {mapPoint(x0, y0), mapPoint(x1, y0), mapPoint(x0, y1)};
    const LONG left = coordSum(std::min<int64_t>(xSrc, int64_t(xSrc) + cxSrc), 0),
               top = coordSum(std::min<int64_t>(ySrcTop, int64_t(ySrcTop) + cySrc), 0);
    const RECT src{left, top, coordSum(left, std::abs(int64_t(cxSrc))),
                   coordSum(top, std::abs(int64_t(cySrc)))};
    return drawDibAffine(corner, src, r, dib, nullptr, POINT{0, 0});
}

bool Player::drawDib(const RECT& dest, int xSrc, int ySrc, int cxSrc, int cySrc, const Rec& r,
                     const DibRef& dib, DWORD rop, int startScan, int scans) {
    std::vector<uint8_t> copy;
    const BITMAPINFO* bmi = nullptr;
    const uint8_t* bits = nullptr;
    if (!usableDib(r, dib, scans, &copy, &bmi, &bits))
        return false;
    if (cxSrc == 0 || cySrc == 0)
        return true;
    if (scans == 0 && rop == SRCCOPY) {
        const Affine::Pt a = mapPoint(dest.left, dest.top), b = mapPoint(dest.right, dest.bottom);
        const double scale = lengthScale();
        const bool turned =
            std::fabs(m_toTarget.b) > 1e-6 * scale || std::fabs(m_toTarget.c) > 1e-6 * scale;
        if (turned || (b.x < a.x) != (cxSrc < 0) || (b.y < a.y) != (cySrc < 0)) {
            const int rows = std::abs(bmi->bmiHeader.biHeight);
            const int top = bmi->bmiHeader.biHeight > 0
                                ? coordSum(rows, -int64_t(ySrc), -int64_t(cySrc))
                                : ySrc;
            return drawTurnedDib(dest, xSrc, top, cxSrc, cySrc, r, dib);
        }
    }
    // A band of scans rows: described as a picture of those rows alone.
    std::vector<uint8_t> band;
    if (scans > 0) {
        band.assign(reinterpret_cast<const uint8_t*>(bmi),
                    reinterpret_cast<const uint8_t*>(bmi) +
                        std::min<size_t>(copy.size(), bmi->bmiHeader.biSize + 256 * 4));
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(band.data());
        const bool bottomUp = h->biHeight > 0;
        h->biHeight = bottomUp ? scans : -scans;
        if (bottomUp)
            ySrc -= startScan;
        bmi = reinterpret_cast<const BITMAPINFO*>(band.data());
    }
    const RECT t = boxToTarget(dest);
    const int w = t.right - t.left, h = t.bottom - t.top;
    if (w <= 0 || h <= 0 || cxSrc <= 0 || cySrc <= 0)
        return true;
    if (rop == SRCCOPY) {
        StretchDIBits(m_hdc, t.left, t.top, w, h, xSrc, ySrc, cxSrc, cySrc, bits, bmi,
                      DIB_RGB_COLORS, SRCCOPY);
        return true;
    }
    // Other raster operations go through a copy of the picture at its size.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(w, h, 1, 24, nullptr);
    if (!mem || !bm) {
        if (mem)
            DeleteDC(mem);
        return false;
    }
    HGDIOBJ old = SelectObject(mem, bm);
    StretchDIBits(mem, 0, 0, w, h, xSrc, ySrc, cxSrc, cySrc, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    HBRUSH brush = makeBrush(m_s.brush);
    HGDIOBJ oldBrush = SelectObject(m_hdc, brush);
    BitBlt(m_hdc, t.left, t.top, w, h, mem, 0, 0, rop);
    SelectObject(m_hdc, oldBrush);
    DeleteObject(brush);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    return true;
}

bool Player::playImage(uint32_t type, const Rec& r) {
    switch (type) {
        case U_EMR_BITBLT:
        case U_EMR_STRETCHBLT:
        case U_EMR_MASKBLT:
        case U_EMR_ALPHABLEND:
        case U_EMR_TRANSPARENTBLT: {
            const POINT d = r.point(24), cd = r.point(32);
            const RECT dest{d.x, d.y, coordSum(d.x, cd.x), coordSum(d.y, cd.y)};
            DWORD rop = r.u32(40);
            if (type == U_EMR_ALPHABLEND || type == U_EMR_TRANSPARENTBLT)
                rop = SRCCOPY;
            const uint32_t cbBmi = r.u32(88);
            if (cbBmi == 0) {
                // No source: the brush by the operation.
                const RECT t = boxToTarget(dest);
                HBRUSH brush = makeBrush(m_s.brush);
                HGDIOBJ old = SelectObject(m_hdc, brush);
                PatBlt(m_hdc, t.left, t.top, t.right - t.left, t.bottom - t.top, rop);
                SelectObject(m_hdc, old);
                DeleteObject(brush);
                return true;
            }
            const POINT s = r.point(44);
            const POINT cs = type == U_EMR_BITBLT || type == U_EMR_MASKBLT ? cd : r.point(100);
            // The source's y counts from the top here; the DIB calls count
            // it from the bottom of a bottom-up picture.
            BITMAPINFOHEADER h{};
            if (r.holds(r.u32(84), 40, 1))
                std::memcpy(&h, r.at(r.u32(84)), 40);
            const int ySrc =
                h.biHeight > 0 ? coordSum(h.biHeight, -int64_t(s.y), -int64_t(cs.y)) : s.y;
            return drawDib(dest, s.x, ySrc, cs.x, cs.y, r,
                           DibRef{r.u32(84), cbBmi, r.u32(92), r.u32(96), r.u32(80)}, rop, 0, 0);
        }
        case U_EMR_STRETCHDIBITS: {
            const POINT d = r.point(24);
            const RECT dest{d.x, d.y, coordSum(d.x, r.i32(72)), coordSum(d.y, r.i32(76))};
            return drawDib(dest, r.i32(32), r.i32(36), r.i32(40), r.i32(44), r,
                           DibRef{r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.u32(64)}, r.u32(68),
                           0, 0);
        }
        case U_EMR_SETDIBITSTODEVICE: {
            const POINT d = r.point(24);
            const int cx = r.i32(40), cy = r.i32(44);
            const RECT dest{d.x, d.y, coordSum(d.x, cx), coordSum(d.y, cy)};
            const int scans = std::max(1, r.i32(72));
            return drawDib(dest, r.i32(32), r.i32(36), cx, cy, r,
                           DibRef{r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.u32(64)}, SRCCOPY,
                           r.i32(68), scans);
        }
        case U_EMR_PLGBLT:
            return playPlgBlt(r);
        case U_EMR_GRADIENTFILL:
            return playGradient(r);
        default:
            return false;
    }
}

Player::FontEntry& Player::fontFor(const LOGFONTA& lf) {
    // Runs of text records mostly share their font.
    if (m_lastFont && std::memcmp(&m_lastFontKey, &lf, sizeof lf) == 0)
        return *m_lastFont;
    const std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.emplace(key, FontEntry{CreateFontIndirectA(&lf), false, {}}).first;
    m_lastFontKey = lf;
    m_lastFont = &it->second;
    return it->second;
}

// Gives the target the font, colours and background mode of a text record;
// the font stays selected until the target's state is restored.
void Player::giveTargetText(const TargetText& t) {
    TargetText& now = m_targetText;
    if (!now.known || now.font != t.font)
        SelectObject(m_hdc, t.font);
    if (!now.known || now.text != t.text)
        SetTextColor(m_hdc, t.text);
    if (!now.known || now.bk != t.bk)
        SetBkColor(m_hdc, t.bk);
    if (!now.known || now.bkMode != t.bkMode)
        SetBkMode(m_hdc, t.bkMode);
    now = t;
}

// The selected font's metrics, asked for once per font.
const TEXTMETRICA& Player::metricsOf(FontEntry& font) {
    if (!font.measured) {
        font.metrics = TEXTMETRICA{};
        GetTextMetricsA(m_hdc, &font.metrics);
        font.measured = true;
    }
    return font.metrics;
}

namespace {

// The escapement in tenths of a degree, counter-clockwise, for a turn in
// radians.
LONG tenthsOf(double radians) {
    const LONG t = LONG(std::lround(radians * 1800 / std::numbers::pi)) % 3600;
    return t < 0 ? t + 3600 : t;
}

}  // namespace

// The baseline of one logical unit along x on the target (ax, ay), for the
// escapement: its angle is the escapement (counter-clockwise on the page)
// plus the world's turn; a mirrored axis alone turns nothing. Worked out
// again only when the unit or the escapement changes.
const Player::Baseline& Player::baselineOf(double ax, double ay, LONG escapementTenths) {
    Baseline& b = m_baseline;
    if (b.known && b.ax == ax && b.ay == ay && b.escapementTenths == escapementTenths)
        return b;
    b.known = true;
    b.ax = ax, b.ay = ay, b.escapementTenths = escapementTenths;
    b.unit = std::hypot(ax, ay);
    const double worldTurn = std::fabs(ay) > 1e-6 * b.unit ? std::atan2(-ay, ax) : 0.0;
    const double escapement = escapementTenths * std::numbers::pi / 1800;
    const double angle = escapement + worldTurn;
    b.tenths = tenthsOf(angle);
    b.dirX = std::cos(angle), b.dirY = -std::sin(angle);
    // The advance of one logical unit: the x axis turned by the escapement.
    b.advX = ax * std::cos(escapement) + ay * std::sin(escapement);
    b.advY = -ax * std::sin(escapement) + ay * std::cos(escapement);
    return b;
}

// Draws the characters (GBK each) from the reference point: by the advances
// when there are any, else as one run; aligned by the text alignment, along
// a baseline turned by the escapement and by a turning world transform.
void Player::drawText(POINT ref, const std::string& all, const std::vector<std::string>& chars,
                      const std::vector<int32_t>& dx, UINT options, const RECT* clip) {
    LOGFONTA lf = m_s.font.lf;
    const double sy = m_toTarget.scaleY(), sx = m_toTarget.scaleX();
    lf.lfHeight =
        lf.lfHeight == 0 ? LONG(std::lround(-12 * sy)) : LONG(std::lround(lf.lfHeight * sy));
    if (lf.lfHeight == 0)
        lf.lfHeight = -1;
    lf.lfWidth = LONG(std::lround(lf.lfWidth * sx));
    lf.lfQuality = NONANTIALIASED_QUALITY;
    const Affine::Pt o = mapPoint(0, 0), u = mapPoint(1, 0);
    const Baseline& line = baselineOf(u.x - o.x, u.y - o.y, lf.lfEscapement);
    const double unit = line.unit, dirX = line.dirX, dirY = line.dirY, advX = line.advX,
                 advY = line.advY;
    lf.lfEscapement = lf.lfOrientation = line.tenths;
    const double downX = -dirY, downY = dirX;
    FontEntry& font = fontFor(lf);
    giveTargetText(TargetText{true, font.font, resolve(m_s.textColor), resolve(m_s.bkColor),
                              m_s.bkMode == TRANSPARENT ? TRANSPARENT : OPAQUE});
    const bool updateCp = m_s.textAlign & TA_UPDATECP;
    const POINT start =
        toTarget(updateCp ? m_s.current.x : ref.x, updateCp ? m_s.current.y : ref.y);
    if (clip && (options & kEtoOpaque)) {
        const RECT b = boxToTarget(*clip);
        HBRUSH bk = CreateSolidBrush(resolve(m_s.bkColor));
        FillRect(m_hdc, &b, bk);
        DeleteObject(bk);
    }
    const bool clipped = clip && (options & kEtoClipped);
    if (clipped) {
        SaveDC(m_hdc);
        const RECT b = boxToTarget(*clip);
        IntersectClipRect(m_hdc, b.left, b.top, b.right, b.bottom);
    }
    // Advances in logical units along the baseline.
    std::vector<double>& at = m_textAdvances;
    at.assign(chars.size() + 1, 0);
    const bool byAdvance = dx.size() >= chars.size() && !chars.empty();
    for (size_t i = 0; i < chars.size(); ++i) at[i + 1] = at[i] + (byAdvance ? dx[i] : 0);
    const UINT h = m_s.textAlign & 6, v = m_s.textAlign & 24;
    // The run's own width is measured only when the alignment or the
    // current position needs it.
    double width = at.back() * unit;
    if (!byAdvance && (h != TA_LEFT || updateCp)) {
        SIZE ext{0, 0};
        GetTextExtentPoint32A(m_hdc, all.data(), int(all.size()), &ext);
        width = ext.cx;
    }
    double x0 = start.x, y0 = start.y;
    const double along = h == TA_CENTER ? width / 2 : h == TA_RIGHT ? width : 0;
    x0 -= along * dirX, y0 -= along * dirY;
    if (v == TA_BASELINE || v == TA_BOTTOM) {
        const TEXTMETRICA& tm = metricsOf(font);
        const double down = v == TA_BASELINE ? tm.tmAscent : tm.tmHeight;
        x0 -= down * downX, y0 -= down * downY;
    }
    if (byAdvance) {
        for (size_t i = 0; i < chars.size(); ++i)
            TextOutA(m_hdc, int(std::lround(x0 + at[i] * advX)),
                     int(std::lround(y0 + at[i] * advY)), chars[i].data(), int(chars[i].size()));
    } else {
        TextOutA(m_hdc, int(std::lround(x0)), int(std::lround(y0)), all.data(), int(all.size()));
    }
    if (clipped) {
        RestoreDC(m_hdc, -1);
        m_targetText.known = false;
    }
    if (updateCp) {
        const double step = byAdvance ? at.back() : (unit != 0 ? width / unit : 0);
        m_s.current.x += LONG(std::lround(step));
    }
}

bool Player::playText(uint32_t type, const Rec& r) {
    if (type != U_EMR_EXTTEXTOUTW && type != U_EMR_EXTTEXTOUTA && type != U_EMR_SMALLTEXTOUT)
        return false;
    POINT ref;
    uint32_t n = 0, options = 0, offString = 0, offDx = 0;
    bool wide = type == U_EMR_EXTTEXTOUTW;
    RECT rcl{};
    bool hasRect = false;
    if (type == U_EMR_SMALLTEXTOUT) {
        ref = r.point(8);
        n = r.u32(16);
        options = r.u32(20);
        hasRect = !(options & kEtoNoRect);
        if (hasRect)
            rcl = r.rect(36);
        offString = hasRect ? 52 : 36;
        wide = !(options & kEtoSmallChars);
    } else {
        ref = r.point(36);
        n = r.u32(44);
        offString = r.u32(48);
        options = r.u32(52);
        rcl = r.rect(56);
        hasRect = rcl.right > rcl.left && rcl.bottom > rcl.top;
        offDx = r.u32(72);
    }
    if (n == 0)
        return true;
    if (!r.holds(offString, n, wide ? 2 : 1))
        return false;
    std::vector<std::string>& chars = m_textChars;
    chars.clear();
    std::string all;
    for (uint32_t i = 0; i < n; ++i) {
        std::string c;
        if (wide) {
            const char16_t ch = char16_t(uint16_t(r.i16(offString + 2 * size_t(i))));
            // Printable ASCII is the same byte in GBK.
            c = ch >= 0x20 && ch < 0x7F ? std::string(1, char(ch))
                                        : vplat::spool::utf16ToGbk(std::u16string(1, ch));
        } else {
            c = std::string(1, char(*r.at(offString + i)));
            // A double-byte character keeps its two bytes together.
            if (vplat::isGbkLeadByte(static_cast<unsigned char>(c[0])) && i + 1 < n)
                c.push_back(char(*r.at(offString + ++i)));
        }
        chars.push_back(c);
        all += c;
    }
    std::vector<int32_t>& dx = m_textDx;
    dx.clear();
    if (offDx && r.holds(offDx, n, 4))
        for (uint32_t i = 0; i < n; ++i) dx.push_back(r.i32(offDx + 4 * size_t(i)));
    // Characters merged from two bytes have their advances summed.
    if (!wide && dx.size() == n && chars.size() < n) {
        std::vector<int32_t> merged;
        size_t k = 0;
        for (const std::string& c : chars) {
            int32_t sum = 0;
            for (size_t j = 0; j < c.size(); ++j) sum += dx[k++];
            merged.push_back(sum);
        }
        dx = merged;
    }
    drawText(ref, all, chars, dx, options, hasRect ? &rcl : nullptr);
    return true;
}

}  // namespace emfplay
