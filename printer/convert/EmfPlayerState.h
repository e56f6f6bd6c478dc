// The player's state: the playing context's copy of what a metafile sets,
// the object table, the path, and the map from logical units to the
// target's pixels. Internal to the player's files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "printer/convert/EnhMetaFile.h"

namespace emfplay {

// Reads fields of one record by offset; a field beyond the record reads 0
// and marks the record bad.
class Rec {
  public:
    Rec(const uint8_t* p, uint32_t size) : m_p(p), m_size(size) {}
    uint32_t u32(size_t at) const;
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    int16_t i16(size_t at) const;
    float f32(size_t at) const;
    RECT rect(size_t at) const { return RECT{i32(at), i32(at + 4), i32(at + 8), i32(at + 12)}; }
    POINT point(size_t at) const { return POINT{i32(at), i32(at + 4)}; }
    // count items of itemSize bytes at offset at lie inside the record.
    bool holds(size_t at, uint64_t count, size_t itemSize) const {
        return at <= m_size && count * itemSize <= m_size - at;
    }
    const uint8_t* at(size_t off) const { return m_p + off; }
    uint32_t size() const { return m_size; }
    bool bad() const { return m_bad; }

  private:
    const uint8_t* m_p;
    uint32_t m_size;
    mutable bool m_bad = false;
};

// Sums of a record's coordinates and extents, kept within a range where
// their further sums and differences cannot overflow.
inline LONG coordSum(int64_t a, int64_t b, int64_t c = 0) {
    constexpr int64_t kReach = int64_t{1} << 30;
    return LONG(std::clamp(a + b + c, -kReach, kReach));
}

struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    struct Pt {
        double x, y;
    };
    Pt apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    // this then next.
    Affine then(const Affine& n) const;
    double scaleX() const;
    double scaleY() const;
};

// Pen styles beyond the drawing layer's own.
inline constexpr int kPenDashDotDot = 4;
inline constexpr int kPenUserStyle = 7;

struct PenObj {
    int style = PS_SOLID;  // the low style bits
    int width = 0;         // logical units; 0 or cosmetic: one pixel
    bool cosmetic = true;
    COLORREF color = 0;               // as recorded: may index the palette
    std::vector<uint32_t> userStyle;  // dash and gap lengths, logical units
    bool flatEnds = false;            // a geometric pen's flat end cap
};

struct BrushObj {
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::vector<uint8_t> pattern;  // packed DIB of a pattern brush
};

struct FontObj {
    LOGFONTA lf{};
};

struct Object {
    enum Kind { None, Pen, Brush, Font, Palette, Other } kind = None;
    PenObj pen;
    BrushObj brush;
    FontObj font;
    std::vector<COLORREF> palette;
};

struct DcState {
    int mapMode = 1;
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    Affine world;
    PenObj pen;
    // A new context fills with the white stock brush until a brush is
    // selected.
    BrushObj brush{BS_SOLID, RGB(255, 255, 255), 0, {}};
    FontObj font;
    COLORREF textColor = RGB(0, 0, 0), bkColor = RGB(255, 255, 255);
    int bkMode = 2;  // OPAQUE
    UINT textAlign = 0;
    int rop2 = 13;
    int polyFillMode = 1;
    int palette = -1;        // the selected palette's object, -1 the default
    bool clockwise = false;  // arc direction
    POINT current{0, 0};     // logical
};

using Figure = std::vector<POINT>;

struct PathState {
    bool open = false;
    bool done = false;
    std::vector<Figure> figures;  // target pixels
    std::vector<bool> closed;
};

}  // namespace emfplay
