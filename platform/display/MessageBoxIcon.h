// The icons of message boxes, drawn by the layer in its own shapes.
#pragma once

#include "platform/gdi/Gdi.h"

namespace vplat::display {

enum class MessageBoxIcon { None, Error, Question, Warning, Information };

// Draws the 32 x 32 icon with its top left at (x, y); None draws nothing.
void drawMessageBoxIcon(HDC dc, MessageBoxIcon icon, int x, int y);

}  // namespace vplat::display
