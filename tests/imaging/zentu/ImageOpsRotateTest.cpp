/*
 * Checks ZTUImgRotate along its different paths: angles that sample the source, quarter turns that
 * move pixels exactly, tiny angles that copy, and input that is refused. Images made from seeded
 * noise are rotated, then header, pixels, padding and palette are compared with literal tables or
 * with positions computed by turnedFrom. Positive angles turn clockwise. Resolution carries over
 * unchanged, in contrast to scaling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

// One rotation with its literal answer. The output sides in the table are the rotated bounding box
// rounded to the nearest pixel: 7x5 at 30 degrees spans 8.56 by 7.83 and gives 9x8, while at 45
// degrees 8.49 by 8.49 gives 8x8, not 9x9.
struct RotateCase {
    HandleType type;
    int width, height;
    uint32_t seed, limit;
    float angle;
    // Background for pixels outside the source: 1 gives 0xFFFFFF or the highest index of the type
    // (1, 15 or 255 in the table), and 0 gives black or index 0.
    int white;
    int outWidth, outHeight;
    std::vector<uint32_t> expected;  // top-down indexes or 0xRRGGBB
};

// Sampled in 1/131072 pixel: nearest for 1-, 4- and palette 8-bit images,
// bilinear in eighths for grey ramps and 24 bits.
const RotateCase kSampled[] = {
    {Rgb24,
     7,
     5,
     1u,
     16777216u,
     30.0f,
     1,
     9,
     8,
     {
         0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
         0xFFFFFF, 0xFFFFFF, 0x385DA8, 0x724843, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
         0xFFFFFF, 0x8425DA, 0x903FB2, 0x97949E, 0x7A4865, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
         0x24A6B5, 0x47236B, 0xBB5C3C, 0x7E8139, 0x614596, 0x6852B7, 0x8474B1, 0xFFFFFF, 0xFFFFFF,
         0xFFFFFF, 0x92414A, 0x54804B, 0x44635A, 0xAFA90F, 0x8F2A97, 0xB73E67, 0xFFFFFF, 0xFFFFFF,
         0xFFFFFF, 0xFFFFFF, 0x5D59BA, 0x624D94, 0xA52318, 0x76288B, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
         0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xEEA5A3, 0x6D437A, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
         0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
     }},
    {Rgb24,
     7,
     5,
     1u,
     16777216u,
     30.0f,
     0,
     9,
     8,
     {
         0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
         0x000000, 0x000000, 0x385DA8, 0x724843, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
         0x000000, 0x8425DA, 0x903FB2, 0x97949E, 0x7A4865, 0x000000, 0x000000, 0x000000, 0x000000,
         0x24A6B5, 0x47236B, 0xBB5C3C, 0x7E8139, 0x614596, 0x6852B7, 0x8474B1, 0x000000, 0x000000,
         0x000000, 0x92414A, 0x54804B, 0x44635A, 0xAFA90F, 0x8F2A97, 0xB73E67, 0x000000, 0x000000,
         0x000000, 0x000000, 0x5D59BA, 0x624D94, 0xA52318, 0x76288B, 0x000000, 0x000000, 0x000000,
         0x000000, 0x000000, 0x000000, 0x000000, 0xEEA5A3, 0x6D437A, 0x000000, 0x000000, 0x000000,
         0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
     }},
    {Rgb24,
     4,
     4,
     7u,
     16777216u,
     45.0f,
     0,
     6,
     6,
     {
         0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x5D7FA0, 0xE277A9,
         0x000000, 0x000000, 0x000000, 0x7596A6, 0xFBE34B, 0x9B4F92, 0x7D8773, 0x000000, 0x000000,
         0x000000, 0xBC8C91, 0xC10567, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
         0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
     }},
    {Mono,
     7,
     5,
     2u,
     2u,
     45.0f,
     1,
     8,
     8,
     {
         1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1,
         1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0,
         1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1,
     }},
    {Mono,
     7,
     5,
     2u,
     2u,
     -20.0f,
     0,
     8,
     7,
     {
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0,
         1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     }},
    {Palette16,
     5,
     3,
     3u,
     16u,
     60.0f,
     1,
     5,
     6,
     {
         11, 6,  15, 15, 15, 11, 0,  15, 6, 15, 15, 1,  0,  9,  15,
         15, 12, 5,  4,  14, 15, 15, 11, 4, 15, 15, 15, 15, 15, 15,
     }},
    {Gray256,
     5,
     4,
     4u,
     256u,
     15.0f,
     0,
     6,
     5,
     {
         0,  0, 0, 0,   0,   0,  0,   98, 64, 177, 0, 0, 163, 95, 85,
         96, 0, 0, 162, 114, 69, 114, 0,  0,  0,   0, 0, 151, 0,  0,
     }},
    {Palette256,
     5,
     4,
     5u,
     256u,
     15.0f,
     1,
     6,
     5,
     {
         255, 255, 255, 255, 255, 255, 255, 172, 163, 96,  255, 255, 5,  89,  200,
         133, 255, 255, 201, 141, 200, 144, 255, 255, 255, 255, 255, 28, 255, 255,
     }},
    {Rgb24,
     3,
     3,
     6u,
     16777216u,
     200.5f,
     1,
     4,
     4,
     {
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0x493A5F,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0xA8673E,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
         0xFFFFFF,
     }},
};

// The two 30-degree cases share seed 1, so their answers differ in the background alone.
TEST(ImageOpsRotateTest, OtherAnglesSampleTheSourceExactly) {
    for (const RotateCase& c : kSampled) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " angle " << c.angle);
        Owned src(makeImage(c.type, c.width, c.height,
                            noise(static_cast<size_t>(c.width) * c.height, c.limit, c.seed), 7874));
        Owned out(ZTUImgRotate(src.get(), c.angle, c.white));
        ASSERT_TRUE(out);
        const BITMAPINFOHEADER h = headerOf(out.get());
        EXPECT_EQ(h.biWidth, c.outWidth);
        EXPECT_EQ(h.biHeight, c.outHeight);
        EXPECT_EQ(h.biBitCount, headerOf(src.get()).biBitCount);
        // Rotation keeps the pixel size, so the 7874 given to the source comes back whatever the
        // output's width.
        EXPECT_EQ(h.biXPelsPerMeter, 7874);
        EXPECT_EQ(h.biSizeImage, strideOf(c.outWidth, h.biBitCount) * c.outHeight);
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
        EXPECT_TRUE(paddingIsClear(out.get()));
        // Indexes keep their meaning only if the palette comes along; where biClrUsed is 0 the
        // loop does nothing.
        for (unsigned i = 0; i < h.biClrUsed; ++i)
            EXPECT_EQ(paletteOf(out.get(), i), paletteOf(src.get(), i));
    }
}

TEST(ImageOpsRotateTest, FortyFiveDegreesFillsTheCornersWithTheBackground) {
    Owned src(makeImage(Rgb24, 40, 30, std::vector<uint32_t>(1200, 0x336699)));
    // The low byte of the flag decides: 0x101 gives white like 1, and 0x100 gives black like 0.
    for (int white : {1, 0x101, 0, 0x100}) {
        Owned out(ZTUImgRotate(src.get(), 45.0f, white));
        ASSERT_TRUE(out);
        const std::vector<uint32_t> px = pixelsOf(out.get());
        const BITMAPINFOHEADER h = headerOf(out.get());
        const uint32_t background = (white & 0xFF) ? 0xFFFFFF : 0x000000;
        // The first and last pixels are opposite corners of the bounding box, which a 45-degree
        // turn leaves outside the page.
        EXPECT_EQ(px.front(), background) << white;
        EXPECT_EQ(px.back(), background) << white;
        // The page has one colour, so even a blended sample in the middle must come out as
        // 0x336699.
        EXPECT_EQ(px[static_cast<size_t>(h.biHeight / 2) * h.biWidth + h.biWidth / 2], 0x336699u);
    }
}

// Where pixel (x, y) of a quarter turn comes from, top-down.
struct Turn {
    float angle;
    int quarters;  // clockwise
};

// Gives the source value that belongs at (x, y) of the turned image, whose sides are h by w after
// an odd number of quarters. For a 13x7 source and one quarter, output (0, 0) reads row 6, column
// 0: the bottom left corner moves to the top left.
uint32_t turnedFrom(const std::vector<uint32_t>& src, int w, int h, int quarters, int x, int y) {
    switch (quarters) {
        case 1:  // clockwise: the top row becomes the right column
            return src[static_cast<size_t>(h - 1 - x) * w + y];
        case 2:
            return src[static_cast<size_t>(h - 1 - y) * w + (w - 1 - x)];
        default:
            // Three quarters clockwise equal one quarter back: the right column becomes the top
            // row.
            return src[static_cast<size_t>(x) * w + (w - 1 - y)];
    }
}

TEST(ImageOpsRotateTest, QuarterTurnsMoveEveryPixelAndLoseNoLine) {
    // Angles count modulo 360: 450 is the same turn as 90, and -90 the same as 270.
    const Turn turns[] = {{90.0f, 1},  {180.0f, 2}, {270.0f, 3},
                          {-90.0f, 3}, {450.0f, 1}, {-180.0f, 2}};
    const struct {
        HandleType type;
        uint32_t limit;
    } kinds[] = {{Mono, 2}, {Palette16, 16}, {Palette256, 256}, {Gray256, 256}, {Rgb24, 1u << 24}};
    // Unequal sides expose a swap of width and height. Widths of 13, 9, 33 and 70 make 1-bit rows
    // end inside a byte, while 8 fills one exactly.
    const int sizes[][2] = {{13, 7}, {1, 1}, {9, 17}, {8, 8}, {33, 5}, {70, 3}};
    for (const auto& kind : kinds) {
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            const std::vector<uint32_t> px =
                noise(static_cast<size_t>(w) * h, kind.limit, w * 31 + h);
            Owned src(makeImage(kind.type, w, h, px, 7874));
            for (const Turn& t : turns) {
                SCOPED_TRACE(testing::Message() << "type " << kind.type << " " << w << "x" << h
                                                << " angle " << t.angle);
                Owned out(ZTUImgRotate(src.get(), t.angle, 1));
                ASSERT_TRUE(out);
                const BITMAPINFOHEADER hd = headerOf(out.get());
                // A half turn keeps the sides; the others swap them, so 13x7 becomes 7x13.
                const int ow = t.quarters == 2 ? w : h;
                const int oh = t.quarters == 2 ? h : w;
                ASSERT_EQ(hd.biWidth, ow);
                ASSERT_EQ(hd.biHeight, oh);
                EXPECT_EQ(hd.biXPelsPerMeter, 7874);
                const std::vector<uint32_t> got = pixelsOf(out.get());
                for (int y = 0; y < oh; ++y)
                    for (int x = 0; x < ow; ++x)
                        ASSERT_EQ(got[static_cast<size_t>(y) * ow + x],
                                  turnedFrom(px, w, h, t.quarters, x, y))
                            << x << "," << y;
                EXPECT_TRUE(paddingIsClear(out.get()));
            }
        }
    }
}

// A line lost in one turn cannot come back in the next three. Neither 1654 nor 1170 is a multiple
// of 8, so the 1-bit rows end inside a byte in both orientations.
TEST(ImageOpsRotateTest, FourQuarterTurnsGiveThePageBack) {
    for (float angle : {90.0f, 270.0f}) {
        Owned page(makeImage(Mono, 1654, 1170, noise(1654u * 1170u, 2, 5), 7874));
        const std::vector<uint8_t> before = bytesOf(page.get());
        Owned turned(ZTUCopyHandle(page.get()));
        // The new image is made before the assignment replaces the old one. A null result passes
        // through the later calls as null, so one check after the loop is enough.
        for (int i = 0; i < 4; ++i) turned = Owned(ZTUImgRotate(turned.get(), angle, 0));
        ASSERT_TRUE(turned);
        EXPECT_EQ(bytesOf(turned.get()), before);
    }
}

TEST(ImageOpsRotateTest, QuarterTurnOfAFaxPageSwapsItsSides) {
    Owned page(ZTUCreateHandle(1728, 2200, Mono));
    for (float angle : {90.0f, 270.0f}) {
        Owned out(ZTUImgRotate(page.get(), angle, 1));
        ASSERT_TRUE(out);
        EXPECT_EQ(headerOf(out.get()).biWidth, 2200);
        EXPECT_EQ(headerOf(out.get()).biHeight, 1728);
    }
}

// Very small angles give a byte-for-byte copy in place of a sampled image. These values put the
// changeover between 0.009 and 0.02 degrees.
TEST(ImageOpsRotateTest, TinyAngleGivesAnIdenticalCopy) {
    Owned src(makeImage(Rgb24, 5, 3, noise(15, 1u << 24, 9), 3937));
    for (float angle : {0.0f, 0.005f, -0.009f}) {
        Owned out(ZTUImgRotate(src.get(), angle, 1));
        ASSERT_TRUE(out);
        // The copy needs its own handle, because out and src both own what they hold.
        EXPECT_NE(out.get(), src.get());
        EXPECT_EQ(bytesOf(out.get()), bytesOf(src.get()));
    }
    Owned turned(ZTUImgRotate(src.get(), 0.02f, 1));
    EXPECT_NE(bytesOf(turned.get()), bytesOf(src.get()));
}

// In contrast to ZTUImgResample, a null image leaves a text behind.
TEST(ImageOpsRotateTest, RefusesAMissingImageAndAnAngleThatIsNoNumber) {
    EXPECT_EQ(ZTUImgRotate(nullptr, 90.0f, 1), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    Owned src(ZTUCreateHandle(4, 4, Mono));
    // Counted after src exists, so the comparison covers the three refused calls alone and shows
    // that they leave no block allocated.
    const size_t blocks = vplat::globalBlockCountForTesting();
    for (float angle :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(ZTUImgRotate(src.get(), angle, 1), nullptr);
    EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks);
}

}  // namespace
