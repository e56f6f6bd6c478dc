// The X side's state: touched on the X thread only, except where it says.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo/cairo-xlib.h>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/display/Internal.h"

namespace vplat::display {

struct Shown {
    Window xid = 0;
    XIC ic = nullptr;
    cairo_surface_t* surface = nullptr;  // over the X window
    WindowSpec spec;
    int width = 0;  // of the X window
    int height = 0;
    // The window's frame, what Expose draws from too, and an image surface
    // over its pixels as they were made (generation).
    std::shared_ptr<Frame> frame;
    cairo_surface_t* image = nullptr;
    uint64_t imageGeneration = 0;
    // The same pixels as the server sees them in shared memory.
    XImage* shared = nullptr;
    XShmSegmentInfo segment{};
    uint64_t sharedGeneration = 0;
    GC gc = nullptr;
    RECT damage{};  // pixels not yet drawn to the window
    bool mapped = false;
    bool viewable = false;  // the server said it is mapped (MapNotify)
    bool iconic = false;
    RECT configured{};  // where the server last put the client area
};

struct XAtoms {
    Atom wmProtocols, wmDelete, netWmName, utf8String, netWmIcon, netWmState, stateMaximizedV,
        stateMaximizedH, stateModal, wmState, motifHints, netWmPid, trayOpcode, xembedInfo;
};

struct XSideState {
    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    XIM im = nullptr;
    XAtoms atoms{};
    std::map<uint32_t, Shown> shown;
    std::map<Window, uint32_t> byXid;
    Cursor cursor = 0;
    uint32_t pendingFocus = 0;  // activated before the server showed it
    // xWindowOf reads it from any thread.
    std::mutex idsMutex;
    std::map<uint32_t, Window> ids;
};

XSideState& xs();
// Errors the server reported so far (XLink.cpp).
extern std::atomic<unsigned> g_xErrors;
void xOpen(Display* dpy);
void xHandleEvent(XEvent& ev);
// True when it ended with a round trip to the server.
bool xDrawKept(Shown& w, const RECT& area);
Shown* xShownOf(Window xid);

// The input focus (XFocus.cpp): the server mapped or unmapped the window.
void xMapped(Shown& w, bool viewable);

// The tray (Tray.cpp).
void xTrayOpen();
// True when the event was the tray's.
bool xTrayEvent(XEvent& ev);
// Whether the window has an icon the tray shows / any icon at all.
bool xTrayShown(uint32_t hwnd);
bool xHasTrayIcon(uint32_t hwnd);

}  // namespace vplat::display
