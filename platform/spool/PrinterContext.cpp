// The drawing calls of a printer's context recorded as metafile records.
#include "platform/spool/PrinterContext.h"

#include <uemf.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiClip.h"
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/spool/PrinterDc.h"
#include "platform/spool/Utf16.h"
#include "platform/win32/Gbk.h"

namespace vplat::spool {

namespace {

U_RECTL rectl(const RECT& r) {
    return U_RECTL{r.left, r.top, r.right, r.bottom};
}

U_COLORREF colorref(COLORREF c) {
    U_COLORREF u;
    std::memcpy(&u, &c, 4);
    return u;
}

// The box of some points, for the bounds field of a record.
U_RECTL boundsOf(const std::vector<POINT>& pts) {
    if (pts.empty())
        return U_RECTL{0, 0, -1, -1};
    U_RECTL b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const POINT& p : pts) {
        b.left = std::min<int32_t>(b.left, p.x);
        b.top = std::min<int32_t>(b.top, p.y);
        b.right = std::max<int32_t>(b.right, p.x);
        b.bottom = std::max<int32_t>(b.bottom, p.y);
    }
    return b;
}

bool fits16(const std::vector<POINT>& pts) {
    return std::all_of(pts.begin(), pts.end(), [](const POINT& p) {
        return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    });
}

// The stock object number of a stock object, as the metafile names it.
int stockIndex(const gdi::Object& obj) {
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i)
        if (GetStockObject(i) == &obj)
            return i;
    return -1;
}

char* fontRecord(uint32_t handle, const LOGFONTA& lf) {
    std::u16string face =
        gbkToUtf16(std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
    face.resize(U_LF_FACESIZE - 1);
    uint16_t name[U_LF_FACESIZE] = {};
    std::memcpy(name, face.data(), face.size() * 2);
    const U_LOGFONT f =
        logfont_set(lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
                    lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                    lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, name);
    const uint32_t size = U_SIZE_EMREXTCREATEFONTINDIRECTW_LOGFONT;
    auto* rec = static_cast<char*>(std::calloc(1, size));
    const uint32_t head[3] = {U_EMR_EXTCREATEFONTINDIRECTW, size, handle};
    std::memcpy(rec, head, sizeof head);
    std::memcpy(rec + sizeof head, &f, sizeof f);
    return rec;
}

char* patternBrushRecord(uint32_t handle, const gdi::Bitmap& bm) {
    const size_t stride = ((size_t(bm.width) * 24 + 31) / 32) * 4;
    std::vector<char> px(stride * size_t(bm.height), 0);
    cairo_surface_flush(bm.surface);
    for (int y = 0; y < bm.height; ++y) {
        const uint32_t* row = bm.row(bm.height - 1 - y);
        for (int x = 0; x < bm.width; ++x)
            for (int c = 0; c < 3; ++c)
                px[size_t(y) * stride + size_t(x) * 3 + size_t(c)] = char(row[x] >> (8 * c));
    }
    U_BITMAPINFO bmi{};
    bmi.bmiHeader =
        bitmapinfoheader_set(bm.width, bm.height, 1, 24, U_BI_RGB, uint32_t(px.size()), 0, 0, 0, 0);
    return U_EMRCREATEDIBPATTERNBRUSHPT_set(handle, U_DIB_RGB_COLORS, &bmi, uint32_t(px.size()),
                                            px.data());
}

}  // namespace

PageGeometry pageGeometry(short paperSize, short orientation) {
    PageGeometry g;
    if (paperSize == DMPAPER_LETTER) {
        g.pixels = SIZE{2550, 3300};
        g.millimetres = SIZE{216, 279};
    }
    if (orientation == DMORIENT_LANDSCAPE) {
        std::swap(g.pixels.cx, g.pixels.cy);
        std::swap(g.millimetres.cx, g.millimetres.cy);
    }
    return g;
}

PrinterContext::PrinterContext(gdi::Dc& dc, std::string printer, short paper, short orientation,
                               HBITMAP colourBitmap)
    : m_dc(dc),
      m_printer(std::move(printer)),
      m_paper(paper),
      m_orientation(orientation),
      m_geometry(pageGeometry(paper, orientation)),
      m_colourBitmap(colourBitmap) {}

bool PrinterContext::reset(const DEVMODEA* devMode) {
    if (m_page)
        return false;
    short paper = m_paper, orientation = m_orientation;
    if (devMode && (devMode->dmFields & DM_PAPERSIZE))
        paper = devMode->dmPaperSize;
    if (devMode && (devMode->dmFields & DM_ORIENTATION))
        orientation = devMode->dmOrientation;
    m_geometry = pageGeometry(paper, orientation);
    return true;
}

PrinterContext* PrinterContext::of(HDC hdc) {
    return dynamic_cast<PrinterContext*>(gdi::recorderOf(hdc));
}

void PrinterContext::add(char* record) {
    if (m_page)
        m_page->add(record);
    else
        std::free(record);
}

bool PrinterContext::deviceCaps(int index, int* value) {
    switch (index) {
        case HORZRES:
        case PHYSICALWIDTH:
            *value = m_geometry.pixels.cx;
            return true;
        case VERTRES:
        case PHYSICALHEIGHT:
            *value = m_geometry.pixels.cy;
            return true;
        case HORZSIZE:
            *value = m_geometry.millimetres.cx;
            return true;
        case VERTSIZE:
            *value = m_geometry.millimetres.cy;
            return true;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY:
            *value = 0;
            return true;
        case LOGPIXELSX:
        case LOGPIXELSY:
            *value = kPrinterDpi;
            return true;
        default:
            return false;
    }
}

PrinterContext::Selection PrinterContext::current() const {
    return {m_dc.pen, m_dc.brush, m_dc.font};
}

uint32_t PrinterContext::handleOf(gdi::Object& obj) {
    if (const int stock = stockIndex(obj); stock >= 0)
        return U_STOCK_OBJECT | uint32_t(stock);
    if (auto it = m_handles.find(&obj); it != m_handles.end())
        return it->second;
    if (!m_page)
        return 0;
    const uint32_t h = m_page->newHandle();
    m_handles[&obj] = h;
    if (obj.kind == gdi::Kind::Pen) {
        const auto& p = static_cast<const gdi::Pen&>(obj);
        add(U_EMRCREATEPEN_set(
            h, logpen_set(uint32_t(p.style), U_POINT{p.width, 0}, colorref(p.color))));
    } else if (obj.kind == gdi::Kind::Brush) {
        const auto& b = static_cast<const gdi::Brush&>(obj);
        if (b.style == BS_PATTERN && b.pattern)
            add(patternBrushRecord(h, *b.pattern));
        else
            add(U_EMRCREATEBRUSHINDIRECT_set(
                h, logbrush_set(uint32_t(b.style), colorref(b.color), b.hatch)));
    } else {
        add(fontRecord(h, static_cast<const gdi::Font&>(obj).lf));
    }
    return h;
}

void PrinterContext::select(gdi::Object& obj) {
    if (m_page)
        add(U_EMRSELECTOBJECT_set(handleOf(obj)));
}

void PrinterContext::dropUnused() {
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        bool used = false;
        for (gdi::Object* o : current()) used = used || o == it->first;
        for (const Selection& s : m_saved)
            for (gdi::Object* o : s) used = used || o == it->first;
        if (used) {
            ++it;
            continue;
        }
        add(U_EMRDELETEOBJECT_set(it->second));
        if (m_page)
            m_page->freeHandle(it->second);
        it = m_handles.erase(it);
    }
}

void PrinterContext::selected(gdi::Dc&, gdi::Object& obj) {
    select(obj);
    dropUnused();
}

void PrinterContext::setting(unsigned emrType, DWORD value) {
    if (!m_page)
        return;
    switch (emrType) {
        case gdi::kEmrSetTextColor:
            return add(U_EMRSETTEXTCOLOR_set(colorref(value)));
        case gdi::kEmrSetBkColor:
            return add(U_EMRSETBKCOLOR_set(colorref(value)));
        default: {
            // The one-value records: type, size 12, the value.
            const uint32_t rec[3] = {emrType, 12, value};
            m_page->addBytes(rec, sizeof rec);
        }
    }
}

void PrinterContext::shape(unsigned emrType, const RECT& box, SIZE corner) {
    // The box as the program gave it; playing it back draws the same shape.
    const U_RECTL r = rectl(box);
    if (emrType == gdi::kEmrRectangle)
        add(U_EMRRECTANGLE_set(r));
    else if (emrType == gdi::kEmrEllipse)
        add(U_EMRELLIPSE_set(r));
    else
        add(U_EMRROUNDRECT_set(r, U_SIZEL{corner.cx, corner.cy}));
}

void PrinterContext::moveTo(POINT p) {
    add(U_EMRMOVETOEX_set(U_POINTL{p.x, p.y}));
}

void PrinterContext::lineTo(POINT p) {
    add(U_EMRLINETO_set(U_POINTL{p.x, p.y}));
}

void PrinterContext::points(unsigned emrType, const std::vector<POINT>& pts,
                            const std::vector<DWORD>& counts) {
    if (!m_page || pts.empty())
        return;
    const U_RECTL b = boundsOf(pts);
    const auto n = uint32_t(pts.size());
    if (fits16(pts)) {
        std::vector<U_POINT16> p16;
        for (const POINT& p : pts) p16.push_back(point16_set(int16_t(p.x), int16_t(p.y)));
        switch (emrType) {
            case gdi::kEmrPolyBezier:
                return add(U_EMRPOLYBEZIER16_set(b, n, p16.data()));
            case gdi::kEmrPolygon:
                return add(U_EMRPOLYGON16_set(b, n, p16.data()));
            case gdi::kEmrPolyline:
                return add(U_EMRPOLYLINE16_set(b, n, p16.data()));
            case gdi::kEmrPolyBezierTo:
                return add(U_EMRPOLYBEZIERTO16_set(b, n, p16.data()));
            case gdi::kEmrPolylineTo:
                return add(U_EMRPOLYLINETO16_set(b, n, p16.data()));
            default:
                return add(U_EMRPOLYPOLYGON16_set(b, uint32_t(counts.size()), counts.data(), n,
                                                  p16.data()));
        }
    }
    std::vector<U_POINTL> p32;
    for (const POINT& p : pts) p32.push_back(U_POINTL{p.x, p.y});
    switch (emrType) {
        case gdi::kEmrPolyBezier:
            return add(U_EMRPOLYBEZIER_set(b, n, p32.data()));
        case gdi::kEmrPolygon:
            return add(U_EMRPOLYGON_set(b, n, p32.data()));
        case gdi::kEmrPolyline:
            return add(U_EMRPOLYLINE_set(b, n, p32.data()));
        case gdi::kEmrPolyBezierTo:
            return add(U_EMRPOLYBEZIERTO_set(b, n, p32.data()));
        case gdi::kEmrPolylineTo:
            return add(U_EMRPOLYLINETO_set(b, n, p32.data()));
        default:
            return add(
                U_EMRPOLYPOLYGON_set(b, uint32_t(counts.size()), counts.data(), n, p32.data()));
    }
}

void PrinterContext::text(gdi::Dc& dc, int x, int y, const char* gbk, int count) {
    if (!m_page || count <= 0)
        return;
    HDC hdc = reinterpret_cast<HDC>(&dc);
    const std::string s(gbk, size_t(count));
    // One advance a character, from the widths of the growing prefix.
    std::u16string wide;
    std::vector<uint32_t> dx;
    int before = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t n =
            vplat::isGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        const std::u16string w = gbkToUtf16(s.substr(i, n));
        i += n;
        SIZE ext{0, 0};
        GetTextExtentPoint32A(hdc, s.data(), int(i), &ext);
        for (size_t k = 0; k < w.size(); ++k) {
            wide.push_back(w[k]);
            dx.push_back(k == 0 ? uint32_t(std::max(0, int(ext.cx) - before)) : 0u);
        }
        before = ext.cx;
    }
    SIZE all{0, 0};
    GetTextExtentPoint32A(hdc, s.data(), count, &all);
    const U_RECTL bounds{x, y, x + all.cx, y + all.cy};
    char* et = emrtext_set(U_POINTL{x, y}, uint32_t(wide.size()), 2, wide.data(), 0,
                           U_RECTL{0, 0, -1, -1}, dx.data());
    add(U_EMREXTTEXTOUTW_set(bounds, U_GM_COMPATIBLE, 0.0f, 0.0f,
                             reinterpret_cast<PU_EMRTEXT>(et)));
    std::free(et);
}

void PrinterContext::fill(gdi::Dc& dc, const RECT& r, gdi::Brush* brush, DWORD rop) {
    if (!m_page)
        return;
    const bool other = brush && brush != dc.brush;
    if (other)
        select(*brush);
    const U_XFORM identity = xform_set(1, 0, 0, 1, 0, 0);
    add(U_EMRBITBLT_set(U_RECTL{r.left, r.top, r.right - 1, r.bottom - 1}, U_POINTL{r.left, r.top},
                        U_POINTL{r.right - r.left, r.bottom - r.top}, U_POINTL{0, 0}, identity,
                        U_COLORREF{0, 0, 0, 0}, 0, rop, nullptr, 0, nullptr));
    if (other) {
        select(*dc.brush);
        dropUnused();
    }
}

void PrinterContext::picture(const RECT& dest, const RECT& src, const std::vector<BYTE>& dib,
                             DWORD rop) {
    if (!m_page || dib.size() < 40)
        return;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), 40);
    const size_t colours = size_t(h.biClrUsed) * 4;
    const uint32_t bitsSize = uint32_t(dib.size() - 40 - colours);
    // The source's y counts from the bottom row of the bottom-up picture.
    const int32_t ySrc = h.biHeight - src.bottom;
    const U_RECTL bounds{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                         std::max(dest.left, dest.right) - 1, std::max(dest.top, dest.bottom) - 1};
    std::vector<BYTE> copy = dib;
    add(U_EMRSTRETCHDIBITS_set(bounds, U_POINTL{dest.left, dest.top},
                               U_POINTL{dest.right - dest.left, dest.bottom - dest.top},
                               U_POINTL{src.left, ySrc},
                               U_POINTL{src.right - src.left, src.bottom - src.top},
                               U_DIB_RGB_COLORS, rop, reinterpret_cast<PU_BITMAPINFO>(copy.data()),
                               bitsSize, reinterpret_cast<char*>(copy.data() + 40 + colours)));
}

void PrinterContext::saveDc() {
    m_saved.push_back(current());
    add(U_EMRSAVEDC_set());
}

void PrinterContext::restoreDc(int which) {
    const int depth = int(m_saved.size());
    const int n = which < 0 ? depth + 1 + which : which;
    if (n >= 1 && n <= depth)
        m_saved.resize(size_t(n - 1));
    add(U_EMRRESTOREDC_set(which < 0 ? which : which - 1 - depth));
    // The objects the restored state holds must have their handles.
    for (gdi::Object* o : current())
        if (o)
            handleOf(*o);
    dropUnused();
}

void PrinterContext::clipRegion(const std::vector<RECT>* rects, int mode) {
    if (!m_page)
        return;
    if (!rects) {
        const uint32_t rec[4] = {U_EMR_EXTSELECTCLIPRGN, 16, 0, uint32_t(mode)};
        return m_page->addBytes(rec, sizeof rec);
    }
    std::vector<U_RECTL> r;
    for (const RECT& x : *rects) r.push_back(rectl(x));
    const RECT box = gdi::boxOf(*rects);
    PU_RGNDATA data = rgndata_set(rgndataheader_set(uint32_t(r.size()), rectl(box)), r.data());
    add(U_EMREXTSELECTCLIPRGN_set(uint32_t(mode), data));
    std::free(data);
}

void PrinterContext::offsetClip(POINT by) {
    add(U_EMROFFSETCLIPRGN_set(U_POINTL{by.x, by.y}));
}

void PrinterContext::origin(bool viewport, POINT p) {
    add(viewport ? U_EMRSETVIEWPORTORGEX_set(U_POINTL{p.x, p.y})
                 : U_EMRSETWINDOWORGEX_set(U_POINTL{p.x, p.y}));
}

void PrinterContext::extent(bool viewport, SIZE s) {
    add(viewport ? U_EMRSETVIEWPORTEXTEX_set(U_SIZEL{s.cx, s.cy})
                 : U_EMRSETWINDOWEXTEX_set(U_SIZEL{s.cx, s.cy}));
}

void PrinterContext::transform(const float m[6], DWORD mode) {
    const U_XFORM x = xform_set(m[0], m[1], m[2], m[3], m[4], m[5]);
    add(mode == 0 ? U_EMRSETWORLDTRANSFORM_set(x) : U_EMRMODIFYWORLDTRANSFORM_set(x, mode));
}

void PrinterContext::path(unsigned emrType, DWORD value) {
    const U_RECTL none{0, 0, -1, -1};
    switch (emrType) {
        case gdi::kEmrFillPath:
            return add(U_EMRFILLPATH_set(none));
        case gdi::kEmrStrokePath:
            return add(U_EMRSTROKEPATH_set(none));
        case gdi::kEmrStrokeAndFillPath:
            return add(U_EMRSTROKEANDFILLPATH_set(none));
        case gdi::kEmrSelectClipPath:
            return add(U_EMRSELECTCLIPPATH_set(value));
        default:
            if (m_page) {
                const uint32_t rec[2] = {emrType, 8};
                m_page->addBytes(rec, sizeof rec);
            }
    }
}

void PrinterContext::recordState() {
    m_handles.clear();
    m_saved.clear();
    const gdi::PathState& ps = m_dc.paths;
    for (gdi::Object* o : current())
        if (o && stockIndex(*o) < 0)
            select(*o);
    if (m_dc.textColor != RGB(0, 0, 0))
        setting(gdi::kEmrSetTextColor, m_dc.textColor);
    if (m_dc.bkColor != RGB(255, 255, 255))
        setting(gdi::kEmrSetBkColor, m_dc.bkColor);
    if (m_dc.bkMode != OPAQUE)
        setting(gdi::kEmrSetBkMode, DWORD(m_dc.bkMode));
    const std::pair<unsigned, int> values[] = {{gdi::kEmrSetMapMode, ps.mapMode},
                                               {gdi::kEmrSetPolyFillMode, ps.polyFillMode},
                                               {gdi::kEmrSetRop2, ps.rop2},
                                               {gdi::kEmrSetTextAlign, int(ps.textAlign)},
                                               {gdi::kEmrSetStretchBltMode, ps.stretchMode}};
    const int defaults[] = {MM_TEXT, ALTERNATE, R2_COPYPEN, 0, BLACKONWHITE};
    for (size_t i = 0; i < 5; ++i)
        if (values[i].second != defaults[i])
            setting(values[i].first, DWORD(values[i].second));
    if (ps.windowExt.cx != 1 || ps.windowExt.cy != 1)
        extent(false, ps.windowExt);
    if (ps.viewportExt.cx != 1 || ps.viewportExt.cy != 1)
        extent(true, ps.viewportExt);
    if (m_dc.windowOrg.x || m_dc.windowOrg.y)
        origin(false, m_dc.windowOrg);
    if (m_dc.viewportOrg.x || m_dc.viewportOrg.y)
        origin(true, m_dc.viewportOrg);
    const double* w = ps.world;
    if (w[0] != 1 || w[1] != 0 || w[2] != 0 || w[3] != 1 || w[4] != 0 || w[5] != 0) {
        const float f[6] = {float(w[0]), float(w[1]), float(w[2]),
                            float(w[3]), float(w[4]), float(w[5])};
        transform(f, 0);
    }
    if (m_dc.hasClip)
        clipRegion(&m_dc.clip, RGN_COPY);
}

}  // namespace vplat::spool
