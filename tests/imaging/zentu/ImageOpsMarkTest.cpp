/*
 * Covers pasting a mark onto a page, filling a rectangle with a colour, and the two used one after
 * the other. The result of a mark depends on the depth of both images and on the mode, so the
 * expected pixels are spelled out for each combination. In the text pictures '#' is a black pixel,
 * stored as 0, and '.' a white one, stored as 1. Every operation returns a new image, so the same
 * page can serve several cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

const std::vector<std::string> kPage = {
    "........", ".######.", ".#....#.", ".######.", "........",
};
const std::vector<std::string> kMark = {
    "#.#",
    "..#",
};

// A position for the mark's top left corner, a mode, and the whole page expected afterwards. At
// (2, 1) the mark's row "#.#" lands on columns 2 to 4 of ".######.": mode 0 turns column 3 white
// and gives ".##.###.", while mode 1 leaves the row as it was. Mode 7 stands for the values beyond
// 0 and 1, which act like 1.
struct MonoMarkCase {
    int x, y, mode;
    std::vector<std::string> expected;
};

TEST(ImageOpsMarkTest, MonoMarkOnAMonoPage) {
    const MonoMarkCase cases[] = {
        // Mode 0 copies the mark's white bits too.
        {2, 1, 0, {"........", ".##.###.", ".#..#.#.", ".######.", "........"}},
        // Other modes paint only its black bits.
        {2, 1, 1, {"........", ".######.", ".#..#.#.", ".######.", "........"}},
        {0, 0, 7, {"#.#.....", ".######.", ".#....#.", ".######.", "........"}},
        // Cut off at the right and bottom edges.
        {6, 4, 0, {"........", ".######.", ".#....#.", ".######.", "......#."}},
        {7, 3, 1, {"........", ".######.", ".#....#.", ".#######", "........"}},
    };
    Owned page(makeMono(kPage));
    Owned mark(makeMono(kMark));
    for (const MonoMarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.mode);
        Owned out(ZTUImgMark(page.get(), mark.get(), c.x, c.y, c.mode));
        ASSERT_TRUE(out);
        EXPECT_EQ(headerOf(out.get()).biBitCount, 1);
        EXPECT_EQ(monoRows(out.get()), c.expected);
        EXPECT_TRUE(paddingIsClear(out.get()));
    }
    EXPECT_EQ(monoRows(page.get()), kPage);
}

// On a 24-bit page the black pixels win over the mark in both modes, so text stays readable under
// a seal. Other page pixels take the mark's colour, white included: the grey at column 1 of the
// first row becomes 0xFFFFFF.
TEST(ImageOpsMarkTest, TwentyFourBitPageKeepsItsBlackWhateverTheMode) {
    // Page: black in column 0, grey elsewhere; mark: red and white.
    Owned page(
        makeImage(Rgb24, 3, 2, {0x000000, 0x808080, 0x808080, 0x000000, 0x808080, 0x808080}));
    Owned mark(makeImage(Rgb24, 2, 2, {0xFF0000, 0xFFFFFF, 0xFF0000, 0xFF0000}));
    for (int mode : {0, 1}) {
        Owned out(ZTUImgMark(page.get(), mark.get(), 0, 0, mode));
        ASSERT_TRUE(out);
        EXPECT_EQ(pixelsOf(out.get()), (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0x808080,
                                                              0x000000, 0xFF0000, 0x808080}));
    }
    // A 1-bit mark is pasted with its palette colours.
    Owned mono(makeMono({"#.", ".."}));
    // The mark covers columns 1 and 2. Its one black bit gives 0x000000 and its three white bits
    // replace the grey with 0xFFFFFF.
    Owned out(ZTUImgMark(page.get(), mono.get(), 1, 0, 0));
    ASSERT_TRUE(out);
    EXPECT_EQ(headerOf(out.get()).biBitCount, 24);
    EXPECT_EQ(pixelsOf(out.get()),
              (std::vector<uint32_t>{0x000000, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF}));
}

// A 1-bit page cannot hold the mark's colours, so the result is converted to 24 bits. Here the
// mode does count, unlike on a page that was 24-bit from the start: mode 0 paints over the black
// pixel at (0, 0), mode 1 keeps it.
TEST(ImageOpsMarkTest, ColourMarkTurnsAMonoPageTwentyFourBit) {
    Owned page(makeMono({"#..", "..."}));
    // The resolution is written straight into the header so that the conversion can be seen to
    // carry it over.
    auto* p = static_cast<BITMAPINFOHEADER*>(GlobalLock(page.get()));
    p->biXPelsPerMeter = 7874;
    p->biYPelsPerMeter = 7874;
    GlobalUnlock(page.get());
    Owned mark(makeImage(Rgb24, 2, 1, {0x0000FF, 0x00FF00}));
    const struct {
        int mode;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0, {0x0000FF, 0x00FF00, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
        {1, {0x000000, 0x00FF00, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        Owned out(ZTUImgMark(page.get(), mark.get(), 0, 0, c.mode));
        ASSERT_TRUE(out);
        const BITMAPINFOHEADER h = headerOf(out.get());
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biXPelsPerMeter, 7874);
        // Three 24-bit pixels take 9 bytes, padded to 12, so two rows make 24. The size must be
        // worked out anew and not taken over from the 1-bit page.
        EXPECT_EQ(h.biSizeImage, strideOf(3, 24) * 2);
        EXPECT_EQ(pixelsOf(out.get()), c.expected);
    }
}

TEST(ImageOpsMarkTest, RefusesPointsOutsideAndOtherDepths) {
    Owned page(ZTUCreateHandle(8, 5, Mono));
    Owned mark(ZTUCreateHandle(2, 2, Mono));
    Owned grey(ZTUCreateHandle(2, 2, Gray256));
    // The corner must lie on the page, so x = 8 is refused at width 8. A mark that starts inside
    // and sticks out is cut off instead.
    const int outside[][2] = {{8, 0}, {0, 5}, {-1, 0}, {0, -1}};
    for (const auto& pt : outside) {
        EXPECT_EQ(ZTUImgMark(page.get(), mark.get(), pt[0], pt[1], 0), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "the point is out of source image");
    }
    // The depth rule applies to both images, so an 8-bit image is tried once as the mark and once
    // as the page.
    EXPECT_EQ(ZTUImgMark(page.get(), grey.get(), 0, 0, 0), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "Bit depth must be 1 or 24");
    EXPECT_EQ(ZTUImgMark(grey.get(), mark.get(), 0, 0, 0), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "Bit depth must be 1 or 24");
    EXPECT_EQ(ZTUImgMark(nullptr, mark.get(), 0, 0, 0), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    EXPECT_EQ(ZTUImgMark(page.get(), nullptr, 0, 0, 0), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
}

TEST(ImageOpsDeleteTest, FillsTheInclusiveRectangleInEachDepth) {
    const int w = 13, h = 60;
    // A colour reference keeps red in the low byte while pixels here are written with red on top,
    // so 0x123456 comes out as 0x563412. Palette formats store an index instead of the colour: on
    // Mono zero gives bit 0 and the other value tried gives bit 1, and the grey page is filled
    // with white even when black is asked for.
    const struct {
        HandleType type;
        uint32_t limit;
        uint32_t colour;  // colour reference: red in the low byte
        uint32_t filled;  // the pixel value expected inside
    } cases[] = {
        {Rgb24, 1u << 24, 0x0000FF, 0xFF0000},  // red
        {Rgb24, 1u << 24, 0x123456, 0x563412}, {Mono, 2, 0x000001, 1}, {Mono, 2, 0x000000, 0},
        {Gray256, 256, 0x000000, 255},     // the first white entry, colour unused
        {Palette256, 256, 0xFFFFFF, 255},  // its white is entry 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " colour " << c.colour);
        const std::vector<uint32_t> px = noise(w * h, c.limit, 12);
        Owned src(makeImage(c.type, w, h, px));
        // top 50, bottom 10: rows 10 to 50; columns 3 to 11.
        Owned out(ZTUImgDelete(src.get(), 11, 50, 3, 10, c.colour));
        ASSERT_TRUE(out);
        const std::vector<uint32_t> got = pixelsOf(out.get());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Both corners belong to the rectangle, so it spans 9 columns and 41 rows. Crop
                // differs: its right and bottom edges are exclusive.
                const bool inside = x >= 3 && x <= 11 && y >= 10 && y <= 50;
                ASSERT_EQ(got[y * w + x], inside ? c.filled : px[y * w + x]) << x << "," << y;
            }
        }
        EXPECT_TRUE(paddingIsClear(out.get()));
        EXPECT_EQ(pixelsOf(src.get()), px);
    }
}

TEST(ImageOpsDeleteTest, EightBitPageWithoutWhiteTakesIndexZero) {
    Owned src(makeImage(Palette256, 4, 2, std::vector<uint32_t>(8, 9)));
    // Takes away the palette's white. 0xFFFFFE is nearly white but does not match, so the fill
    // falls back to index 0.
    setPalette(src.get(), 255, 0xFFFFFE);
    Owned out(ZTUImgDelete(src.get(), 0, 0, 1, 0, 0xFFFFFF));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelsOf(out.get()), (std::vector<uint32_t>{0, 0, 9, 9, 9, 9, 9, 9}));
}

TEST(ImageOpsDeleteTest, NewMonoPageDeletedToWhiteIsAllWhite) {
    Owned src(ZTUCreateHandle(37, 11, Mono));
    // A new page is all black, so any pixel the fill misses shows up. With inclusive corners (36,
    // 10) is the last pixel, and the 27 padding bits after the 37 pixels of a row must stay clear.
    Owned out(ZTUImgDelete(src.get(), 0, 0, 36, 10, 0xFFFFFF));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixelsOf(out.get()), std::vector<uint32_t>(37 * 11, 1));
    EXPECT_TRUE(paddingIsClear(out.get()));
}

TEST(ImageOpsDeleteTest, FailuresSetTheirTextsAndSuccessKeepsAnOlderOne) {
    Owned src(ZTUCreateHandle(37, 11, Mono));
    Owned nibbles(ZTUCreateHandle(4, 4, Palette16));
    const size_t blocks = vplat::globalBlockCountForTesting();
    // The last valid corner is (36, 10), so 11 and 37 are each one too far. Negative values are
    // refused on either axis.
    const int outside[][4] = {{0, 0, 36, 11}, {0, 0, 37, 10}, {-1, 0, 3, 3}, {0, -1, 3, 3}};
    for (const auto& r : outside) {
        EXPECT_EQ(ZTUImgDelete(src.get(), r[0], r[1], r[2], r[3], 0), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "删除区域越界");
    }
    EXPECT_EQ(ZTUImgDelete(nullptr, 0, 0, 1, 1, 0), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像句柄错误");
    EXPECT_EQ(ZTUImgDelete(nibbles.get(), 0, 0, 1, 1, 0), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像格式不支持");
    // Compared before the successful delete below, which adds a block of its own.
    EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks);
    Owned ok(ZTUImgDelete(src.get(), 0, 0, 1, 1, 0));
    EXPECT_TRUE(ok);
    // Success does not clear the text, so the message of the last failure is still there. A caller
    // must judge by the returned handle, not by the text.
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "图像格式不支持");
}

// The page editor's sequences: clear a region of a fax page, then stamp.
TEST(ImageOpsEditorTest, MonoPageDeletedToWhiteAndMarkedStaysMono) {
    Owned page(makeImage(Mono, 50, 40, noise(2000, 2, 21), 7874));
    Owned cleared(ZTUImgDelete(page.get(), 10, 10, 29, 19, 0xFFFFFF));
    ASSERT_TRUE(cleared);
    Owned seal(makeMono({"#####", "#...#", "#####"}));
    // The seal covers columns 12 to 16 and rows 12 to 14, inside the cleared area of columns 10 to
    // 29 and rows 10 to 19.
    Owned stamped(ZTUImgMark(cleared.get(), seal.get(), 12, 12, 1));
    ASSERT_TRUE(stamped);
    const BITMAPINFOHEADER h = headerOf(stamped.get());
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biXPelsPerMeter, 7874);
    const std::vector<std::string> rows = monoRows(stamped.get());
    // Row 11 lies in the cleared area above the seal. In the rows below, the text taken from
    // column 10 shows the seal at offsets 2 to 6. The inside of the seal is white because the area
    // was cleared first; mode 1 would have let older black pixels show through.
    EXPECT_EQ(rows[11].substr(10, 20), std::string(20, '.'));
    EXPECT_EQ(rows[12].substr(10, 9), "..#####..");
    EXPECT_EQ(rows[13].substr(10, 9), "..#...#..");
    EXPECT_EQ(rows[14].substr(10, 9), "..#####..");
}

TEST(ImageOpsEditorTest, ColourSealTurnsTheMonoPageTwentyFourBit) {
    Owned page(makeImage(Mono, 50, 40, noise(2000, 2, 22), 7874));
    Owned seal(makeImage(Rgb24, 4, 4, std::vector<uint32_t>(16, 0xCC0000)));
    // A 4 by 4 seal at (46, 36) ends exactly at the corner of the 50 by 40 page, so nothing is cut
    // off. Mode 0 also covers the page's black pixels.
    Owned stamped(ZTUImgMark(page.get(), seal.get(), 46, 36, 0));
    ASSERT_TRUE(stamped);
    EXPECT_EQ(headerOf(stamped.get()).biBitCount, 24);
    const std::vector<uint32_t> before = pixelsOf(page.get());
    const std::vector<uint32_t> after = pixelsOf(stamped.get());
    // Outside the seal the page must look unchanged after the conversion: bit 1 becomes 0xFFFFFF
    // and bit 0 becomes 0.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(after[y * 50 + x],
                      x >= 46 && y >= 36 ? 0xCC0000u : (before[y * 50 + x] ? 0xFFFFFFu : 0u));
}

}  // namespace
