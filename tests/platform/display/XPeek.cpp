// The test's own look at the X server.
// X's macros (None, Bool, Status) come after everything else.
// clang-format off
#include "tests/platform/display/DisplayFixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace displaytest {

namespace {

::Display* peek() {
    static ::Display* d = XOpenDisplay(server().display().c_str());
    return d;
}

}  // namespace

MapState mapState(unsigned long xid) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(peek(), xid, &attrs))
        return MapState::Gone;
    return attrs.map_state == IsViewable ? MapState::Viewable : MapState::Unmapped;
}

bool geometry(unsigned long xid, RECT* rect) {
    XWindowAttributes attrs{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(peek(), xid, &attrs) ||
        !XTranslateCoordinates(peek(), xid, DefaultRootWindow(peek()), 0, 0, &x, &y, &child))
        return false;
    *rect = RECT{x, y, x + attrs.width, y + attrs.height};
    return true;
}

std::string property(unsigned long xid, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(peek(), xid, XInternAtom(peek(), name, False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
        !data)
        return {};
    std::string v(reinterpret_cast<char*>(data),
                  count * (format == 32 ? sizeof(long) : format / 8));
    XFree(data);
    return v;
}

unsigned long atom(const char* name) {
    return XInternAtom(peek(), name, False);
}

unsigned long transientFor(unsigned long xid) {
    Window owner = 0;
    return XGetTransientForHint(peek(), xid, &owner) ? owner : 0;
}

void askToClose(unsigned long xid) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = XInternAtom(peek(), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(peek(), "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(peek(), xid, False, NoEventMask, &ev);
    XSync(peek(), False);
}

}  // namespace displaytest
