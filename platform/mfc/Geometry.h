// The class library's point, size and rectangle: the platform's records with
// the helpers the client uses. A rectangle holds left..right-1 by
// top..bottom-1, as everywhere in the window layer.
#pragma once

#include <algorithm>

#include "platform/win32/Types.h"

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// Adds no data to SIZE, so it converts both ways without loss; the implicit constructor below lets
// platform results be returned as a CSize.
class CSize : public SIZE {
  public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}  // NOLINT
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

// Adds no data to POINT. Adding or subtracting a size moves the point, while subtracting another
// point gives the signed distance as a CSize.
class CPoint : public POINT {
  public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}  // NOLINT
    // Low word x, high word y, signed, as mouse messages carry them.
    explicit CPoint(LPARAM packed)
        : POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(packed))),
                static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(packed)))} {}
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint operator+(const CSize& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const CSize& s) const { return CPoint(x - s.cx, y - s.cy); }
    CSize operator-(const CPoint& p) const { return CSize(x - p.x, y - p.y); }
};

// Mouse message position packing.
inline LPARAM MakePointLParam(int x, int y) {
    // The casts keep the low 16 bits, so -1 becomes 0xFFFF and CPoint(LPARAM) reads it back as -1.
    // Values outside -32768 to 32767 do not survive: 40000 comes back as -25536.
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The edges are stored as given, so a rectangle may be inverted and have a negative width or
// height until NormalizeRect is called.
class CRect : public RECT {
  public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // These conversions let a CRect stand where the platform wants a rectangle pointer; only a
    // non-const one can be written through.
    operator RECT*() { return this; }              // NOLINT
    operator const RECT*() const { return this; }  // NOLINT

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Division truncates toward zero, so edges 0 and 5 give 2, while -3 and 0 give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: 5, 5, 5, 5 is empty but not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // With right and bottom excluded, a point on the border shared by two adjoining rectangles
    // belongs to just one. An inverted rectangle contains no point.
    bool PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Each side moves, so the width changes by twice dx: 10..20 inflated by 2 becomes 8..22.
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Nothing stops the sides from crossing: 10..14 deflated by 3 becomes 13..11, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    bool IntersectRect(const RECT& a, const RECT& b) {
        // The result is built in a local first, so a or b may be this same rectangle. Rectangles
        // that only touch, such as 0..10 and 10..20, give left = right = 10, which becomes all
        // zeros and false.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        *this = r.IsRectEmpty() ? CRect() : r;
        return !IsRectEmpty();
    }
    bool operator==(const RECT& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
};
