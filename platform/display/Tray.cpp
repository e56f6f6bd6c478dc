// The window layer's tray icons in the user's system tray, by the
// freedesktop tray protocol: each icon is a small X window the tray takes
// in (XEmbed); clicks on it come back as the icon's callback message. With
// no tray there, nothing is shown and nothing fails.
#include <algorithm>
#include <map>

#include "platform/display/XState.h"
#include "platform/shell/Shell.h"

namespace vplat::display {

namespace {

constexpr int kIconSize = 22;
constexpr long kRequestDock = 0;
// X event times are in milliseconds, so this is compared directly with the difference of two of
// them.
constexpr unsigned long kDoubleClickMs = 500;

// A copy of one icon as the window layer has it, made in onTrayChanged and handed to the X thread,
// which so need not look into the window layer's own list.
struct TraySpec {
    uint32_t hwnd = 0;
    UINT id = 0;
    UINT callback = 0;
    int width = 0;
    int height = 0;
    // Rows from the top, width * height in all; empty when the icon has no picture.
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

struct TrayWindow {
    TraySpec spec;
    Window xid = 0;
    int width = kIconSize;
    int height = kIconSize;
    // The dock request has been sent to the present owner; no answer from the tray is awaited.
    bool docked = false;
    unsigned long lastPress = 0;
    // A left press is waiting for a second one to make a double click. The release does not clear
    // it.
    bool pressed = false;
};

// There is no lock here: xSyncTray is passed to onXThread, and the other users of this state must
// run on that thread too.
struct TrayState {
    Atom selection = 0;
    Atom manager = 0;
    Atom opcode = 0;
    Atom xembedInfo = 0;
    Window owner = 0;  // the tray, when there is one
    // Keyed by window handle and icon id, the pair that tells one icon from another.
    std::map<std::pair<uint32_t, UINT>, TrayWindow> icons;
};

// Allocated once and not deleted, so no destructor takes the state away from a thread still
// running at exit.
TrayState& tray() {
    static TrayState* t = new TrayState;
    return *t;
}

// Without a tray the icon just stays undocked; findTray calls this again for each icon once an
// owner appears.
void dock(TrayWindow& icon) {
    TrayState& t = tray();
    if (!t.owner || icon.docked)
        return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = t.owner;
    ev.xclient.message_type = t.opcode;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = kRequestDock;
    ev.xclient.data.l[2] = static_cast<long>(icon.xid);
    XSendEvent(xs().dpy, t.owner, False, NoEventMask, &ev);
    icon.docked = true;
}

void findTray() {
    TrayState& t = tray();
    XGrabServer(xs().dpy);  // the owner must not go between asking and watching
    t.owner = XGetSelectionOwner(xs().dpy, t.selection);
    if (t.owner)
        XSelectInput(xs().dpy, t.owner, StructureNotifyMask);
    XUngrabServer(xs().dpy);
    // Icons made while there was no tray get their request now.
    for (auto& [key, icon] : t.icons) dock(icon);
}

// The window is not mapped here: the mapped flag in its XEmbed property asks the tray to do that
// after taking it in. The first picture is then drawn on Expose.
void make(TrayWindow& icon) {
    XSideState& x = xs();
    XSetWindowAttributes attrs{};
    // Lets the tray's own background show behind transparent pixels. X demands that the window and
    // its parent have the same depth for this.
    attrs.background_pixmap = ParentRelative;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    icon.xid = XCreateWindow(x.dpy, x.root, 0, 0, kIconSize, kIconSize, 0, x.depth, InputOutput,
                             x.visual, CWBackPixmap | CWEventMask, &attrs);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits; a uint32_t array
    // would be misread there.
    const long info[2] = {0, 1};  // XEmbed version 0, mapped
    XChangeProperty(x.dpy, icon.xid, tray().xembedInfo, tray().xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    dock(icon);
}

void draw(TrayWindow& icon) {
    const TraySpec& s = icon.spec;
    XClearWindow(xs().dpy, icon.xid);
    // Past this test width and height are not zero, so the scale below divides by neither.
    if (s.pixels.empty())
        return;
    // Cairo wants its alpha multiplied in.
    std::vector<uint32_t> px(s.pixels.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t p = s.pixels[i];
        const uint32_t a = p >> 24;
        // Scales a channel by alpha, rounding to nearest: c = 255 with a = 128 gives 32767 / 255 =
        // 128, and a = 0 gives 0.
        const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        px[i] =
            (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
    // Cairo uses px in place without copying it, so px must outlive this surface.
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                            CAIRO_FORMAT_ARGB32, s.width, s.height, s.width * 4);
    cairo_surface_t* target =
        cairo_xlib_surface_create(xs().dpy, icon.xid, xs().visual, icon.width, icon.height);
    cairo_t* cr = cairo_create(target);
    // Fits the picture to the size the tray gave: 32 pixels across in a 22-pixel window is a
    // factor of 0.6875.
    cairo_scale(cr, static_cast<double>(icon.width) / s.width,
                static_cast<double>(icon.height) / s.height);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(image);
}

void click(TrayWindow& icon, const XButtonEvent& e) {
    UINT mouse = 0;
    const bool down = e.type == ButtonPress;
    if (e.button == 1) {
        mouse = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        // Presses at 1000 and 1300 make a double click. Clearing the flag makes a third press at
        // 1500 a plain one that starts a new pair; a second press that comes too late does the
        // same.
        if (down && icon.pressed && e.time - icon.lastPress <= kDoubleClickMs) {
            mouse = WM_LBUTTONDBLCLK;
            icon.pressed = false;
        } else if (down) {
            icon.pressed = true;
            icon.lastPress = e.time;
        }
    } else if (e.button == 3) {
        mouse = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    }
    // Other buttons leave mouse at 0 and send nothing. The message is posted, not sent, so the X
    // thread does not wait for the window's thread.
    if (mouse && icon.spec.callback)
        PostMessageA(handleFromValue(icon.spec.hwnd), icon.spec.callback, icon.spec.id, mouse);
}

TrayWindow* iconOf(Window xid) {
    for (auto& [key, icon] : tray().icons)
        if (icon.xid == xid)
            return &icon;
    return nullptr;
}

// Takes the whole list, not a difference: icons missing from it are destroyed, and the rest keep
// their X window and thus their place in the tray.
void xSyncTray(const std::vector<TraySpec>& now) {
    TrayState& t = tray();
    for (auto it = t.icons.begin(); it != t.icons.end();) {
        const bool kept = std::any_of(now.begin(), now.end(), [&](const TraySpec& s) {
            return s.hwnd == it->first.first && s.id == it->first.second;
        });
        if (kept) {
            ++it;
            continue;
        }
        XDestroyWindow(xs().dpy, it->second.xid);
        it = t.icons.erase(it);
    }
    for (const TraySpec& s : now) {
        // A new key gives an entry whose xid is 0, which is how a first appearance is told from an
        // update.
        TrayWindow& icon = t.icons[{s.hwnd, s.id}];
        icon.spec = s;
        if (!icon.xid)
            make(icon);
        else
            draw(icon);
    }
}

void onTrayChanged() {
    std::vector<TraySpec> list;
    for (const TrayIcon& i : trayIcons()) {
        TraySpec s;
        s.hwnd = handleValue(i.hwnd);
        s.id = i.id;
        s.callback = (i.flags & NIF_MESSAGE) ? i.callbackMessage : 0;
        const uint32_t* px = nullptr;
        // The pixels are copied, so the list stays valid if the icon is destroyed before the X
        // thread gets to it.
        if (i.icon && iconInfo(i.icon, &s.width, &s.height, &px))
            s.pixels.assign(px, px + static_cast<size_t>(s.width) * s.height);
        list.push_back(std::move(s));
    }
    onXThread([list = std::move(list)] { xSyncTray(list); });
}

}  // namespace

void xTrayOpen() {
    TrayState& t = tray();
    XSideState& x = xs();
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(x.screen);
    // The selection is per screen: screen 0 has _NET_SYSTEM_TRAY_S0.
    t.selection = XInternAtom(x.dpy, name.c_str(), False);
    t.manager = XInternAtom(x.dpy, "MANAGER", False);
    t.opcode = XInternAtom(x.dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
    t.xembedInfo = XInternAtom(x.dpy, "_XEMBED_INFO", False);
    // A tray that starts later says so to the root window.
    XSelectInput(x.dpy, x.root, StructureNotifyMask);
    // Comes after the root window is being watched, so a tray starting in between is not missed.
    findTray();
}

void startTray() {
    // The listener is set before the first full list is sent, so a change between the two is still
    // reported.
    setTrayListener(onTrayChanged);
    onTrayChanged();
}

// Returns true when the event belonged to the tray or an icon and needs no further handling.
bool xTrayEvent(XEvent& ev) {
    TrayState& t = tray();
    // Managers of other selections announce themselves with the same message; data.l[1] names the
    // selection taken.
    if (ev.type == ClientMessage && ev.xclient.window == xs().root &&
        ev.xclient.message_type == t.manager &&
        static_cast<Atom>(ev.xclient.data.l[1]) == t.selection) {
        findTray();
        return true;
    }
    if (ev.type == DestroyNotify && t.owner && ev.xdestroywindow.window == t.owner) {
        // The tray went; its icons come back to the root window, unseen.
        t.owner = 0;
        // Clearing docked lets findTray dock the same windows again when another tray starts.
        for (auto& [key, icon] : t.icons) {
            icon.docked = false;
            XUnmapWindow(xs().dpy, icon.xid);
        }
        return true;
    }
    TrayWindow* icon = iconOf(ev.xany.window);
    if (!icon)
        return false;
    switch (ev.type) {
        case Expose:
            // Expose events come in series and draw repaints the whole icon, so the last one is
            // enough.
            if (ev.xexpose.count == 0)
                draw(*icon);
            break;
        case ConfigureNotify:
            // Kept at 1 or more, as draw makes a surface of this size.
            icon->width = std::max(1, ev.xconfigure.width);
            icon->height = std::max(1, ev.xconfigure.height);
            break;
        case ButtonPress:
        case ButtonRelease:
            click(*icon, ev.xbutton);
            break;
        default:
            break;
    }
    return true;
}

bool xTrayShown(uint32_t hwnd) {
    for (auto& [key, icon] : tray().icons)
        if (key.first == hwnd && icon.docked)
            return true;
    return false;
}

// Unlike xTrayShown, this also counts icons that no tray has been asked to take.
bool xHasTrayIcon(uint32_t hwnd) {
    for (auto& [key, icon] : tray().icons)
        if (key.first == hwnd)
            return true;
    return false;
}

}  // namespace vplat::display
