// The drawing layer's own objects behind the handles of Gdi.h. For the files
// of this layer and the code that grows it (window device contexts, blits,
// palettes); the system itself uses Gdi.h only.
#pragma once

#include <cairo.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace vplat::gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Dc, Palette, Region };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Kind kind;
    bool stock = false;
    // Contexts that hold this object selected; such an object is not deleted.
    int selectCount = 0;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Bitmap;

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    ~Brush() override;
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;              // BS_HATCHED: HS_* style
    Bitmap* pattern = nullptr;  // BS_PATTERN: a copy the brush owns
};

struct FontRealization;

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    // Matched and measured on first use; shared by every context using it.
    std::once_flag realizeOnce;
    std::shared_ptr<const FontRealization> realization;
};

struct Dc;
class DcRecorder;

// Pixels live in a cairo image surface of format RGB24 whatever the depth; a
// monochrome bitmap holds only black and white pixels.
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    cairo_surface_t* surface = nullptr;
    int width = 0;
    int height = 0;
    int bitsPixel = 1;
    Dc* selectedInto = nullptr;

    // 4 and 8 bits per pixel: the colours the device can show (for 8 bits
    // the system palette: 20 static colours and what RealizePalette put in);
    // every colour drawn becomes the nearest of them.
    std::vector<COLORREF> deviceColours;

    // A DIB section: its surface's words are the pixels the program holds.
    bool section = false;

    bool monochrome() const { return bitsPixel == 1; }
    uint32_t* row(int y) const;
};

// What SaveDC keeps of a context. Each object in it counts as selected, so
// it stays alive until the state is restored or dropped.
struct SavedDc {
    Bitmap* bitmap = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    Object* palette = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    POINT penPos{0, 0};
    bool hasClip = false;
    std::vector<RECT> clip;

    std::array<Object*, 5> objects() const { return {bitmap, pen, brush, font, palette}; }
};

// Map mode, extents, world transform, fill and mix modes and the path of a
// context (GdiPaths.h).
struct PathState {
    int mapMode = 1;
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    int graphicsMode = 1;
    // eM11, eM12, eM21, eM22, eDx, eDy.
    double world[6] = {1, 0, 0, 1, 0, 0};
    int polyFillMode = 1;
    int rop2 = 13;
    UINT textAlign = 0;
    int stretchMode = 1;
    // The figures of the path being made or made, in device coordinates.
    bool inPath = false;
    bool hasPath = false;
    std::vector<std::vector<POINT>> figures;
    std::vector<bool> closed;
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    ~Dc() override;
    bool memory = true;
    Bitmap* bitmap = nullptr;
    // The 1 x 1 bitmap a memory context owns from its creation.
    Bitmap* defaultBitmap = nullptr;
    Pen* pen = nullptr;
    Brush* brush = nullptr;
    Font* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    // The logical palette selected (a Palette, or null for the default).
    Object* palette = nullptr;
    POINT penPos{0, 0};
    // Logical (x, y) lands on device (x - windowOrg.x + viewportOrg.x, ...).
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    // Device resolution (LOGPIXELSX/Y): the screen's 96, a printer's own.
    int logPixelsX = 96;
    int logPixelsY = 96;
    // The clip region the program selected, in device coordinates (disjoint
    // banded rectangles); without one the whole device.
    bool hasClip = false;
    std::vector<RECT> clip;
    // The area the system allows (the update region of a paint context).
    bool hasSystemClip = false;
    std::vector<RECT> systemClip;
    std::vector<SavedDc> saved;
    // A printer's context records its calls (GdiRecorder.h); owned by the
    // print system's layer, told of DeleteDC.
    DcRecorder* recorder = nullptr;
    // The settings of GdiPaths.h.
    PathState paths;
};

// Handle registry: any thread.
void registerObject(Object* obj);
// The live object behind a handle if it is of the kind asked for.
Object* lookup(const void* handle);
template <class T>
T* lookupAs(const void* handle, Kind kind) {
    Object* o = lookup(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
// What a logical point adds to become a device point.
inline POINT originShift(const Dc& dc) {
    return {dc.viewportOrg.x - dc.windowOrg.x, dc.viewportOrg.y - dc.windowOrg.y};
}
inline Dc* dcFrom(HDC h) {
    return lookupAs<Dc>(h, Kind::Dc);
}
inline Bitmap* bitmapFrom(HBITMAP h) {
    return lookupAs<Bitmap>(h, Kind::Bitmap);
}
inline Font* fontFrom(HFONT h) {
    return lookupAs<Font>(h, Kind::Font);
}

// Selects the bitmap into a memory context (as SelectObject); false when it
// is in another context or the context keeps its own.
bool selectBitmap(Dc& dc, Bitmap* bm);
// Counts an object in or out of the contexts that hold it.
void holdObject(const Dc& dc, Object* obj);
void releaseObject(const Dc& dc, Object* obj);

// A new bitmap of the depth, all black; NULL when the surface cannot be made.
// 4- and 8-bit bitmaps start with the standard device colours.
Bitmap* newBitmap(int width, int height, int bitsPixel);
// Flushes the surface of every live DIB section; any thread.
void flushSections();

// The colour a pixel of the bitmap takes when drawn in the colour: pure
// black or white on a monochrome bitmap, as 0x00RRGGBB surface pixel.
uint32_t devicePixel(const Bitmap& bm, COLORREF color);
COLORREF colorOfPixel(uint32_t pixel);

// Fills columns x0..x1-1 of row y, clipped to the bitmap. The caller flushes
// the surface before and marks it dirty after a batch of spans.
void fillSpan(Bitmap& bm, int y, int x0, int x1, uint32_t pixel);
// Sets count pixels from at.
void fillPixels(uint32_t* at, size_t count, uint32_t pixel);

const FontRealization& realize(Font& font);

// The colours a device of the depth shows: the 16 standard colours for 4
// bits, the 20 static colours of the system palette for 8 bits (the other
// entries free for RealizePalette), none (any colour) otherwise.
std::vector<COLORREF> standardDeviceColours(int bitsPixel);
// The entry of the table nearest to the colour (its RGB part).
COLORREF nearestColour(const std::vector<COLORREF>& table, COLORREF color);
size_t nearestIndex(const std::vector<COLORREF>& table, COLORREF color);

}  // namespace vplat::gdi
