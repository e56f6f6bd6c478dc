// Pictures and gradients painted through a parallelogram of the target:
// parallelogram blits, mirrored or turned pictures, gradient fills.
#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiRegion.h"
#include "printer/convert/EmfPlayerCore.h"
#include "printer/convert/PageRender.h"

namespace emfplay {

namespace {

// Source pictures decoded for sampling are kept within a page's pixels.
constexpr int64_t kMaxSamplePixels = kMaxPagePixels;

// The 32-bit DIB words hold red in bits 16 to 23 and blue lowest, while a COLORREF holds them the
// other way round: 0x00FF8000 has red 255, green 128 and blue 0, and becomes 0x000080FF.
COLORREF wordColour(uint32_t w) {
    return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
}

}  // namespace

// Works backwards from the target: each pixel inside the clip and the shape's bounding box is
// turned into (s, t), and colourAt gives its colour. corner[0] is the origin, corner[1] ends the
// first edge and corner[2] the second; a parallelogram's fourth corner follows from these.
void Player::paintAffine(const Affine::Pt corner[3], bool triangle, const ColourAt& colourAt) {
    const double ax = corner[1].x - corner[0].x, ay = corner[1].y - corner[0].y;
    const double bx = corner[2].x - corner[0].x, by = corner[2].y - corner[0].y;
    // The determinant divides s and t below, so corners on one line, or not finite, draw nothing.
    // A mirrored shape gives a negative value, whose sign cancels in the division.
    const double det = ax * by - ay * bx;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9)
        return;
    double x0 = corner[0].x, x1 = x0, y0 = corner[0].y, y1 = y0;
    const Affine::Pt fourth{corner[1].x + bx, corner[1].y + by};
    // A triangle repeats corner[0] here, so that its box is not widened to a corner it does not
    // have.
    for (const Affine::Pt& p : {corner[1], corner[2], triangle ? corner[0] : fourth}) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    RECT clip{};
    if (GetClipBox(m_hdc, &clip) <= 0)
        return;
    // Rounding goes outwards so that partly covered pixels are still tested: edges at 2.3 and 5.1
    // give columns 2 to 5.
    const int left = std::max<int>(clip.left, int(std::floor(std::max(x0, -1e9))));
    const int right = std::min<int>(clip.right, int(std::ceil(std::min(x1, 1e9))));
    const int top = std::max<int>(clip.top, int(std::floor(std::max(y0, -1e9))));
    const int bottom = std::min<int>(clip.bottom, int(std::ceil(std::min(y1, 1e9))));
    if (left >= right || top >= bottom)
        return;
    // The spare bytes are for the padding of DIB rows to four bytes: a run of 5 pixels has 15
    // bytes but is read as 16, and it may end at the row's last pixel.
    std::vector<uint8_t> row(size_t(right - left) * 3 + 4);
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, 0, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Each run of covered pixels of a row goes out as a picture one row high.
    auto flush = [&](int y, int from, int to) {
        // Uncovered pixels next to each other leave empty runs between them.
        if (from >= to)
            return;
        bmi.bmiHeader.biWidth = to - from;
        SetDIBitsToDevice(m_hdc, from, y, DWORD(to - from), 1, 0, 0, 0, 1,
                          row.data() + size_t(from - left) * 3, &bmi, DIB_RGB_COLORS);
    };
    for (int y = top; y < bottom; ++y) {
        int runStart = left;
        for (int x = left; x < right; ++x) {
            // The pixel's centre in the corners' frame: s along the first
            // edge, t along the second.
            const double qx = x + 0.5 - corner[0].x, qy = y + 0.5 - corner[0].y;
            // Cramer's rule. With corners (0,0), (4,0) and (0,2), det is 8; pixel (1,0) has its
            // centre at (1.5, 0.5), which gives s = 3 / 8 = 0.375 and t = 2 / 8 = 0.25.
            const double s = (qx * by - qy * bx) / det, t = (ax * qy - ay * qx) / det;
            // A parallelogram leaves out its far edges, so that pictures laid side by side do not
            // both paint a pixel centred on the shared edge.
            const bool inside = s >= 0 && t >= 0 && (triangle ? s + t <= 1 : s < 1 && t < 1);
            const std::optional<COLORREF> c = inside ? colourAt(s, t) : std::nullopt;
            // A pixel outside the shape and one that colourAt declines both end the run; the next
            // run can start only after it.
            if (!c) {
                flush(y, runStart, x);
                runStart = x + 1;
                continue;
            }
            // The run's bytes start at its first pixel, so a picture of it
            // is read from there.
            uint8_t* o = row.data() + size_t(x - left) * 3;
            // 24-bit DIB pixels are stored blue first.
            o[0] = GetBValue(*c), o[1] = GetGValue(*c), o[2] = GetRValue(*c);
        }
        flush(y, runStart, right);
    }
}

// Lets GDI convert the picture, whatever its depth or colour table, by drawing src unscaled into a
// memory bitmap and reading that back as w * h words without row padding. The words are to be used
// only when it returns true.
bool Player::sampleDib(const Rec& r, const DibRef& dib, RECT src, std::vector<uint32_t>* words) {
    std::vector<uint8_t> copy;
    const BITMAPINFO* bmi = nullptr;
    const uint8_t* bits = nullptr;
    if (!usableDib(r, dib, 0, &copy, &bmi, &bits))
        return false;
    const int w = src.right - src.left, h = src.bottom - src.top;
    // The product is taken in 64 bits, since 70000 by 70000 would overflow an int.
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxSamplePixels)
        return false;
    // The picture's rows top-down: src counts from its top.
    const int rows = std::abs(bmi->bmiHeader.biHeight);
    // A bottom-up DIB's source y counts from its lowest row: with 100 rows and src from 10 to 30,
    // ySrc is 70.
    const int ySrc = bmi->bmiHeader.biHeight > 0 ? coordSum(rows, -int64_t(src.bottom)) : src.top;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = mem ? CreateBitmap(w, h, 1, 24, nullptr) : nullptr;
    if (!bm) {
        if (mem)
            DeleteDC(mem);
        return false;
    }
    HGDIOBJ old = SelectObject(mem, bm);
    StretchDIBits(mem, 0, 0, w, h, src.left, ySrc, w, h, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    // GetDIBits needs a bitmap that is not selected into a context.
    SelectObject(mem, old);
    words->assign(size_t(w) * size_t(h), 0xFFFFFF);
    BITMAPINFO out{};
    // The negative height asks for top-down rows, so that word 0 is the top left pixel of src.
    out.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const bool ok = GetDIBits(mem, bm, 0, UINT(h), words->data(), &out, DIB_RGB_COLORS) == h;
    DeleteObject(bm);
    DeleteDC(mem);
    return ok;
}

// The top left of src lands on corner[0], its top right on corner[1] and its bottom left on
// corner[2]. src counts from the picture's top.
bool Player::drawDibAffine(const Affine::Pt corner[3], RECT src, const Rec& r, const DibRef& dib,
                           const DibRef* mask, POINT maskAt) {
    std::vector<uint32_t> words, maskWords;
    if (!sampleDib(r, dib, src, &words))
        return false;
    const int w = src.right - src.left, h = src.bottom - src.top;
    // The mask's rectangle has the size of src, so one index serves both word arrays. A mask that
    // cannot be sampled counts as none, and the whole picture is painted.
    const bool masked = mask && sampleDib(r, *mask,
                                          RECT{coordSum(maskAt.x, 0), coordSum(maskAt.y, 0),
                                               coordSum(maskAt.x, w), coordSum(maskAt.y, h)},
                                          &maskWords);
    paintAffine(corner, false, [&](double s, double t) -> std::optional<COLORREF> {
        // Takes the nearest source pixel without blending: s = 0.37 over 10 columns picks column
        // 3.
        const int u = std::min(w - 1, int(s * w)), v = std::min(h - 1, int(t * h));
        const size_t at = size_t(v) * size_t(w) + size_t(u);
        // The mask's black leaves the target as it is.
        if (masked && (maskWords[at] & 0xFFFFFF) == 0)
            return std::nullopt;
        return wordColour(words[at]);
    });
    return true;
}

bool Player::playPlgBlt(const Rec& r) {
    // The corners stay fractional after mapping, so that turned shapes are not first rounded to
    // whole pixels.
    const Affine::Pt corner[3] = {mapPoint(r.i32(24), r.i32(28)), mapPoint(r.i32(32), r.i32(36)),
                                  mapPoint(r.i32(40), r.i32(44))};
    const POINT s = r.point(48), cs = r.point(56);
    // The record stores the usage ahead of the offsets and sizes, while DibRef takes it last.
    const DibRef dib{r.u32(96), r.u32(100), r.u32(104), r.u32(108), r.u32(92)};
    const DibRef mask{r.u32(124), r.u32(128), r.u32(132), r.u32(136), r.u32(120)};
    // A picture with an empty or negative source extent counts as played, with nothing drawn.
    if (dib.cbBmi == 0 || cs.x <= 0 || cs.y <= 0)
        return dib.cbBmi != 0 || r.u32(8) <= r.u32(16);
    return drawDibAffine(
        corner, RECT{coordSum(s.x, 0), coordSum(s.y, 0), coordSum(s.x, cs.x), coordSum(s.y, cs.y)},
        r, dib, mask.cbBmi ? &mask : nullptr, r.point(112));
}

bool Player::playGradient(const Rec& r) {
    const uint32_t nVer = r.u32(24), nObj = r.u32(28), mode = r.u32(32);
    const bool triangles = mode == U_GRADIENT_FILL_TRIANGLE;
    // Both arrays are checked against the record before anything is read: 16 bytes a vertex, then
    // 12 bytes a triangle or 8 a rectangle.
    if (mode > U_GRADIENT_FILL_TRIANGLE || !r.holds(36, nVer, 16) ||
        !r.holds(36 + size_t(nVer) * 16, nObj, triangles ? 12 : 8))
        return false;
    struct Vertex {
        Affine::Pt at;
        double c[3];
    };
    std::vector<Vertex> v;
    for (uint32_t i = 0; i < nVer; ++i) {
        const size_t at = 36 + size_t(i) * 16;
        // The cast undoes the sign of the 16-bit read: 0xFF00 arrives as -256, becomes 65280 and
        // gives 255.
        auto channel = [&](size_t k) { return double(uint16_t(r.i16(at + 8 + 2 * k))) / 256.0; };
        v.push_back(Vertex{{double(r.i32(at)), double(r.i32(at + 4))},
                           {channel(0), channel(1), channel(2)}});
    }
    auto colourOf = [](const double c[3]) {
        // The clamp comes before the narrowing to a byte, which would otherwise be undefined for a
        // mix outside the range.
        auto b = [](double x) { return BYTE(std::clamp(x, 0.0, 255.0)); };
        return RGB(b(c[0]), b(c[1]), b(c[2]));
    };
    const size_t objAt = 36 + size_t(nVer) * 16;
    for (uint32_t k = 0; k < nObj; ++k) {
        const size_t at = objAt + size_t(k) * (triangles ? 12 : 8);
        // A rectangle has two indexes; i2 stays 0 so that one check and one set of references
        // serve both kinds.
        const uint32_t i0 = r.u32(at), i1 = r.u32(at + 4), i2 = triangles ? r.u32(at + 8) : 0;
        // A bad index ends the record as failed, but the shapes before it are already painted.
        if (i0 >= nVer || i1 >= nVer || i2 >= nVer)
            return false;
        const Vertex &a = v[i0], &b = v[i1], &c = v[i2];
        if (triangles) {
            const Affine::Pt corner[3] = {mapPoint(a.at.x, a.at.y), mapPoint(b.at.x, b.at.y),
                                          mapPoint(c.at.x, c.at.y)};
            // Vertex a weighs 1 - s - t, b weighs s and c weighs t: channels 0, 100 and 200 at s =
            // 0.25, t = 0.5 mix to 125.
            paintAffine(corner, true, [&](double s, double t) -> std::optional<COLORREF> {
                double mix[3];
                for (int n = 0; n < 3; ++n)
                    mix[n] = a.c[n] + s * (b.c[n] - a.c[n]) + t * (c.c[n] - a.c[n]);
                return colourOf(mix);
            });
            continue;
        }
        // A rectangle from a's corner to b's, shaded across (mode 0) or down.
        const Affine::Pt corner[3] = {mapPoint(a.at.x, a.at.y), mapPoint(b.at.x, a.at.y),
                                      mapPoint(a.at.x, b.at.y)};
        const bool across = mode == U_GRADIENT_FILL_RECT_H;
        paintAffine(corner, false, [&](double s, double t) -> std::optional<COLORREF> {
            const double f = across ? s : t;
            double mix[3];
            for (int n = 0; n < 3; ++n) mix[n] = a.c[n] + f * (b.c[n] - a.c[n]);
            return colourOf(mix);
        });
    }
    return true;
}

}  // namespace emfplay
