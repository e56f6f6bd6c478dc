// Pictures of the main window drawn into pixel tables: the tray's icons, the
// tool bars' button images and the notice's close button.
#include <cstdint>
#include <vector>

#include "client/resources/FrameIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

// A 16 x 16 fax sheet on a disc of the colour; frame picks one of the
// animation's five positions of the small light, -1 none.
std::vector<uint32_t> trayIcon(uint32_t disc, int frame) {
    constexpr int n = 16;
    std::vector<uint32_t> px(n * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy <= 225)
                px[y * n + x] = 0xFF000000 | disc;
        }
    for (int y = 3; y < 12; ++y)
        for (int x = 5; x < 11; ++x)
            px[y * n + x] = (y % 3 == 1 && x > 5) ? 0xFF708090 : 0xFFFFFFFF;
    if (frame >= 0)
        for (int y = 12; y < 14; ++y)
            for (int x = 3 + 2 * frame; x < 5 + 2 * frame; ++x) px[y * n + x] = 0xFF40E040;
    return px;
}

// count images of 16 x 15 side by side: a rounded square of a colour of
// the image's own, with a white bar whose length tells them apart.
std::vector<uint32_t> buttonStrip(int count, uint32_t base) {
    constexpr int w = 16, h = 15;
    std::vector<uint32_t> px(static_cast<size_t>(w * count * h), 0xC0C0C0);
    for (int i = 0; i < count; ++i) {
        const uint32_t colour = (base + static_cast<uint32_t>(i) * 0x002A1F13u) & 0xFFFFFF;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const bool corner = (x == 1 || x == w - 2) && (y == 1 || y == h - 2);
                if (!corner)
                    px[static_cast<size_t>(y * w * count + i * w + x)] = colour;
            }
        for (int x = 3; x < 4 + (i % 9); ++x)
            px[static_cast<size_t>(7 * w * count + i * w + x)] = 0xFFFFFF;
    }
    return px;
}

// The notice's close button: normal, hot and pressed images of 10 x 13, a
// cross on a field (0 is the transparent colour).
std::vector<uint32_t> closeButton() {
    constexpr int w = 10, h = 13;
    const uint32_t fields[] = {0x000000, 0xE0E8F8, 0xA0B0D0};
    std::vector<uint32_t> px(static_cast<size_t>(3 * w * h));
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool cross = y >= 2 && y <= 10 && (x == y - 1 || x == 10 - y);
                px[static_cast<size_t>(y * 3 * w + i * w + x)] = cross ? 0x303050 : fields[i];
            }
    return px;
}

}  // namespace

void registerFrameImages() {
    vplat::mfc::registerIcon(IDI_ONLINE_DANTRY, 16, 16, trayIcon(0x2060D0, -1));
    vplat::mfc::registerIcon(IDI_TRAY_OFFLINE, 16, 16, trayIcon(0x808080, -1));
    vplat::mfc::registerIcon(IDI_TRAY_FAILED, 16, 16, trayIcon(0xC03030, -1));
    for (int i = 0; i < 5; ++i)
        vplat::mfc::registerIcon(IDI_TRAY_ANIMATE1 + i, 16, 16, trayIcon(0x808080, i));
    vplat::mfc::registerBitmap(IDB_NOTICE_CLOSE, 30, 13, closeButton());
    vplat::mfc::registerBitmap(IDB_MAINTOOLBAR, 16 * 11, 15, buttonStrip(11, 0x2050A0));
    vplat::mfc::registerBitmap(IDB_WEBTOOLBAR, 16 * 5, 15, buttonStrip(5, 0x208040));
    vplat::mfc::registerBitmap(IDB_PICTURETOOLBAR, 16 * 7, 15, buttonStrip(7, 0x804020));
}

}  // namespace resources
