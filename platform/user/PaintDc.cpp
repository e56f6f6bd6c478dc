// The pixels of windows: each window keeps a bitmap of its client area in
// the drawing layer, which its device contexts draw on and from which a
// window (with its visible children on top) is saved as PNG.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/user/Observer.h"
#include "platform/user/State.h"

using namespace vplat::user;

namespace {

std::atomic<int> g_screenBits{32};

vplat::gdi::Bitmap* surfaceFor(void** slot, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    auto* bm = static_cast<vplat::gdi::Bitmap*>(*slot);
    if (bm && bm->width == width && bm->height == height)
        return bm;
    HBITMAP h = CreateBitmap(width, height, 1, static_cast<UINT>(g_screenBits.load()), nullptr);
    auto* fresh = vplat::gdi::bitmapFrom(h);
    if (!fresh)
        return bm;
    if (bm) {
        // A resized window keeps what it showed, from the top left.
        cairo_surface_flush(bm->surface);
        for (int y = 0; y < std::min(height, bm->height); ++y)
            std::copy(bm->row(y), bm->row(y) + std::min(width, bm->width), fresh->row(y));
        cairo_surface_mark_dirty(fresh->surface);
        DeleteObject(reinterpret_cast<HBITMAP>(bm));
    }
    *slot = fresh;
    return fresh;
}

HDC windowDc(HWND, void** slot, int width, int height, const RECT*) {
    vplat::gdi::Bitmap* bm = surfaceFor(slot, width, height);
    if (!bm)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!SelectObject(dc, reinterpret_cast<HBITMAP>(bm))) {
        DeleteDC(dc);
        return nullptr;
    }
    // A window's context keeps its bitmap: other bitmaps are not selected in.
    vplat::gdi::dcFrom(dc)->memory = false;
    return dc;
}

void releaseDc(HDC hdc) {
    vplat::gdi::Dc* dc = vplat::gdi::dcFrom(hdc);
    if (!dc)
        return;
    dc->memory = true;
    SelectObject(hdc, reinterpret_cast<HBITMAP>(dc->defaultBitmap));
    DeleteDC(hdc);
}

void freeSurface(void* surface) {
    DeleteObject(reinterpret_cast<HBITMAP>(static_cast<vplat::gdi::Bitmap*>(surface)));
}

BOOL fillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    return FillRect(hdc, rect, brush);
}

const bool g_installed = [] {
    PaintHooks& h = paintHooks();
    h.windowDc = windowDc;
    h.releaseDc = releaseDc;
    h.freeSurface = freeSurface;
    h.fillRect = fillRect;
    return true;
}();

// Where composed pixels go: rows of stride pixels, width by height.
struct Canvas {
    uint32_t* pixels;
    int stride;
    int width;
    int height;
};

bool isGroupBox(const Window& w) {
    constexpr DWORD kGroupBox = 0x7;  // BS_GROUPBOX of the button type bits
    return w.cls && ::strcasecmp(w.cls->name.c_str(), "Button") == 0 &&
           (w.style & 0xF) == kGroupBox;
}

// Lock held. Draws the window's client pixels and its visible children
// (bottom of the z-order first) at (x, y) of the canvas.
void compose(State& s, Window& w, const Canvas& target, int x, int y) {
    const RECT client = clientRectOf(w);
    if (auto* bm = static_cast<vplat::gdi::Bitmap*>(w.surface)) {
        cairo_surface_flush(bm->surface);
        const int w0 = std::max(0, -x);
        const int w1 = std::min({static_cast<int>(client.right), bm->width, target.width - x});
        const int h0 = std::max(0, -y);
        const int h1 = std::min({static_cast<int>(client.bottom), bm->height, target.height - y});
        for (int j = h0; j < h1 && w0 < w1; ++j)
            std::copy(bm->row(j) + w0, bm->row(j) + w1,
                      target.pixels + static_cast<ptrdiff_t>(y + j) * target.stride + x + w0);
    }
    // Group boxes first, the larger under the smaller: on the platform they
    // never paint their inside, so what they frame (other group boxes too)
    // shows whatever the z-order.
    std::vector<Window*> groupBoxes;
    std::vector<Window*> others;
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        Window* c = find(s, *it);
        if (c && (c->style & WS_VISIBLE))
            (isGroupBox(*c) ? groupBoxes : others).push_back(c);
    }
    const auto area = [](const Window* c) {
        return static_cast<long>(c->rect.right - c->rect.left) * (c->rect.bottom - c->rect.top);
    };
    std::stable_sort(groupBoxes.begin(), groupBoxes.end(),
                     [&](const Window* a, const Window* b) { return area(a) > area(b); });
    for (const std::vector<Window*>* layer : {&groupBoxes, &others}) {
        for (Window* c : *layer) {
            int l, t, r, b;
            nonClientInsets(*c, &l, &t, &r, &b);
            compose(s, *c, target, x + c->rect.left + l, y + c->rect.top + t);
        }
    }
}

}  // namespace

void vplat::setScreenBitsForTesting(int bitsPerPixel) {
    g_screenBits = bitsPerPixel;
}

bool vplat::saveWindowAsPng(HWND hwnd, const std::string& path) {
    (void)g_installed;
    RECT client{};
    if (!GetClientRect(hwnd, &client))
        return false;
    HBITMAP canvas = CreateBitmap(std::max<int>(1, client.right), std::max<int>(1, client.bottom),
                                  1, 32, nullptr);
    auto* target = vplat::gdi::bitmapFrom(canvas);
    if (!target)
        return false;
    {
        State& s = state();
        std::lock_guard<std::mutex> g(s.mutex);
        Window* w = find(s, hwnd);
        if (!w) {
            DeleteObject(canvas);
            return false;
        }
        cairo_surface_flush(target->surface);
        const Canvas canvas{target->row(0), cairo_image_surface_get_stride(target->surface) / 4,
                            target->width, target->height};
        compose(s, *w, canvas, 0, 0);
        cairo_surface_mark_dirty(target->surface);
    }
    const bool ok = vplat::saveBitmapAsPng(canvas, path);
    DeleteObject(canvas);
    return ok;
}

bool vplat::composeWindow(HWND hwnd, const RECT& area, uint32_t* pixels, int stride) {
    (void)g_installed;
    if (!pixels || IsRectEmpty(&area))
        return false;
    State& s = state();
    std::lock_guard<std::mutex> g(s.mutex);
    Window* w = find(s, hwnd);
    if (!w || w->queue->threadId != GetCurrentThreadId())
        return false;
    const Canvas canvas{pixels, stride, static_cast<int>(area.right - area.left),
                        static_cast<int>(area.bottom - area.top)};
    compose(s, *w, canvas, -area.left, -area.top);
    return true;
}
