// The test's own look at the X server.
// X's macros (None, Bool, Status) come after everything else.
// clang-format off
#include "tests/platform/display/DisplayFixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace displaytest {

namespace {

::Display* peek() {
    // One connection, opened on first use and kept from then on, apart from any the tested code
    // opens. The helpers share its event queue, so awaitDockRequest and awaitIconifyRequest drop
    // whatever other events they read on the way.
    static ::Display* d = XOpenDisplay(server().display().c_str());
    return d;
}

}  // namespace

// A failed query counts as Gone. A window that is mapped but has an unmapped ancestor is not
// IsViewable and so comes out as Unmapped.
MapState mapState(unsigned long xid) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(peek(), xid, &attrs))
        return MapState::Gone;
    return attrs.map_state == IsViewable ? MapState::Viewable : MapState::Unmapped;
}

// Translating the window's own 0,0 to the root gives screen coordinates even when a window manager
// has put it in a frame; attrs.x and attrs.y would then be relative to the frame. On failure *rect
// stays as it was.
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
    // The length counts 32-bit units, so up to 4 MiB are read. A property the window lacks leaves
    // data null and gives an empty string.
    if (XGetWindowProperty(peek(), xid, XInternAtom(peek(), name, False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
        !data)
        return {};
    // Xlib hands out items of format 32 as longs: with 8-byte longs, three of them take 24 bytes,
    // not 12, and a caller has to read them as longs.
    std::string v(reinterpret_cast<char*>(data),
                  count * (format == 32 ? sizeof(long) : format / 8));
    XFree(data);
    return v;
}

unsigned long inputFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(peek(), &focus, &revert);
    return focus;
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
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(peek(), xid, False, NoEventMask, &ev);
    XSync(peek(), False);
}

unsigned long becomeTray() {
    ::Display* d = peek();
    const Window root = DefaultRootWindow(d);
    const Window w = XCreateSimpleWindow(d, root, 1100, 980, 120, 30, 0, 0, 0xC0C0C0);
    XMapWindow(d, w);
    const Atom selection = XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False);
    // Ownership comes before the announcement, so that a client woken by MANAGER already finds an
    // owner when it looks up the selection.
    XSetSelectionOwner(d, selection, w, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = root;
    ev.xclient.message_type = XInternAtom(d, "MANAGER", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = static_cast<long>(selection);
    ev.xclient.data.l[2] = static_cast<long>(w);
    // Clients waiting for a tray select StructureNotify on the root window, which is why the
    // message goes there with that mask.
    XSendEvent(d, root, False, StructureNotifyMask, &ev);
    XSync(d, False);
    return w;
}

// Polls for about 3 seconds, 1000 rounds of 3 ms. In the tray protocol opcode 0 in data.l[1] asks
// for docking and data.l[2] is the icon window; 0 is returned when no request came.
unsigned long awaitDockRequest() {
    ::Display* d = peek();
    const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    for (int i = 0; i < 1000; ++i) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == opcode &&
                ev.xclient.data.l[1] == 0)
                return static_cast<unsigned long>(ev.xclient.data.l[2]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        XSync(d, False);
    }
    return 0;
}

void embed(unsigned long icon, unsigned long trayWindow) {
    ::Display* d = peek();
    // Reparenting comes before mapping, so the icon first appears inside the tray and not as a
    // window of its own.
    XReparentWindow(d, icon, trayWindow, 4, 4);
    XMapWindow(d, icon);
    XSync(d, False);
}

void placeAsWindowManager(unsigned long xid, const RECT& rect) {
    ::Display* d = peek();
    XMoveResizeWindow(d, xid, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                      static_cast<unsigned>(rect.bottom - rect.top));
    XSync(d, False);
}

void coverAndUncover(unsigned long xid) {
    ::Display* d = peek();
    RECT r{};
    geometry(xid, &r);
    XSetWindowAttributes attrs{};
    // Override-redirect keeps a window manager from moving or framing the cover, so it lies
    // exactly over the window.
    attrs.override_redirect = True;
    attrs.background_pixel = 0x00FF00;
    const Window cover = XCreateWindow(
        d, DefaultRootWindow(d), r.left, r.top, static_cast<unsigned>(r.right - r.left),
        static_cast<unsigned>(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, cover);
    // Makes the server put the cover up before the request to destroy it is sent.
    XSync(d, False);
    XDestroyWindow(d, cover);
    XSync(d, False);
}

// Has to run before the iconify request is made: the request is an event sent to the root window,
// and the server passes it only to clients that have selected a matching mask by then.
void watchRoot() {
    XSelectInput(peek(), DefaultRootWindow(peek()), SubstructureNotifyMask);
    XSync(peek(), False);
}

bool awaitIconifyRequest(unsigned long xid) {
    ::Display* d = peek();
    const Atom change = XInternAtom(d, "WM_CHANGE_STATE", False);
    for (int i = 0; i < 1000; ++i) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == change &&
                ev.xclient.window == xid && ev.xclient.data.l[0] == IconicState)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        XSync(d, False);
    }
    return false;
}

// Size, hot spot and then the pixels row by row in one flat vector, so that comparing two vectors
// compares whole cursors. A 16 x 16 cursor gives 4 + 256 = 260 values; empty means that the image
// could not be had.
std::vector<unsigned long> cursorNow() {
    int event = 0;
    int error = 0;
    if (!XFixesQueryExtension(peek(), &event, &error))
        return {};
    XFixesCursorImage* c = XFixesGetCursorImage(peek());
    if (!c)
        return {};
    std::vector<unsigned long> v{c->width, c->height, c->xhot, c->yhot};
    v.insert(v.end(), c->pixels, c->pixels + size_t(c->width) * c->height);
    XFree(c);
    return v;
}

void endTray(unsigned long trayWindow) {
    // The server drops a selection when its owner window is destroyed, so this gives up the tray
    // role as well.
    XDestroyWindow(peek(), trayWindow);
    XSync(peek(), False);
}

}  // namespace displaytest
