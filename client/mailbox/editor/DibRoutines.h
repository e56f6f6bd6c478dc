// Routines over packed device-independent bitmaps (DibHandle): sizes, colour
// tables, palettes and drawing onto a device context.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Palette.h"
#include "platform/win32/GlobalMemory.h"

using DibHandle = HGLOBAL;

// Header readers take a pointer to a locked bitmap whose header (40-byte
// information header or 12-byte core header) is there.
DWORD DibPixelWidth(const void* header);
DWORD DibPixelHeight(const void* header);
WORD DibTableEntries(const void* header);
DWORD DibTableBytes(const void* header);
const BYTE* DibPixelRows(const void* header);

// A handle whose header, colour table and rows do not fit its block counts
// as absent in the routines below.
bool DibFitsBlock(DibHandle dib);
// Bits per pixel; 0xFFFF for an absent handle.
WORD DibBitDepth(DibHandle dib);
// Builds the palette from the colour table; false for an absent handle, a
// bitmap without a table (24 bits) or a failed creation.
bool MakeDibPalette(DibHandle dib, CPalette* palette);
// Copies row for row when the two rectangles have the same size, stretches
// otherwise; the palette (may be null) is selected as a background palette
// for the call. False for an absent handle or a failed drawing call.
bool DrawDibHandle(HDC hdc, const RECT& dest, DibHandle dib, const RECT& source, CPalette* palette);
