/*
 * Checks ZTUImgResample by building images from seeded noise, scaling them and comparing header,
 * pixels and row padding with known answers. These come from literal tables, from averages and
 * blends worked out inside a test, and from a separate bilinear calculation for 1-bit pages. Pixel
 * lists run top-down while the images keep their rows bottom-up, so code that computes positions
 * has to flip rows. Same-size copies, resolution and refused input are covered too, the last
 * through the library's shared error text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

// One scaling job with its literal answer. limit is the number of values a pixel of the type can
// take (2, 16, 256 or 16777216 in the table), and expected needs outWidth x outHeight entries,
// such as 6 for a 3x2 result, because whole vectors are compared.
struct ResampleCase {
    HandleType type;
    int width, height;
    uint32_t seed, limit;
    int mode;
    int outWidth, outHeight;
    std::vector<uint32_t> expected;  // top-down indexes or 0xRRGGBB
};

// Box averages in thousandths (24 bits shrinking both ways, mode 0),
// bilinear in single precision (other mode 0 cases) and nearest pixel.
const ResampleCase kCases[] = {
    {Rgb24,
     7,
     5,
     11u,
     16777216u,
     0,
     3,
     2,
     {
         0x5EA057,
         0x6C755E,
         0x66AA6F,
         0xA29381,
         0x7F767E,
         0x4D7736,
     }},
    {Rgb24,
     9,
     7,
     12u,
     16777216u,
     0,
     4,
     3,
     {
         0x59A06F,
         0x5C7380,
         0x735F9A,
         0x84889B,
         0x896F5C,
         0x7D9595,
         0x8F7C8E,
         0x878CB1,
         0x7C7690,
         0x7586BA,
         0x885B89,
         0x8270B2,
     }},
    {Rgb24,
     3,
     2,
     13u,
     16777216u,
     0,
     7,
     5,
     {
         0x3DB922, 0x557C72, 0x6D40C2, 0x8844C2, 0xA4699A, 0xB88280, 0xB88280, 0x3DB922, 0x557C72,
         0x6D40C2, 0x8844C2, 0xA4699A, 0xB88280, 0xB88280, 0x389C1F, 0x496F6F, 0x5A42BF, 0x734AC0,
         0x916D9A, 0xA48480, 0xA48480, 0x2F631A, 0x32556A, 0x3547BB, 0x4A57BD, 0x697598, 0x7D8A80,
         0x7D8A80, 0x262A15, 0x1A3B65, 0x0F4CB6, 0x2163BA, 0x417E97, 0x579081, 0x579081,
     }},
    {Rgb24,
     6,
     2,
     14u,
     16777216u,
     0,
     4,
     3,
     {
         0x3DD288,
         0x799862,
         0x2FA3FD,
         0x66F56B,
         0x48D28F,
         0x7F7D78,
         0x40B3F6,
         0x58B054,
         0x60D49F,
         0x8C48A5,
         0x62D5E8,
         0x3C2626,
     }},
    {Mono,
     5,
     3,
     15u,
     2u,
     0,
     8,
     4,
     {
         0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0,
         1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1,
     }},
    {Mono,
     8,
     6,
     16u,
     2u,
     0,
     5,
     3,
     {
         1,
         1,
         0,
         0,
         1,
         1,
         1,
         1,
         0,
         1,
         1,
         0,
         1,
         0,
         0,
     }},
    {Gray256,
     4,
     3,
     17u,
     256u,
     0,
     6,
     5,
     {
         186, 115, 110, 170, 176, 179, 197, 122, 118, 184, 169, 162, 231, 145, 144,
         228, 151, 113, 184, 155, 155, 185, 138, 115, 97,  158, 159, 100, 128, 142,
     }},
    {Palette16,
     5,
     3,
     18u,
     16u,
     0,
     3,
     2,
     {
         8,
         5,
         11,
         1,
         12,
         8,
     }},
    {Palette256,
     5,
     3,
     19u,
     256u,
     1,
     7,
     4,
     {
         134, 134, 9,  191, 191, 130, 3,  98, 98, 214, 98,  98,  176, 161,
         30,  30,  65, 224, 224, 10,  11, 30, 30, 65,  224, 224, 10,  11,
     }},
    {Rgb24,
     5,
     4,
     20u,
     16777216u,
     2,
     3,
     7,
     {
         0x3E6AEC, 0x17B766, 0x687F6A, 0x93765C, 0xF6E748, 0xAE9CD8, 0x93765C,
         0xF6E748, 0xAE9CD8, 0xDF097B, 0x6F0E1B, 0xEBE55B, 0xDF097B, 0x6F0E1B,
         0xEBE55B, 0xD62F09, 0xC55445, 0x5B0F56, 0xD62F09, 0xC55445, 0x5B0F56,
     }},
};

TEST(ImageOpsResampleTest, EveryModeGivesTheExactPixels) {
    for (const ResampleCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.width << "x" << c.height
                                        << " to " << c.outWidth << "x" << c.outHeight);
        // The answers are literals, so they hold just as long as noise gives the same sequence for
        // the same count, limit and seed; a change there means new tables.
        Owned src(makeImage(c.type, c.width, c.height,
                            noise(static_cast<size_t>(c.width) * c.height, c.limit, c.seed)));
        Owned out(ZTUImgResample(src.get(), c.outWidth, c.outHeight, static_cast<uint8_t>(c.mode)));
        ASSERT_TRUE(out);
        const BITMAPINFOHEADER h = headerOf(out.get());
        EXPECT_EQ(h.biWidth, c.outWidth);
        EXPECT_EQ(h.biHeight, c.outHeight);
        EXPECT_EQ(h.biSizeImage, strideOf(c.outWidth, h.biBitCount) * c.outHeight);
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
        EXPECT_TRUE(paddingIsClear(out.get()));
    }
}

// Since both sides halve exactly, output pixel (x, y) covers source columns 2x and 2x + 1 and rows
// 2y and 2y + 1, whether rows are counted from the top or the bottom.
TEST(ImageOpsResampleTest, HalvingA24BitPageAveragesTwoByTwoBlocks) {
    const std::vector<uint32_t> px = noise(400u * 400u, 1u << 24, 77);
    Owned src(makeImage(Rgb24, 400, 400, px));
    Owned out(ZTUImgResample(src.get(), 200, 200, 0));
    ASSERT_TRUE(out);
    const std::vector<uint32_t> got = pixelsOf(out.get());
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            uint32_t expected = 0;
            // Channels are averaged apart, so no sum carries into its neighbour. The division
            // truncates: samples 1, 2, 2 and 2 give 7000 / 4000 = 1, not 2.
            for (int shift : {0, 8, 16}) {
                unsigned sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum +=
                            (px[static_cast<size_t>(2 * y + dy) * 400 + 2 * x + dx] >> shift) & 255;
                // Each pixel weighs 1000 and D = 4000.
                expected |= (sum * 1000 / 4000) << shift;
            }
            ASSERT_EQ(got[static_cast<size_t>(y) * 200 + x], expected) << x << "," << y;
        }
    }
}

// With a step of 400 / 800 = 0.5, even memory positions have no fraction and must copy a source
// pixel, while odd ones lie half way between two.
TEST(ImageOpsResampleTest, DoublingInterpolatesBetweenTheSourcePixels) {
    const std::vector<uint32_t> px = noise(400u * 400u, 1u << 24, 78);
    Owned src(makeImage(Rgb24, 400, 400, px));
    Owned out(ZTUImgResample(src.get(), 800, 800, 0));
    ASSERT_TRUE(out);
    const std::vector<uint32_t> got = pixelsOf(out.get());
    // Even positions land on source pixels (memory rows count from the
    // bottom, so top-down row 2y + 1 is memory row 2 (399 - y)).
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(got[static_cast<size_t>(2 * y + 1) * 800 + 2 * x],
                      px[static_cast<size_t>(y) * 400 + x]);
    // Between two pixels of a row lies their blend, never a copy of either.
    size_t blends = 0;
    // Top-down output row 1 sits on source row 0, so the blend here is purely horizontal. The loop
    // stops at x = 398, because the last column has no right neighbour.
    for (int x = 0; x + 1 < 400; ++x) {
        const uint32_t a = px[x], b = px[x + 1], m = got[800 + 2 * x + 1];
        for (int shift : {0, 8, 16}) {
            const unsigned ca = (a >> shift) & 255, cb = (b >> shift) & 255,
                           cm = (m >> shift) & 255;
            // The bounds are inclusive because truncation can land on the lower value: 10 and 11
            // blend to 10.5, which becomes 10.
            EXPECT_GE(cm, std::min(ca, cb));
            EXPECT_LE(cm, std::max(ca, cb));
            blends += ca != cb && cm != ca && cm != cb;
        }
    }
    // 399 pairs with three channels give 1197 comparisons; the margin down to 900 allows for
    // neighbours that are equal or one apart, which cannot show a blend.
    EXPECT_GT(blends, 900u);
}

// Asking for the size the image already has must give back identical bytes, so neither the indexes
// nor the 7874 pixels per metre may pass through a calculation that alters them.
TEST(ImageOpsResampleTest, SameSizeCopiesTheBitsAndScalesNothing) {
    Owned src(makeImage(Palette16, 9, 5, noise(45, 16, 3), 7874));
    Owned out(ZTUImgResample(src.get(), 9, 5, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(bytesOf(out.get()), bytesOf(src.get()));
}

// Resolution scales with the pixel count on its own axis, which keeps the printed size: 7874 x 827
// / 1654 = 3937 across and 7874 x 30 / 10 = 23622 down.
TEST(ImageOpsResampleTest, ResolutionFollowsTheNewSize) {
    Owned src(makeImage(Mono, 1654, 10, std::vector<uint32_t>(16540, 1), 7874));
    Owned out(ZTUImgResample(src.get(), 827, 30, 1));
    ASSERT_TRUE(out);
    EXPECT_EQ(headerOf(out.get()).biXPelsPerMeter, 3937);
    EXPECT_EQ(headerOf(out.get()).biYPelsPerMeter, 23622);
    Owned third(ZTUImgResample(src.get(), 551, 10, 1));
    EXPECT_EQ(headerOf(third.get()).biXPelsPerMeter, 2623);  // (int)(551 / 1654 x 7874)
}

// A null image and a zero or negative side give null, yet the text set beforehand stays. The
// successful call before the last check shows that success does not clear it either.
TEST(ImageOpsResampleTest, FailsWithoutTouchingTheErrorText) {
    Owned src(ZTUCreateHandle(4, 4, Rgb24));
    zentu::setLastError("older text");
    EXPECT_EQ(ZTUImgResample(nullptr, 2, 2, 0), nullptr);
    EXPECT_EQ(ZTUImgResample(src.get(), 0, 2, 0), nullptr);
    EXPECT_EQ(ZTUImgResample(src.get(), 2, 0, 0), nullptr);
    EXPECT_EQ(ZTUImgResample(src.get(), -2, 2, 0), nullptr);
    Owned ok(ZTUImgResample(src.get(), 2, 2, 0));
    EXPECT_TRUE(ok);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "older text");
}

}  // namespace

namespace {

// The bilinear rule for a 1-bit page, worked out pixel by pixel: corners in
// memory rows (bottom-up), channels blended in single precision and
// truncated, then the nearer of the two entries (entry 0 on a tie).
std::vector<uint32_t> bilinearByRule(const std::vector<uint32_t>& topDown, int w, int h,
                                     const uint32_t colour[2], int nw, int nh) {
    // Scale is source over output with no half-pixel shift, so output 0 sits on source 0. From 173
    // to 86 columns, x = 85 maps to about 170.99: columns 170 and 171 with fx near 0.99.
    const float xs = float(w) / float(nw), ys = float(h) / float(nh);
    const auto at = [&](int x, int memoryRow) {
        return colour[topDown[size_t(h - 1 - memoryRow) * w + x]];
    };
    std::vector<uint32_t> out(size_t(nw) * nh);
    for (int y = 0; y < nh; ++y) {
        const float sy = float(y) * ys;
        const int y0 = int(sy), y1 = std::min(y0 + 1, h - 1);
        const float fy = sy - float(y0);
        for (int x = 0; x < nw; ++x) {
            const float sx = float(x) * xs;
            // The right neighbour is clamped at the edge: from 37 to 101 columns, x = 100 maps to
            // 36.63, so x0 and x1 are both 36.
            const int x0 = int(sx), x1 = std::min(x0 + 1, w - 1);
            const float fx = sx - float(x0);
            // Squared distance to the two palette entries, summed over three channels. With black
            // and white, a half blend of 127.5 becomes 127, giving 48387 against 49152, so black
            // wins.
            int distance[2] = {0, 0};
            for (int ch = 0; ch < 3; ++ch) {
                const auto p = [&](int cx, int cy) {
                    return float((at(cx, cy) >> (8 * ch)) & 255);
                };
                // Blends vertically, then horizontally; keep that order and the float type, since
                // a different rounding could push a value across a whole number before truncation.
                const int v = int((p(x0, y0) * (1 - fy) + p(x0, y1) * fy) * (1 - fx) +
                                  (p(x1, y0) * (1 - fy) + p(x1, y1) * fy) * fx);
                for (int e = 0; e < 2; ++e) {
                    const int d = int((colour[e] >> (8 * ch)) & 255) - v;
                    distance[e] += d * d;
                }
            }
            out[size_t(nh - 1 - y) * nw + x] = distance[1] < distance[0] ? 1 : 0;
        }
    }
    return out;
}

struct MonoCase {
    const char* name;
    int w, h, nw, nh;
    uint32_t entry0, entry1;  // red in the low byte, as the library keeps colours
};

class MonoResample : public ::testing::TestWithParam<MonoCase> {};

TEST_P(MonoResample, GivesThePixelsOfTheBilinearRule) {
    const MonoCase& c = GetParam();
    const std::vector<uint32_t> px = noise(size_t(c.w) * c.h, 2, 7u + c.nw);
    Owned src(makeImage(Mono, c.w, c.h, px));
    // setPalette takes 0xRRGGBB.
    const auto rrggbb = [](uint32_t v) { return (v & 255) << 16 | (v & 0xFF00) | (v >> 16 & 255); };
    // Swaps red and blue for the helper: 0x0000FF, red in the low byte, becomes 0xFF0000.
    setPalette(src.get(), 0, rrggbb(c.entry0));
    setPalette(src.get(), 1, rrggbb(c.entry1));
    Owned out(ZTUImgResample(src.get(), c.nw, c.nh, 0));
    ASSERT_TRUE(out);
    const uint32_t colour[2] = {c.entry0, c.entry1};
    const std::vector<uint32_t> want = bilinearByRule(px, c.w, c.h, colour, c.nw, c.nh);
    const std::vector<uint32_t> got = pixelsOf(out.get());
    ASSERT_EQ(got.size(), want.size());
    size_t wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(paddingIsClear(out.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, MonoResample,
    ::testing::Values(MonoCase{"Half", 173, 91, 86, 45, 0x000000, 0xFFFFFF},
                      MonoCase{"HalfHeightOnly", 173, 91, 173, 45, 0x000000, 0xFFFFFF},
                      MonoCase{"FitToWidth", 1728, 40, 1280, 29, 0x000000, 0xFFFFFF},
                      MonoCase{"Enlarge", 37, 23, 101, 59, 0x000000, 0xFFFFFF},
                      MonoCase{"MarkFrame", 52, 30, 51, 29, 0x000000, 0xFFFFFF},
                      MonoCase{"NarrowColumns", 40, 30, 7, 13, 0x000000, 0xFFFFFF},
                      MonoCase{"WhiteFirst", 120, 80, 60, 27, 0xFFFFFF, 0x000000},
                      MonoCase{"CloseColours", 120, 80, 77, 41, 0x646464, 0x656565},
                      MonoCase{"SameColours", 64, 32, 31, 16, 0x102030, 0x102030},
                      MonoCase{"Coloured", 99, 70, 50, 35, 0x0000FF, 0x00FF00}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
