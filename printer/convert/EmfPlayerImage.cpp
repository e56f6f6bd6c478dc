// Pictures and text of a metafile.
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

namespace {

// Options of the text records.
constexpr UINT kEtoOpaque = 0x2;
constexpr UINT kEtoClipped = 0x4;
constexpr UINT kEtoNoRect = 0x100;
constexpr UINT kEtoSmallChars = 0x200;

// The bits of a DIB the drawing layer takes (1, 4, 8 or 24 bits, no
// compression), checked against the record; a 32-bit one is turned into
// 24 bits in out.
bool usableDib(const Rec& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
               int scans, std::vector<uint8_t>* copy, const BITMAPINFO** bmi,
               const uint8_t** bits) {
    if (cbBmi < 40 || !r.holds(offBmi, cbBmi, 1) || !r.holds(offBits, cbBits, 1))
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
    if (colours > (1u << std::min(depth, 8)) || h.biSize + colours * 4 > cbBmi)
        return false;
    const uint64_t stride = ((uint64_t(h.biWidth) * depth + 31) / 32) * 4;
    if (stride * uint64_t(rows) > cbBits)
        return false;
    *bmi = reinterpret_cast<const BITMAPINFO*>(r.at(offBmi));
    *bits = r.at(offBits);
    if (depth != 32)
        return true;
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

}  // namespace

bool Player::drawDib(const RECT& dest, int xSrc, int ySrc, int cxSrc, int cySrc, const Rec& r,
                     uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, DWORD rop,
                     int startScan, int scans) {
    std::vector<uint8_t> copy;
    const BITMAPINFO* bmi = nullptr;
    const uint8_t* bits = nullptr;
    if (!usableDib(r, offBmi, cbBmi, offBits, cbBits, scans, &copy, &bmi, &bits))
        return false;
    // A band of scans rows: described as a picture of those rows alone.
    std::vector<uint8_t> band;
    if (scans > 0) {
        band.assign(reinterpret_cast<const uint8_t*>(bmi),
                    reinterpret_cast<const uint8_t*>(bmi) +
                        std::min<size_t>(cbBmi, bmi->bmiHeader.biSize + 256 * 4));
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
            const RECT dest{d.x, d.y, d.x + cd.x, d.y + cd.y};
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
            const int ySrc = h.biHeight > 0 ? h.biHeight - s.y - cs.y : s.y;
            return drawDib(dest, s.x, ySrc, cs.x, cs.y, r, r.u32(84), cbBmi, r.u32(92), r.u32(96),
                           rop, 0, 0);
        }
        case U_EMR_STRETCHDIBITS: {
            const POINT d = r.point(24);
            const RECT dest{d.x, d.y, d.x + r.i32(72), d.y + r.i32(76)};
            return drawDib(dest, r.i32(32), r.i32(36), r.i32(40), r.i32(44), r, r.u32(48),
                           r.u32(52), r.u32(56), r.u32(60), r.u32(68), 0, 0);
        }
        case U_EMR_SETDIBITSTODEVICE: {
            const POINT d = r.point(24);
            const int cx = r.i32(40), cy = r.i32(44);
            const RECT dest{d.x, d.y, d.x + cx, d.y + cy};
            const int scans = std::max(1, r.i32(72));
            return drawDib(dest, r.i32(32), r.i32(36), cx, cy, r, r.u32(48), r.u32(52), r.u32(56),
                           r.u32(60), SRCCOPY, r.i32(68), scans);
        }
        default:
            return false;
    }
}

HFONT Player::fontFor(const LOGFONTA& lf) {
    const std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    HFONT f = CreateFontIndirectA(&lf);
    m_fonts[key] = f;
    return f;
}

// Draws the characters (GBK each) from the reference point: by the advances
// when there are any, else as one run; aligned by the text alignment.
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
    HGDIOBJ oldFont = SelectObject(m_hdc, fontFor(lf));
    SetTextColor(m_hdc, m_s.textColor);
    SetBkColor(m_hdc, m_s.bkColor);
    SetBkMode(m_hdc, m_s.bkMode == TRANSPARENT ? TRANSPARENT : OPAQUE);
    const bool updateCp = m_s.textAlign & TA_UPDATECP;
    const POINT start =
        toTarget(updateCp ? m_s.current.x : ref.x, updateCp ? m_s.current.y : ref.y);
    if (clip && (options & kEtoOpaque)) {
        const RECT b = boxToTarget(*clip);
        HBRUSH bk = CreateSolidBrush(m_s.bkColor);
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
    std::vector<double> at(chars.size() + 1, 0);
    const bool byAdvance = dx.size() >= chars.size() && lf.lfEscapement == 0 && !chars.empty();
    for (size_t i = 0; i < chars.size(); ++i) at[i + 1] = at[i] + (byAdvance ? dx[i] : 0);
    SIZE ext{0, 0};
    GetTextExtentPoint32A(m_hdc, all.data(), int(all.size()), &ext);
    const Affine::Pt o = mapPoint(0, 0), u = mapPoint(1, 0);
    const double ux = u.x - o.x, uy = u.y - o.y;
    const double width = byAdvance ? at.back() * std::hypot(ux, uy) : ext.cx;
    TEXTMETRICA tm{};
    GetTextMetricsA(m_hdc, &tm);
    double x0 = start.x, y0 = start.y;
    const UINT h = m_s.textAlign & 6, v = m_s.textAlign & 24;
    if (h == TA_CENTER)
        x0 -= width / 2;
    else if (h == TA_RIGHT)
        x0 -= width;
    if (v == TA_BASELINE)
        y0 -= tm.tmAscent;
    else if (v == TA_BOTTOM)
        y0 -= tm.tmHeight;
    if (byAdvance) {
        for (size_t i = 0; i < chars.size(); ++i)
            TextOutA(m_hdc, int(std::lround(x0 + at[i] * ux)), int(std::lround(y0 + at[i] * uy)),
                     chars[i].data(), int(chars[i].size()));
    } else {
        TextOutA(m_hdc, int(std::lround(x0)), int(std::lround(y0)), all.data(), int(all.size()));
    }
    if (clipped)
        RestoreDC(m_hdc, -1);
    SelectObject(m_hdc, oldFont);
    if (updateCp) {
        const double step = byAdvance ? at.back() : (ux != 0 ? width / ux : 0);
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
    std::vector<std::string> chars;
    std::string all;
    for (uint32_t i = 0; i < n; ++i) {
        std::string c;
        if (wide) {
            const char16_t ch = char16_t(uint16_t(r.i16(offString + 2 * size_t(i))));
            c = vplat::spool::utf16ToGbk(std::u16string(1, ch));
        } else {
            c = std::string(1, char(*r.at(offString + i)));
            // A double-byte character keeps its two bytes together.
            if (vplat::isGbkLeadByte(static_cast<unsigned char>(c[0])) && i + 1 < n)
                c.push_back(char(*r.at(offString + ++i)));
        }
        chars.push_back(c);
        all += c;
    }
    std::vector<int32_t> dx;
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
