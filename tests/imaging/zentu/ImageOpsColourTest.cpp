/*
 * Checks the colour operations on images held in memory: negative, lightness, colourising,
 * sharpening and softening, and conversion to black and white or to grey. A test builds a small
 * source, runs one operation and compares the new image's pixels, palette or header with fixed
 * numbers; the pixels are compared as one list, row after row. Larger sources come from noise with
 * a fixed seed, so a change to that generator would call for new tables. The error text is shared
 * between calls, so the order of calls inside the refusal tests matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

// Two ways to invert: an image whose palette is a grey ramp gets new pixel values and keeps its
// palette, while other palette images keep their indexes and get new colours. In the ramp 77
// becomes 178, and entry 3 is still 030303.
TEST(ImageOpsColourTest, NegativeInvertsPixelsOfRampsAndPalettesOfTheRest) {
    const std::vector<uint32_t> grey = {0, 1, 128, 255, 77};
    Owned ramp(makeImage(Gray256, 5, 1, grey));
    Owned rampNeg(ZTUImgNegative(ramp.get()));
    ASSERT_TRUE(rampNeg);
    EXPECT_EQ(pixelsOf(rampNeg.get()), (std::vector<uint32_t>{255, 254, 127, 0, 178}));
    EXPECT_EQ(paletteOf(rampNeg.get(), 3), 0x030303u);
    EXPECT_TRUE(paddingIsClear(rampNeg.get()));

    const std::vector<uint32_t> idx = {0, 3, 9, 15, 7};
    Owned sixteen(makeImage(Palette16, 5, 1, idx));
    Owned sixteenNeg(ZTUImgNegative(sixteen.get()));
    ASSERT_TRUE(sixteenNeg);
    // The indexes stay; the colours behind them change.
    EXPECT_EQ(pixelsOf(sixteenNeg.get()), idx);
    EXPECT_EQ(paletteOf(sixteenNeg.get(), 0), 0xFFFFFFu);
    EXPECT_EQ(paletteOf(sixteenNeg.get(), 3), 0x7F7FFFu);  // 808000 inverted

    Owned mono(makeMono({"#..#."}));
    Owned monoNeg(ZTUImgNegative(mono.get()));
    // The usual black and white palette isn't the ramp 0, 1, so the bits stay and the two entries
    // swap.
    EXPECT_EQ(monoRows(monoNeg.get()), monoRows(mono.get()));
    EXPECT_EQ(paletteOf(monoNeg.get(), 0), 0xFFFFFFu);
    EXPECT_EQ(paletteOf(monoNeg.get(), 1), 0x000000u);

    Owned colour(makeImage(Rgb24, 2, 1, {0x102030, 0xFF00A0}));
    Owned colourNeg(ZTUImgNegative(colour.get()));
    // Each channel becomes 255 minus itself: 10 20 30 turns into EF DF CF.
    EXPECT_EQ(pixelsOf(colourNeg.get()), (std::vector<uint32_t>{0xEFDFCF, 0x00FF5F}));
    // Two pixels fill 6 of the 8 bytes in a row, so inverting whole rows would leave FF in the
    // last two.
    EXPECT_TRUE(paddingIsClear(colourNeg.get()));
}

TEST(ImageOpsColourTest, NegativeOfAMonoRampKeepsTheRowPaddingClear) {
    // A 1-bit image whose palette is the ramp (0, 0, 0), (1, 1, 1) has its
    // bits inverted.
    Owned mono(makeMono({"#..#.", "....."}));
    // Makes entry 1 equal to its own index, which turns the palette into a ramp and moves the work
    // from the palette to the bits.
    setPalette(mono.get(), 1, 0x010101);
    Owned neg(ZTUImgNegative(mono.get()));
    ASSERT_TRUE(neg);
    // Five pixels use 5 of a row's 32 bits. The other 27 must stay clear although the bits are
    // inverted.
    EXPECT_EQ(monoRows(neg.get()), (std::vector<std::string>{".##.#", "#####"}));
    EXPECT_TRUE(paddingIsClear(neg.get()));
}

TEST(ImageOpsColourTest, LightShiftsEveryChannelAndClamps) {
    Owned sixteen(makeImage(Palette16, 3, 1, {1, 2, 3}));
    // 300 is more than the whole channel range, so each entry ends at a limit whatever it was
    // before.
    Owned up(ZTUImgLight(sixteen.get(), 300));
    Owned down(ZTUImgLight(sixteen.get(), -300));
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(paletteOf(up.get(), i), 0xFFFFFFu);
        EXPECT_EQ(paletteOf(down.get(), i), 0x000000u);
    }
    // A palette image is lightened through its entries; the indexes stay.
    EXPECT_EQ(pixelsOf(up.get()), (std::vector<uint32_t>{1, 2, 3}));
    Owned colour(makeImage(Rgb24, 2, 1, {0x10F080, 0x000000}));
    Owned lighter(ZTUImgLight(colour.get(), 20));
    // 20 is hex 14: 10 becomes 24, F0 would pass 255 and stops at FF, and 80 becomes 94.
    EXPECT_EQ(pixelsOf(lighter.get()), (std::vector<uint32_t>{0x24FF94, 0x141414}));
    // The lowest int has no positive counterpart, so code that negated it would overflow. The
    // result must simply be black.
    Owned extreme(ZTUImgLight(colour.get(), INT32_MIN));
    EXPECT_EQ(pixelsOf(extreme.get()), (std::vector<uint32_t>{0, 0}));
}

TEST(ImageOpsColourTest, ColorizeModeZeroShiftsBlueGreenRed) {
    Owned colour(makeImage(Rgb24, 2, 1, {0x102030, 0xF0F0F0}));
    Owned out(ZTUImgColorize(colour.get(), 0, 5, -40, 100));  // blue, green, red
    // For 102030, red 10 plus 100 is 74, green 20 minus 40 stops at 0, and blue 30 plus 5 is 35.
    // For F0F0F0, red stops at FF, green is C8 and blue F5.
    EXPECT_EQ(pixelsOf(out.get()), (std::vector<uint32_t>{0x740035, 0xFFC8F5}));
}

// Sixteen colours, so the same list serves as a row of pixels and as a full 16-entry palette. The
// last four are black, white, middle grey and pure red.
const std::vector<uint32_t> kHslColours = {
    0x3F824E, 0x172361, 0x0BA53E, 0xD0BC5D, 0x0B6668, 0xCD0422, 0xB4B427, 0x0A7063,
    0x47278C, 0x5CD9F6, 0xDCBA7D, 0xF77C75, 0x000000, 0xFFFFFF, 0x808080, 0xFF0000,
};

// Results stand in the order of kHslColours. With saturation 0 they show the lightness itself:
// 3F824E has the largest channel 130 and the smallest 63, whose mean 96.5 becomes 97, or 61 in
// hex. Middle grey and pure red share one lightness, so their results are equal in each case.
struct HslCase {
    int hue, saturation;
    std::vector<uint32_t> expected;
};

// Lightness from the integer model, colour back from it in single precision.
const HslCase kHsl[] = {
    {32,
     192,
     {
         0xAA8517,
         0x69520E,
         0x9A7915,
         0xE5BE48,
         0x65500E,
         0xB89019,
         0xC0971B,
         0x6A540F,
         0x9D7C16,
         0xE9C968,
         0xEACC6F,
         0xECD17F,
         0x000000,
         0xFEFEFF,
         0xDFB020,
         0xDFB020,
     }},
    {160,
     0,
     {
         0x616161,
         0x3C3C3C,
         0x585858,
         0x979797,
         0x3A3A3A,
         0x696969,
         0x6E6E6E,
         0x3D3D3D,
         0x5A5A5A,
         0xA9A9A9,
         0xADADAD,
         0xB6B6B6,
         0x000000,
         0xFFFFFF,
         0x808080,
         0x808080,
     }},
    {85,
     255,
     {
         0x00C200,
         0x007800,
         0x00B000,
         0x2FFF2F,
         0x007400,
         0x00D200,
         0x00DC00,
         0x007A00,
         0x00B400,
         0x53FF53,
         0x5BFF5B,
         0x6DFF6D,
         0x000000,
         0xFFFFFF,
         0x01FE01,
         0x01FE01,
     }},
};

// The tables pin the rounding too: white comes back as FEFEFF for hue 32 and as FFFFFF in the
// other two cases.
TEST(ImageOpsColourTest, ColorizeSetsHueAndSaturationKeepingLightness) {
    Owned colour(makeImage(Rgb24, 16, 1, kHslColours));
    // Hue goes into the low byte and saturation into the next, so 32 and 192 are passed as 0xC020.
    for (const HslCase& c : kHsl) {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " saturation " << c.saturation);
        // Only the low two bytes of the third argument count.
        Owned out(ZTUImgColorize(colour.get(), 1, c.hue | (c.saturation << 8) | 0x7F0000, 99, 99));
        ASSERT_TRUE(out);
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
        // A palette image changes its entries the same way.
        Owned sixteen(makeImage(Palette16, 1, 1, {0}));
        for (unsigned i = 0; i < 16; ++i) setPalette(sixteen.get(), i, kHslColours[i]);
        // Mode 200 has to act like mode 1: a nonzero mode sets hue and saturation, and mode 0
        // shifts the channels.
        Owned pal(ZTUImgColorize(sixteen.get(), 200, c.hue | (c.saturation << 8), 0, 0));
        for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(paletteOf(pal.get(), i), c.expected[i]);
    }
}

// `around` is the weight of the eight neighbours and `centre` that of the pixel itself; the sign
// of `around` picks sharpen or soften. Expected values are colours for Rgb24 and palette indexes
// for the other types.
struct ConvolveCase {
    HandleType type;
    int width, height;
    uint32_t seed, limit;
    int around, centre;
    int outWidth, outHeight;
    std::vector<uint32_t> expected;
};

// Outside neighbours white; results divided by the kernel's sum, clamped,
// and written through the nearest palette colour.
const ConvolveCase kConvolve[] = {
    {Rgb24,
     4,
     3,
     21u,
     16777216u,
     -1,
     15,
     4,
     3,
     {
         0x001900,
         0x00FFE0,
         0x00D1FE,
         0x06FF00,
         0x230000,
         0x4DFF25,
         0x6100D7,
         0xFF0000,
         0x00D300,
         0xFFE764,
         0x0000F9,
         0x0000FF,
     }},
    {Rgb24,
     4,
     3,
     22u,
     16777216u,
     1,
     1,
     4,
     3,
     {
         0x9FC4C0,
         0x979EA4,
         0xB39390,
         0xE2BFBC,
         0x929B98,
         0x846367,
         0xA36965,
         0xD6A3A0,
         0xBCBEB9,
         0xB1A08B,
         0xC9AA97,
         0xE8CDBA,
     }},
    {Palette16,
     3,
     3,
     23u,
     16u,
     -1,
     9,
     3,
     3,
     {
         14,
         12,
         10,
         9,
         9,
         13,
         12,
         2,
         15,
     }},
    {Mono,
     5,
     3,
     24u,
     2u,
     1,
     8,
     5,
     3,
     {
         0,
         1,
         0,
         0,
         1,
         1,
         1,
         0,
         1,
         1,
         0,
         1,
         0,
         1,
         1,
     }},
    {Rgb24,
     3,
     2,
     25u,
     16777216u,
     1,
     -7,
     3,
     2,
     {
         0xFFFF00,
         0xFFFFFF,
         0x008700,
         0xFFFF00,
         0xFFFFFF,
         0xFFFFFF,
     }},
};

// The divisor is centre + 8 * around. For the cases in the table that is 7, 9, 1, 16 and 1.
TEST(ImageOpsColourTest, SharpenAndSoftenConvolveExactly) {
    for (const ConvolveCase& c : kConvolve) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " centre " << c.centre);
        // The limit keeps the noise valid for the type: below 2 to the 24th for colours, 16 for a
        // 16-entry palette, 2 for mono.
        Owned src(makeImage(c.type, c.width, c.height,
                            noise(static_cast<size_t>(c.width) * c.height, c.limit, c.seed)));
        // Sharpen takes centres from 9 up (else 15), soften above -8 (else 8).
        std::vector<Owned> outs;
        if (c.around < 0) {
            outs.emplace_back(ZTUImgSharpen(src.get(), c.centre));
            // Centre 8 would make the sum 8 - 8 = 0 and leave nothing to divide by. The call must
            // fall back to 15 and so match the same table.
            if (c.centre == 15)
                outs.emplace_back(ZTUImgSharpen(src.get(), 8));
        } else {
            outs.emplace_back(ZTUImgSoften(src.get(), c.centre));
            // Likewise -8 + 8 is 0 when softening, so -8 must give the result of the default 8.
            if (c.centre == 8)
                outs.emplace_back(ZTUImgSoften(src.get(), -8));
        }
        for (const Owned& out : outs) {
            ASSERT_TRUE(out);
            EXPECT_EQ(pixelsOf(out.get()), c.expected);
        }
    }
}

// Inside, 9 * 64 - 8 * 64 gives 64 again. A pixel on an edge has three white neighbours outside:
// 576 - 5 * 64 - 3 * 255 is -509, which is clamped to 0. Corners have five such neighbours and
// fall lower still.
TEST(ImageOpsColourTest, SharpenOfAFlatPageChangesOnlyItsBorder) {
    const int w = 6, h = 5;
    Owned flat(makeImage(Rgb24, w, h, std::vector<uint32_t>(w * h, 0x404040)));
    Owned out(ZTUImgSharpen(flat.get(), 9));
    const std::vector<uint32_t> px = pixelsOf(out.get());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            EXPECT_EQ(px[y * w + x] == 0x404040u, !border) << x << "," << y;
        }
    }
}

// Otsu's method picks the threshold that best separates the grey levels into two groups, so it
// depends on the whole image, and one changed source pixel can move others across it. In the
// tables 1 is white.
TEST(ImageOpsColourTest, UnicolorThresholdsByOtsu) {
    const struct {
        HandleType type;
        int width, height;
        uint32_t seed, limit;
        std::vector<uint32_t> expected;
    } cases[] = {
        {Rgb24, 6, 4, 41, 1u << 24, {0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1,
                                     0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1}},
        {Palette256, 7, 3, 42, 256, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0,
                                     1, 0, 0, 1, 0, 1, 0, 1, 1, 0}},
        {Rgb24, 5, 5, 43, 1u << 24, {1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1,
                                     0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        Owned src(makeImage(c.type, c.width, c.height,
                            noise(static_cast<size_t>(c.width) * c.height, c.limit, c.seed), 7874));
        Owned out(ZTUImgUnicolor(src.get()));
        ASSERT_TRUE(out);
        const BITMAPINFOHEADER h = headerOf(out.get());
        EXPECT_EQ(h.biBitCount, 1);
        EXPECT_EQ(h.biClrUsed, 2u);
        EXPECT_EQ(h.biClrImportant, 2u);
        // Zero is allowed for uncompressed images, so code that reads the result must work out the
        // size from width, height and depth.
        EXPECT_EQ(h.biSizeImage, 0u);
        // The source's resolution is carried over, which ZTUImgGrayScale doesn't do.
        EXPECT_EQ(h.biXPelsPerMeter, 7874);
        EXPECT_EQ(paletteOf(out.get(), 0), 0x000000u);
        EXPECT_EQ(paletteOf(out.get(), 1), 0xFFFFFFu);
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
        // The widths 6, 7 and 5 all leave unused bits at the end of a row.
        EXPECT_TRUE(paddingIsClear(out.get()));
    }
}

// One grey level can't be split into two groups, so the threshold stays 0 and only values above it
// turn white: 16 gives 1, while 0 gives 0.
TEST(ImageOpsColourTest, UnicolorOfAUniformPageKeepsThresholdZero) {
    Owned grey(makeImage(Rgb24, 9, 3, std::vector<uint32_t>(27, 0x101010)));
    Owned black(makeImage(Gray256, 9, 3, std::vector<uint32_t>(27, 0)));
    EXPECT_EQ(pixelsOf(Owned(ZTUImgUnicolor(grey.get())).get()), std::vector<uint32_t>(27, 1));
    EXPECT_EQ(pixelsOf(Owned(ZTUImgUnicolor(black.get())).get()), std::vector<uint32_t>(27, 0));
}

// Each text is checked straight after its call, because the next refusal replaces it. Mono and
// 4-bit pages are refused with different texts, and both wordings are pinned.
TEST(ImageOpsColourTest, UnicolorRefusesMonoAndFourBitPages) {
    Owned mono(ZTUCreateHandle(3, 3, Mono));
    Owned nibbles(ZTUCreateHandle(3, 3, Palette16));
    EXPECT_EQ(ZTUImgUnicolor(mono.get()), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image isn't gary or color image");
    EXPECT_EQ(ZTUImgUnicolor(nibbles.get()), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "failed to allocate memory");
    EXPECT_EQ(ZTUImgUnicolor(nullptr), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
}

TEST(ImageOpsGrayScaleTest, GreyOfEveryDepth) {
    const struct {
        HandleType type;
        uint32_t seed, limit;
        std::vector<uint32_t> expected;
    } cases[] = {
        {Rgb24, 51, 1u << 24, {101, 168, 111, 94, 136, 122, 117, 60, 169, 211}},
        {Palette16, 52, 16, {178, 225, 105, 29, 192, 14, 14, 89, 178, 225}},
        {Palette256, 53, 256, {77, 79, 102, 42, 56, 115, 194, 39, 14, 46}},
    };
    for (const auto& c : cases) {
        Owned src(makeImage(c.type, 5, 2, noise(10, c.limit, c.seed), 7874));
        Owned out(ZTUImgGrayScale(src.get()));
        ASSERT_TRUE(out);
        const BITMAPINFOHEADER h = headerOf(out.get());
        EXPECT_EQ(h.biBitCount, 8);
        // The source was made with 7874, so this shows that the resolution is dropped on the way
        // to grey.
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        // The result has a plain grey ramp, entry 200 being C8C8C8, so the expected indexes are
        // the grey levels themselves.
        EXPECT_EQ(paletteOf(out.get(), 200), 0xC8C8C8u);
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
    }
}

// The palette is turned round before the call, yet # still gives 0 and a dot 255: the function
// goes by the bits alone.
TEST(ImageOpsGrayScaleTest, MonoBitsGiveWhiteAndBlackWhateverThePalette) {
    Owned mono(makeMono({"#.#", ".#."}));
    setPalette(mono.get(), 0, 0xFFFFFF);
    setPalette(mono.get(), 1, 0x000000);
    Owned out(ZTUImgGrayScale(mono.get()));
    EXPECT_EQ(pixelsOf(out.get()), (std::vector<uint32_t>{0, 255, 0, 255, 0, 255}));
}

TEST(ImageOpsGrayScaleTest, RefusesGreyPagesWithoutFreeingAnything) {
    Owned grey(ZTUCreateHandle(4, 4, Gray256));
    // Counted with the source alive. A lower count after the refusal would mean that the source
    // had been freed, and its Owned holder would then release it a second time.
    const size_t blocks = vplat::globalBlockCountForTesting();
    EXPECT_EQ(ZTUImgGrayScale(grey.get()), nullptr);
    // Says that the source is already a grey image; the text for the null handle below says that
    // the handle is wrong.
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "原图像已是灰度图像");
    EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks);
    EXPECT_EQ(ZTUImgGrayScale(nullptr), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像句柄错误");
    // Success leaves an older text in place.
    Owned colour(ZTUCreateHandle(4, 4, Rgb24));
    Owned ok(ZTUImgGrayScale(colour.get()));
    EXPECT_TRUE(ok);
    // Relies on the null-handle refusal above being the last failure; another failing call in
    // between would change the text.
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像句柄错误");
}

}  // namespace
