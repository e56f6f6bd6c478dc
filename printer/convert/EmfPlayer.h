// Plays a page metafile onto a context of the drawing layer (colour or
// monochrome) by the platform's drawing rules, without anti-aliasing: map
// modes, origins and extents, world transforms, saved states, objects,
// palettes, 16- and 32-bit poly records, shapes, Béziers, paths, fill modes,
// mix and raster operations, dashed and wide pens, text turned by its
// escapement and the world, DIB blits (mirrored, turned and parallelogram
// ones too), gradient fills and clipping. The metafile's frame is stretched
// over the rectangle. One thread at a time per context.
#pragma once

#include "platform/win32/Types.h"
#include "printer/convert/EnhMetaFile.h"

struct EmfPlayStats {
    int played = 0;
    // Records that failed their checks or that the player does not know.
    int skipped = 0;
};

// TRUE when the metafile was played; the context's own state is kept.
BOOL PlayEnhMetaFile(HDC hdc, const EnhMetaFile* emf, const RECT* rect,
                     EmfPlayStats* stats = nullptr);
