// The drawing interface the system is written against: device contexts,
// bitmaps, pens, brushes, fonts and text, with the platform's rules (shapes
// leave out their right and bottom edge, text cells measured by the font's
// ascent and descent). Any thread may call, but one device context is used by
// one thread at a time.
#pragma once

#include "platform/win32/Types.h"

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// Object types of GetObjectType.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_PAL 5
#define OBJ_MEMDC 10

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Font weights, character sets, precision, quality and pitch.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define GB2312_CHARSET 134
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

#define LF_FACESIZE 32

struct LOGFONTA {
    LONG lfHeight;       // > 0 cell height, < 0 character (em) height, 0 default
    LONG lfWidth;        // average character width; 0 keeps the face's proportions
    LONG lfEscapement;   // tenths of a degree, counter-clockwise
    LONG lfOrientation;  // ignored: glyphs follow the escapement
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];  // GBK
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Device contexts. A memory context starts with a 1 x 1 monochrome bitmap,
// the white brush, the black pen and the system font selected; NULL as the
// reference context means the screen (32 bits per pixel).
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

// Device-dependent bitmaps. bits (may be NULL) holds rows top-down, each
// padded to 2 bytes. bitCount 1 makes a monochrome bitmap (a set bit is
// white); 24 and 32 make colour bitmaps; 4 and 8 (bits NULL) make bitmaps of
// 16- and 256-colour devices, which show only their device colours. All
// start black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// Monochrome when the context holds a monochrome bitmap (a fresh memory
// context does), colour otherwise.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A colour bitmap whose pixels the program reads and writes in place: a
// top-down (negative biHeight) BI_RGB section of 32 bits a pixel, whose
// words at *bits are blue, green, red and an unused byte, width x 4 bytes a
// row, until the bitmap is deleted. Other formats, a section handle and
// palette colours are refused. Starts black. Drawing into it is finished
// for the program's reads and writes once GdiFlush returns.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
BOOL GdiFlush();

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirectA(const LOGFONTA* lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HGDIOBJ GetStockObject(int which);

// Returns the object that was selected before, NULL on failure. Selecting a
// bitmap already selected into another context fails.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// FALSE for an unknown handle or an object still selected into a context (it
// then stays alive). Stock objects are never deleted; TRUE is returned.
BOOL DeleteObject(HGDIOBJ obj);
DWORD GetObjectType(HGDIOBJ obj);
// LOGPEN, LOGBRUSH, LOGFONTA or BITMAP into buffer; returns the bytes
// written, or with a NULL buffer the bytes needed; 0 on failure.
int GetObjectA(HGDIOBJ obj, int bufferSize, LPVOID buffer);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

// Outline with the pen, interior with the brush, over the box left..right-1,
// top..bottom-1.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The rectangle with its corners rounded by quarters of a cornerWidth x
// cornerHeight ellipse.
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight);

// Text in the selected font without anti-aliasing. (x, y) is the top left of
// the text cell, turned with the font's escapement. count is in bytes of
// GBK text.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
// The unturned cell of the text: sum of the advances by the cell height.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm);

COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Bits of a bitmap (not selected into a context) as a DIB of 1, 24 or 32
// bits per pixel. With bits NULL and biBitCount 0 only the header is filled.
// A 1-bit result carries a black (0) and white (1) colour table. Returns the
// rows copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi,
              UINT usage);
