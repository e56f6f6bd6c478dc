// ImageDeskew: the skew is the angle whose sampled lines split the page most
// sharply into dark text lines and white gaps.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "imaging/vostrel/MonoImage.h"
#include "platform/feldane/Feldane.h"

namespace vostrel {

namespace {

static_assert(std::endian::native == std::endian::little, "byte lanes are read little-endian");

struct Band {
    int left, right;  // columns, exclusive right
    int low, high;    // stored rows, exclusive high
};

// The sampled columns (every fourth of the band) as one flag a stored row,
// so that a candidate's line counts are sums of contiguous arrays.
struct SampledColumns {
    int count = 0;
    int rows = 0;
    std::vector<uint8_t> black;  // column j, stored row r at j * rows + r

    const uint8_t* column(int j) const {
        return black.data() + static_cast<size_t>(j) * static_cast<size_t>(rows);
    }
};

SampledColumns sampleColumns(const LockedDib& dib, const Band& band) {
    SampledColumns s;
    s.count = band.right > band.left ? (band.right - band.left + 3) / 4 : 0;
    s.rows = dib.height();
    // Padded so that the last column can be read a whole word past its end.
    s.black.resize(static_cast<size_t>(s.count) * static_cast<size_t>(s.rows) + 8);
    for (int j = 0; j < s.count; ++j) {
        uint8_t* out = s.black.data() + static_cast<size_t>(j) * static_cast<size_t>(s.rows);
        const int x = band.left + 4 * j;
        for (int r = 0; r < s.rows; ++r) out[r] = dib.black(x, r);
    }
    return s;
}

// Score of one candidate angle (degrees): sum of (count - mean)^2 over sum of
// counts along the first quarter of the lines that stay inside the band.
// 0 when no line counts or no line holds a black pixel.
double scoreAngle(const SampledColumns& cols, const Band& band, double angle,
                  std::vector<int>& offsets, std::vector<uint16_t>& counts,
                  std::vector<uint64_t>& lanes) {
    const double slope = std::tan(angle * std::numbers::pi / 180.0);
    offsets.clear();
    for (int j = 0; j < cols.count; ++j)
        offsets.push_back(static_cast<int>(std::floor(4 * j * slope + 0.5)));
    if (offsets.empty())
        return 0;
    // In stored row order a line falls to the right for a positive angle: at
    // offset o it is o rows below its start.
    int minOffset = 0, maxOffset = 0;
    for (int o : offsets) minOffset = std::min(minOffset, o), maxOffset = std::max(maxOffset, o);
    const int firstRow = band.low + maxOffset;
    const int endRow = band.high + minOffset;
    const int rows = endRow - firstRow;
    if (rows <= 0)
        return 0;
    const int scored = std::min(rows, rows / 4 + 1);
    counts.assign(static_cast<size_t>(scored), 0);
    uint16_t* c = counts.data();
    // Eight rows at once: the 0/1 flags of eight rows sum in the bytes of one
    // word, emptied into the counts before a byte can overflow.
    const size_t words = (static_cast<size_t>(scored) + 7) / 8;
    lanes.resize(words);
    for (int j0 = 0; j0 < cols.count; j0 += 255) {
        std::fill(lanes.begin(), lanes.end(), 0);
        const int j1 = std::min(cols.count, j0 + 255);
        for (int j = j0; j < j1; ++j) {
            const uint8_t* col = cols.column(j) + (firstRow - offsets[static_cast<size_t>(j)]);
            for (size_t w = 0; w < words; ++w) {
                uint64_t v;
                std::memcpy(&v, col + 8 * w, 8);
                lanes[w] += v;
            }
        }
        for (int i = 0; i < scored; ++i)
            c[i] = static_cast<uint16_t>(
                c[i] + ((lanes[static_cast<size_t>(i) / 8] >> (8 * (i % 8))) & 0xFF));
    }
    double sum = 0;
    for (int i = 0; i < scored; ++i) sum += c[i];
    if (sum <= 0)
        return 0;
    const double mean = sum / scored;
    double spread = 0;
    for (int i = 0; i < scored; ++i) spread += (c[i] - mean) * (c[i] - mean);
    return spread / sum;
}

}  // namespace

// Best angle in degrees from -30 to 30 in steps of 1, then of 0.1 around the
// best. The running best starts at score 0 and only a strictly greater score
// replaces it, so a blank page gives 0.
double EstimateSkewAngle(const LockedDib& dib) {
    const int mx = dib.width() / 50, my = dib.height() / 50;
    const Band band{mx, dib.width() - mx, my, dib.height() - my};
    const SampledColumns cols = sampleColumns(dib, band);
    std::vector<int> offsets;
    std::vector<uint16_t> counts;
    std::vector<uint64_t> lanes;
    double bestScore = 0, bestAngle = 0;
    for (int i = -30; i <= 30; ++i) {
        const double s = scoreAngle(cols, band, i, offsets, counts, lanes);
        if (s > bestScore)
            bestScore = s, bestAngle = i;
    }
    const double coarse = bestAngle;
    for (int i = -10; i <= 10; ++i) {
        const double a = coarse + i / 10.0;
        const double s = scoreAngle(cols, band, a, offsets, counts, lanes);
        if (s > bestScore)
            bestScore = s, bestAngle = a;
    }
    return bestAngle;
}

}  // namespace vostrel

extern "C" DibHandle ImageDeskew(DibHandle image, double* angleOut) {
    if (angleOut)
        *angleOut = 0;
    double angle;
    {
        vostrel::LockedDib dib(image);
        if (!dib.valid() || dib.bitCount() != 1)
            return nullptr;
        try {
            angle = vostrel::EstimateSkewAngle(dib);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    if (angleOut)
        *angleOut = angle;
    if (angle > 0.1 || angle < -0.1)
        return RotateImage(image, angle);
    return vostrel::CopyDib(image);
}
