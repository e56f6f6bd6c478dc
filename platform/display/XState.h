// The X side's state: touched on the X thread only, except where it says.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo/cairo-xlib.h>

#include <map>
#include <mutex>

#include "platform/display/Internal.h"

namespace vplat::display {

struct Shown {
    Window xid = 0;
    XIC ic = nullptr;
    cairo_surface_t* surface = nullptr;  // over the X window
    WindowSpec spec;
    int width = 0;  // of the kept pixels
    int height = 0;
    std::vector<uint32_t> kept;  // what the window shows, for Expose
    RECT damage{};               // kept pixels not yet drawn to the window
    bool mapped = false;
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
    // xWindowOf reads it from any thread.
    std::mutex idsMutex;
    std::map<uint32_t, Window> ids;
};

XSideState& xs();
void xOpen(Display* dpy);
void xHandleEvent(XEvent& ev);
void xDrawKept(Shown& w, const RECT& area);
Shown* xShownOf(Window xid);

}  // namespace vplat::display
