// A real display for the window layer: its visible top-level windows shown
// on an X11 display, and the user's mouse and keyboard fed back into their
// queues as the platform's messages.
#pragma once

#include "platform/user/User.h"

namespace vplat::display {

// Shows the window layer on the display named by DISPLAY, unless
// VELMORA_HEADLESS is set to anything but an empty text. Call once from the
// program's first thread, before its windows are made. False when it stays
// headless or the display cannot be opened; nothing changes then.
bool start();
// Whether start() reached a display.
bool attached();

// Window threads: composes what changed in the calling thread's windows and
// returns once the display shows it. Nothing without a display.
void presentNow();

// The X window that shows a top-level window; 0 when none (yet).
unsigned long xWindowForTesting(HWND hwnd);
// Waits until everything the windows drew before the call is on the
// display. Not from the display's own thread.
void syncForTesting();
// The window of a message box as the display shows it, made, shown and
// painted on the calling thread but not run, for a picture of it;
// DestroyWindow ends it. Works headless too.
HWND makeMessageBoxForTesting(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace vplat::display
