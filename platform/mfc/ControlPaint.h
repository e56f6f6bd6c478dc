// How the control models draw themselves: plain pictures in the platform's
// classic look (face colour, frames, text in the control's font), so that a
// saved window shows its controls. For the files of this layer only.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"

namespace vplat::mfc::ctl {

// The classic face and window colours.
inline constexpr COLORREF kFaceColour = RGB(212, 208, 200);
inline constexpr COLORREF kWindowColour = RGB(255, 255, 255);
inline constexpr COLORREF kTextColour = RGB(0, 0, 0);
inline constexpr COLORREF kGrayTextColour = RGB(128, 128, 128);
inline constexpr COLORREF kShadowColour = RGB(128, 128, 128);
inline constexpr COLORREF kHighlightColour = RGB(10, 36, 106);

bool imageSize(HANDLE image, UINT type, int* width, int* height);

void fillSolid(HDC dc, const RECT& rc, COLORREF colour);
void fillWithBrush(HDC dc, const RECT& rc, HBRUSH brush);
void frame(HDC dc, const RECT& rc, COLORREF colour);
void drawIcon(HDC dc, int x, int y, HICON icon);
void drawBitmap(HDC dc, int x, int y, HBITMAP bitmap);
// One line of text at (x, y) in the colour, background left as it is.
void textLine(HDC dc, int x, int y, const std::string& text, COLORREF colour);
int textWidth(HDC dc, const std::string& text);
int lineHeight(HDC dc);

// A paint pass of a control: the parent's WM_CTLCOLOR* picks the brush and
// the text colour; the control's font is selected.
class ControlPainter {
  public:
    ControlPainter(HWND hwnd, UINT ctlColorMessage, HFONT font);
    ~ControlPainter();
    ControlPainter(const ControlPainter&) = delete;
    ControlPainter& operator=(const ControlPainter&) = delete;
    HDC dc() const { return m_ps.hdc; }
    const RECT& client() const { return m_client; }
    HBRUSH brush() const { return m_brush; }
    COLORREF textColour() const { return m_textColour; }

  private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    RECT m_client{};
    HBRUSH m_brush = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    COLORREF m_textColour = kTextColour;
};

void paintStatic(HWND hwnd, HANDLE image, UINT imageType, HFONT font);
void paintButton(HWND hwnd, DWORD type, int check, bool pushed, HFONT font);
void paintTextBox(HWND hwnd, const std::string& text, bool multiLine, char passwordChar,
                  HFONT font);
void paintItems(HWND hwnd, const std::vector<std::string>& items, int top, int selected,
                HFONT font);

}  // namespace vplat::mfc::ctl
