// The X windows that show the layer's top-level windows: made when first
// shown, kept in step with the window's title, place, size, icon and show
// state, and drawn from a kept copy of the window's composed pixels.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/display/XState.h"

namespace vplat::display {

namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask;

int widthOf(const RECT& r) {
    return std::max(1, static_cast<int>(r.right - r.left));
}
int heightOf(const RECT& r) {
    return std::max(1, static_cast<int>(r.bottom - r.top));
}

void addDamage(Shown& w, const RECT& area) {
    RECT clipped{};
    const RECT all{0, 0, w.width, w.height};
    if (IntersectRect(&clipped, &area, &all))
        UnionRect(&w.damage, &w.damage, &clipped);
}

// The kept pixels take the new size; what they held stays at the top left.
void resizeKept(Shown& w, int width, int height) {
    if (w.width == width && w.height == height)
        return;
    std::vector<uint32_t> fresh(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < std::min(height, w.height); ++y)
        std::copy_n(w.kept.begin() + static_cast<ptrdiff_t>(y) * w.width, std::min(width, w.width),
                    fresh.begin() + static_cast<ptrdiff_t>(y) * width);
    w.kept.swap(fresh);
    w.width = width;
    w.height = height;
    if (w.surface)
        cairo_xlib_surface_set_size(w.surface, width, height);
}

void setTitle(const Shown& w) {
    XSideState& x = xs();
    const std::string& t = w.spec.titleUtf8;
    XChangeProperty(x.dpy, w.xid, x.atoms.netWmName, x.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
    XTextProperty prop{};
    char* list[] = {const_cast<char*>(t.c_str())};
    if (Xutf8TextListToTextProperty(x.dpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
        XSetWMName(x.dpy, w.xid, &prop);
        XFree(prop.value);
    }
}

void setIcon(const Shown& w) {
    if (w.spec.icon.empty())
        return;
    std::vector<unsigned long> data;
    data.reserve(2 + w.spec.icon.size());
    data.push_back(static_cast<unsigned long>(w.spec.iconWidth));
    data.push_back(static_cast<unsigned long>(w.spec.iconHeight));
    for (uint32_t p : w.spec.icon) data.push_back(p);
    XChangeProperty(xs().dpy, w.xid, xs().atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

void setHints(const Shown& w) {
    XSideState& x = xs();
    XSizeHints size{};
    size.flags = USPosition | USSize | PWinGravity;
    size.x = w.spec.client.left;
    size.y = w.spec.client.top;
    size.width = widthOf(w.spec.client);
    size.height = heightOf(w.spec.client);
    // The layer places the client area; the frame goes around it.
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(x.dpy, w.xid, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = w.spec.minimised ? IconicState : NormalState;
    XSetWMHints(x.dpy, w.xid, &hints);
    if (!w.spec.framed) {
        const long motif[5] = {2 /* decorations */, 0, 0, 0, 0};
        XChangeProperty(x.dpy, w.xid, x.atoms.motifHints, x.atoms.motifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
    auto owner = x.shown.find(w.spec.owner);
    if (owner != x.shown.end())
        XSetTransientForHint(x.dpy, w.xid, owner->second.xid);
}

void setMaximised(Shown& w, bool on) {
    XSideState& x = xs();
    if (!w.mapped) {
        Atom states[2] = {x.atoms.stateMaximizedV, x.atoms.stateMaximizedH};
        XChangeProperty(x.dpy, w.xid, x.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states), on ? 2 : 0);
        return;
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.xid;
    ev.xclient.message_type = x.atoms.netWmState;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0;
    ev.xclient.data.l[1] = static_cast<long>(x.atoms.stateMaximizedV);
    ev.xclient.data.l[2] = static_cast<long>(x.atoms.stateMaximizedH);
    ev.xclient.data.l[3] = 1;
    XSendEvent(x.dpy, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

Shown& create(const WindowSpec& spec) {
    XSideState& x = xs();
    Shown& w = x.shown[spec.handle];
    w.spec = spec;
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // Expose draws from the kept pixels
    attrs.event_mask = kEventMask;
    attrs.bit_gravity = NorthWestGravity;
    w.xid = XCreateWindow(x.dpy, x.root, spec.client.left, spec.client.top, widthOf(spec.client),
                          heightOf(spec.client), 0, x.depth, InputOutput, x.visual,
                          CWBackPixmap | CWEventMask | CWBitGravity, &attrs);
    w.configured = spec.client;
    Atom protocols[] = {x.atoms.wmDelete};
    XSetWMProtocols(x.dpy, w.xid, protocols, 1);
    XClassHint cls{const_cast<char*>("velmora"), const_cast<char*>("Velmora")};
    XSetClassHint(x.dpy, w.xid, &cls);
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(x.dpy, w.xid, x.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    setHints(w);
    setTitle(w);
    setIcon(w);
    if (spec.maximised)
        setMaximised(w, true);
    if (x.cursor)
        XDefineCursor(x.dpy, w.xid, x.cursor);
    w.surface = cairo_xlib_surface_create(x.dpy, w.xid, x.visual, widthOf(spec.client),
                                          heightOf(spec.client));
    resizeKept(w, widthOf(spec.client), heightOf(spec.client));
    if (x.im)
        w.ic = XCreateIC(x.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                         w.xid, XNFocusWindow, w.xid, nullptr);
    x.byXid[w.xid] = spec.handle;
    std::lock_guard<std::mutex> g(x.idsMutex);
    x.ids[spec.handle] = w.xid;
    return w;
}

void applyShowState(Shown& w, const WindowSpec& before) {
    XSideState& x = xs();
    const WindowSpec& now = w.spec;
    if (!now.visible) {
        if (w.mapped)
            XWithdrawWindow(x.dpy, w.xid, x.screen);
        w.mapped = false;
        return;
    }
    if (now.maximised != before.maximised)
        setMaximised(w, now.maximised);
    if (!w.mapped) {
        setHints(w);
        XMapWindow(x.dpy, w.xid);
        w.mapped = true;
        w.iconic = now.minimised;
        return;
    }
    if (now.minimised && !w.iconic)
        XIconifyWindow(x.dpy, w.xid, x.screen);
    else if (!now.minimised && w.iconic)
        XMapWindow(x.dpy, w.xid);
    w.iconic = now.minimised;
}

}  // namespace

void xUpdateWindow(const WindowSpec& spec) {
    XSideState& x = xs();
    auto it = x.shown.find(spec.handle);
    if (it == x.shown.end()) {
        if (!spec.visible)
            return;  // made when first shown
        Shown& w = create(spec);
        applyShowState(w, WindowSpec{});
        return;
    }
    Shown& w = it->second;
    const WindowSpec before = w.spec;
    w.spec = spec;
    if (spec.icon.empty()) {
        w.spec.icon = before.icon;  // told only on the window's own thread
        w.spec.iconWidth = before.iconWidth;
        w.spec.iconHeight = before.iconHeight;
    }
    if (spec.titleUtf8 != before.titleUtf8)
        setTitle(w);
    if (!spec.icon.empty() && spec.icon != before.icon)
        setIcon(w);
    // A minimised window keeps its place; the layer's rectangle of it is
    // its restored one.
    if (!spec.minimised && !EqualRect(&spec.client, &w.configured)) {
        XMoveResizeWindow(x.dpy, w.xid, spec.client.left, spec.client.top, widthOf(spec.client),
                          heightOf(spec.client));
        w.configured = spec.client;
        resizeKept(w, widthOf(spec.client), heightOf(spec.client));
    }
    applyShowState(w, before);
}

void xDestroyWindow(uint32_t handle) {
    XSideState& x = xs();
    auto it = x.shown.find(handle);
    if (it == x.shown.end())
        return;
    Shown& w = it->second;
    if (w.ic)
        XDestroyIC(w.ic);
    if (w.surface)
        cairo_surface_destroy(w.surface);
    XDestroyWindow(x.dpy, w.xid);
    x.byXid.erase(w.xid);
    {
        std::lock_guard<std::mutex> g(x.idsMutex);
        x.ids.erase(handle);
    }
    x.shown.erase(it);
}

void xPresent(std::shared_ptr<Pixels> p) {
    auto it = xs().shown.find(p->handle);
    if (it == xs().shown.end())
        return;
    Shown& w = it->second;
    resizeKept(w, std::max(1, p->clientWidth), std::max(1, p->clientHeight));
    const int aw = p->area.right - p->area.left;
    const int ah = p->area.bottom - p->area.top;
    if (p->area.left == 0 && p->area.top == 0 && aw == w.width && ah == w.height) {
        w.kept.swap(p->pixels);  // a whole repaint: no copy
    } else {
        for (int y = std::max(0, -static_cast<int>(p->area.top)); y < ah; ++y) {
            const int ty = p->area.top + y;
            if (ty >= w.height)
                break;
            const int x0 = std::max(0, -static_cast<int>(p->area.left));
            const int x1 = std::min(aw, w.width - static_cast<int>(p->area.left));
            if (x0 < x1)
                std::copy(
                    p->pixels.begin() + static_cast<ptrdiff_t>(y) * aw + x0,
                    p->pixels.begin() + static_cast<ptrdiff_t>(y) * aw + x1,
                    w.kept.begin() + static_cast<ptrdiff_t>(ty) * w.width + p->area.left + x0);
        }
    }
    addDamage(w, p->area);
}

void xDrawKept(Shown& w, const RECT& area) {
    if (!w.surface || w.kept.empty() || IsRectEmpty(&area))
        return;
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(w.kept.data()),
                                            CAIRO_FORMAT_RGB24, w.width, w.height, w.width * 4);
    cairo_t* cr = cairo_create(w.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_flush(w.surface);
}

void xFlushDrawing() {
    for (auto& [h, w] : xs().shown) {
        if (!w.mapped || IsRectEmpty(&w.damage))
            continue;
        xDrawKept(w, w.damage);
        w.damage = RECT{};
    }
    XFlush(xs().dpy);
}

void xSetCursor(HCURSOR cursor) {
    XSideState& x = xs();
    // The predefined cursors of the layer (LoadCursor with a null instance).
    const auto id = reinterpret_cast<uintptr_t>(cursor) - 0x11000;
    unsigned shape = XC_left_ptr;
    switch (id) {
        case 32513:
            shape = XC_xterm;
            break;
        case 32514:
            shape = XC_watch;
            break;
        case 32515:
            shape = XC_crosshair;
            break;
        case 32646:
            shape = XC_fleur;
            break;
        case 32649:
            shape = XC_hand2;
            break;
        default:
            break;
    }
    Cursor c = XCreateFontCursor(x.dpy, shape);
    for (auto& [h, w] : x.shown) XDefineCursor(x.dpy, w.xid, c);
    if (x.cursor)
        XFreeCursor(x.dpy, x.cursor);
    x.cursor = c;
}

unsigned long xWindowOf(uint32_t handle) {
    XSideState& x = xs();
    std::lock_guard<std::mutex> g(x.idsMutex);
    auto it = x.ids.find(handle);
    return it == x.ids.end() ? 0 : it->second;
}

Shown* xShownOf(Window xid) {
    auto it = xs().byXid.find(xid);
    if (it == xs().byXid.end())
        return nullptr;
    auto w = xs().shown.find(it->second);
    return w == xs().shown.end() ? nullptr : &w->second;
}

XSideState& xs() {
    static XSideState* s = new XSideState;
    return *s;
}

void xOpen(Display* dpy) {
    XSideState& x = xs();
    x.dpy = dpy;
    x.screen = DefaultScreen(dpy);
    x.root = RootWindow(dpy, x.screen);
    x.visual = DefaultVisual(dpy, x.screen);
    x.depth = DefaultDepth(dpy, x.screen);
    auto atom = [&](const char* name) { return XInternAtom(dpy, name, False); };
    x.atoms = XAtoms{atom("WM_PROTOCOLS"),
                     atom("WM_DELETE_WINDOW"),
                     atom("_NET_WM_NAME"),
                     atom("UTF8_STRING"),
                     atom("_NET_WM_ICON"),
                     atom("_NET_WM_STATE"),
                     atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                     atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                     atom("_NET_WM_STATE_MODAL"),
                     atom("WM_STATE"),
                     atom("_MOTIF_WM_HINTS"),
                     atom("_NET_WM_PID"),
                     atom("_NET_SYSTEM_TRAY_OPCODE"),
                     atom("_XEMBED_INFO")};
    // Held keys repeat as presses only, so that a repeat is told as one.
    XkbSetDetectableAutoRepeat(dpy, True, nullptr);
    XSetLocaleModifiers("");
    x.im = XOpenIM(dpy, nullptr, nullptr, nullptr);
}

}  // namespace vplat::display
