/*
 * Finds the connected groups of black pixels in a one-bit image and the bounding box of each.
 * Every row is cut into horizontal runs, and runs touching the row before are joined in a
 * union-find forest; a second pass numbers the groups and grows their boxes. A run's component
 * field is its own index during the first pass and a box index after the second.
 */
#include "imaging/vostrel/Components.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace vostrel {

namespace {

// Points visited nodes at their grandparents on the way up, which keeps later searches short.
int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The lower index becomes the root: joining roots 5 and 2 sets parent[5] to 2. Parents thus never
// exceed their children and no cycle can form.
void unite(std::vector<int>& parent, int a, int b) {
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[std::max(a, b)] = std::min(a, b);
}

}  // namespace

// Appends to out without clearing it. A clear bit is black and both ends are inclusive: byte 0xC7
// at width 8 gives one run from 2 to 4.
void blackRuns(const BYTE* row, int width, int storedRow, std::vector<Run>& out) {
    int x = 0;
    while (x < width) {
        // Whole white bytes are skipped at once: most of a page is white.
        if ((x & 7) == 0 && row[x >> 3] == 0xFF) {
            x += 8;
            continue;
        }
        if (row[x >> 3] & (0x80 >> (x & 7))) {
            ++x;
            continue;
        }
        const int first = x;
        while (x < width && !(row[x >> 3] & (0x80 >> (x & 7)))) {
            // A black byte is taken whole only if all eight pixels lie within the width; otherwise
            // the run would take in padding bits.
            if ((x & 7) == 0 && row[x >> 3] == 0 && x + 8 <= width)
                x += 8;
            else
                ++x;
        }
        out.push_back(Run{storedRow, first, x - 1, -1});
    }
}

bool findComponents(const LockedDib& dib, Components& out) {
    try {
        out.runs.clear();
        out.boxes.clear();
        std::vector<int> parent;
        size_t prevBegin = 0, prevEnd = 0;
        for (int r = 0; r < dib.height(); ++r) {
            const size_t begin = out.runs.size();
            blackRuns(dib.row(r), dib.width(), r, out.runs);
            const size_t end = out.runs.size();
            for (size_t i = begin; i < end; ++i) {
                // The runs were cleared at the start, so this index is also the run's position in
                // out.runs.
                out.runs[i].component = static_cast<int>(parent.size());
                parent.push_back(static_cast<int>(parent.size()));
            }
            // Runs of neighbouring rows touch when they overlap or meet at a corner.
            size_t j = prevBegin;
            // Runs are sorted left to right, so one that ends too far left for cur is too far left
            // for the rest of the row, and j never moves back. A previous run ending at 4 touches
            // one starting at 5, but not one at 6.
            for (size_t i = begin; i < end; ++i) {
                const Run& cur = out.runs[i];
                while (j < prevEnd && out.runs[j].last + 1 < cur.first) ++j;
                for (size_t k = j; k < prevEnd && out.runs[k].first <= cur.last + 1; ++k)
                    unite(parent, cur.component, out.runs[k].component);
            }
            prevBegin = begin;
            prevEnd = end;
        }
        std::vector<int> label(parent.size(), -1);
        for (Run& run : out.runs) {
            const int root = findRoot(parent, run.component);
            // Boxes are numbered in the order their first runs appear, by stored row and then left
            // to right.
            if (label[root] < 0) {
                label[root] = static_cast<int>(out.boxes.size());
                out.boxes.push_back(Box{run.first, run.last, run.row, run.row});
            }
            run.component = label[root];
            Box& b = out.boxes[run.component];
            b.left = std::min(b.left, run.first);
            b.right = std::max(b.right, run.last);
            b.lowest = std::min(b.lowest, run.row);
            b.highest = std::max(b.highest, run.row);
        }
        return true;
    } catch (const std::bad_alloc&) {
        // The output may be partly filled here, so it is usable only after true.
        return false;
    }
}

}  // namespace vostrel
