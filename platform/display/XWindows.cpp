// The X windows that show the layer's top-level windows: made when first
// shown, kept in step with the window's title, place, size, icon and show
// state, and drawn from a kept copy of the window's composed pixels.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/display/XState.h"
#include "platform/user/Observer.h"

namespace vplat::display {

namespace {

// Holds one record per shown window and sends the server only what differs from it. xOpen fills
// the shared state before the X thread starts; from then on xUpdateWindow makes or changes windows
// and xDestroyWindow takes them down. Drawing is put off: xDamage and exposures widen a window's
// damage, and xFlushDrawing, once per turn of the loop, draws it from the frame through shared
// memory, or through cairo where that fails. The maps belong to the X thread, except the
// handle-to-id map, which has a lock for xWindowOf.
constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask;

void dropShared(Shown& w);

// X refuses a window of zero width or height, so an empty or reversed rectangle counts as one
// pixel.
int widthOf(const RECT& r) {
    return std::max(1, static_cast<int>(r.right - r.left));
}
int heightOf(const RECT& r) {
    return std::max(1, static_cast<int>(r.bottom - r.top));
}

// Damage is one bounding rectangle, not a list: (0, 0, 10, 10) and (90, 90, 100, 100) together
// become (0, 0, 100, 100). The clip keeps it inside the window.
void addDamage(Shown& w, const RECT& area) {
    RECT clipped{};
    const RECT all{0, 0, w.width, w.height};
    if (IntersectRect(&clipped, &area, &all))
        UnionRect(&w.damage, &w.damage, &clipped);
}

// Cairo does not learn of a new window size by itself; untold, it would go on drawing within the
// old one.
void resize(Shown& w, int width, int height) {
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
    // The older WM_NAME is set as well, for window managers that do not read the UTF-8 one. A
    // positive result counts characters that could not be converted, and the property is still
    // usable; only negative ones are failures.
    if (Xutf8TextListToTextProperty(x.dpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
        XSetWMName(x.dpy, w.xid, &prop);
        XFree(prop.value);
    }
}

void setIcon(const Shown& w) {
    if (w.spec.icon.empty())
        return;
    // Xlib reads 32-bit items from an array of longs, so each pixel is widened first. The size
    // leads: an icon of 16 by 16 makes 2 + 256 = 258 items.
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
    // Given as the user's choice, since a window manager is freer to ignore a place that only the
    // program asks for.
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
    // Read by the window manager when the window is mapped, which is why applyShowState sets the
    // hints anew just before mapping.
    hints.initial_state = w.spec.minimised ? IconicState : NormalState;
    XSetWMHints(x.dpy, w.xid, &hints);
    if (!w.spec.framed) {
        // The first long says which fields count; the third, the decorations, is 0 for none.
        const long motif[5] = {2 /* decorations */, 0, 0, 0, 0};
        XChangeProperty(x.dpy, w.xid, x.atoms.motifHints, x.atoms.motifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
    // An owner without an X window gives no hint here; the call before mapping looks again.
    auto owner = x.shown.find(w.spec.owner);
    if (owner != x.shown.end())
        XSetTransientForHint(x.dpy, w.xid, owner->second.xid);
}

void setMaximised(Shown& w, bool on) {
    XSideState& x = xs();
    if (!w.mapped) {
        // Before mapping the window says its states itself.
        std::vector<Atom> states;
        if (on)
            states = {x.atoms.stateMaximizedV, x.atoms.stateMaximizedH};
        if (w.spec.modal)
            states.push_back(x.atoms.stateModal);
        // Replaces the whole list, so turning maximised off on a modal window leaves just the
        // modal state.
        XChangeProperty(x.dpy, w.xid, x.atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
        return;
    }
    // Once mapped, the state is the window manager's to change, so a message to the root asks for
    // it: 1 adds, 0 removes, and both directions go together. The last 1 marks the request as an
    // application's.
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

// Expects no record for the handle yet. The window is left unmapped, with its properties set, so
// that a window manager finds them when applyShowState maps it. The reference stays good while
// other windows come and go, as a std::map does not move its elements.
Shown& create(const WindowSpec& spec) {
    XSideState& x = xs();
    Shown& w = x.shown[spec.handle];
    w.spec = spec;
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // Expose draws from the kept pixels
    attrs.event_mask = kEventMask;
    // On a resize the server keeps the old pixels at the top left, so only the newly uncovered
    // parts need drawing.
    attrs.bit_gravity = NorthWestGravity;
    // Menus are placed by the layer and stay above, as menus do: the window
    // manager leaves them alone.
    attrs.override_redirect = spec.floating ? True : False;
    w.xid = XCreateWindow(x.dpy, x.root, spec.client.left, spec.client.top, widthOf(spec.client),
                          heightOf(spec.client), 0, x.depth, InputOutput, x.visual,
                          CWBackPixmap | CWEventMask | CWBitGravity | CWOverrideRedirect, &attrs);
    // The starting place counts as known, so the first configure event is news only if the window
    // landed elsewhere.
    w.configured = spec.client;
    // Without this protocol a window manager's close button would cut the whole connection instead
    // of sending the message that onClientMessage waits for.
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
    if (spec.maximised || spec.modal)
        setMaximised(w, spec.maximised);
    if (x.cursor)
        XDefineCursor(x.dpy, w.xid, x.cursor);
    w.gc = XCreateGC(x.dpy, w.xid, 0, nullptr);
    w.surface = cairo_xlib_surface_create(x.dpy, w.xid, x.visual, widthOf(spec.client),
                                          heightOf(spec.client));
    resize(w, widthOf(spec.client), heightOf(spec.client));
    // Without an input method ic stays null, and onKey falls back to the plain key lookup.
    if (x.im)
        w.ic = XCreateIC(x.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                         w.xid, XNFocusWindow, w.xid, nullptr);
    // This map leads events back to the handle. The ids below are the part other threads read,
    // hence the lock.
    x.byXid[w.xid] = spec.handle;
    std::lock_guard<std::mutex> g(x.idsMutex);
    x.ids[spec.handle] = w.xid;
    return w;
}

// Expects the new spec in w already and the former one in before; a window just made passes an
// empty one.
void applyShowState(Shown& w, const WindowSpec& before) {
    XSideState& x = xs();
    const WindowSpec& now = w.spec;
    if (!now.visible) {
        // A window hidden behind its tray icon stays reachable, minimised,
        // when there is no tray to show the icon.
        if (w.mapped && xHasTrayIcon(now.handle) && !xTrayShown(now.handle)) {
            XIconifyWindow(x.dpy, w.xid, x.screen);
            // mapped stays true, so showing the window again finds it mapped and iconic and
            // restores it with XMapWindow below.
            w.iconic = true;
            return;
        }
        // Withdrawing also tells the window manager to let go, which a plain unmap does not do for
        // a window already minimised. The X window and its record stay for the next show.
        if (w.mapped)
            XWithdrawWindow(x.dpy, w.xid, x.screen);
        w.mapped = false;
        return;
    }
    // Comes before the mapping: while the window is unmapped this writes the property that the
    // window manager reads on mapping.
    if (now.maximised != before.maximised)
        setMaximised(w, now.maximised);
    if (!w.mapped) {
        setHints(w);
        XMapWindow(x.dpy, w.xid);
        w.mapped = true;
        w.iconic = now.minimised;
        return;
    }
    // Compared with iconic, not with the former spec, because the user may have minimised or
    // restored the window through the window manager since.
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
    // A copy, not a reference, because the next line overwrites the record that the comparisons
    // below need.
    const WindowSpec before = w.spec;
    w.spec = spec;
    if (spec.icon.empty()) {
        // An empty icon means no news, not no icon: the last one told is kept, and setIcon is not
        // called.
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
        // The test is against the place the server last gave, not the former spec. When the user
        // drags a window and the layer answers with that same rectangle, no move goes back to the
        // window manager.
        XMoveResizeWindow(x.dpy, w.xid, spec.client.left, spec.client.top, widthOf(spec.client),
                          heightOf(spec.client));
        w.configured = spec.client;
    }
    // Sized here or by the window manager, the window draws at its size.
    if (!spec.minimised)
        resize(w, widthOf(spec.client), heightOf(spec.client));
    applyShowState(w, before);
}

void xDestroyWindow(uint32_t handle) {
    XSideState& x = xs();
    auto it = x.shown.find(handle);
    if (it == x.shown.end())
        return;
    Shown& w = it->second;
    // The input context and the surfaces refer to the X window, so they go before it does.
    if (w.ic)
        XDestroyIC(w.ic);
    if (w.surface)
        cairo_surface_destroy(w.surface);
    if (w.image)
        cairo_surface_destroy(w.image);
    // The shared image points into the frame's pixels, which the record still holds until it is
    // erased at the end.
    dropShared(w);
    if (w.gc)
        XFreeGC(x.dpy, w.gc);
    XDestroyWindow(x.dpy, w.xid);
    x.byXid.erase(w.xid);
    {
        std::lock_guard<std::mutex> g(x.idsMutex);
        x.ids.erase(handle);
    }
    // Last, as w refers into this entry and its id was needed above. It also gives up the window's
    // hold on its frame.
    x.shown.erase(it);
}

// Only notes the area; the drawing waits for xFlushDrawing. A handle without an X window is
// ignored, since mapping one later brings an exposure of its own.
void xDamage(uint32_t handle, RECT area) {
    auto it = xs().shown.find(handle);
    if (it != xs().shown.end())
        addDamage(it->second, area);
}

namespace {

// Used both when the frame changes and when the window ends. The null image it leaves makes the
// next drawShared attach afresh, whatever the generation says. The detach needs the old segment,
// so it must run before that is reset.
void dropShared(Shown& w) {
    if (!w.shared)
        return;
    XShmDetach(xs().dpy, &w.segment);
    w.shared->data = nullptr;  // the frame's, not the image's
    XDestroyImage(w.shared);
    w.shared = nullptr;
}

// Frame locked. Draws through the shared memory; false when it cannot.
bool drawShared(Shown& w, Frame& f, const RECT& part) {
    XSideState& x = xs();
    if (f.pixels.sharedId() < 0)
        return false;
    // A new generation means new pixel memory or size, which the old image and segment no longer
    // describe. With 3 attached and the frame at 4, the old one is detached and the new one
    // attached.
    if (!w.shared || w.sharedGeneration != f.generation) {
        dropShared(w);
        w.segment = XShmSegmentInfo{};
        w.shared = XShmCreateImage(x.dpy, x.visual, static_cast<unsigned>(x.depth), ZPixmap,
                                   reinterpret_cast<char*>(f.pixels.data()), &w.segment,
                                   static_cast<unsigned>(f.width), static_cast<unsigned>(f.height));
        if (!w.shared)
            return false;
        w.segment.shmid = f.pixels.sharedId();
        w.segment.shmaddr = reinterpret_cast<char*>(f.pixels.data());
        w.segment.readOnly = True;
        XShmAttach(x.dpy, &w.segment);
        w.sharedGeneration = f.generation;
    }
    // Source and target corners are the same, since frame and window share one origin. No
    // completion event is asked for: the sync below does the waiting.
    XShmPutImage(x.dpy, w.xid, w.gc, w.shared, part.left, part.top, part.left, part.top,
                 static_cast<unsigned>(part.right - part.left),
                 static_cast<unsigned>(part.bottom - part.top), False);
    // The server has read them before the window side may write again.
    XSync(x.dpy, False);
    // Passed up through xDrawKept and xFlushDrawing, this tells the loop that it can spare its own
    // XSync.
    return true;
}

// Frame locked. Draws through cairo, which uploads the pixels.
void drawUploaded(Shown& w, Frame& f, const RECT& part) {
    // The surface wraps the frame's memory without a copy, so a new generation needs a new one. A
    // row is four bytes a pixel: 100 pixels make a stride of 400.
    if (!w.image || w.imageGeneration != f.generation) {
        if (w.image)
            cairo_surface_destroy(w.image);
        w.image =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(f.pixels.data()),
                                                CAIRO_FORMAT_RGB24, f.width, f.height, f.width * 4);
        w.imageGeneration = f.generation;
    }
    // The pixels change without cairo's knowledge; unmarked, it might draw from an earlier copy.
    cairo_surface_mark_dirty_rectangle(w.image, part.left, part.top, part.right - part.left,
                                       part.bottom - part.top);
    cairo_t* cr = cairo_create(w.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, part.left, part.top, part.right - part.left, part.bottom - part.top);
    cairo_clip(cr);
    cairo_set_source_surface(cr, w.image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishes cairo's pending drawing while the frame is still locked. Sending it off is left to
    // xFlushDrawing.
    cairo_surface_flush(w.surface);
}

}  // namespace

bool xDrawKept(Shown& w, const RECT& area) {
    if (!w.surface || IsRectEmpty(&area))
        return false;
    if (!w.frame && !(w.frame = frameOf(w.spec.handle, false)))
        return false;  // nothing composed yet
    Frame& f = *w.frame;
    bool synced = false;
    {
        std::lock_guard<std::mutex> g(f.mutex);
        RECT part{};
        // Just after a resize the two can differ: a frame of 300 by 200 in a window of 320 by 180
        // draws at most 300 by 180.
        const RECT all{0, 0, std::min(f.width, w.width), std::min(f.height, w.height)};
        if (f.pixels && IntersectRect(&part, &area, &all)) {
            synced = drawShared(w, f, part);
            if (!synced)
                drawUploaded(w, f, part);
        }
    }
    // Read and cleared in one step, so one refusal gives one wake. It comes after the frame's lock
    // is released, so the woken thread need not wait for this one.
    if (f.refused.exchange(false))
        wakeWindowThread(handleFromValue(w.spec.handle));
    return synced;
}

bool xFlushDrawing() {
    bool synced = false;
    for (auto& [h, w] : xs().shown) {
        // An unmapped window keeps its damage until a turn that finds it mapped.
        if (!w.mapped || IsRectEmpty(&w.damage))
            continue;
        // The last drawing decides. An upload followed by a shared draw is covered by the latter's
        // round trip; the other way round, the upload still sits in Xlib's buffer and needs the
        // flush below.
        synced = xDrawKept(w, w.damage);
        w.damage = RECT{};
    }
    if (!synced)
        XFlush(xs().dpy);
    return synced;
}

void xSetCursor(HCURSOR cursor) {
    XSideState& x = xs();
    // The predefined cursors of the layer (LoadCursor with a null instance).
    const auto id = reinterpret_cast<uintptr_t>(cursor) - 0x11000;
    unsigned shape = XC_left_ptr;
    // Handle 102145 less 0x11000 (69632) gives 32513, the text cursor. The subtraction is
    // unsigned, so a null cursor wraps to a huge number and ends as the arrow.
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
    // Kept for windows made later, which create() gives this cursor.
    x.cursor = c;
}

// Returns 0 for a handle without an X window. The lock covers only the lookup: the X thread may
// destroy the window right after.
unsigned long xWindowOf(uint32_t handle) {
    XSideState& x = xs();
    std::lock_guard<std::mutex> g(x.idsMutex);
    auto it = x.ids.find(handle);
    return it == x.ids.end() ? 0 : it->second;
}

// The pointer holds until xDestroyWindow erases the record. Null means the id is none of the shown
// windows.
Shown* xShownOf(Window xid) {
    auto it = xs().byXid.find(xid);
    if (it == xs().byXid.end())
        return nullptr;
    auto w = xs().shown.find(it->second);
    return w == xs().shown.end() ? nullptr : &w->second;
}

namespace {

// Whether the server can read our shared memory and its pixels are laid out
// as ours (32 bits, 0x..RRGGBB, least significant byte first). A server on
// another machine answers the extension but fails the attach.
bool serverReadsSharedMemory() {
    XSideState& x = xs();
    if (!XShmQueryExtension(x.dpy) || ImageByteOrder(x.dpy) != LSBFirst ||
        x.visual->red_mask != 0xFF0000 || x.visual->green_mask != 0xFF00 ||
        x.visual->blue_mask != 0xFF)
        return false;
    // On just for the probe, so that its buffer is made in shared memory; xOpen sets the lasting
    // value from the result.
    FrameBuffer::shareWithServer = true;
    FrameBuffer probe(1024);
    FrameBuffer::shareWithServer = false;
    if (probe.sharedId() < 0)
        return false;
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(x.dpy, x.visual, static_cast<unsigned>(x.depth), ZPixmap,
                                    reinterpret_cast<char*>(probe.data()), &info, 32, 32);
    if (!image)
        return false;
    const bool layout = image->bits_per_pixel == 32 && image->bytes_per_line == 32 * 4;
    // The pixels are the probe's; XDestroyImage would otherwise free them.
    image->data = nullptr;
    XDestroyImage(image);
    info.shmid = probe.sharedId();
    info.shmaddr = reinterpret_cast<char*>(probe.data());
    info.readOnly = True;
    // A refused attach is reported later, not by the call. The sync makes the server answer,
    // onError counts what it reports, and an unchanged count means the attach worked. openLink
    // installs that handler before xOpen runs.
    const unsigned before = g_xErrors;
    XShmAttach(x.dpy, &info);
    XSync(x.dpy, False);
    const bool attached = g_xErrors == before;
    if (attached) {
        XShmDetach(x.dpy, &info);
        // The server has let go of the segment before the probe's memory goes at the return.
        XSync(x.dpy, False);
    }
    return layout && attached;
}

// The desktop's work area (_NET_WORKAREA of the first desktop); the whole
// screen without one.
RECT workArea() {
    XSideState& x = xs();
    RECT area{0, 0, DisplayWidth(x.dpy, x.screen), DisplayHeight(x.dpy, x.screen)};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.dpy, x.root, XInternAtom(x.dpy, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 4 && format == 32) {
        const long* v = reinterpret_cast<const long*>(data);
        // The property gives a corner and a size, a RECT two corners: 0, 30, 1920, 1050 becomes
        // (0, 30, 1920, 1080).
        area = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]),
                    static_cast<LONG>(v[0] + v[2]), static_cast<LONG>(v[1] + v[3])};
    }
    if (data)
        XFree(data);
    return area;
}

// The input method of the user's locale (Chinese input where the desktop
// runs one), else Xlib's own for UTF-8. Xlib takes the locale from the
// process; it is set only for the opening, which happens before the
// program has other threads, and put back.
void openInputMethod() {
    XSideState& x = xs();
    const char* now = setlocale(LC_CTYPE, nullptr);
    // Copied, because the next setlocale may overwrite the string it returned.
    const std::string before = now ? now : "C";
    for (const char* locale : {"", "C.UTF-8"}) {
        if (!setlocale(LC_CTYPE, locale) || !XSupportsLocale())
            continue;
        // Takes the choice of input method from the environment, and must follow the locale and
        // precede XOpenIM, which uses both.
        XSetLocaleModifiers("");
        x.im = XOpenIM(x.dpy, nullptr, nullptr, nullptr);
        if (x.im)
            break;
    }
    setlocale(LC_CTYPE, before.c_str());
}

}  // namespace

XSideState& xs() {
    // Not destroyed at exit, since stopLink waits only a bounded time and the X thread might still
    // be using it.
    static XSideState* s = new XSideState;
    return *s;
}

// Called by openLink before the X thread starts, so the state needs no lock here. The display,
// visual and depth come first, as the probe and the work area read them from the state.
void xOpen(Display* dpy) {
    XSideState& x = xs();
    x.dpy = dpy;
    x.screen = DefaultScreen(dpy);
    x.root = RootWindow(dpy, x.screen);
    x.visual = DefaultVisual(dpy, x.screen);
    x.depth = DefaultDepth(dpy, x.screen);
    auto atom = [&](const char* name) { return XInternAtom(dpy, name, False); };
    // Filled by position: the names must keep the order of the members in XAtoms.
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
    FrameBuffer::shareWithServer = serverReadsSharedMemory();
    // Held keys repeat as presses only, so that a repeat is told as one.
    XkbSetDetectableAutoRepeat(dpy, True, nullptr);
    setScreen(DisplayWidth(dpy, x.screen), DisplayHeight(dpy, x.screen), workArea());
    openInputMethod();
    xTrayOpen();
}

}  // namespace vplat::display
