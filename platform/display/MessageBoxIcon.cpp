// The message box icons: a red disc with a cross for an error, a yellow
// triangle with a bar and a dot for a warning, a blue disc with an "i" for
// information and a white disc with a blue "?" for a question.
#include "platform/display/MessageBoxIcon.h"

#include "platform/display/ScreenPaint.h"
#include "platform/gdi/GdiPaths.h"

namespace vplat::display {

namespace {

// Draws each message box icon from plain GDI shapes inside a 32 x 32 square, offset by the
// caller's x and y. drawMessageBoxIcon picks the routine for the kind; the round icons start from
// disc and add their sign on top. Each routine puts the caller's pen, brush and font back before
// it returns, so the DC can be used on as before. The size must match the room that the message
// box layout keeps for an icon.
constexpr int kSize = 32;
constexpr COLORREF kRed = RGB(204, 0, 0);
constexpr COLORREF kDarkRed = RGB(128, 0, 0);
constexpr COLORREF kYellow = RGB(255, 204, 0);
constexpr COLORREF kBlue = RGB(0, 84, 192);
constexpr COLORREF kDarkBlue = RGB(0, 48, 128);

// Selects a pen and a brush for the life of the object.
class Tools {
  public:
    Tools(HDC dc, COLORREF outline, int width, COLORREF inside)
        : m_dc(dc),
          m_pen(::CreatePen(PS_SOLID, width, outline)),
          m_brush(::CreateSolidBrush(inside)),
          m_oldPen(::SelectObject(dc, m_pen)),
          m_oldBrush(::SelectObject(dc, m_brush)) {}
    // The old objects go back first, because a GDI object must not be deleted while it is selected
    // into a DC.
    ~Tools() {
        ::SelectObject(m_dc, m_oldPen);
        ::SelectObject(m_dc, m_oldBrush);
        ::DeleteObject(m_pen);
        ::DeleteObject(m_brush);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

  private:
    // Members are initialised in this order, not in the constructor's list order: the pen and
    // brush have to exist before they are selected.
    HDC m_dc;
    HPEN m_pen;
    HBRUSH m_brush;
    HGDIOBJ m_oldPen;
    HGDIOBJ m_oldBrush;
};

void disc(HDC dc, int x, int y, COLORREF outline, int width, COLORREF inside) {
    Tools tools(dc, outline, width, inside);
    ::Ellipse(dc, x + 1, y + 1, x + kSize - 1, y + kSize - 1);
}

void error(HDC dc, int x, int y) {
    disc(dc, x, y, kDarkRed, 1, kRed);
    // A wider pen for the cross, whose strokes run from 10 to 22 and so are centred on 16, the
    // middle of the icon.
    HPEN pen = ::CreatePen(PS_SOLID, 3, kLight);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x + 10, y + 10, nullptr);
    ::LineTo(dc, x + 22, y + 22);
    ::MoveToEx(dc, x + 22, y + 10, nullptr);
    ::LineTo(dc, x + 10, y + 22);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void warning(HDC dc, int x, int y) {
    {
        // The inner block ends the life of the tools as soon as the triangle is drawn.
        Tools tools(dc, kText, 1, kYellow);
        const POINT corners[3] = {{x + 16, y + 1}, {x + 31, y + 29}, {x + 1, y + 29}};
        ::Polygon(dc, corners, 3);
    }
    // The bar is 3 wide and 11 high; the dot below is 3 x 3, after a gap of 2.
    fillRect(dc, RECT{x + 15, y + 10, x + 18, y + 21}, kText);
    fillRect(dc, RECT{x + 15, y + 23, x + 18, y + 26}, kText);
}

void information(HDC dc, int x, int y) {
    disc(dc, x, y, kDarkBlue, 1, kBlue);
    // The dot and the stem are both 4 wide, from 14 to 18, centred on 16.
    fillRect(dc, RECT{x + 14, y + 7, x + 18, y + 11}, kLight);
    fillRect(dc, RECT{x + 14, y + 13, x + 18, y + 25}, kLight);
}

void question(HDC dc, int x, int y) {
    disc(dc, x, y, kBlue, 2, kLight);
    HFONT font =
        ::CreateFontA(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = ::SelectObject(dc, font);
    // Measured only after the font is selected, since the size depends on it and centres the sign.
    const SIZE s = textSize(dc, "?");
    textAt(dc, x + (kSize - s.cx) / 2, y + (kSize - s.cy) / 2, "?", kBlue);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
}

}  // namespace

void drawMessageBoxIcon(HDC dc, MessageBoxIcon icon, int x, int y) {
    switch (icon) {
        case MessageBoxIcon::Error:
            error(dc, x, y);
            return;
        case MessageBoxIcon::Warning:
            warning(dc, x, y);
            return;
        case MessageBoxIcon::Information:
            information(dc, x, y);
            return;
        case MessageBoxIcon::Question:
            question(dc, x, y);
            return;
        case MessageBoxIcon::None:
            return;
    }
}

}  // namespace vplat::display
