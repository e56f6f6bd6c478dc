// Device colours, palettes, system colours, brushes and fills.
#include "platform/gdi/GdiColour.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiRecorder.h"
#include "platform/win32/LastError.h"

using namespace vplat::gdi;

namespace {

// Turns colour references into device pixels and paints rectangles with brushes, and keeps the
// palettes and system colours those references draw on. A fill runs from FillRect or FrameRect
// through fillWithBrush to a BrushInk, which resolves its colours with dcPixel and writes pixels
// only where the Clip allows. On a recording context FillRect hands the fill to the recorder
// instead. Selecting a palette changes how palette references resolve, but the bitmap's colour
// table changes only in RealizePalette. System colours and their brushes are shared by the whole
// process under one mutex.
constexpr std::array<COLORREF, 10> kStaticLow = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240)};
// These take the last ten places of a 256-colour table, 246 to 255, and places 10 to 19 of the
// default palette.
constexpr std::array<COLORREF, 10> kStaticHigh = {
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),
    RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),
    RGB(0, 255, 255),   RGB(255, 255, 255)};
// The position is the device index of a 4-bit bitmap, so the order matters: light grey is 7 and
// dark grey is 8.
constexpr std::array<COLORREF, 16> kSixteen = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// Indexed by the COLOR_* numbers, so entries must stay in that order: place 5, COLOR_WINDOW, is
// white and place 24, COLOR_INFOBK, is pale yellow.
constexpr std::array<COLORREF, COLOR_COUNT> kSysDefaults = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};

// The mutex guards both arrays, which must change together so that a brush and its colour agree. A
// brush pointer stays null until GetSysColorBrush is first asked for it.
struct SysColours {
    std::mutex mutex;
    std::array<COLORREF, COLOR_COUNT> colours = kSysDefaults;
    std::array<Brush*, COLOR_COUNT> brushes{};
};

SysColours& sysColours() {
    // Allocated once and never deleted, so it can still be used while other static objects are
    // being destroyed at exit.
    static SysColours* s = new SysColours;
    return *s;
}

Palette* paletteFrom(HPALETTE h) {
    return lookupAs<Palette>(h, Kind::Palette);
}

// Stands for a null palette in a context. It holds the 20 static colours, low ones first, and is
// registered so that SelectPalette can return it as an ordinary handle.
Palette* defaultPalette() {
    static Palette* p = [] {
        auto* pal = new Palette;
        pal->stock = true;
        for (COLORREF c : kStaticLow)
            pal->entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
        for (COLORREF c : kStaticHigh)
            pal->entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
        registerObject(pal);
        return pal;
    }();
    return p;
}

COLORREF entryColour(const PALETTEENTRY& e) {
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// Hatches repeat every 8 pixels and are anchored to device coordinates rather than to the filled
// rectangle, so neighbouring fills join without a seam. For HS_FDIAGONAL, (9, 1) reduces to (1, 1)
// and is on; for HS_BDIAGONAL, (2, 5) sums to 7 and is on.
bool hatchOn(int hatch, int x, int y) {
    const int hx = x & 7, hy = y & 7;
    switch (hatch) {
        case HS_HORIZONTAL:
            return hy == 0;
        case HS_VERTICAL:
            return hx == 0;
        case HS_FDIAGONAL:
            return hx == hy;
        case HS_BDIAGONAL:
            return ((hx + hy) & 7) == 7;
        case HS_CROSS:
            return hx == 0 || hy == 0;
        case HS_DIAGCROSS:
            return hx == hy || ((hx + hy) & 7) == 7;
        default:
            return false;
    }
}

}  // namespace

namespace vplat::gdi {

// Gives an empty table for depths other than 4 and 8, which nearestColour takes to mean that the
// colour needs no matching. At 8 bits the 236 places between the static colours start out black.
std::vector<COLORREF> standardDeviceColours(int bitsPixel) {
    std::vector<COLORREF> out;
    if (bitsPixel == 4) {
        out.assign(kSixteen.begin(), kSixteen.end());
    } else if (bitsPixel == 8) {
        out.assign(256, RGB(0, 0, 0));
        std::copy(kStaticLow.begin(), kStaticLow.end(), out.begin());
        std::copy(kStaticHigh.begin(), kStaticHigh.end(), out.begin() + 246);
    }
    return out;
}

// Compares squared distances in red, green and blue. Ties and duplicates go to the lowest index,
// since only a strictly smaller distance replaces the best one. An empty table also gives 0, so
// callers that read the table must check for that first.
size_t nearestIndex(const std::vector<COLORREF>& table, COLORREF color) {
    size_t best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const long dr = long(GetRValue(table[i])) - GetRValue(color);
        const long dg = long(GetGValue(table[i])) - GetGValue(color);
        const long db = long(GetBValue(table[i])) - GetBValue(color);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

COLORREF nearestColour(const std::vector<COLORREF>& table, COLORREF color) {
    return table.empty() ? (color & 0xFFFFFF) : table[nearestIndex(table, color)];
}

// Resolves a colour in two steps: the top byte decides how it becomes a plain RGB value, then
// devicePixel encodes that for the bitmap. The context must have a bitmap selected.
uint32_t dcPixel(const Dc& dc, COLORREF color) {
    const Bitmap& bm = *dc.bitmap;
    const auto* pal = static_cast<const Palette*>(dc.palette);
    if (!pal)
        pal = defaultPalette();
    const uint32_t flags = color >> 24;
    // PALETTEINDEX(3) is 0x01000003, so entry 3 is read, which in the default palette is RGB(128,
    // 128, 0). An index past the end gives black.
    if (flags == 0x01) {
        const size_t i = color & 0xFFFF;
        color = i < pal->entries.size() ? entryColour(pal->entries[i]) : RGB(0, 0, 0);
    } else if (flags == 0x02) {
        // PALETTERGB picks the nearest entry of the selected palette, whatever the depth of the
        // bitmap. The flag byte does not disturb the match, as only the three colour bytes are
        // compared.
        std::vector<COLORREF> table;
        for (const auto& e : pal->entries) table.push_back(entryColour(e));
        color = nearestColour(table, color);
    } else if (bm.bitsPixel == 8) {
        // A plain colour on a palette device takes one of the static colours.
        std::vector<COLORREF> statics(kStaticLow.begin(), kStaticLow.end());
        statics.insert(statics.end(), kStaticHigh.begin(), kStaticHigh.end());
        // RGB(200, 200, 200) becomes RGB(192, 192, 192), at squared distance 192. Realized palette
        // colours are not considered here; a caller reaches those with PALETTEINDEX or PALETTERGB.
        color = nearestColour(statics, color);
    }
    return devicePixel(bm, color & 0xFFFFFF);
}

// The brush and context colours are turned into pixels once, here, so the loops of fill need not
// repeat it. A change of text or background colour after this point does not reach an existing
// ink, while the background mode is read at each fill.
BrushInk::BrushInk(const Dc& dc, const Brush& brush) : dc_(dc), brush_(brush) {
    switch (brush.style) {
        case BS_SOLID:
            paints_ = true;
            on_ = dcPixel(dc, brush.color);
            break;
        case BS_HATCHED:
            paints_ = true;
            on_ = dcPixel(dc, brush.color);
            off_ = dcPixel(dc, dc.bkColor);
            break;
        case BS_PATTERN:
            // A monochrome pattern paints in the text and background colours.
            paints_ = brush.pattern != nullptr;
            on_ = dcPixel(dc, dc.textColor);
            off_ = dcPixel(dc, dc.bkColor);
            break;
        default:
            break;
    }
}

// A solid brush has one pixel value and can go a clip rectangle at a time. Hatches and patterns
// depend on the position, so they go row by row through the other overload; cutting the rows to
// the bitmap first spares useless calls for a very tall rectangle.
void BrushInk::fill(Bitmap& bm, const Clip& clip, const RECT& r) const {
    if (!paints_)
        return;
    if (brush_.style == BS_SOLID) {
        clip.fill(bm, r, on_);
        return;
    }
    const int top = std::max<int>(r.top, 0), bottom = std::min<int>(r.bottom, bm.height);
    for (int y = top; y < bottom; ++y) fill(bm, clip, y, r.left, r.right);
}

void BrushInk::fill(Bitmap& bm, const Clip& clip, int y, int x0, int x1) const {
    if (!paints_ || y < 0 || y >= bm.height)
        return;
    // Cutting to the bitmap also keeps x from being negative, which the pattern lookup below
    // relies on: a negative remainder would index before the row.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, bm.width);
    if (brush_.style == BS_SOLID) {
        clip.span(bm, y, x0, x1, on_);
        return;
    }
    uint32_t* row = bm.row(y);
    if (brush_.style == BS_HATCHED) {
        // In transparent mode the pixels between the hatch lines keep what they had.
        const bool opaque = dc_.bkMode == OPAQUE;
        clip.eachRun(y, x0, x1, [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                if (hatchOn(brush_.hatch, x, y))
                    row[x] = on_;
                else if (opaque)
                    row[x] = off_;
            }
        });
        return;
    }
    const Bitmap& pat = *brush_.pattern;
    // The pattern is tiled from the bitmap's origin, not from the rectangle. With a pattern 8
    // pixels wide, column 19 reads pattern column 3.
    const uint32_t* prow = pat.row(y % pat.height);
    clip.eachRun(y, x0, x1, [&](int a, int b) {
        for (int x = a; x < b; ++x) {
            // The top byte is masked off so that only colour bits decide. In a monochrome pattern
            // zero paints the text colour and anything else the background colour; a coloured
            // pattern is converted pixel by pixel for the target's depth.
            const uint32_t p = prow[x % pat.width] & 0xFFFFFF;
            row[x] = pat.monochrome() ? (p ? off_ : on_) : dcPixel(dc_, colorOfPixel(p));
        }
    });
}

void fillWithBrush(Dc& dc, const Clip& clip, const RECT& r, const Brush& brush) {
    const BrushInk ink(dc, brush);
    if (!ink.paints())
        return;
    Bitmap& bm = *dc.bitmap;
    // Pixels are written directly to memory, so cairo must finish pending drawing first and be
    // told of the change afterwards. Otherwise it could draw over the result or keep using stale
    // contents.
    cairo_surface_flush(bm.surface);
    ink.fill(bm, clip, r);
    cairo_surface_mark_dirty(bm.surface);
}

void fillWithBrush(Dc& dc, const RECT& r, const Brush& brush) {
    fillWithBrush(dc, Clip(dc), r, brush);
}

Brush* brushFrom(HBRUSH h) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // A system colour index + 1 stands for that colour's brush.
    if (v >= 1 && v <= COLOR_COUNT)
        return lookupAs<Brush>(GetSysColorBrush(static_cast<int>(v - 1)), Kind::Brush);
    return lookupAs<Brush>(h, Kind::Brush);
}

}  // namespace vplat::gdi

// The brush owns its pattern bitmap, the private copy made in CreatePatternBrush; for other
// brushes the pointer is null and the delete does nothing.
Brush::~Brush() {
    delete pattern;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new Brush;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    // The colour is kept as given, palette flags included, because it can only be resolved once
    // the target context is known.
    b->color = color;
    registerObject(b);
    return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* src = bitmapFrom(bitmap);
    if (!src) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The copy keeps the source's depth, since a monochrome pattern is painted in the context's
    // colours and a coloured one in its own.
    Bitmap* copy = newBitmap(src->width, src->height, src->bitsPixel);
    if (!copy)
        return nullptr;
    cairo_surface_flush(src->surface);
    for (int y = 0; y < src->height; ++y)
        std::copy(src->row(y), src->row(y) + src->width, copy->row(y));
    cairo_surface_mark_dirty(copy->surface);
    auto* b = new Brush;
    b->style = BS_PATTERN;
    b->pattern = copy;
    registerObject(b);
    return reinterpret_cast<HBRUSH>(b);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = dcFrom(hdc);
    Brush* b = brushFrom(brush);
    if (!dc || !dc->bitmap || !rect || !b)
        return 0;
    if (dc->recorder)
        return dc->recorder->fill(*dc, *rect, b, PATCOPY), 1;
    fillWithBrush(*dc, *rect, *b);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = dcFrom(hdc);
    Brush* b = brushFrom(brush);
    if (!dc || !dc->bitmap || !rect || !b)
        return 0;
    // An empty or inverted rectangle has no border, which counts as success.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    const RECT& r = *rect;
    // One clip serves all four strips, so the drawable area is worked out once. The strips share
    // their corner pixels, which simply receive the same value twice. For (0, 0, 4, 3) they are
    // rows 0 and 2 and columns 0 and 3.
    const Clip clip(*dc);
    fillWithBrush(*dc, clip, RECT{r.left, r.top, r.right, r.top + 1}, *b);
    fillWithBrush(*dc, clip, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *b);
    fillWithBrush(*dc, clip, RECT{r.left, r.top, r.left + 1, r.bottom}, *b);
    fillWithBrush(*dc, clip, RECT{r.right - 1, r.top, r.right, r.bottom}, *b);
    return 1;
}

int GetDeviceCaps(HDC hdc, int index) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap)
        return 0;
    // A recorder may answer for its own device first; whatever it declines is answered from the
    // selected bitmap.
    if (int v = 0; dc->recorder && dc->recorder->deviceCaps(index, &v))
        return v;
    const int bits = dc->bitmap->bitsPixel;
    switch (index) {
        case PLANES:
            return 1;
        case BITSPIXEL:
            return bits;
        case RASTERCAPS:
            return bits == 8 ? RC_PALETTE : 0;
        case NUMCOLORS:
            // A 256-colour device reports only its 20 static colours, and depths without a colour
            // table report -1.
            return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 20 : -1;
        case SIZEPALETTE:
            return bits == 8 ? 256 : 0;
        case NUMRESERVED:
            return bits == 8 ? 20 : 0;
        case LOGPIXELSX:
            return dc->logPixelsX;
        case LOGPIXELSY:
            return dc->logPixelsY;
        default:
            return 0;
    }
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new Palette;
    // palPalEntry is declared with one element but read for palNumEntries of them, so the caller
    // must supply a block that long.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    registerObject(p);
    return reinterpret_cast<HPALETTE>(p);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    Dc* dc = dcFrom(hdc);
    Palette* p = paletteFrom(palette);
    if (!dc || !p)
        return nullptr;
    // A null palette in the context means the default one. That is translated both ways, so the
    // returned handle can always be passed back to restore the earlier selection, and the default
    // palette's selectCount is never touched.
    Object* old = dc->palette ? dc->palette : defaultPalette();
    if (dc->palette)
        --dc->palette->selectCount;
    dc->palette = p == defaultPalette() ? nullptr : p;
    if (dc->palette)
        ++dc->palette->selectCount;
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    if (!dc || !dc->bitmap || dc->bitmap->bitsPixel != 8)
        return 0;
    auto& table = dc->bitmap->deviceColours;
    // Starting again from the standard table keeps colours of an earlier palette from lingering
    // when the new one is shorter. With the default palette the reset is all that happens, and 0
    // is returned.
    table = standardDeviceColours(8);
    const auto* p = static_cast<const Palette*>(dc->palette);
    if (!p)
        return 0;
    // The free entries between the static colours take the logical colours.
    const size_t n = std::min<size_t>(p->entries.size(), 236);
    for (size_t i = 0; i < n; ++i) table[10 + i] = entryColour(p->entries[i]);
    return static_cast<UINT>(n);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    Palette* p = paletteFrom(palette);
    if (!p)
        return 0;
    if (!entries)
        return static_cast<UINT>(p->entries.size());
    UINT copied = 0;
    // Stops at whichever ends first: with 20 entries, a start of 18 and a count of 5 copy 2. A
    // start past the end copies none.
    for (UINT i = start; i < p->entries.size() && copied < count; ++i)
        entries[copied++] = p->entries[i];
    return copied;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    Palette* p = paletteFrom(palette);
    if (!p)
        return CLR_INVALID;
    std::vector<COLORREF> table;
    for (const auto& e : p->entries) table.push_back(entryColour(e));
    return static_cast<UINT>(nearestIndex(table, color));
}

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= COLOR_COUNT)
        return 0;
    SysColours& s = sysColours();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.colours[static_cast<size_t>(index)];
}

// Each index has one brush, made on first request and then handed out again, so repeated calls
// return the same handle. The lock is held throughout, or two threads could each create one.
HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= COLOR_COUNT)
        return nullptr;
    SysColours& s = sysColours();
    std::lock_guard<std::mutex> g(s.mutex);
    Brush*& b = s.brushes[static_cast<size_t>(index)];
    if (!b) {
        b = new Brush;
        b->stock = true;
        b->color = s.colours[static_cast<size_t>(index)];
        registerObject(b);
    }
    return reinterpret_cast<HBRUSH>(b);
}

void vplat::setSysColorForTesting(int index, COLORREF color) {
    if (index < 0 || index >= COLOR_COUNT)
        return;
    SysColours& s = sysColours();
    std::lock_guard<std::mutex> g(s.mutex);
    s.colours[static_cast<size_t>(index)] = color;
    // A brush already handed out is recoloured in place, so handles that callers hold stay valid
    // and follow the change.
    if (Brush* b = s.brushes[static_cast<size_t>(index)])
        b->color = color;
}

void vplat::resetSysColorsForTesting() {
    // The mutex is taken inside each call and is not recursive, so holding it around this loop
    // would deadlock.
    for (int i = 0; i < COLOR_COUNT; ++i)
        setSysColorForTesting(i, kSysDefaults[static_cast<size_t>(i)]);
}
