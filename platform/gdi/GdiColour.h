// Colour drawing beside the core of Gdi.h: fills with solid, hatched and
// pattern brushes, device capabilities, palettes of 256-colour devices, the
// system colours, lines, 3-D frames, bit blits and stretches, DrawText, and
// pixels saved as PNG.
#pragma once

#include <string>

#include "platform/gdi/Gdi.h"

// Colours that name a palette entry or ask for the nearest palette colour.
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000u | static_cast<WORD>(i)))
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))

// GetDeviceCaps.
#define PLANES 14
#define BITSPIXEL 12
#define NUMCOLORS 24
#define RASTERCAPS 38
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define RC_PALETTE 0x0100
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Brush styles beside BS_SOLID and BS_NULL.
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_COUNT 31

// Raster operations of BitBlt and StretchBlt.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define DSTINVERT 0x00550009
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_ADJUST 0x2000

// DrawText.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush keeps a copy of the bitmap's pixels, tiled from the origin.
HBRUSH CreatePatternBrush(HBITMAP bitmap);

// Fills left..right-1 by top..bottom-1 with the brush (hatches in the brush
// colour over the background colour, or left alone in TRANSPARENT mode).
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// The one-pixel border of the rectangle in the brush.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Nearest-pixel scaling; negative sizes mirror.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);

// Lines with the selected pen; LineTo leaves out its end point.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
// The dotted frame of a focused item: every other pixel of the rectangle's
// border inverted, so that drawing it twice takes it away.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
// The 3-D frame of the rectangle in the system colours.
BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags);

// Text in the rectangle with the DT_* layout; returns the height of the text
// drawn (DT_CALCRECT: measures only and sets rect's right and bottom). count
// -1 means up to the terminating zero. An '&' underlines nothing but is
// dropped, "&&" stays one '&', unless DT_NOPREFIX.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
#define DrawText DrawTextA

int GetDeviceCaps(HDC hdc, int index);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// Puts the selected palette's colours into the device's free entries;
// returns how many entries were mapped.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

namespace vplat {

// Sets one system colour for the whole process (the brush of GetSysColorBrush
// follows it); resetSysColorsForTesting restores every default.
void setSysColorForTesting(int index, COLORREF color);
void resetSysColorsForTesting();

// Saves the pixels of the context's bitmap, or of the bitmap, as a PNG file
// (a system path); false when it cannot be written.
bool saveDcAsPng(HDC hdc, const std::string& path);
bool saveBitmapAsPng(HBITMAP bitmap, const std::string& path);

}  // namespace vplat
