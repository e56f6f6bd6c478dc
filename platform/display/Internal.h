// The display's pieces, for the files of this layer only.
//
// Two sides meet here. The window side runs on window threads: it hears the
// window layer (Watcher), composes the changed pixels there and hands them
// over. The X side runs on the one thread that owns the X connection: it
// keeps an X window and a copy of the pixels for each shown window, and
// turns X events into calls run on the window's own thread (Input). Neither
// side holds the other's lock across a call into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/FrameBuffer.h"
#include "platform/user/User.h"

namespace vplat::display {

// What the window side tells the X side about one top-level window.
struct WindowSpec {
    uint32_t handle = 0;
    uint32_t owner = 0;
    std::string titleUtf8;
    RECT client{};  // the client area, screen coordinates
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool framed = false;  // has a caption: the window manager decorates it
    // A pop-up menu (a tool window without a caption): placed by the layer
    // alone, above everything, without the window manager.
    bool floating = false;
    bool enabled = true;
    bool modal = false;  // shown while its owner is disabled (a modal dialog)
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<uint32_t> icon;  // 0xAARRGGBB
};

// The composed pixels of a top-level window: the window side composes into
// them, the X side draws from them. The mutex guards the pixels only and is
// never waited for on a window thread (it tries, and comes back when the X
// side is done), so that the X side may hold it across a call to the server.
struct Frame {
    std::mutex mutex;
    int width = 0;
    int height = 0;
    FrameBuffer pixels;                // rows of width, 0x..RRGGBB
    uint64_t generation = 0;           // bumped whenever pixels is made anew
    std::atomic<bool> refused{false};  // a window thread found it busy
};
// Any thread. The frame of a window; made when make is set.
std::shared_ptr<Frame> frameOf(uint32_t handle, bool make);
void dropFrame(uint32_t handle);

// --- The X side (XLink.cpp, XWindows.cpp) ----------------------------------

// Opens the display and starts its thread; false when it cannot.
bool openLink();
// Any thread: runs f on the X thread, in order.
void onXThread(std::function<void()> f);
// Any thread but the X thread: returns once everything queued before is
// done and on the display.
void waitForXThread();
bool onXThreadNow();

// X thread only.
void xUpdateWindow(const WindowSpec& spec);
void xDestroyWindow(uint32_t handle);
// Pixels of the frame changed in area (client coordinates).
void xDamage(uint32_t handle, RECT area);
void xSetCursor(HCURSOR cursor);
// The window became active in the layer: it takes the keyboard, through the
// window manager when there is one, else by itself.
void xActivate(uint32_t handle);
// True when the last thing it did was a round trip to the server.
bool xFlushDrawing();
unsigned long xWindowOf(uint32_t handle);  // any thread

// --- The window side (Watcher.cpp, Input.cpp) ------------------------------

void startWatching();
// Shows the shell's tray icons from now on (Tray.cpp).
void startTray();
// Composes and hands over what changed in the calling thread's windows.
void presentCallingThread();

// Input from the X thread, run on the window's thread (Input.cpp).
struct MouseEvent {
    uint32_t top = 0;  // the top-level window under the pointer
    POINT screen{};
    int button = 0;  // 0 move, 1 left, 2 middle, 3 right, 4/5 wheel up/down
    bool down = false;
    bool shift = false;
    bool control = false;
    bool left = false;  // buttons held
    bool middle = false;
    bool right = false;
    unsigned long time = 0;  // the display's milliseconds
};
struct KeyEvent {
    uint32_t top = 0;
    UINT virtualKey = 0;  // 0: text only (an input method's commit)
    unsigned scanCode = 0;
    bool down = false;
    bool alt = false;
    bool repeat = false;
    std::string gbk;  // the characters it gives
};
void deliverMouse(const MouseEvent& e);
void deliverKey(const KeyEvent& e);
void deliverFocus(uint32_t top);
void deliverClose(uint32_t top);
void deliverConfigure(uint32_t top, RECT client);
// The window manager minimised (true) or restored the window.
void deliverShowCommand(uint32_t top, bool minimised);

// The display is gone: ends the program as a session end does.
[[noreturn]] void endSession();

// Key symbols to the platform's virtual keys (Keys.cpp).
UINT virtualKeyOf(unsigned long keysym);
// The character of a key symbol as UTF-8, empty when it has none.
std::string textOfKeysym(unsigned long keysym);

// Window threads. A pop-up menu shown at the screen point for the owner;
// the command chosen, 0 when dismissed (PopupMenu.cpp).
UINT showPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
// Window threads. A message box of the type over its owner; the button's
// id (MessageBox.cpp).
int showMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

}  // namespace vplat::display
