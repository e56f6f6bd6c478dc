// ImageDeskew: the skew is the angle whose sampled lines split the page most
// sharply into dark text lines and white gaps.
#include <cmath>
#include <numbers>
#include <vector>

#include "imaging/vostrel/MonoImage.h"
#include "platform/feldane/Feldane.h"

namespace vostrel {

namespace {

struct Band {
    int left, right;  // columns, exclusive right
    int low, high;    // stored rows, exclusive high
};

// Score of one candidate angle (degrees): sum of (count - mean)^2 over sum of
// counts along the first quarter of the lines that stay inside the band.
// 0 when no line counts or no line holds a black pixel.
double scoreAngle(const LockedDib& dib, const Band& band, double angle, std::vector<int>& offsets) {
    const double slope = std::tan(angle * std::numbers::pi / 180.0);
    offsets.clear();
    for (int x = band.left; x < band.right; x += 4)
        offsets.push_back(static_cast<int>(std::floor((x - band.left) * slope + 0.5)));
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
    std::vector<int> counts(static_cast<size_t>(scored));
    double sum = 0;
    for (int i = 0; i < scored; ++i) {
        const int y = firstRow + i;
        int n = 0;
        int x = band.left;
        for (int o : offsets) {
            n += dib.black(x, y - o);
            x += 4;
        }
        counts[static_cast<size_t>(i)] = n;
        sum += n;
    }
    if (sum <= 0)
        return 0;
    const double mean = sum / scored;
    double spread = 0;
    for (int n : counts) spread += (n - mean) * (n - mean);
    return spread / sum;
}

}  // namespace

// Best angle in degrees from -30 to 30 in steps of 1, then of 0.1 around the
// best. The running best starts at score 0 and only a strictly greater score
// replaces it, so a blank page gives 0.
double EstimateSkewAngle(const LockedDib& dib) {
    const int mx = dib.width() / 50, my = dib.height() / 50;
    const Band band{mx, dib.width() - mx, my, dib.height() - my};
    std::vector<int> offsets;
    double bestScore = 0, bestAngle = 0;
    for (int i = -30; i <= 30; ++i) {
        const double s = scoreAngle(dib, band, i, offsets);
        if (s > bestScore)
            bestScore = s, bestAngle = i;
    }
    const double coarse = bestAngle;
    for (int i = -10; i <= 10; ++i) {
        const double a = coarse + i / 10.0;
        const double s = scoreAngle(dib, band, a, offsets);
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
        angle = vostrel::EstimateSkewAngle(dib);
    }
    if (angleOut)
        *angleOut = angle;
    if (angle > 0.1 || angle < -0.1)
        return RotateImage(image, angle);
    return vostrel::CopyDib(image);
}
