// Pictures of the client drawn into pixel tables: the program's icon, the
// hand cursor of links and the skin of the notifier window.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "client/resources/ResourceIds.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

uint32_t mix(uint32_t a, uint32_t b, int num, int den) {
    const auto ch = [&](int shift) {
        const int x = static_cast<int>((a >> shift) & 0xFF),
                  y = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<uint32_t>(x + (y - x) * num / den) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// A fax machine: a blue body with a white sheet coming out of it.
std::vector<uint32_t> programIcon() {
    constexpr int n = 32;
    std::vector<uint32_t> px(n * n, 0x00000000);
    for (int y = 14; y < 29; ++y)
        for (int x = 3; x < 29; ++x)
            px[y * n + x] = 0xFF000000 | mix(0x2050C0, 0x10286A, y - 14, 15);
    for (int y = 3; y < 17; ++y)
        for (int x = 9; x < 23; ++x)
            px[y * n + x] = (y % 4 == 2 && x > 10 && x < 21) ? 0xFF8090A0 : 0xFFFFFFFF;
    for (int x = 6; x < 12; ++x) px[22 * n + x] = 0xFF80E080;
    return px;
}

// The pointing hand of links: a white hand with a black outline, its
// finger tip at the top left of the picture.
std::vector<uint32_t> handCursor() {
    constexpr int n = 32;
    static const char* const kHand[] = {
        "     XX         ", "    X..X        ", "    X..X        ", "    X..X        ",
        "    X..XXX      ", "    X..X..XXX   ", "    X..X..X..XX ", " XX X..X..X..X.X",
        "X..XX........X.X", "X...X..........X", " X.............X", "  X............X",
        "  X...........X ", "   X..........X ", "    X........X  ", "    XXXXXXXXXX  ",
    };
    std::vector<uint32_t> px(n * n, 0x00000000);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char c = kHand[y][x];
            if (c == 'X')
                px[(y + 1) * n + x + 1] = 0xFF000000;
            else if (c == '.')
                px[(y + 1) * n + x + 1] = 0xFFFFFFFF;
        }
    return px;
}

// The notifier's skin: a light panel with a dark frame and a title band.
constexpr int kSkinWidth = 240;
constexpr int kSkinHeight = 140;

std::vector<uint32_t> notifierSkin() {
    std::vector<uint32_t> px(kSkinWidth * kSkinHeight);
    for (int y = 0; y < kSkinHeight; ++y)
        for (int x = 0; x < kSkinWidth; ++x) {
            uint32_t c = mix(0xF4F8FF, 0xC8D8F0, y, kSkinHeight);
            if (y < 24)
                c = mix(0x3060B0, 0x5080D0, y, 24);
            if (x == 0 || y == 0 || x == kSkinWidth - 1 || y == kSkinHeight - 1)
                c = 0x203050;
            px[y * kSkinWidth + x] = c;
        }
    return px;
}

}  // namespace

void registerImages() {
    vplat::mfc::registerIcon(IDR_MAINFRAME, 32, 32, programIcon());
    vplat::mfc::registerCursor(IDC_HAND_CURSOR, 32, 32, handCursor());
    vplat::mfc::registerBitmap(IDB_NOTIFIER_SKIN, kSkinWidth, kSkinHeight, notifierSkin());
}

}  // namespace resources
