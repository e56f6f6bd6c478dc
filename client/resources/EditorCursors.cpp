// The page view's cursors: 154 the crop cross, 155 the hand and move cursor.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"

namespace resources {

namespace {

constexpr int kSize = 32;
constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kEdge = 0xFFFFFFFF;

// A cross of arms from the centre: thin for the crop cursor, with arrow
// heads for the move cursor.
std::vector<uint32_t> crossCursor(bool arrowHeads) {
    std::vector<uint32_t> px(kSize * kSize, 0);
    const int c = kSize / 2;
    for (int i = 2; i < kSize - 2; ++i) {
        px[size_t(c) * kSize + i] = kInk;
        px[size_t(i) * kSize + c] = kInk;
        px[size_t(c - 1) * kSize + i] = kEdge;
        px[size_t(i) * kSize + c - 1] = kEdge;
    }
    if (arrowHeads)
        for (int d = 1; d < 5; ++d)
            for (int s = -d; s <= d; ++s) {
                px[size_t(2 + d) * kSize + c + s] = kInk;
                px[size_t(kSize - 3 - d) * kSize + c + s] = kInk;
                px[size_t(c + s) * kSize + 2 + d] = kInk;
                px[size_t(c + s) * kSize + kSize - 3 - d] = kInk;
            }
    return px;
}

}  // namespace

void registerEditorResources() {
    vplat::mfc::registerCursor(154, kSize, kSize, crossCursor(false));
    vplat::mfc::registerCursor(155, kSize, kSize, crossCursor(true));
    registerEditorDialogs();
}

}  // namespace resources
