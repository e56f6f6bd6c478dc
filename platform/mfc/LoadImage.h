// Pictures loaded by the platform's LoadImage: from the program's resources
// by id, or (LR_LOADFROMFILE) from .bmp and .ico files, into device bitmaps
// of the drawing layer and icons of the window layer; and icons drawn into a
// context.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/user/User.h"

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_CREATEDIBSECTION 0x2000
#define LR_SHARED 0x8000

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

// name: a resource id (MAKEINTRESOURCE) or, with LR_LOADFROMFILE, a path
// of the system (GBK). An icon file gives the entry nearest the asked size
// (0 x 0: the first entry's own size, or with LR_DEFAULTSIZE the system's
// icon size). nullptr with the last error set when the file is missing or
// not a picture this layer reads (uncompressed BMP of 1, 4, 8, 16, 24 or 32
// bits; ICO with entries of those kinds, PNG entries are passed over). The
// caller deletes a bitmap with
// DeleteObject and an icon with DestroyIcon.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
#define LoadImage LoadImageA

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// cx, cy 0: the icon's own size; otherwise scaled to it.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker,
                UINT flags);

namespace vplat::mfc {

// The decoded picture: pixels 0xAARRGGBB, rows top-down.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
// The parsers behind LoadImage, for files' bytes; false for bytes they do
// not read (never reading past the end).
bool decodeBmpFile(std::string_view bytes, DecodedImage* out);
// The entry nearest to wanted (0: the first entry).
bool decodeIcoFile(std::string_view bytes, int wantedWidth, int wantedHeight, DecodedImage* out);

}  // namespace vplat::mfc
