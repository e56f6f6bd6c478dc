/*
 * Builds small images from known pixel values, runs the single-pixel read, single-pixel write and
 * histogram exports on them, and compares the results with hand-worked values. Written images are
 * read back straight from their packed bytes, so a mistake in the library's pixel code can't hide
 * itself in the check. The write returns a new handle, which needs its own owner beside the
 * source's. Refused calls are checked by return value and by the last error text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

TEST(PixelWorkersTest, GetPixelColorReadsFromTheTopInBlueGreenRed) {
    // Pixels are listed as 0xRRGGBB from the top row, so the sixth value sits at x 2, y 1 (1 * 3 +
    // 2 = 5). Reading rows bottom-up would return 0 for both marked corners.
    Owned colour(makeImage(Rgb24, 3, 2, {0x112233, 0, 0, 0, 0, 0x445566}));
    int c[3] = {-1, -1, -1};
    ASSERT_EQ(ZTUImgGetPixelColor(colour.get(), 0, 0, c), 1);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{0x33, 0x22, 0x11}));
    ASSERT_EQ(ZTUImgGetPixelColor(colour.get(), 2, 1, c), 1);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{0x66, 0x55, 0x44}));
    // The read returns the palette colour, not the index: x 2 holds index 3, whose colour is
    // 0x808000.
    Owned sixteen(makeImage(Palette16, 3, 1, {0, 9, 3}));
    ASSERT_EQ(ZTUImgGetPixelColor(sixteen.get(), 2, 0, c), 1);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{0x00, 0x80, 0x80}));
}

TEST(PixelWorkersTest, PixelAccessRefusesPointsOutside) {
    Owned colour(ZTUCreateHandle(3, 2, Rgb24));
    const int c[3] = {1, 2, 3};
    int out[3];
    // The first two points lie just past the right and bottom edges of the 3 by 2 image; the
    // others are negative.
    const int outside[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const auto& p : outside) {
        EXPECT_EQ(ZTUImgGetPixelColor(colour.get(), p[0], p[1], out), 0);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "the point is out of image");
        EXPECT_EQ(ZTUImgSetPixelColor(colour.get(), p[0], p[1], c), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "the point is out of image");
    }
    EXPECT_EQ(ZTUImgGetPixelColor(nullptr, 0, 0, out), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    EXPECT_EQ(ZTUImgSetPixelColor(nullptr, 0, 0, c), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
}

TEST(PixelWorkersTest, SetPixelColorWritesOnePixelOfACopy) {
    Owned colour(makeImage(Rgb24, 3, 2, std::vector<uint32_t>(6, 0x010101)));
    const int c[3] = {0x30, 0x20, 0x10};  // blue, green, red
    Owned out(ZTUImgSetPixelColor(colour.get(), 1, 0, c));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelsOf(out.get()),
              (std::vector<uint32_t>{0x010101, 0x102030, 0x010101, 0x010101, 0x010101, 0x010101}));
    EXPECT_EQ(pixelsOf(colour.get()), std::vector<uint32_t>(6, 0x010101));
}

// Nearest palette colour: smallest sum of squared differences, lower index
// on a tie, first exact match at once.
TEST(PixelWorkersTest, PaletteImagesTakeTheNearestEntry) {
    const struct {
        uint32_t entry0, entry1;
        int blue, green, red;
        uint32_t expected;
    } mono[] = {
        {0x000000, 0xFFFFFF, 128, 128, 128, 1},  // 48387 to white against 49152
        {0x000000, 0xFFFFFF, 127, 127, 127, 0},
        {0x000000, 0x020202, 1, 1, 1, 0},  // a tie goes to the lower index
        {0x020202, 0x000000, 1, 1, 1, 0},
        {0x000000, 0xFFFFFF, 0, 255, 0, 0},
        {0x000000, 0xFFFFFF, 255, 255, 0, 1},
    };
    for (const auto& m : mono) {
        // The pixel starts as index 0, so the rows expecting 1 show that it was really written.
        // The palette must be set first, because the match is made against it.
        Owned img(makeMono({"#"}));
        setPalette(img.get(), 0, m.entry0);
        setPalette(img.get(), 1, m.entry1);
        const int c[3] = {m.blue, m.green, m.red};
        Owned out(ZTUImgSetPixelColor(img.get(), 0, 0, c));
        EXPECT_EQ(pixelsOf(out.get()), std::vector<uint32_t>{m.expected});
    }
    Owned sixteen(makeImage(Palette16, 2, 1, {0, 0}));
    // Entries 3 and 5 hold the same colour, so index 3 shows that the first exact match wins.
    setPalette(sixteen.get(), 3, 0x123456);
    setPalette(sixteen.get(), 5, 0x123456);
    const int exact[3] = {0x56, 0x34, 0x12};
    Owned out(ZTUImgSetPixelColor(sixteen.get(), 1, 0, exact));
    EXPECT_EQ(pixelsOf(out.get()), (std::vector<uint32_t>{0, 3}));
    const int orange[3] = {0x00, 0xA0, 0xFF};  // nearest of the 256: FFAA00, entry 16
    Owned full(makeImage(Palette256, 1, 1, {0}));
    Owned orangeOut(ZTUImgSetPixelColor(full.get(), 0, 0, orange));
    EXPECT_EQ(pixelsOf(orangeOut.get()), std::vector<uint32_t>{16});
}

TEST(PixelWorkersTest, HistogramCountsEveryPixelsChannels) {
    Owned colour(makeImage(Rgb24, 3, 1, {0x010203, 0x010203, 0xFF0000}));
    // Starting from 7 shows that the counts replace what the arrays held instead of adding to it.
    std::vector<uint32_t> red(256, 7), green(256, 7), blue(256, 7);
    ASSERT_EQ(ZTUImgHistogram(colour.get(), red.data(), green.data(), blue.data()), 1);
    std::vector<uint32_t> r(256), g(256), b(256);
    r[1] = 2, r[255] = 1, g[2] = 2, g[0] = 1, b[3] = 2, b[0] = 1;
    EXPECT_EQ(red, r);
    EXPECT_EQ(green, g);
    EXPECT_EQ(blue, b);
    // Palette images count their pixels' palette colours; any array may be left out.
    Owned sixteen(makeImage(Palette16, 4, 1, {9, 9, 15, 0}));
    ASSERT_EQ(ZTUImgHistogram(sixteen.get(), red.data(), nullptr, nullptr), 1);
    std::vector<uint32_t> expected(256);
    // Indexes 9, 9 and 15 have red 255 and index 0 has red 0.
    expected[255] = 3, expected[0] = 1;
    EXPECT_EQ(red, expected);
    EXPECT_EQ(ZTUImgHistogram(nullptr, red.data(), nullptr, nullptr), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
}

}  // namespace
