// Watching the window layer from outside it: what a display needs to show
// the layer's windows and feed the user's input back into their queues.
// Nothing here knows of any display.
#pragma once

#include <functional>

#include "platform/user/User.h"

namespace vplat {

// Told of changes on the thread that made them, with no lock of the layer
// held. An observer may read the layer (GetWindowRect, IsWindowVisible, ...)
// but must not wait for another window thread.
class WindowObserver {
  public:
    virtual ~WindowObserver() = default;
    virtual void windowCreated(HWND) {}
    // The window still exists (or, when its thread ended, has just died);
    // its children and owned windows go with it.
    virtual void windowDestroying(HWND) {}
    // Visibility or show state (minimised, maximised, restored).
    virtual void windowShown(HWND) {}
    // Position or size.
    virtual void windowMoved(HWND) {}
    // Title, icon or enabled state.
    virtual void windowChanged(HWND) {}
    // Pixels of the window's client area changed (client coordinates).
    virtual void pixelsChanged(HWND, const RECT&) {}
    virtual void cursorChanged(HCURSOR) {}
    // The top-level window became the active one of its thread.
    virtual void windowActivated(HWND) {}
    // The calling thread found nothing to read in its queue and is about to
    // wait or return empty-handed. Runs on that thread.
    virtual void threadIdle() {}
};

// The observer stays registered until removed; it must outlive that.
void addWindowObserver(WindowObserver* observer);
void removeWindowObserver(WindowObserver* observer);

// Any thread. Runs call on the thread of the window the next time that
// thread reads its queue, in the order given; false (and call dropped) when
// the window is dead. The call checks for itself that the window still
// lives when it runs.
bool runOnWindowThread(HWND hwnd, std::function<void()> call);

// Wakes the window's thread so that it reads its queue (and goes idle again).
void wakeWindowThread(HWND hwnd);

// Any thread, best before windows are made: the screen's size and its work
// area (the screen less the desktop's panels), as a display has them.
void setScreen(int width, int height, const RECT& workArea);

// Owner thread of the window. Composes the client pixels inside area
// (client coordinates) with the visible children on top, exactly as
// saveWindowAsPng does, into pixels (0xAARRGGBB, rows of stride pixels, the
// area's top left at pixels[0]). False for a dead window or another thread.
bool composeWindow(HWND hwnd, const RECT& area, uint32_t* pixels, int stride);

// Key messages made from a real keyboard carry, above the platform's 32
// bits of lParam, the characters that the key gives (up to two GBK bytes),
// so that TranslateMessage posts them as WM_CHAR without guessing from the
// virtual key.
inline constexpr LPARAM kKeyCharsGiven = LPARAM{1} << 48;
// Key messages of a real keyboard are marked so: the key's state for
// GetKeyState changes when its message is read from the queue, in step with
// the messages before and after it, as on the platform.
inline constexpr LPARAM kKeyFromKeyboard = LPARAM{1} << 49;
inline constexpr LPARAM keyLParam(DWORD platformBits, unsigned char first, unsigned char second) {
    return static_cast<LPARAM>(platformBits) | kKeyCharsGiven | (LPARAM{first} << 32) |
           (LPARAM{second} << 40);
}

}  // namespace vplat
