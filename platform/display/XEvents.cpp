// X events of the shown windows, turned into input for the window threads.
// Nothing here calls into a window: each event becomes a call run on the
// window's own thread (Input.cpp).
#include <X11/XKBlib.h>

#include <set>

#include "platform/display/XState.h"
#include "platform/win32/Gbk.h"

namespace vplat::display {

namespace {

// Sorts what the server sends. The keyboard mapping, the input method and the tray come first; an
// event they leave is matched to a shown window by its X id and goes to the handler for its type.
// Exposures only add to the window's damage, which the link's loop draws once the waiting events
// are read. Changes of place or state are compared with the window's record and told only when
// they differ, so that the layer's own requests do not come back as news. The set of held keys is
// one for all windows.
std::set<unsigned> g_keysDown;  // X thread

void onExpose(Shown& w, const XExposeEvent& e) {
    const RECT area{e.x, e.y, e.x + e.width, e.y + e.height};
    RECT clipped{};
    const RECT all{0, 0, w.width, w.height};
    // In a window of 100 by 80, an exposure of 20 by 20 at (90, 70) adds only (90, 70) to (100,
    // 80). One wholly outside adds nothing.
    if (IntersectRect(&clipped, &area, &all))
        UnionRect(&w.damage, &w.damage, &clipped);
}

void onConfigure(Shown& w) {
    if (!w.mapped || w.iconic)
        return;
    XSideState& x = xs();
    int rx = 0;
    int ry = 0;
    Window child = 0;
    XWindowAttributes attrs{};
    // The event's own position may count from a window manager's frame, so the place on the root
    // is asked for. A window already gone on the server fails here and is skipped.
    if (!XGetWindowAttributes(x.dpy, w.xid, &attrs) ||
        !XTranslateCoordinates(x.dpy, w.xid, x.root, 0, 0, &rx, &ry, &child))
        return;
    const RECT now{rx, ry, rx + attrs.width, ry + attrs.height};
    // xUpdateWindow records the rectangle it asks for, so the server's echo of that move ends
    // here.
    if (EqualRect(&now, &w.configured))
        return;
    w.configured = now;
    deliverConfigure(xs().byXid[w.xid], now);
}

MouseEvent mouseOf(const Shown& w, int x, int y, unsigned state, unsigned long time) {
    MouseEvent m;
    m.top = w.spec.handle;
    // Pointer positions count from the window's client area as the layer
    // places it, whatever the window manager did to the frame.
    m.screen = POINT{w.spec.client.left + x, w.spec.client.top + y};
    m.shift = state & ShiftMask;
    m.control = state & ControlMask;
    m.left = state & Button1Mask;
    m.middle = state & Button2Mask;
    m.right = state & Button3Mask;
    m.time = time;
    return m;
}

void onButton(const Shown& w, const XButtonEvent& e) {
    MouseEvent m = mouseOf(w, e.x, e.y, e.state, e.time);
    m.button = static_cast<int>(e.button);
    // A wheel step is a press of button 4 or 5 and passes on as such, with no held flag of its
    // own.
    m.down = e.type == ButtonPress;
    if (m.button > 5 || (m.button >= 4 && !m.down))
        return;  // horizontal wheels; a wheel's release tells nothing
    // The state is from before the event: a press adds its button.
    const bool held = m.down;
    if (m.button == 1)
        m.left = held;
    if (m.button == 2)
        m.middle = held;
    if (m.button == 3)
        m.right = held;
    deliverMouse(m);
}

void onMotion(const Shown& w, const XMotionEvent& e) {
    deliverMouse(mouseOf(w, e.x, e.y, e.state, e.time));
}

void onKey(Shown& w, XKeyEvent& e) {
    KeyEvent k;
    k.top = w.spec.handle;
    k.down = e.type == KeyPress;
    k.scanCode = e.keycode & 0xFF;
    k.alt = e.state & Mod1Mask;
    // Looked up before the insert below, or a first press would count as a repeat. Press, press,
    // release of one key gives repeat false, true, false.
    k.repeat = k.down && g_keysDown.count(e.keycode);
    if (k.down)
        g_keysDown.insert(e.keycode);
    else
        g_keysDown.erase(e.keycode);
    KeySym sym = NoSymbol;
    std::string text;
    if (k.down) {
        char buf[128];
        int n = 0;
        if (w.ic) {
            Status status = 0;
            n = Xutf8LookupString(w.ic, &e, buf, sizeof buf, &sym, &status);
            // On overflow the result is the size needed, not the bytes written, and could exceed
            // the 128 of buf; in the other two cases there is no text.
            if (status == XBufferOverflow || status == XLookupNone || status == XLookupKeySym)
                n = 0;
        } else {
            n = XLookupString(&e, buf, sizeof buf, &sym, nullptr);
            if (n == 1 && static_cast<unsigned char>(buf[0]) >= 0x80)
                n = 0;  // Latin-1, not UTF-8: taken from the key symbol below
        }
        text.assign(buf, static_cast<size_t>(std::max(n, 0)));
        if (text.empty() && !(e.state & ControlMask))
            text = textOfKeysym(sym);
    }
    // The symbol without modifiers comes first, so Shift and a letter name the same key as the
    // letter alone.
    const KeySym base = XLookupKeysym(&e, 0);
    k.virtualKey = virtualKeyOf(base);
    if (!k.virtualKey)
        k.virtualKey = virtualKeyOf(sym);
    // Without a virtual key, what comes is an input method's commit:
    // characters only.
    k.gbk = text.empty() ? std::string() : vplat::utf8ToGbk(text);
    if (!k.virtualKey && k.gbk.empty())
        return;
    deliverKey(k);
}

void onClientMessage(const Shown& w, const XClientMessageEvent& e) {
    if (e.message_type == xs().atoms.wmProtocols &&
        static_cast<Atom>(e.data.l[0]) == xs().atoms.wmDelete)
        deliverClose(w.spec.handle);
}

void onProperty(Shown& w, const XPropertyEvent& e) {
    if (e.atom != xs().atoms.wmState || e.state != PropertyNewValue)
        return;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(xs().dpy, w.xid, xs().atoms.wmState, 0, 2, False, xs().atoms.wmState,
                           &type, &format, &count, &after, &data) != Success ||
        !data)
        return;
    // Xlib hands 32-bit items over as longs, whatever the size of a long. An empty property counts
    // as not minimised.
    const long state = count ? reinterpret_cast<long*>(data)[0] : NormalState;
    XFree(data);
    const bool iconic = state == IconicState;
    // applyShowState sets iconic when the layer itself minimises or restores, so only a change
    // from outside goes further.
    if (iconic == w.iconic)
        return;
    w.iconic = iconic;
    deliverShowCommand(w.spec.handle, iconic);
}

}  // namespace

void xHandleEvent(XEvent& ev) {
    if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
        return;
    }
    if (XFilterEvent(&ev, None))
        return;  // the input method's
    if (xTrayEvent(ev))
        return;
    // Events still queued for a destroyed window find no entry, as xDestroyWindow erased its id.
    Shown* w = xShownOf(ev.xany.window);
    if (!w)
        return;
    switch (ev.type) {
        case Expose:
            onExpose(*w, ev.xexpose);
            break;
        case ConfigureNotify:
            onConfigure(*w);
            break;
        case ButtonPress:
        case ButtonRelease:
            onButton(*w, ev.xbutton);
            break;
        case MotionNotify:
            onMotion(*w, ev.xmotion);
            break;
        case KeyPress:
        case KeyRelease:
            onKey(*w, ev.xkey);
            break;
        case FocusIn:
            // A keyboard grab and a focus that merely follows the pointer are no change of the
            // active window.
            if (ev.xfocus.mode != NotifyGrab && ev.xfocus.detail != NotifyPointer) {
                if (w->ic)
                    XSetICFocus(w->ic);
                deliverFocus(w->spec.handle);
            }
            break;
        case FocusOut:
            if (w->ic && ev.xfocus.detail != NotifyPointer)
                XUnsetICFocus(w->ic);
            break;
        case ClientMessage:
            onClientMessage(*w, ev.xclient);
            break;
        case MapNotify:
        case UnmapNotify:
            xMapped(*w, ev.type == MapNotify);
            break;
        case PropertyNotify:
            onProperty(*w, ev.xproperty);
            break;
        default:
            break;
    }
}

}  // namespace vplat::display
