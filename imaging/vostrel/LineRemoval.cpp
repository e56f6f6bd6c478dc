// LineRemoval: straight rule lines. Both directions share one tracer that
// works on a grid of one flag per pixel laid out along the lines: for
// horizontal lines a grid line is a stored row, for vertical lines a column.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/vostrel/MonoImage.h"
#include "imaging/vostrel/Notice.h"

namespace vostrel {

namespace {

struct LineParams {
    int minLength;     // P1
    int maxThickness;  // P2, used as P2 + 2
    int maxGap;        // P3
    int widen;         // P4
    int lookOut;       // P5
    int maxCrossing;   // P6
    int protect;       // P7
};

// Black flags along the lines: line i, position j.
class Grid {
  public:
    bool make(const LockedDib& dib, bool horizontal) {
        horizontal_ = horizontal;
        lines_ = horizontal ? dib.height() : dib.width();
        length_ = horizontal ? dib.width() : dib.height();
        cells_ = allocateSnapshot(static_cast<size_t>(lines_) * static_cast<size_t>(length_));
        if (!cells_)
            return false;
        for (int r = 0; r < dib.height(); ++r)
            for (int x = 0; x < dib.width(); ++x)
                at(horizontal ? r : x, horizontal ? x : r) = dib.black(x, r);
        return true;
    }
    int lines() const { return lines_; }
    int length() const { return length_; }
    BYTE& at(int line, int pos) {
        return cells_[static_cast<size_t>(line) * static_cast<size_t>(length_) +
                      static_cast<size_t>(pos)];
    }
    bool black(int line, int pos) {
        return line >= 0 && line < lines_ && pos >= 0 && pos < length_ && at(line, pos);
    }

  private:
    bool horizontal_ = true;
    int lines_ = 0;
    int length_ = 0;
    std::unique_ptr<BYTE[]> cells_;
};

struct Segment {
    int line;
    int first;
    int last;
};

// Makes short white gaps black along every grid line.
void bridgeGaps(Grid& g, int maxGap, bool horizontal) {
    for (int i = 0; i < g.lines(); ++i) {
        int k = 0;
        int j = 0;
        while (j < g.length()) {
            if (g.at(i, j)) {
                ++k;
                ++j;
                continue;
            }
            int gap = 0;
            while (j + gap < g.length() && !g.at(i, j + gap)) ++gap;
            if (j + gap >= g.length())
                break;  // no black pixel follows
            const bool bridge = gap <= maxGap && (horizontal ? 2 * gap < k - 1 : gap < k);
            if (bridge) {
                std::memset(&g.at(i, j), 1, static_cast<size_t>(gap));
                k = 1;  // the black pixel after the gap
                j += gap + 1;
            } else {
                j += gap;
            }
        }
    }
}

// The longest black run of line i overlapping first..last, or false.
bool overlappingRun(Grid& g, int i, int first, int last, Segment& out) {
    int j = std::max(first, 0);
    while (j > 0 && g.at(i, j - 1) && g.at(i, j)) --j;
    bool found = false;
    while (j <= last && j < g.length()) {
        if (!g.at(i, j)) {
            ++j;
            continue;
        }
        const int s = j;
        while (j < g.length() && g.at(i, j)) ++j;
        if (!found || j - 1 - s > out.last - out.first) {
            out = Segment{i, s, j - 1};
            found = true;
        }
    }
    return found;
}

class Remover {
  public:
    Remover(const LockedDib& dib, bool horizontal, const LineParams& p, Grid& work, Grid* clean)
        : dib_(dib), horizontal_(horizontal), p_(p), work_(work), clean_(clean) {
        // Horizontal lines are followed from the top row down: stored rows
        // descending. Vertical lines from the left column rightwards.
        step_ = horizontal ? -1 : 1;
    }

    void run() {
        const int n = work_.lines();
        for (int t = 0; t < n; ++t) {
            const int i = step_ < 0 ? n - 1 - t : t;
            int j = 0;
            while (j < work_.length()) {
                if (!work_.at(i, j)) {
                    ++j;
                    continue;
                }
                const int s = j;
                while (j < work_.length() && work_.at(i, j)) ++j;
                if (j - s >= std::max(2 * p_.minLength, 1))
                    trace(Segment{i, s, j - 1});
            }
        }
    }

  private:
    bool longEnough(const Segment& s) const {
        const int len = s.last - s.first + 1;
        return len >= p_.minLength || len > 23;
    }

    void trace(Segment start) {
        std::vector<Segment> segs{start};
        Segment cur = start;
        for (int i = start.line + step_; i >= 0 && i < work_.lines(); i += step_) {
            Segment next;
            if (!overlappingRun(work_, i, cur.first, cur.last, next) || !longEnough(next))
                break;
            segs.push_back(next);
            cur = next;
        }
        int first = start.first, last = start.last;
        for (const Segment& s : segs) {
            first = std::min(first, s.first);
            last = std::max(last, s.last);
            // Out of the working copy, accepted or not, so it is not traced again.
            std::memset(&work_.at(s.line, s.first), 0, static_cast<size_t>(s.last - s.first + 1));
        }
        const int count = static_cast<int>(segs.size());
        if (count - 1 > p_.maxThickness + 2)
            return;  // too thick to be a rule
        const int length = last - first + 1;
        if (length < p_.minLength && (length < 0.618 * p_.minLength || length < 200 || count < 6))
            return;
        whitenLine(start.line, segs.back().line, first, last);
    }

    bool whiteWithin(int fromLine, int direction, int pos) {
        for (int d = 1; d <= p_.lookOut; ++d) {
            if (!clean_->black(fromLine + direction * d, pos))
                return true;
        }
        return false;
    }

    void whitenLine(int topLine, int bottomLine, int first, int last) {
        if (!p_.protect || !clean_) {
            whitenColumns(topLine, bottomLine, first, last);
            return;
        }
        // Columns where a stroke goes on above or below the line; a narrow
        // stretch of them is a crossing character and stays.
        int j = first;
        while (j <= last) {
            const bool crossing =
                !(whiteWithin(topLine, -step_, j) && whiteWithin(bottomLine, step_, j));
            if (!crossing) {
                whitenColumns(topLine, bottomLine, j, j);
                ++j;
                continue;
            }
            int end = j;
            while (end + 1 <= last && !(whiteWithin(topLine, -step_, end + 1) &&
                                        whiteWithin(bottomLine, step_, end + 1)))
                ++end;
            if (end - j + 1 > p_.maxCrossing)
                whitenColumns(topLine, bottomLine, j, end);
            j = end + 1;
        }
    }

    // From widen lines before the top segment to widen lines after the bottom one.
    void whitenColumns(int topLine, int bottomLine, int first, int last) {
        const int a = topLine - step_ * p_.widen, b = bottomLine + step_ * p_.widen;
        const int lo = std::max(std::min(a, b), 0);
        const int hi = std::min(std::max(a, b), work_.lines() - 1);
        first = std::max(first, 0);
        last = std::min(last, work_.length() - 1);
        for (int i = lo; i <= hi; ++i) {
            if (horizontal_) {
                dib_.whitenRun(first, last, i);
            } else {
                for (int j = first; j <= last; ++j) dib_.setWhite(i, j);
            }
        }
    }

    const LockedDib& dib_;
    bool horizontal_;
    LineParams p_;
    Grid& work_;
    Grid* clean_;
    int step_;
};

// false when the further copy cannot be made.
bool removeLines(const LockedDib& dib, bool horizontal, const LineParams& p, Grid& work) {
    Grid clean;
    if (p.protect && !clean.make(dib, horizontal)) {
        showNotice("Not enough money!");
        return false;
    }
    bridgeGaps(work, p.maxGap, horizontal);
    Remover(dib, horizontal, p, work, p.protect ? &clean : nullptr).run();
    return true;
}

}  // namespace

}  // namespace vostrel

extern "C" int LineRemoval(DibHandle image, int hMinLength, int hMaxThickness, int hMaxGap,
                           int hWiden, int hLookOut, int hMaxCrossing, int hProtect,
                           int removeHorizontal, int vMinLength, int vMaxThickness, int vMaxGap,
                           int vWiden, int vLookOut, int vMaxCrossing, int vProtect,
                           int removeVertical) {
    vostrel::LockedDib dib(image);
    if (!dib.valid())
        return -1;
    // Both working copies show the page as it was given.
    vostrel::Grid horizontalWork, verticalWork;
    if (removeHorizontal && !horizontalWork.make(dib, true))
        return -1;
    if (removeVertical && !verticalWork.make(dib, false))
        return -1;
    bool ok = true;
    if (removeVertical) {
        ok &= vostrel::removeLines(
            dib, false,
            {vMinLength, vMaxThickness, vMaxGap, vWiden, vLookOut, vMaxCrossing, vProtect},
            verticalWork);
    }
    if (removeHorizontal) {
        ok &= vostrel::removeLines(
            dib, true,
            {hMinLength, hMaxThickness, hMaxGap, hWiden, hLookOut, hMaxCrossing, hProtect},
            horizontalWork);
    }
    return ok ? 1 : -1;
}
