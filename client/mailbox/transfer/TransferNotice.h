// What the two transfer dialogs share: notices to the main window and the
// frames of their animated icons.
#pragma once

#include "platform/mfc/Mfc.h"

namespace transfer {

// Posts a copy of the text to the main window as a notice; nothing when
// there is no main window. Any thread.
void postNotice(const char* text);

// Loads frame index of "resource\\<folder>\\%d.ico" (relative to the current
// directory) at 64 by 64 pixels onto the static; the previous icon in *held
// is destroyed. False when the file is missing (the icon stays).
bool showIconFrame(HWND dialog, int staticId, const char* folder, int index, HICON* held);

}  // namespace transfer
