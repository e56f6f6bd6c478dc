// The toolkit's customisation sheet over a frame's command bars, its
// categories from one menu resource; shared by the program's frames.
#pragma once

#include "platform/mfc/Mfc.h"

// Runs the sheet modally; nothing when the frame has no command bars.
void showCustomizeSheet(CXTPFrameWnd& frame, UINT menuId);
