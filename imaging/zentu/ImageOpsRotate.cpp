// Rotation about the centre in fixed point. Quarter turns are exact; every
// other angle samples the source in units of 1/131072 pixel.
#include <cmath>
#include <cstring>

#include "imaging/zentu/ImageOps.h"
#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"

namespace zentu {

namespace {

struct Sampler {
    int64_t s;   // sine x 65536
    int64_t c;   // cosine x 65536
    int64_t x0;  // source position of output (0, 0), 1/131072 pixel
    int64_t y0;
};

// Bilinear blend in eighths of a pixel.
inline unsigned blend(unsigned p00, unsigned p10, unsigned p01, unsigned p11, unsigned fx,
                      unsigned fy) {
    return ((8 - fx) * (8 - fy) * p00 + fx * (8 - fy) * p10 + (8 - fx) * fy * p01 + fx * fy * p11 +
            32) >>
           6;
}

void sample(const Dib& src, const Dib& out, const Sampler& m, bool white) {
    const int64_t w = src.width;
    const int64_t h = src.height;
    const int64_t limitX = (w << 17) - 1;
    const int64_t limitY = (h << 17) - 1;
    const bool grey = src.bitCount == 8 && IsGrayRampPalette(src);
    for (int32_t j = 0; j < out.height; ++j) {
        int64_t X = m.x0 - 2 * m.s * j;
        int64_t Y = m.y0 + 2 * m.c * j;
        uint8_t* d = out.row(j);
        for (int32_t i = 0; i < out.width; ++i, X += 2 * m.c, Y += 2 * m.s) {
            const int64_t column = X >> 17;
            const int64_t row = Y >> 17;
            switch (src.bitCount) {
                case 1: {
                    const bool inside = X >= 0 && X < limitX && Y >= 0 && Y < limitY;
                    const unsigned bit = inside ? DibGetPixelIndex(src, column, row) : white;
                    if (bit)
                        d[i >> 3] |= static_cast<uint8_t>(0x80u >> (i & 7));
                    break;
                }
                case 4: {
                    const bool inside = X >= 0 && X < limitX && Y >= 0 && Y < limitY;
                    DibSetPixelIndex(out, i, j,
                                     inside  ? DibGetPixelIndex(src, column, row)
                                     : white ? 15
                                             : 0);
                    break;
                }
                case 8:
                case 24: {
                    const bool inside = column >= 0 && column < w - 1 && row >= 0 && row < h - 1;
                    const int bytes = src.bitCount / 8;
                    uint8_t* p = d + static_cast<size_t>(i) * bytes;
                    if (!inside) {
                        std::memset(p, white ? 255 : 0, bytes);
                        break;
                    }
                    const uint8_t* s0 = src.row(static_cast<int32_t>(row)) + column * bytes;
                    if (src.bitCount == 8 && !grey) {
                        *p = *s0;
                        break;
                    }
                    const uint8_t* s1 = s0 + src.stride;  // the row above in memory
                    const unsigned fx = static_cast<unsigned>((X >> 14) & 7);
                    const unsigned fy = static_cast<unsigned>((Y >> 14) & 7);
                    for (int b = 0; b < bytes; ++b)
                        p[b] = static_cast<uint8_t>(
                            blend(s0[b], s0[b + bytes], s1[b], s1[b + bytes], fx, fy));
                    break;
                }
                default:
                    return;  // no pixel rule: the pixels stay zero
            }
        }
    }
}

}  // namespace

}  // namespace zentu

using namespace zentu;

// angle: degrees, positive clockwise on the screen. whiteBackground: its low
// byte chooses white (nonzero) or black for the uncovered corners.
// Returns a new handle, or NULL.
//   1. |angle| < 0.01 gives an exact copy; a multiple of 90 an exact turn.
//   2. A NaN or infinite angle is refused with NULL.
//   3. 8-bit images sample bilinearly only with a grey-ramp palette.
extern "C" ZENTU_API DibHandle ZTUImgRotate(DibHandle image, float angle, int whiteBackground) {
    LockedDib src(image);
    if (!enterClearingText(src))
        return nullptr;
    if (!std::isfinite(angle))
        return nullptr;
    const Dib& s = src.dib();
    const double r = 3.14159265358979 * angle / 180;
    Sampler m{};
    m.s = static_cast<int>(std::sin(r) * 65536 + 0.5);
    m.c = static_cast<int>(std::cos(r) * 65536 + 0.5);
    const int64_t w = s.width;
    const int64_t h = s.height;
    const int64_t newWidth = (std::abs(m.c) * w + std::abs(m.s) * h + 32768) >> 16;
    const int64_t newHeight = (std::abs(m.s) * w + std::abs(m.c) * h + 32768) >> 16;

    HGLOBAL result = nullptr;
    if (std::fabs(angle) < 0.01) {
        result = copyBlock(image);
    } else if (std::fmod(static_cast<double>(angle), 90.0) == 0.0) {
        const double turns = std::fmod(static_cast<double>(angle) / 90.0, 4.0);
        const int quarters = (static_cast<int>(turns) + 4) % 4;
        result = quarters == 0 ? copyBlock(image) : quarterTurn(s, quarters);
    } else {
        result = newImageLike(s, newWidth, newHeight);
        if (result) {
            LockedDib out(result);
            m.x0 = (w << 16) - newWidth * m.c + newHeight * m.s + 65536;
            m.y0 = (h << 16) - newHeight * m.c - newWidth * m.s + 65536;
            sample(s, out.dib(), m, (whiteBackground & 0xFF) != 0);
        }
    }
    if (!result)
        setLastError(kTextNoMemory);
    return result;
}
