/*
 * Finds the window by which a test recognises a running client on a given display. It walks the
 * root window's direct children, keeps those whose process id property matches and that are
 * viewable, and remembers the one with the largest area. The helper turns a window property into
 * an owned byte string, empty on failure.
 */
#include "tests/client/velmora/XLook.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmoratest {

namespace {

std::string propertyOf(Display* d, Window w, const char* name, Atom* type) {
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType, type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return {};
    // Xlib hands back format 32 items as longs, so one process id on a 64-bit build is 1 * 8
    // bytes, not 4.
    std::string v(reinterpret_cast<char*>(data),
                  count * (format == 32 ? sizeof(long) : format / 8));
    XFree(data);
    return v;
}

}  // namespace

ShownWindow biggestWindowOf(const std::string& display, pid_t pid) {
    ShownWindow best;
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return best;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            Atom type = 0;
            const std::string p = propertyOf(d, children[i], "_NET_WM_PID", &type);
            XWindowAttributes attrs{};
            if (p.size() != sizeof(long) || *reinterpret_cast<const long*>(p.data()) != pid ||
                !XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable)
                continue;
            // Equal areas keep the earlier child, and the 0 by 0 start loses to a window of any
            // size.
            if (attrs.width * attrs.height <= best.width * best.height)
                continue;
            best.xid = children[i];
            best.width = attrs.width;
            best.height = attrs.height;
            best.titleUtf8 = propertyOf(d, children[i], "_NET_WM_NAME", &type);
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return best;
}

}  // namespace velmoratest
