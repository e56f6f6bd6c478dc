/*
 * Checks how a colour list becomes bands, how bands become steps of one colour and a pixel size,
 * and how those steps are painted. Step lists are examined directly, where sizes must add up to
 * the length asked, and through small canvases whose pixels are read back. The canvases differ in
 * colour depth, because palette and sixteen-colour devices are painted differently from true
 * colour. The last test goes through a PNG and reads it again with cairo.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <numeric>

#include "client/shell/Gradient.h"
#include "tests/platform/gdi/TestCanvas.h"
#include "tests/support/TempFolder.h"

namespace {

using testgdi::Canvas;

// The start value is a DWORD so that the sum is formed in the type of the step sizes.
DWORD total(const std::vector<GradientStep>& steps) {
    return std::accumulate(steps.begin(), steps.end(), DWORD{0},
                           [](DWORD a, const GradientStep& s) { return a + s.size; });
}

TEST(Gradient, ThreeColoursInEqualBands) {
    CGradient g;
    g.SetColours(3, RGB(0, 0, 0), RGB(100, 0, 0), RGB(100, 200, 0));
    ASSERT_EQ(g.GetBands().size(), 2u);
    // Widths are percentages of the whole bar, so two equal bands have 50 each.
    EXPECT_DOUBLE_EQ(g.GetBands()[0].width, 50.0);
    std::vector<GradientStep> steps;
    // Each band gets 100 of the 200 pixels. The colour distances are 100 and 200, both at least
    // the pixel count, so every step is one pixel wide.
    g.MakeSteps(steps, 0, 200, 0, -1, -1);
    ASSERT_EQ(steps.size(), 200u);
    EXPECT_EQ(total(steps), 200u);

    Canvas c(200, 10);
    g.Draw(c.dc, RECT{0, 0, 200, 10}, 0, -1, 0);
    struct Px {
        int x;
        COLORREF colour;
    };
    // The second band climbs 200 levels of green over 100 pixels, two per pixel: x 150 is 50
    // pixels in and shows 100, x 199 is 99 pixels in and shows 198. The end colour itself is not
    // reached.
    for (const Px& p :
         {Px{0, RGB(0, 0, 0)}, Px{50, RGB(50, 0, 0)}, Px{99, RGB(99, 0, 0)},
          Px{100, RGB(100, 0, 0)}, Px{150, RGB(100, 100, 0)}, Px{199, RGB(100, 198, 0)}})
        EXPECT_EQ(c.at(p.x, 5), p.colour) << "x " << p.x;
}

// The step count is the smallest of colour distance, pixel length and limit, with -1 meaning no
// limit, and never less than one.
TEST(Gradient, StepCountsFollowColourDistanceLengthAndLimits) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 0), RGB(255, 0, 0));
    struct Case {
        int length;
        int limit;
        size_t steps;
    };
    // With a distance of 255, a length of 100 gives 100 steps and a length of 1000 gives 255,
    // which limits of 236 and 10 cut further. Length 0 still gives one step, of size 0.
    for (const Case& c : {Case{100, -1, 100}, Case{1000, -1, 255}, Case{1000, 236, 236},
                          Case{1000, 10, 10}, Case{0, -1, 1}}) {
        std::vector<GradientStep> steps;
        g.MakeBandedSteps(steps, c.length, 0, -1, c.limit);
        EXPECT_EQ(steps.size(), c.steps) << c.length << "/" << c.limit;
        EXPECT_EQ(total(steps), static_cast<DWORD>(c.length));
        if (c.length == 1000 && c.limit == -1) {
            // 1000 / 255 is about 3.92 pixels, so whole-pixel steps have to vary in size while
            // their sum stays exact.
            for (const GradientStep& s : steps)
                EXPECT_TRUE(s.size == 3 || s.size == 4 || s.size == 5) << s.size;
            EXPECT_EQ(steps[10].colour, RGB(10, 0, 0));
        }
    }
    // Colours from the same band start per step.
    std::vector<GradientStep> steps;
    // Equal end colours have no distance to divide, so one step covers all 40 pixels.
    g.MakeBandSteps(steps, RGB(10, 20, 30), RGB(10, 20, 30), 40, 0, -1, -1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].size, 40u);
}

TEST(Gradient, OffsetShiftsCyclicallyAndTheFullLengthIsNoShift) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 0), RGB(100, 0, 0));
    const RECT r{0, 0, 100, 4};
    Canvas none(100, 4), full(100, 4), shifted(100, 4), negative(100, 4);
    g.Draw(none.dc, r, 0, -1, 0);
    g.Draw(full.dc, r, 0, -1, 100);
    g.Draw(shifted.dc, r, 0, -1, 30);
    // -70 and 30 differ by the full length of 100, so both must give the same picture.
    g.Draw(negative.dc, r, 0, -1, -70);
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(full.at(x, 1), none.at(x, 1)) << x;
        // A shift of 30 moves the start of the gradient to x 30, and the last 30 pixels wrap round
        // to the front: x 0 shows 70, x 29 shows 99 and x 30 shows 0.
        EXPECT_EQ(shifted.at(x, 1), RGB(static_cast<BYTE>((x + 70) % 100), 0, 0)) << x;
        EXPECT_EQ(negative.at(x, 1), shifted.at(x, 1)) << x;
    }
    // A partly needed step is split between the end and the front.
    CGradient wide;
    wide.SetColours(2, RGB(0, 0, 0), RGB(10, 0, 0));
    std::vector<GradientStep> steps;
    // An offset of 15 brings the last 15 pixels to the front: half of step 8 and the whole of step
    // 9. Steps 0 to 7 follow, and the other half of step 8 closes the bar, which makes eleven
    // entries from ten steps.
    wide.MakeSteps(steps, 15, 100, 0, -1, -1);  // ten steps of 10
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps[0].colour, RGB(8, 0, 0));
    EXPECT_EQ(steps[0].size, 5u);
    EXPECT_EQ(steps[1].colour, RGB(9, 0, 0));
    EXPECT_EQ(steps[2].colour, RGB(0, 0, 0));
    EXPECT_EQ(steps[10].colour, RGB(8, 0, 0));
    EXPECT_EQ(steps[10].size, 5u);
    EXPECT_EQ(total(steps), 100u);
}

TEST(Gradient, ScaleTwoShowsTheFirstHalf) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 0), RGB(200, 0, 0));
    g.SetScale(0.5f);
    // A scale below 1 is not taken up; the value stays at 1.
    EXPECT_FLOAT_EQ(g.GetScale(), 1.0f);
    g.SetScale(2.0f);
    Canvas c(200, 2);
    g.Draw(c.dc, RECT{0, 0, 200, 2}, 0, -1, 0);
    EXPECT_EQ(c.at(0, 0), RGB(0, 0, 0));
    // At scale 2 the gradient is laid over 400 pixels and the first 200 are shown. Pixel 100 is a
    // quarter of the way, 200 / 4 = 50, and pixel 199 gives 99.5, cut to 99.
    EXPECT_EQ(c.at(100, 0), RGB(50, 0, 0));
    EXPECT_EQ(c.at(199, 0), RGB(99, 0, 0));
}

TEST(Gradient, ScalesThatAreNoNumberOrOverflowTheLengthAreRefused) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 0), RGB(200, 0, 0));
    g.SetScale(2.0f);
    // A refused scale must leave the earlier 2.0 in force. The comparison with NaN is the one that
    // an ordinary range check can let through, since every ordered comparison with NaN is false.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), 1e30f, 1e6f}) {
        g.SetScale(bad);
        EXPECT_FLOAT_EQ(g.GetScale(), 2.0f) << bad;
    }
    // 32767 * 65536 is 2147418112, just below the 32-bit signed maximum of 2147483647, whereas
    // 32767 * 1e6 is far above it.
    g.SetScale(65536.0f);  // the largest that a bar of 32767 pixels takes
    EXPECT_FLOAT_EQ(g.GetScale(), 65536.0f);
    g.SetScale(2.0f);
    Canvas c(200, 2);
    g.Draw(c.dc, RECT{0, 0, 200, 2}, 0, -1, 0);
    EXPECT_EQ(c.at(100, 0), RGB(50, 0, 0));
}

TEST(Gradient, AllFourDirections) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 0), RGB(10, 0, 0));
    for (int dir = 0; dir < 4; ++dir) {
        g.SetDirection(dir);
        // Directions 0 and 1 run along the x axis, 2 and 3 along the y axis; the odd ones are
        // reversed, so position 0 then shows 9.
        const bool vertical = dir >= 2;
        Canvas c(vertical ? 4 : 10, vertical ? 10 : 4);
        g.Draw(c.dc, RECT{0, 0, vertical ? 4 : 10, vertical ? 10 : 4}, 0, -1, 0);
        for (int i = 0; i < 10; ++i) {
            const int expected = (dir == 1 || dir == 3) ? 9 - i : i;
            const COLORREF got = vertical ? c.at(2, i) : c.at(i, 2);
            EXPECT_EQ(got, RGB(static_cast<BYTE>(expected), 0, 0)) << "dir " << dir << " at " << i;
        }
    }
}

TEST(Gradient, PaintsOnlyTheStretchAsked) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 0), RGB(100, 0, 0));
    Canvas c(100, 2);
    // The stretch is half open: pixel 20 is painted and pixel 50 is not. Pixels outside it keep
    // the white of the fresh canvas, and those inside keep the colours they have in the full
    // gradient.
    g.Draw(c.dc, RECT{0, 0, 100, 2}, 20, 50, 0);
    EXPECT_EQ(c.at(19, 0), RGB(255, 255, 255));
    EXPECT_EQ(c.at(20, 0), RGB(20, 0, 0));
    EXPECT_EQ(c.at(49, 0), RGB(49, 0, 0));
    EXPECT_EQ(c.at(50, 0), RGB(255, 255, 255));
}

TEST(Gradient, PaletteDeviceUsesItsOwnPalette) {
    CGradient g;
    // A blue range of 236 over 236 entries makes entry i hold blue i, so indexes and expected
    // colours can be compared directly.
    g.SetColours(2, RGB(0, 0, 0), RGB(0, 0, 236));
    g.SetUsePalette(TRUE);
    HPALETTE pal = g.GetPalette();
    ASSERT_NE(pal, nullptr);
    // With no buffer, GetPaletteEntries returns the number of entries in the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 236u);
    PALETTEENTRY e[236];
    GetPaletteEntries(pal, 0, 236, e);
    EXPECT_EQ(e[100].peBlue, 100);
    EXPECT_EQ(g.GetPalette(), pal);  // built once

    // The third argument is the colour depth; 8 bits makes this a palette device, which the next
    // line confirms before the result is relied on.
    Canvas c(236, 2, 8);
    ASSERT_TRUE(GetDeviceCaps(c.dc, RASTERCAPS) & RC_PALETTE);
    g.Draw(c.dc, RECT{0, 0, 236, 2}, 0, -1, 0);
    for (int x : {0, 1, 100, 200, 235}) EXPECT_EQ(c.at(x, 0), RGB(0, 0, static_cast<BYTE>(x))) << x;

    // Without its palette the device shows only its static colours.
    CGradient plain;
    plain.SetColours(2, RGB(0, 0, 0), RGB(0, 0, 236));
    Canvas d(236, 2, 8);
    plain.Draw(d.dc, RECT{0, 0, 236, 2}, 0, -1, 0);
    // The colours fall to the nearest static ones: 200 is 55 away from 255 and 72 from 128, while
    // 100 is 28 away from 128.
    EXPECT_EQ(d.at(200, 0), RGB(0, 0, 255));
    EXPECT_EQ(d.at(100, 0), RGB(0, 0, 128));
    std::vector<GradientStep> steps;
    plain.MakeSteps(steps, 0, 1000, 0, -1, 236);
    EXPECT_LE(steps.size(), 236u);

    // Changing the colours drops the palette built for the old ones.
    g.AddColour(RGB(255, 255, 255));
    HPALETTE again = g.GetPalette();
    ASSERT_NE(again, nullptr);
    PALETTEENTRY last;
    GetPaletteEntries(again, GetPaletteEntries(again, 0, 0, nullptr) - 1, 1, &last);
    EXPECT_GT(last.peRed, 200);
}

TEST(Gradient, SixteenColourScreenGetsTheFirstColour) {
    CGradient g;
    g.SetColours(2, RGB(0, 0, 128), RGB(255, 0, 0));
    // At 4 bits per pixel no steps are shown: the whole bar takes the first colour of the list.
    Canvas c(50, 2, 4);
    g.Draw(c.dc, RECT{0, 0, 50, 2}, 0, -1, 0);
    for (int x = 0; x < 50; ++x) EXPECT_EQ(c.at(x, 1), RGB(0, 0, 128)) << x;
}

TEST(Gradient, ColourListAndBands) {
    CGradient g;
    COLORREF a, b;
    g.GetEndColours(a, b);
    // An empty list reports -1 for both ends, a value that no RGB() result has.
    EXPECT_EQ(a, static_cast<COLORREF>(-1));
    EXPECT_EQ(b, static_cast<COLORREF>(-1));
    // A band needs two colours, so a single one makes none and serves as both end colours.
    g.AddColour(RGB(1, 2, 3));
    EXPECT_TRUE(g.GetBands().empty());
    g.GetEndColours(a, b);
    EXPECT_EQ(a, RGB(1, 2, 3));
    EXPECT_EQ(b, RGB(1, 2, 3));
    g.AddColour(RGB(4, 5, 6));
    ASSERT_EQ(g.GetBands().size(), 1u);
    EXPECT_DOUBLE_EQ(g.GetBands()[0].width, 100.0);
    // Each added colour shares the bar out equally again: two bands of 50, then three of 33.3
    // percent.
    g.AddColour(RGB(7, 8, 9));
    EXPECT_DOUBLE_EQ(g.GetBands()[1].width, 50.0);
    g.AddColour(RGB(10, 11, 12));
    ASSERT_EQ(g.GetBands().size(), 3u);
    EXPECT_NEAR(g.GetBands()[2].width, 100.0 / 3, 1e-9);
    g.GetEndColours(a, b);
    // The second value is the second colour added, even when four are held.
    EXPECT_EQ(b, RGB(4, 5, 6));
    g.SetColours(3, RGB(0, 0, 0), RGB(1, 1, 1), RGB(2, 2, 2));
    // Widths are given as proportions and turned into percentages: 1 and 3 of a sum of 4 become 25
    // and 75.
    g.SetBandWidths(1.0, 3.0);
    EXPECT_DOUBLE_EQ(g.GetBands()[0].width, 25.0);
    EXPECT_DOUBLE_EQ(g.GetBands()[1].width, 75.0);
    // Uneven bands place the middle colour at a quarter.
    std::vector<GradientStep> steps;
    g.MakeBandedSteps(steps, 100, 0, -1, -1);
    EXPECT_EQ(total(steps), 100u);
}

TEST(Gradient, SavedAsPngLooksRight) {
    CGradient g;
    g.SetColours(3, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255));
    Canvas c(240, 40);
    g.Draw(c.dc, RECT{0, 0, 240, 40}, 0, -1, 0);
    testsupport::TempFolder tmp;
    const std::string path = tmp.file("gradient.png");
    ASSERT_TRUE(vplat::saveDcAsPng(c.dc, path));
    // When the variable names a path, the picture is also copied there, replacing an earlier one,
    // so that it can be looked at after the run.
    if (const char* keep = std::getenv("VELMORA_KEEP_PNG"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 240);
    // Rows are found through the stride, in bytes, since cairo may pad them. The mask drops the
    // top byte, which carries no colour.
    auto pixel = [&](int x, int y) {
        const auto* row =
            cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 20), 0xFF0000u);      // red at the left
    EXPECT_EQ(pixel(120, 20), 0x00FF00u);    // green in the middle
    // The second band has 120 pixels, one per step. At its last step, 119 of 120, green is 255 /
    // 120 = 2 and blue is 255 * 119 / 120 = 252, or 0xFC.
    EXPECT_EQ(pixel(239, 39), 0x0002FCu);    // the last step before blue
    EXPECT_EQ(pixel(60, 0), pixel(60, 39));  // each column one colour
    cairo_surface_destroy(png);
}

}  // namespace
