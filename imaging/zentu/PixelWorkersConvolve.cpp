// The 3x3 convolution behind sharpen and soften.
#include <algorithm>

#include "imaging/zentu/PixelWorkers.h"

namespace zentu {

// Weights each pixel's 3x3 neighbourhood by k, stored row by row from the top left as y counts,
// with k[4] on the pixel itself. Results go to out, so later pixels still read unchanged
// neighbours from in.
void DibConvolve3x3(const Dib& in, const Dib& out, const int64_t k[9]) {
    int64_t kernelSum = 0;
    for (int i = 0; i < 9; ++i) kernelSum += k[i];
    PaletteMatcher matcher(out);
    for (int32_t y = 0; y < in.height; ++y) {
        for (int32_t x = 0; x < in.width; ++x) {
            int64_t sum[3] = {0, 0, 0};  // red, green, blue
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    const int64_t nx = int64_t{x} + dx - 1;
                    const int64_t ny = int64_t{y} + dy - 1;
                    // A neighbour outside the image is white in every channel.
                    const uint32_t c =
                        in.contains(nx, ny) ? DibGetPixelColor(in, nx, ny) : 0xFFFFFFu;
                    const int64_t w = k[dx + 3 * dy];
                    sum[0] += w * colourRed(c);
                    sum[1] += w * colourGreen(c);
                    sum[2] += w * colourBlue(c);
                }
            }
            unsigned v[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Dividing by the kernel's sum keeps flat areas as they were: a centre of 16 with
                // eight weights of -1 sums to 8, and grey 100 gives 800 / 8 = 100. A kernel that
                // sums to 0 is used undivided.
                const int64_t value = kernelSum != 0 ? sum[ch] / kernelSum : sum[ch];
                v[ch] = static_cast<unsigned>(std::clamp<int64_t>(value, 0, 255));
            }
            matcher.setPixelColor(x, y, colourValue(v[0], v[1], v[2]));
        }
    }
}

}  // namespace zentu
