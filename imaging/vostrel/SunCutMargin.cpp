// SunCutMargin: the black border a scanner leaves around a page. Each row is
// walked inwards from both ends on an unchanged copy, whitening black pixels
// in the image and skipping white gaps of at most the tolerance. Past where
// the walk of the row before it ended, a row's walk follows black pixels only,
// so the margin is traced as one connected area from the page's edge rows; the
// lower half of the page is traced from the lowest row up, the upper half
// from the highest row down.
#include <algorithm>
#include <cstring>

#include "imaging/vostrel/MonoImage.h"
#include "platform/win32/GlobalMemory.h"

namespace vostrel {

namespace {

struct Snapshot {
    const BYTE* bits;
    size_t stride;
    bool black(int x, int r) const {
        return !(bits[stride * static_cast<size_t>(r) + (x >> 3)] & (0x80 >> (x & 7)));
    }
};

// Walks one row from its left end (fromRight false) or right end and returns
// how far in the margin reached. Black pixels are followed as far as they
// go; white gaps are skipped only before limit, where the margin of the row
// before ended.
int walkRow(const LockedDib& dib, const Snapshot& s, int r, bool fromRight, int limit,
            int tolerance) {
    const int w = dib.width();
    auto column = [&](int i) { return fromRight ? w - 1 - i : i; };
    int i = 0, reached = 0;
    while (i < w) {
        if (s.black(column(i), r)) {
            dib.setWhite(column(i), r);
            reached = ++i;
            continue;
        }
        if (i >= limit)
            break;
        int gap = 0;
        while (i + gap < w && !s.black(column(i + gap), r)) ++gap;
        if (gap > tolerance || i + gap >= w)
            break;
        i += gap;
    }
    return reached;
}

void tracePass(const LockedDib& dib, const Snapshot& s, int firstRow, int endRow, int step,
               int tolerance) {
    const int w = dib.width();
    int leftLimit = w, rightLimit = w;
    for (int r = firstRow; r != endRow; r += step) {
        leftLimit = walkRow(dib, s, r, false, leftLimit, tolerance);
        rightLimit = walkRow(dib, s, r, true, rightLimit, tolerance);
    }
}

// A new image cut to the bounding box of the black pixels, or NULL.
DibHandle CropToContent(const LockedDib& dib) {
    int left = dib.width(), right = -1, low = dib.height(), high = -1;
    for (int r = 0; r < dib.height(); ++r) {
        for (int x = 0; x < dib.width(); ++x) {
            if (dib.black(x, r)) {
                left = std::min(left, x), right = std::max(right, x);
                low = std::min(low, r), high = std::max(high, r);
            }
        }
    }
    if (right < 0)
        return nullptr;
    DibHandle out = CreateBlankDib(right - left + 1, high - low + 1);
    if (!out)
        return nullptr;
    LockedDib cut(out);
    for (int r = low; r <= high; ++r) {
        for (int x = left; x <= right; ++x) {
            if (!dib.black(x, r))
                cut.setWhite(x - left, r - low);
        }
    }
    return out;
}

}  // namespace

}  // namespace vostrel

extern "C" DibHandle SunCutMargin(DibHandle image, BYTE crop, int tolerance) {
    DibHandle copy = vostrel::CopyDib(image);
    if (!copy)
        return nullptr;
    vostrel::LockedDib dib(image);
    if (!dib.valid()) {
        GlobalFree(copy);
        return nullptr;
    }
    DibHandle result = nullptr;
    {
        vostrel::LockedDib snapshot(copy);
        const vostrel::Snapshot s{snapshot.bits(), snapshot.stride()};
        const int h = dib.height();
        vostrel::tracePass(dib, s, 0, h / 2, 1, tolerance);
        vostrel::tracePass(dib, s, h - 1, h / 2 - 1, -1, tolerance);
        if (crop) {
            result = vostrel::CropToContent(dib);
        } else {
            std::memcpy(snapshot.bits(), dib.bits(), dib.bitsSize());
            result = copy;
        }
    }
    if (result != copy)
        GlobalFree(copy);
    return result;
}
