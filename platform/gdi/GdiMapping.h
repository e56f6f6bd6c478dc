// Window and viewport origins of a context: logical coordinates are device
// coordinates moved by (viewport origin - window origin). Shapes and DIB
// transfers follow the origins; the other calls take device coordinates.
#pragma once

#include "platform/gdi/Gdi.h"

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC hdc, POINT* org);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC hdc, POINT* org);
BOOL DPtoLP(HDC hdc, POINT* points, int count);
BOOL LPtoDP(HDC hdc, POINT* points, int count);

// Packed-DIB transfers for 1, 4, 8 and 24 bits per pixel (BI_RGB). The
// source y of both counts from the bottom row of a bottom-up DIB, as the
// platform does. SetDIBitsToDevice returns the lines set, 0 on failure;
// StretchDIBits the lines drawn, 0 on failure. Stretching takes the source
// pixel under the centre of each destination pixel, as StretchBlt does.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* bmi,
                      UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT usage,
                  DWORD rop);

namespace vplat::gdi {
// Gives a context the resolution of a device (a printer's memory context).
bool setLogPixels(HDC hdc, int x, int y);
}  // namespace vplat::gdi
