// The 3 x 3 filters. Each pixel is decided on the page as it was before the
// call (a copy of the bits); unless a filter says otherwise only interior
// pixels change.
#include <array>
#include <cstdint>
#include <string_view>

#include "imaging/vostrel/MonoImage.h"

namespace vostrel {

namespace {

// A set of neighbour codes, written as 64 hex digits, most significant first:
// bit c is set when code c belongs to the set.
class CodeSet {
  public:
    // Digit i covers codes 255 - 4i down to 252 - 4i: the first digit holds 255 to 252, the last 3
    // to 0. The arithmetic expects upper-case digits; 'a' would give 42 and spill into the bits of
    // other codes.
    constexpr CodeSet(std::string_view hex, int extraCode = -1) {
        for (size_t i = 0; i < 64; ++i) {
            const char c = hex[i];
            const uint64_t v = c <= '9' ? c - '0' : c - 'A' + 10;
            const int bit = static_cast<int>(255 - 4 * i) - 3;  // lowest bit of the digit
            words_[bit / 64] |= v << (bit % 64);
        }
        if (extraCode >= 0)
            words_[extraCode / 64] |= uint64_t{1} << (extraCode % 64);
    }
    constexpr bool contains(int code) const { return (words_[code / 64] >> (code % 64)) & 1; }

  private:
    std::array<uint64_t, 4> words_{};
};

constexpr CodeSet kS1("FFFFFAFAFCFCF8F8FFAAFAAAFCA8F8A8FFCCFAC8FCCCF8C8FF88FA88FC887888");
// Same digits as kS1 plus code 15, the four straight neighbours without a corner: FillLineBreaks
// fills a white pixel so surrounded by black, while SmoothClean keeps a black one whose straight
// neighbours alone are white.
constexpr CodeSet kS1With15("FFFFFAFAFCFCF8F8FFAAFAAAFCA8F8A8FFCCFAC8FCCCF8C8FF88FA88FC887888", 15);
constexpr CodeSet kS2("EEE0EAE0ECE0E8E0EEA0EAA0ECA0E8A0EEC0EAC0ECC0E8C0EE80EA80EC80E880");
static_assert(kS1With15.contains(15) && !kS1.contains(15));

struct Snapshot {
    const BYTE* bits;
    size_t stride;
    int width;
    int height;

    bool black(int x, int r) const {
        return !(bits[stride * static_cast<size_t>(r) + (x >> 3)] & (0x80 >> (x & 7)));
    }
    // Outside the page counts as not black.
    bool blackOrOutside(int x, int r) const {
        // The range tests run first, so black is not asked about positions outside the buffer.
        return x >= 0 && r >= 0 && x < width && r < height && black(x, r);
    }
    // Bit 0 left, 1 right, 2 above (next stored row), 3 below, 4 above-left,
    // 5 above-right, 6 below-left, 7 below-right; set when black.
    int blackCode(int x, int r) const {
        // Reads all eight neighbours unchecked, so x and r must lie at least one pixel inside the
        // page. Black on the left and above alone gives 1 | 4 = 5, for which whiteCode is 250.
        return black(x - 1, r) | black(x + 1, r) << 1 | black(x, r + 1) << 2 |
               black(x, r - 1) << 3 | black(x - 1, r + 1) << 4 | black(x + 1, r + 1) << 5 |
               black(x - 1, r - 1) << 6 | black(x + 1, r - 1) << 7;
    }
    int whiteCode(int x, int r) const { return ~blackCode(x, r) & 0xFF; }
    int blackNeighbours(int x, int r) const {
        int n = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dr || dx) && blackOrOutside(x + dx, r + dr))
                    ++n;
        return n;
    }
};

enum class Change { Keep, White, Black };

// Runs decide(snapshot, x, r, wasBlack) over the interior or every pixel.
// Returns false when the snapshot cannot be taken.
template <class Decide>
bool applyFilter(const LockedDib& dib, bool wholePage, Decide decide) {
    // Decisions read this copy and writes go to the image, so a pixel changed earlier cannot
    // influence its neighbours.
    const auto copy = snapshotBits(dib);
    if (!copy)
        return false;
    const Snapshot s{copy.get(), dib.stride(), dib.width(), dib.height()};
    // With margin 1, an image less than three pixels wide or high has no interior: nothing changes
    // and the call still succeeds.
    const int margin = wholePage ? 0 : 1;
    for (int r = margin; r < dib.height() - margin; ++r) {
        for (int x = margin; x < dib.width() - margin; ++x) {
            switch (decide(s, x, r, s.black(x, r))) {
                case Change::Keep:
                    break;
                case Change::White:
                    dib.setWhite(x, r);
                    break;
                case Change::Black:
                    dib.setBlack(x, r);
                    break;
            }
        }
    }
    return true;
}

template <class Decide>
int runFilter(DibHandle image, bool wholePage, int success, int failure, Decide decide) {
    LockedDib dib(image);
    if (!dib.valid())
        return failure;
    return applyFilter(dib, wholePage, decide) ? success : failure;
}

}  // namespace

}  // namespace vostrel

using vostrel::Change;
using vostrel::Snapshot;

// Corners play no part: of the four straight neighbours, one black or none erases a black pixel,
// three or four fill a white one, and two change nothing.
extern "C" int CharacterSmoothing(DibHandle image) {
    return vostrel::runFilter(image, false, 1, -1, [](const Snapshot& s, int x, int r, bool black) {
        const int n = s.black(x - 1, r) + s.black(x + 1, r) + s.black(x, r + 1) + s.black(x, r - 1);
        if (black && n <= 1)
            return Change::White;
        if (!black && n >= 3)
            return Change::Black;
        return Change::Keep;
    });
}

// A nonzero white code means at least one white neighbour, so a black interior pixel survives only
// when all eight around it are black; a 5 x 5 block shrinks to 3 x 3. When the snapshot fails, the
// image is left untouched.
extern "C" int Thinning(DibHandle image) {
    vostrel::LockedDib dib(image);
    if (!dib.valid())
        return -1;
    if (!vostrel::applyFilter(dib, false, [](const Snapshot& s, int x, int r, bool black) {
            return black && s.whiteCode(x, r) ? Change::White : Change::Keep;
        }))
        return -1;
    const int w = dib.width(), h = dib.height();
    // The border is whitened after the filter; done earlier, its white pixels would enter the
    // snapshot and cost the next ring of black pixels too.
    dib.whitenRun(0, w - 1, 0);
    dib.whitenRun(0, w - 1, h - 1);
    for (int r = 0; r < h; ++r) {
        dib.setWhite(0, r);
        dib.setWhite(w - 1, r);
    }
    return 1;
}

// Runs over the whole page, which blackNeighbours allows because it counts positions outside as
// not black. A lone black pixel grows to 3 x 3.
extern "C" int Thicken(DibHandle image) {
    return vostrel::runFilter(image, true, 1, -1, [](const Snapshot& s, int x, int r, bool black) {
        return !black && s.blackNeighbours(x, r) > 0 ? Change::Black : Change::Keep;
    });
}

extern "C" int SmoothClean(DibHandle image) {
    return vostrel::runFilter(image, false, 1, -1, [](const Snapshot& s, int x, int r, bool black) {
        return black && vostrel::kS1.contains(s.whiteCode(x, r)) ? Change::White : Change::Keep;
    });
}

extern "C" int FillLineBreaks(DibHandle image) {
    return vostrel::runFilter(image, false, 1, 0, [](const Snapshot& s, int x, int r, bool black) {
        return !black && vostrel::kS1With15.contains(s.blackCode(x, r)) ? Change::Black
                                                                        : Change::Keep;
    });
}

extern "C" int SmoothClean_PreserveLines(DibHandle image) {
    return vostrel::runFilter(image, false, 1, -1, [](const Snapshot& s, int x, int r, bool black) {
        return black && vostrel::kS2.contains(s.whiteCode(x, r)) ? Change::White : Change::Keep;
    });
}

extern "C" int FillLineBreaks_PreserveLines(DibHandle image) {
    return vostrel::runFilter(image, false, 1, -1, [](const Snapshot& s, int x, int r, bool) {
        // The old colour needs no test: blackening a black pixel changes nothing.
        return vostrel::kS2.contains(s.blackCode(x, r)) ? Change::Black : Change::Keep;
    });
}

// Black spreads one pixel up, left and up-left, so a lone dot becomes 2 x 2, against 3 x 3 in
// Thicken.
extern "C" int LightThicken(DibHandle image) {
    return vostrel::runFilter(image, true, 1, -1, [](const Snapshot& s, int x, int r, bool black) {
        // Below is the previous stored row.
        const bool grow = s.blackOrOutside(x, r - 1) || s.blackOrOutside(x + 1, r) ||
                          s.blackOrOutside(x + 1, r - 1);
        return !black && grow ? Change::Black : Change::Keep;
    });
}

// Only pixels with eight black neighbours turn white, which hollows a solid 5 x 5 block into a
// ring one pixel wide.
extern "C" int Outline(DibHandle image) {
    vostrel::runFilter(image, false, 0, 0, [](const Snapshot& s, int x, int r, bool black) {
        return black && s.blackCode(x, r) == 0xFF ? Change::White : Change::Keep;
    });
    return 0;
}
