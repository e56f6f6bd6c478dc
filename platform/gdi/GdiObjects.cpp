/*
 * Keeps the drawing objects and contexts behind their handles and the pixels behind the bitmaps. A
 * handle is the object's own address, and it counts only while the object is in a locked registry,
 * which lookup consults. Selecting an object into a context raises its selectCount and replacing
 * it or deleting the context lowers it, and DeleteObject refuses while the count is above zero.
 * Bitmaps also remember the one context they are selected into. An object must leave the registry
 * before it is freed, and a context must release what it holds before it goes. Changes of tools,
 * text colour and background are passed to the context's recorder when it has one.
 */
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <unordered_set>
#include <utility>

#include "platform/gdi/GdiColourDc.h"
#include "platform/gdi/GdiRecorder.h"
#include "platform/gdi/GdiRegion.h"
#include "platform/win32/LastError.h"

namespace vplat::gdi {

namespace {

// The objects whose handles are valid now. The mutex guards the set itself, not the contents of
// the objects.
struct Registry {
    std::mutex mutex;
    std::unordered_set<const Object*> live;
};

Registry& registry() {
    static Registry* r = new Registry;  // never freed: handles may outlive static destruction
    return *r;
}

// To be called before the object is freed; otherwise lookup could hand out a pointer to freed
// memory.
void unregisterObject(Object* obj) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    r.live.erase(obj);
}

// Builds and registers one stock object, or returns null for a number with none. GetStockObject
// calls it under its own lock, so no object is made twice.
Object* makeStock(int which) {
    auto pen = [](int style, COLORREF c) {
        auto* p = new Pen;
        p->style = style;
        p->color = c;
        return p;
    };
    auto brush = [](int style, COLORREF c) {
        auto* b = new Brush;
        b->style = style;
        b->color = c;
        return b;
    };
    Object* o = nullptr;
    switch (which) {
        case WHITE_BRUSH:
            o = brush(BS_SOLID, RGB(255, 255, 255));
            break;
        case LTGRAY_BRUSH:
            o = brush(BS_SOLID, RGB(192, 192, 192));
            break;
        case GRAY_BRUSH:
            o = brush(BS_SOLID, RGB(128, 128, 128));
            break;
        case DKGRAY_BRUSH:
            o = brush(BS_SOLID, RGB(64, 64, 64));
            break;
        case BLACK_BRUSH:
            o = brush(BS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_BRUSH:
            o = brush(BS_NULL, 0);
            break;
        case WHITE_PEN:
            o = pen(PS_SOLID, RGB(255, 255, 255));
            break;
        case BLACK_PEN:
            o = pen(PS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_PEN:
            o = pen(PS_NULL, 0);
            break;
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: {
            auto* f = new Font;
            f->lf.lfHeight = which == SYSTEM_FONT ? 16 : -12;
            f->lf.lfWeight = which == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            f->lf.lfCharSet = GB2312_CHARSET;
            std::strcpy(f->lf.lfFaceName, "宋体");
            o = f;
            break;
        }
        default:
            return nullptr;
    }
    // Set before registering. It makes DeleteObject answer TRUE while leaving the object alive.
    o->stock = true;
    registerObject(o);
    return o;
}

}  // namespace

// Pairs with releaseObject. Both pass over the default bitmap, so its count stays at the 1 set in
// CreateCompatibleDC.
void holdObject(const Dc& dc, Object* obj) {
    // The bitmap a memory context starts with counts as held for its life.
    if (obj && obj != dc.defaultBitmap)
        ++obj->selectCount;
}

void releaseObject(const Dc& dc, Object* obj) {
    if (obj && obj != dc.defaultBitmap)
        --obj->selectCount;
}

// Puts a bitmap into a memory context, which is the only kind that takes one.
bool selectBitmap(Dc& dc, Bitmap* bm) {
    // Must come first: the current bitmap has selectedInto set, so the next test would refuse to
    // select it again.
    if (bm == dc.bitmap)
        return true;
    if (bm->selectedInto || !dc.memory)
        return false;
    // The old bitmap is let go only after the checks, so a refused call changes nothing.
    if (Bitmap* old = dc.bitmap) {
        old->selectedInto = nullptr;
        releaseObject(dc, old);
    }
    dc.bitmap = bm;
    bm->selectedInto = &dc;
    holdObject(dc, bm);
    return true;
}

void registerObject(Object* obj) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    r.live.insert(obj);
}

// Brings pending cairo drawing into the memory of section bitmaps, whose pixel address GetObjectA
// gives to callers. The registry stays locked throughout, so no bitmap can be unregistered during
// the walk.
void flushSections() {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    for (const Object* o : r.live)
        if (o->kind == Kind::Bitmap && static_cast<const Bitmap*>(o)->section)
            cairo_surface_flush(static_cast<const Bitmap*>(o)->surface);
}

Object* lookup(const void* handle) {
    if (!handle)
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    // The handle is only compared as an address and never read through, so a stale or invented one
    // gives null and not a crash.
    auto it = r.live.find(static_cast<const Object*>(handle));
    return it == r.live.end() ? nullptr : const_cast<Object*>(*it);
}

Bitmap::~Bitmap() {
    if (surface)
        cairo_surface_destroy(surface);
}

// y is not checked and must lie within the bitmap. The stride is in bytes, so the offset is added
// before the cast to pixels.
uint32_t* Bitmap::row(int y) const {
    unsigned char* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) *
                                                  cairo_image_surface_get_stride(surface));
}

Dc::~Dc() {
    // The default bitmap belongs to the context. It stays here through other selections and is
    // freed with it.
    if (defaultBitmap) {
        unregisterObject(defaultBitmap);
        delete defaultBitmap;
    }
}

// Returns the bitmap unregistered, so it is no valid handle until the caller registers it. The
// surface has the same 32-bit layout at every depth; bitsPixel only decides which colours may be
// stored in it and what GetObjectA reports.
Bitmap* newBitmap(int width, int height, int bitsPixel) {
    if (width <= 0 || height <= 0)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, and that still has to be released.
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto* bm = new Bitmap;
    bm->surface = s;
    bm->width = width;
    bm->height = height;
    bm->bitsPixel = bitsPixel;
    bm->deviceColours = standardDeviceColours(bitsPixel);
    // cairo leaves new surfaces zeroed: black, as a new bitmap is.
    return bm;
}

// Fits a colour to what the bitmap can hold: first to its device colours if it has a table, then
// to black or white if it is monochrome.
uint32_t devicePixel(const Bitmap& bm, COLORREF color) {
    if (!bm.deviceColours.empty())
        color = nearestColour(bm.deviceColours, color);
    const uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    // The weights add up to 1000, so the limit is a brightness of 128: grey 128 gives exactly
    // 128000 and turns white, grey 127 turns black.
    if (bm.monochrome()) {
        // Nearest of the two colours by brightness.
        return r * 299 + g * 587 + b * 114 >= 128000 ? 0xFFFFFFu : 0u;
    }
    // A COLORREF has red in its lowest byte and a pixel has it in bits 16 to 23, so red and blue
    // change places: 0x0000FF becomes 0xFF0000.
    return (r << 16) | (g << 8) | b;
}

// The reverse of the byte order in devicePixel; the top byte of the pixel is dropped.
COLORREF colorOfPixel(uint32_t pixel) {
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8),
               static_cast<BYTE>(pixel));
}

void fillSpan(Bitmap& bm, int y, int x0, int x1, uint32_t pixel) {
    if (y < 0 || y >= bm.height)
        return;
    // Cuts the span to the bitmap, so callers may pass columns outside it. From -5 to 3 fills
    // columns 0 to 2.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, bm.width);
    if (x0 >= x1)
        return;
    fillPixels(bm.row(y) + x0, static_cast<size_t>(x1 - x0), pixel);
}

void fillPixels(uint32_t* at, size_t count, uint32_t pixel) {
    // The C library's wide fill stores whole vector registers; a plain
    // loop of pixels is several times slower on a full-window fill.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    // count is in pixels, not bytes. The build stops where wchar_t is not 32 bits wide, as the
    // fill would then write the wrong amount.
    std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(pixel), count);
}

}  // namespace vplat::gdi

using namespace vplat::gdi;

// The given context is only checked for validity and nothing is taken from it; null is accepted
// too.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !dcFrom(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A new context always has something to draw on, here a single monochrome pixel, until a real
    // bitmap is selected.
    Bitmap* one = newBitmap(1, 1, 1);
    if (!one) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* dc = new Dc;
    // Owned by the context for its life, so never deletable on its own.
    one->selectCount = 1;
    // Registered like other bitmaps, so a caller who got this handle from SelectObject can select
    // it back.
    registerObject(one);
    dc->defaultBitmap = one;
    dc->bitmap = one;
    one->selectedInto = dc;
    // Stock tools go in without being counted. DeleteObject tests the stock flag before the count,
    // so their count decides nothing.
    dc->pen = static_cast<Pen*>(lookup(GetStockObject(BLACK_PEN)));
    dc->brush = static_cast<Brush*>(lookup(GetStockObject(WHITE_BRUSH)));
    dc->font = static_cast<Font*>(lookup(GetStockObject(SYSTEM_FONT)));
    // Comes last, so the handle is valid only once the context is complete.
    registerObject(dc);
    return reinterpret_cast<HDC>(dc);
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The recorder is detached before it is told, so whatever it does with the context finds no
    // recorder there. The context is still registered and whole at that point.
    if (dc->recorder)
        std::exchange(dc->recorder, nullptr)->contextDeleted(*dc);
    unregisterObject(dc);
    // Lets the tools go, so that ones the caller made can be deleted afterwards. None of them is
    // freed here.
    for (Object* o : {static_cast<Object*>(dc->pen), static_cast<Object*>(dc->brush),
                      static_cast<Object*>(dc->font), dc->palette})
        releaseObject(*dc, o);
    // Clearing selectedInto lets the caller's bitmap go into another context. For the default
    // bitmap the release does nothing, and the destructor frees it.
    if (dc->bitmap) {
        dc->bitmap->selectedInto = nullptr;
        releaseObject(*dc, dc->bitmap);
    }
    // States saved and never restored let go of what they held.
    for (const SavedDc& st : dc->saved)
        for (Object* o : st.objects()) releaseObject(*dc, o);
    delete dc;
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new Pen;
    p->style = style;
    // A width of zero or less becomes one pixel.
    p->width = std::max(width, 1);
    p->color = color;
    registerObject(p);
    return reinterpret_cast<HPEN>(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new Brush;
    b->color = color;
    registerObject(b);
    return reinterpret_cast<HBRUSH>(b);
}

// Each object is made on first request and kept, so the same number gives the same handle for the
// life of the process. Numbers out of range or without an object give null.
HGDIOBJ GetStockObject(int which) {
    static std::mutex mutex;
    static Object* stock[DEFAULT_GUI_FONT + 1] = {};
    if (which < 0 || which > DEFAULT_GUI_FONT)
        return nullptr;
    std::lock_guard<std::mutex> g(mutex);
    if (!stock[which])
        stock[which] = makeStock(which);
    return stock[which];
}

// Puts the object in the slot of its kind and returns the one it replaces, which the caller can
// select back later. Regions are the exception and return a complexity.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    Dc* dc = dcFrom(hdc);
    Object* o = lookup(obj);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Serves the three tool slots, taking the type to cast to from the slot itself. The switch on
    // kind below makes sure that cast is right.
    auto swap = [o, dc](auto*& slot) -> HGDIOBJ {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        Object* old = slot;
        // Lowered before the new one is raised, so selecting the same object again leaves its
        // count unchanged.
        if (old)
            --old->selectCount;
        slot = static_cast<T*>(o);
        ++o->selectCount;
        if (dc->recorder)
            dc->recorder->selected(*dc, *o);
        return old;
    };
    switch (o->kind) {
        case Kind::Pen:
            return swap(dc->pen);
        case Kind::Brush:
            return swap(dc->brush);
        case Kind::Font:
            return swap(dc->font);
        case Kind::Bitmap: {
            // Kept beforehand because selectBitmap overwrites dc->bitmap. The answer is null when
            // the bitmap is in another context or this is not a memory context.
            Bitmap* old = dc->bitmap;
            return selectBitmap(*dc, static_cast<Bitmap*>(o)) ? old : nullptr;
        }
        case Kind::Region: {
            // Selecting a region sets the clip; the answer is its complexity.
            const int kind = SelectClipRgn(hdc, reinterpret_cast<HRGN>(o));
            return kind == RGN_ERROR ? HGDI_ERROR
                                     : reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
        }
        case Kind::Dc:
        case Kind::Palette:  // through SelectPalette only
            break;
    }
    return nullptr;
}

// Frees an object that no context or saved state still holds. Contexts are refused here and go
// through DeleteDC.
BOOL DeleteObject(HGDIOBJ obj) {
    Object* o = lookup(obj);
    if (!o || o->kind == Kind::Dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock)
        return TRUE;
    // Returns FALSE without setting an error code, unlike the invalid handle above.
    if (o->selectCount > 0)
        return FALSE;
    // The handle becomes invalid before the memory is freed, so no lookup can find it in between.
    unregisterObject(o);
    delete o;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
    Object* o = lookup(obj);
    if (!o)
        return 0;
    switch (o->kind) {
        case Kind::Pen:
            return OBJ_PEN;
        case Kind::Brush:
            return OBJ_BRUSH;
        case Kind::Font:
            return OBJ_FONT;
        case Kind::Bitmap:
            return OBJ_BITMAP;
        case Kind::Dc:
            return static_cast<Dc*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
        case Kind::Palette:
            return OBJ_PAL;
        case Kind::Region:
            return OBJ_REGION;
    }
    return 0;
}

// Copies the description of an object and returns the number of bytes given. Without a buffer it
// returns the size needed, whatever bufferSize says.
int GetObjectA(HGDIOBJ obj, int bufferSize, LPVOID buffer) {
    Object* o = lookup(obj);
    if (!o)
        return 0;
    auto give = [&](const auto& value) -> int {
        const int need = static_cast<int>(sizeof value);
        if (!buffer)
            return need;
        // A short buffer gets just the beginning of the structure, and a size of zero or less gets
        // nothing.
        const int n = std::min(need, bufferSize);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, &value, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
        case Kind::Pen: {
            auto* p = static_cast<Pen*>(o);
            // The pen's width travels in the x of the point; y is not used.
            return give(LOGPEN{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color});
        }
        case Kind::Brush: {
            auto* b = static_cast<Brush*>(o);
            return give(LOGBRUSH{static_cast<UINT>(b->style), b->color, 0});
        }
        case Kind::Font:
            return give(static_cast<Font*>(o)->lf);
        case Kind::Bitmap: {
            auto* bm = static_cast<Bitmap*>(o);
            // Rows are counted in whole 16-bit units of the stated depth, not of the surface: a
            // monochrome bitmap 10 wide gives 25 / 16 = 1 unit, so 2 bytes.
            const LONG widthBytes = ((bm->width * bm->bitsPixel + 15) / 16) * 2;
            // Only a section bitmap reveals the address of its pixels; for others the pointer is
            // null.
            return give(BITMAP{0, bm->width, bm->height, widthBytes, 1,
                               static_cast<WORD>(bm->bitsPixel),
                               bm->section ? cairo_image_surface_get_data(bm->surface) : nullptr});
        }
        case Kind::Dc:
        case Kind::Region:
            break;
        case Kind::Palette: {
            // The number of entries, as a WORD.
            auto* pal = static_cast<Palette*>(o);
            return give(static_cast<WORD>(pal->entries.size()));
        }
    }
    return 0;
}

// The handle returned is still the context's: no count changes, and an object the context has
// selected cannot be deleted yet.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->pen;
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_FONT:
            return dc->font;
        case OBJ_BITMAP:
            return dc->bitmap;
        default:
            return nullptr;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return CLR_INVALID;
    // Recorded before the context changes, and also when the new colour equals the old.
    if (dc->recorder)
        dc->recorder->setting(kEmrSetTextColor, color);
    return std::exchange(dc->textColor, color);
}

COLORREF GetTextColor(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    Dc* dc = dcFrom(hdc);
    if (!dc)
        return CLR_INVALID;
    if (dc->recorder)
        dc->recorder->setting(kEmrSetBkColor, color);
    return std::exchange(dc->bkColor, color);
}

COLORREF GetBkColor(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    Dc* dc = dcFrom(hdc);
    // Refusing other modes keeps bkMode nonzero once set, so a return of 0 can mean failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    if (dc->recorder)
        dc->recorder->setting(kEmrSetBkMode, static_cast<DWORD>(mode));
    return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC hdc) {
    Dc* dc = dcFrom(hdc);
    return dc ? dc->bkMode : 0;
}
