// The keyboard's window: the window the layer activates takes the input
// focus. A window manager is asked for it, as it decides; without one the
// layer sets it itself, once the server shows the window.
#include <X11/Xatom.h>

#include "platform/display/XState.h"

namespace vplat::display {

namespace {

Atom atomNamed(const char* name) {
    return XInternAtom(xs().dpy, name, False);
}

// A window manager that follows the desktop conventions names its check
// window on the root window.
bool windowManagerRuns() {
    XSideState& x = xs();
    static const Atom check = atomNamed("_NET_SUPPORTING_WM_CHECK");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(x.dpy, x.root, check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return named;
}

void askWindowManager(const Shown& w) {
    XSideState& x = xs();
    static const Atom active = atomNamed("_NET_ACTIVE_WINDOW");
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.xid;
    ev.xclient.message_type = active;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // asked by the application
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void focus(const Shown& w) {
    XSideState& x = xs();
    Window now = 0;
    int revert = 0;
    XGetInputFocus(x.dpy, &now, &revert);
    if (now == w.xid)
        return;
    if (windowManagerRuns())
        askWindowManager(w);
    else
        // When the window goes, the keys follow the pointer again, as they
        // did before any window of ours had them.
        XSetInputFocus(x.dpy, w.xid, RevertToPointerRoot, CurrentTime);
}

}  // namespace

void xActivate(uint32_t handle) {
    XSideState& x = xs();
    auto it = x.shown.find(handle);
    if (it == x.shown.end() || !it->second.viewable) {
        x.pendingFocus = handle;
        return;
    }
    x.pendingFocus = 0;
    focus(it->second);
}

void xMapped(Shown& w, bool viewable) {
    w.viewable = viewable;
    XSideState& x = xs();
    if (viewable && x.pendingFocus == w.spec.handle) {
        x.pendingFocus = 0;
        focus(w);
    }
}

}  // namespace vplat::display
