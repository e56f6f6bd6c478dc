// Feldane: the rotation library the clean-up filters call.
#pragma once

#include "platform/win32/Types.h"

extern "C" {

// A new page of the same size, depth, palette and resolution holding the
// image turned by angle degrees about its centre, counter-clockwise as seen
// for a positive angle (so a page whose lines fall to the right by a degrees
// comes out level with +a). Pixels from outside the image are white. Works on
// 1-, 4-, 8- and 24-bit packed DIBs with nearest-neighbour sampling. NULL for
// an invalid image or a failed allocation; the image is not changed.
HGLOBAL RotateImage(HGLOBAL image, double angle);

}  // extern "C"
