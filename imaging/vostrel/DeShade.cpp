// DeShade: dot-screen shading. Small dots are chained along their top rows,
// chains are merged into regions, and inside each large enough region the
// dots and the short runs left between them are whitened; large components
// (text on the shading) are kept.
#include <algorithm>
#include <new>
#include <numeric>
#include <unordered_map>

#include "imaging/vostrel/Components.h"

namespace vostrel {

namespace {

// Largest edge-to-edge distance, in pixels, at which two boxes still count as near. The distance
// is a difference of inclusive coordinates, so neighbours that touch are 1 apart, not 0.
struct Slack {
    int vertical;
    int horizontal;
};

// Both axes must be within the slack; overlap makes a difference negative, which passes. With
// vertical slack 6, rows 20..22 and 10..14 are near: 20 - 14 = 6, though only five rows lie
// between them.
bool near(const Box& a, const Box& b, const Slack& s) {
    return a.lowest - b.highest <= s.vertical && b.lowest - a.highest <= s.vertical &&
           a.left - b.right <= s.horizontal && b.left - a.right <= s.horizontal;
}

Box unite(const Box& a, const Box& b) {
    return Box{std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.lowest, b.lowest),
               std::max(a.highest, b.highest)};
}

bool inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.lowest >= outer.lowest &&
           inner.highest <= outer.highest;
}

// Chains of dots along a common highest row (step 2).
std::vector<Box> chainDots(std::vector<Box> dots) {
    // Equal highest rows become adjacent and run left to right, so one pass that looks only at the
    // newest chain is enough.
    std::sort(dots.begin(), dots.end(), [](const Box& a, const Box& b) {
        return a.highest != b.highest ? a.highest > b.highest : a.left < b.left;
    });
    std::vector<Box> chains;
    Box first{};
    for (const Box& d : dots) {
        // The empty test matters for the first dot: against the zeroed box, a dot with highest row
        // 0 and left column 2 would pass and reach back() of an empty vector. The reach is at
        // least 3: if the opening dot spans columns 10..12, a dot starting at 15 joins and one at
        // 16 opens a new chain.
        if (!chains.empty() && d.highest == first.highest &&
            d.left - first.right <= std::max(first.width(), 3)) {
            chains.back().right = std::max(chains.back().right, d.right);
            continue;
        }
        first = d;
        chains.push_back(d);
    }
    return chains;
}

// Boxes merged while any two are near, each merge giving their union
// (step 3). A grid of cells finds the candidates, so a page of dots does
// not compare every pair.
std::vector<Box> mergeRegions(std::vector<Box> boxes, const Slack& slack) {
    // Nearness is tested on the boxes as they stood when the pass began. A union can come near a
    // box that neither part was near, so passes repeat until one joins nothing; each joining pass
    // leaves fewer boxes, so the loop ends.
    bool merged = true;
    while (merged) {
        merged = false;
        const int cell = 64 + std::max(slack.vertical, slack.horizontal);
        std::unordered_map<int64_t, std::vector<int>> grid;
        // The cast to unsigned keeps a negative cy from spreading its sign bits over the half that
        // holds cx. Negative cells do occur in look-ups beside the page's edge.
        auto key = [](int cx, int cy) { return (int64_t{cx} << 32) ^ static_cast<uint32_t>(cy); };
        std::vector<int> parent(boxes.size());
        std::iota(parent.begin(), parent.end(), 0);
        auto root = [&](int i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            const Box& b = boxes[i];
            // The search range is widened by the slack because a box is filed only under the cells
            // it covers itself.
            const int x0 = (b.left - slack.horizontal) / cell - 1,
                      x1 = (b.right + slack.horizontal) / cell + 1;
            const int y0 = (b.lowest - slack.vertical) / cell - 1,
                      y1 = (b.highest + slack.vertical) / cell + 1;
            for (int cx = x0; cx <= x1; ++cx)
                for (int cy = y0; cy <= y1; ++cy) {
                    auto it = grid.find(key(cx, cy));
                    if (it == grid.end())
                        continue;
                    for (int j : it->second) {
                        // A pair can meet in several cells; once joined, the root test skips it.
                        if (root(i) != root(j) && near(b, boxes[j], slack)) {
                            parent[root(i)] = root(j);
                            merged = true;
                        }
                    }
                }
            // Filed after its own search, so a box never meets itself and each pair is examined
            // from the later box only.
            for (int cx = b.left / cell; cx <= b.right / cell; ++cx)
                for (int cy = b.lowest / cell; cy <= b.highest / cell; ++cy)
                    grid[key(cx, cy)].push_back(i);
        }
        if (!merged)
            break;
        std::unordered_map<int, Box> byRoot;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            auto [it, fresh] = byRoot.try_emplace(root(i), boxes[i]);
            if (!fresh)
                it->second = unite(it->second, boxes[i]);
        }
        boxes.clear();
        for (auto& [r, b] : byRoot) boxes.push_back(b);
        // The map's iteration order is unspecified; sorting puts the boxes back in chainDots'
        // order.
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.highest != b.highest ? a.highest > b.highest : a.left < b.left;
        });
    }
    return boxes;
}

// Short black runs along rows (across) or columns of the area; a run that
// starts exactly on the area's first column (row) is kept.
void whitenShortRuns(const LockedDib& dib, const Box& area, int maxRun, bool alongRows) {
    // Major counts the lines scanned and minor the position along a line, so one loop serves both
    // directions.
    const int majorFirst = alongRows ? area.lowest : area.left;
    const int majorLast = alongRows ? area.highest : area.right;
    const int minorFirst = alongRows ? area.left : area.lowest;
    const int minorLast = alongRows ? area.right : area.highest;
    auto black = [&](int major, int minor) {
        return alongRows ? dib.black(minor, major) : dib.black(major, minor);
    };
    auto whiten = [&](int major, int first, int last) {
        for (int m = first; m <= last; ++m)
            alongRows ? dib.setWhite(m, major) : dib.setWhite(major, m);
    };
    for (int major = majorFirst; major <= majorLast; ++major) {
        int m = minorFirst;
        while (m <= minorLast) {
            if (!black(major, m)) {
                ++m;
                continue;
            }
            const int start = m;
            while (m <= minorLast && black(major, m)) ++m;
            // The length is a pixel count, since m already stands one past the run, and covers
            // only pixels inside the area.
            if (start != minorFirst && m - start <= maxRun)
                whiten(major, start, m - 1);
        }
    }
}

// Clears the full rectangle, whichever component a pixel belongs to.
void whitenBox(const LockedDib& dib, const Box& b) {
    for (int r = b.lowest; r <= b.highest; ++r) dib.whitenRun(b.left, b.right, r);
}

}  // namespace

}  // namespace vostrel

// Returns 1 on success, even when no region qualifies, and -1 when the image is not valid or
// memory runs out.
extern "C" int DeShade(DibHandle image, int minRegionWidth, int minRegionHeight, int maxDotWidth,
                       int maxDotHeight, int keepHeight, int keepWidth) {
    using vostrel::Box;
    vostrel::LockedDib dib(image);
    if (!dib.valid())
        return -1;
    vostrel::Components parts;
    if (!vostrel::findComponents(dib, parts))
        return -1;
    try {
        std::vector<Box> dots;
        for (const Box& b : parts.boxes) {
            // Box sizes are one less than the pixels, so a maxDotWidth of 4 admits dots up to 4
            // pixels wide. A limit of 0 admits none.
            if (b.width() < maxDotWidth && b.height() < maxDotHeight)
                dots.push_back(b);
        }
        const vostrel::Slack slack{std::max(maxDotHeight, 6), std::max(maxDotWidth, 6)};
        const std::vector<Box> regions =
            vostrel::mergeRegions(vostrel::chainDots(std::move(dots)), slack);

        // Large components stay out of the list and are never touched.
        std::vector<Box> remaining;
        for (const Box& b : parts.boxes) {
            // A component must reach both limits to be left out. A long thin stroke fails the
            // height test and stays in the list.
            if (!(b.width() >= maxDotWidth + keepWidth && b.height() >= maxDotHeight + keepHeight))
                remaining.push_back(b);
        }
        const int maxRowRun = keepHeight + std::min(maxDotWidth, 3);
        const int maxColumnRun = keepWidth + std::min(maxDotHeight, 3);
        for (const Box& region : regions) {
            // Dots outside a large enough region, such as a lone full stop, are not whitened as
            // boxes.
            if (region.width() < minRegionWidth || region.height() < minRegionHeight)
                continue;
            // Finished regions are never near each other, hence disjoint, so a box lies inside one
            // at most and dropping it only shortens later searches.
            std::erase_if(remaining, [&](const Box& b) {
                if (!vostrel::inside(b, region))
                    return false;
                vostrel::whitenBox(dib, b);
                return true;
            });
            // The margin is clamped to the page so that the pixel calls get valid coordinates.
            const Box area{
                std::max(region.left - 5, 0), std::min(region.right + 5, dib.width() - 1),
                std::max(region.lowest - 5, 0), std::min(region.highest + 5, dib.height() - 1)};
            vostrel::whitenShortRuns(dib, area, maxRowRun, true);
            // Runs second, so it measures column runs as the row pass left them.
            vostrel::whitenShortRuns(dib, area, maxColumnRun, false);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 1;
}
