// Basic types of the platform interfaces that the system is written against.
// Sizes follow the 32-bit platform where files or the wire depend on them
// (DWORD and LONG are 32 bits, the bitmap records are packed as on disk).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = unsigned int;
using INT = int;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using SIZE_T = size_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPBYTE = BYTE*;
using COLORREF = DWORD;
using CHAR = char;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using LSTATUS = LONG;
using REGSAM = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

using HANDLE = void*;
// The struct differs for each name, so the compiler refuses an HPEN where an HBRUSH is expected.
// HANDLE and HGDIOBJ are void*: a typed handle converts to them by itself, but coming back takes a
// cast that nothing checks.
#define VPLAT_DECLARE_HANDLE(name) \
    struct name##__ {              \
        int unused;                \
    };                             \
    using name = name##__*
VPLAT_DECLARE_HANDLE(HWND);
VPLAT_DECLARE_HANDLE(HINSTANCE);
VPLAT_DECLARE_HANDLE(HMENU);
VPLAT_DECLARE_HANDLE(HDC);
VPLAT_DECLARE_HANDLE(HBITMAP);
VPLAT_DECLARE_HANDLE(HFONT);
VPLAT_DECLARE_HANDLE(HPEN);
VPLAT_DECLARE_HANDLE(HBRUSH);
VPLAT_DECLARE_HANDLE(HRGN);
VPLAT_DECLARE_HANDLE(HPALETTE);
VPLAT_DECLARE_HANDLE(HICON);
VPLAT_DECLARE_HANDLE(HKEY);
using HGLOBAL = HANDLE;
using HGDIOBJ = void*;
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using PHKEY = HKEY*;
using LPHANDLE = HANDLE*;

// All bits set and therefore not null: a test against nullptr does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Red lands in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. RGBQUAD starts with blue, so
// its bytes cannot be copied over a COLORREF.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

constexpr WORD LOWORD(DWORD_PTR v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD_PTR v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The halves are widened before the shift, since a WORD alone is promoted to a signed int, which
// 0x8000 << 16 does not fit. MAKELONG(0x5678, 0x1234) is 0x12345678.
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Two halves of one 64-bit count. To join them, widen the high half to ULONGLONG before shifting
// it by 32.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Accepted and ignored: the layer has no access control beyond the file
// modes of the operating system.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

#pragma pack(push, 1)
// Without packing, two bytes of padding after bfType would move bfSize from offset 2 to 4 and make
// the record 16 bytes long.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// Needs no packing: the two WORDs together fill four bytes, so each wider field already falls on a
// multiple of four.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The array of one stands for a colour table of any length: 256 entries take 40 + 256 * 4 = 1064
// bytes, so allocate by count and not by sizeof.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
