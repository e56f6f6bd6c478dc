// Small drawing helpers of the display's own windows (pop-up menus, message
// boxes): filled rectangles, frames and text lines in the dialog font.
#pragma once

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"

namespace vplat::display {

inline constexpr COLORREF kFace = RGB(212, 208, 200);
inline constexpr COLORREF kShadow = RGB(128, 128, 128);
inline constexpr COLORREF kDark = RGB(64, 64, 64);
inline constexpr COLORREF kLight = RGB(255, 255, 255);
inline constexpr COLORREF kText = RGB(0, 0, 0);
inline constexpr COLORREF kGrayText = RGB(128, 128, 128);
inline constexpr COLORREF kHighlight = RGB(10, 36, 106);

inline HFONT dialogFont() {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

inline void fillRect(HDC dc, const RECT& rc, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
}

// A one-pixel frame: light on the top and left, dark on the bottom and
// right (swapped when sunken).
inline void bevel(HDC dc, const RECT& rc, bool sunken) {
    const COLORREF topLeft = sunken ? kDark : kLight;
    const COLORREF bottomRight = sunken ? kLight : kDark;
    fillRect(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, topLeft);
    fillRect(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, topLeft);
    fillRect(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, bottomRight);
    fillRect(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, bottomRight);
}

inline SIZE textSize(HDC dc, const std::string& text) {
    SIZE s{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
}

inline void textAt(HDC dc, int x, int y, const std::string& text, COLORREF colour) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour);
    ::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// The text without its mnemonic marks ("&&" stays one "&").
inline std::string withoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

}  // namespace vplat::display
