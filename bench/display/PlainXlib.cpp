/*
 * Draws into a pixel array in memory and copies areas of it to an X11 window through cairo.
 * Opening has to succeed first, since it creates the window and the two surfaces that the drawing
 * calls cast back from void pointers. Filling touches memory alone; the window changes when an
 * area is drawn.
 */
#include "bench/display/PlainXlib.h"

#include <X11/Xlib.h>
#include <cairo/cairo-xlib.h>

namespace displaybench {

bool PlainXlib::open(const std::string& display, int width, int height) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return false;
    const int screen = DefaultScreen(dpy);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    m_window = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, width, height, 0,
                             DefaultDepth(dpy, screen), InputOutput, DefaultVisual(dpy, screen),
                             CWBackPixmap, &attrs);
    XMapWindow(dpy, m_window);
    XSync(dpy, False);
    m_surface = cairo_xlib_surface_create(dpy, m_window, DefaultVisual(dpy, screen), width, height);
    m_image.assign(static_cast<size_t>(width) * height, 0);
    // The surface borrows m_image's memory, so the vector must not be resized while it is in use.
    // A row takes width * 4 bytes, 5120 for 1280 pixels.
    m_source = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_image.data()),
                                                   CAIRO_FORMAT_RGB24, width, height, width * 4);
    m_display = dpy;
    return true;
}

void PlainXlib::fill(int x, int y, int width, int height, int r, int g, int b) {
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(m_source));
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void PlainXlib::draw(int x, int y, int width, int height) {
    auto* surface = static_cast<cairo_surface_t*>(m_surface);
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces the window's pixels instead of blending with them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(m_source), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    XSync(static_cast<Display*>(m_display), False);
}

}  // namespace displaybench
