// The test process on an Xvfb of its own: the display layer started on it,
// a window class that logs what reaches it, and the user's hands through
// xdotool.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "platform/user/Observer.h"
#include "tests/platform/display/XServer.h"

namespace displaytest {

XServer& server();

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool shiftHeld;  // GetKeyState when it came
};
// What the test windows received, in order; window threads only.
std::vector<Logged>& received();
size_t countOf(UINT msg, HWND hwnd = nullptr);

constexpr int kButtonId = 100;
constexpr int kEditId = 101;

// A captioned top-level window of the logging class that paints a pattern,
// with a push button and an edit control.
struct TestWindow {
    HWND hwnd = nullptr;
    HWND button = nullptr;
    HWND edit = nullptr;
};
TestWindow makeWindow(const char* title, int x, int y, int width, int height);

// Pumps the calling thread and waits for the display until cond holds;
// false when it never does (after a few seconds).
template <class F>
bool settle(F cond) {
    for (int i = 0; i < 600; ++i) {
        vplat::display::syncForTesting();
        vplat::pumpUntilIdle();
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Runs xdotool on the test's display; true when it succeeded.
bool xdo(const std::vector<std::string>& args);
// The screen point of a client point of a window, as text for xdotool.
std::vector<std::string> at(HWND hwnd, POINT client);
// Waits until the window has its X window and shows its pixels.
unsigned long shownAs(HWND hwnd);

// Through a connection of the test's own, the server as a window manager
// sees it (XPeek.cpp).
enum class MapState { Gone, Unmapped, Viewable };
MapState mapState(unsigned long xid);
// Position on the root window and size; false for no such window.
bool geometry(unsigned long xid, RECT* rect);
// A property's bytes (32-bit items as longs), empty when none.
std::string property(unsigned long xid, const char* name);
unsigned long atom(const char* name);
// The window that has the keyboard now (not a window of ours: 0 or 1, none
// or the pointer's).
unsigned long inputFocus();
// Waits (a few seconds at most) until the window has the keyboard.
bool awaitFocus(unsigned long xid);
unsigned long transientFor(unsigned long xid);
// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
void askToClose(unsigned long xid);
// Plays a system tray: takes the tray selection with a window of its own at
// the screen's bottom right and tells the root window; the tray's window.
unsigned long becomeTray();
// The icon window of the next dock request to the tray; 0 when none comes
// within a few seconds.
unsigned long awaitDockRequest();
// Takes the icon into the tray's window and shows it there.
void embed(unsigned long icon, unsigned long trayWindow);
// Moves and sizes the window as a window manager does, and tells it so.
void placeAsWindowManager(unsigned long xid, const RECT& rect);
// Covers the window's pixels and uncovers them again, so that the server
// asks for them (Expose).
void coverAndUncover(unsigned long xid);
// Whether the window asked the window manager to minimise it
// (WM_CHANGE_STATE to IconicState) within a few seconds; call
// watchRoot() before the window may ask.
void watchRoot();
bool awaitIconifyRequest(unsigned long xid);
// The pointer's cursor as the server shows it now: size, hot spot and
// pixels; empty when the server cannot tell.
std::vector<unsigned long> cursorNow();
// The tray goes away.
void endTray(unsigned long trayWindow);

}  // namespace displaytest
