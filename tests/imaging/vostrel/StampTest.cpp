/*
 * Checks ImageMarkup, which stamps text or a shape onto a page, by the pixels it leaves. Tests
 * create a page and a font, stamp, measure and free the page. Success is 0, and a refusal is -1
 * with the page untouched; the refusal of text that is too wide also shows a message, which the
 * fixture's hook collects. Shapes are compared pixel by pixel, whereas glyphs, whose exact form
 * depends on the font at hand, are checked by where black appears and how much of it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/vostrel/Vostrel.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Hooks.h"
#include "tests/imaging/vostrel/MonoPage.h"

namespace {

using vostrel_test::newPage;
using vostrel_test::PageView;
using vostrel_test::pictureOf;

// The page editor's font: 宋体, height 20, width 18.
std::unique_ptr<CFont> editorFont(LONG height = 20, LONG width = 18) {
    // A positive height asks for the height of the whole character cell, so a line takes 20 rows.
    // A width of 0 leaves the character width to the font's own proportions, as the vertical and
    // uncentred tests want. Fields not set below stay zero.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = FW_NORMAL;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 0x22;
    std::strcpy(lf.lfFaceName, "宋体");
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&lf);
    return font;
}

// The hook keeps a pointer to the fixture, so TearDown has to clear it. An empty list of notices
// is how tests recognise a silent outcome.
class StampTest : public testing::Test {
  protected:
    void SetUp() override {
        vplat::mfc::setMessageBoxHook([this](const vplat::mfc::MessageBoxRequest& r) {
            notices.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override { vplat::mfc::setMessageBoxHook({}); }
    std::vector<std::string> notices;
};

// The page editor's text stamp: a white canvas as wide as the bytes times the
// character width and as high as the line.
TEST_F(StampTest, EditorCallDrawsBlackTextCentredOnAWhiteCanvas) {
    const std::string text = "传真AB";
    // size() counts bytes, so a Chinese character takes up more than one width of 18 pixels.
    const int w = static_cast<int>(text.size()) * 18, h = 20;
    DibHandle canvas = newPage(w, h);
    const auto font = editorFont();
    // The box has the size of the canvas and its centre at w / 2, h / 2. Kind 0 draws no shape, so
    // any black comes from the text.
    EXPECT_EQ(ImageMarkup(canvas, 0, 0, text, font.get(), w / 2, h / 2, w, h, 0, 1, 0, 1, 0), 0);
    EXPECT_TRUE(notices.empty());
    PageView v(canvas);
    const int black = v.countBlack();
    // The lower bound shows that glyphs were drawn, the upper one that the background stayed
    // mostly white.
    EXPECT_GT(black, 60);
    EXPECT_LT(black, w * h / 2);
    // The text starts one row below the centred top: the first row stays white.
    EXPECT_EQ(v.countBlack(0, 0, w, 1), 0);
    // Both halves hold glyphs: the text is spread over the canvas.
    EXPECT_GT(v.countBlack(0, 0, w / 2, h), 20);
    EXPECT_GT(v.countBlack(w / 2, 0, w, h), 20);
    GlobalFree(canvas);
}

TEST_F(StampTest, TextWiderThanTheCanvasIsRefusedWithTheMessage) {
    DibHandle canvas = newPage(30, 20);
    const auto font = editorFont();
    // Eight characters of width 18 need about 144 pixels, and the canvas has 30.
    EXPECT_EQ(ImageMarkup(canvas, 0, 0, "ABCDEFGH", font.get(), 15, 10, 30, 20, 0, 1, 0, 1, 0), -1);
    EXPECT_EQ(notices, std::vector<std::string>{"文字超出边界"});
    EXPECT_EQ(PageView(canvas).countBlack(), 0);
    GlobalFree(canvas);
}

TEST_F(StampTest, ShapePastTheTopOrLeftIsRefusedUntouched) {
    DibHandle page = newPage(40, 40);
    const auto font = editorFont();
    // A box 20 wide centred on column 9 would start at 9 - 10 = -1. In the next call a box 10 high
    // centred on row 4 would start at 4 - 5 = -1. Both are refused without a message.
    EXPECT_EQ(ImageMarkup(page, 0, 0, "A", font.get(), 9, 20, 20, 10, 2, 0, 0, 1, 0), -1);
    EXPECT_EQ(ImageMarkup(page, 0, 0, "A", font.get(), 20, 4, 20, 10, 2, 0, 0, 1, 0), -1);
    EXPECT_EQ(PageView(page).countBlack(), 0);
    EXPECT_TRUE(notices.empty());
    GlobalFree(page);
}

TEST_F(StampTest, MissingImageOrFontIsRefused) {
    DibHandle page = newPage(40, 40);
    const auto font = editorFont();
    EXPECT_EQ(ImageMarkup(nullptr, 0, 0, "A", font.get(), 20, 20, 10, 10, 1, 0, 0, 1, 0), -1);
    EXPECT_EQ(ImageMarkup(page, 0, 0, "A", nullptr, 20, 20, 10, 10, 1, 0, 0, 1, 0), -1);
    EXPECT_EQ(PageView(page).countBlack(), 0);
    GlobalFree(page);
}

// Shapes: box of 9 x 7 centred on (10, 8): columns 6..14, and rows one below
// the box's top 5, so 6..12.
struct ShapeCase {
    const char* name;
    int kind;
    // With 1 the page inside the outline stays as it was; with 0 it is whitened.
    int transparent;
    std::vector<std::string> expected;
};

class StampShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(StampShape, LandsOnItsPixels) {
    const ShapeCase& c = GetParam();
    DibHandle page = newPage(20, 15, false);  // black, to see the whitened interior
    const auto font = editorFont();
    // The text is empty, so the shape is the only thing that can change the page.
    ASSERT_EQ(ImageMarkup(page, 0, 0, "", font.get(), 10, 8, 9, 7, c.kind, c.transparent, 1, 1, 0),
              0);
    EXPECT_EQ(pictureOf(page), c.expected);
    GlobalFree(page);
}

// On a black page the filled shape whitens the box and the outline, drawn
// black again, vanishes into the page: only the interior shows.
const std::string kBlackRow(20, '#');
// kBlackRow has to be defined above this table, which copies it during static initialisation. In
// FilledRectangle the outline takes columns 6 and 14 and rows 6 and 12, so white shows in columns
// 7 to 13 of rows 7 to 11.
const ShapeCase kShapes[] = {
    {"FilledEllipse",
     1,
     0,
     {kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow,
      "########.....#######", "#######.......######", "#######.......######",
      "#######.......######", "########.....#######", kBlackRow, kBlackRow, kBlackRow}},
    {"OutlineOnly", 1, 1, std::vector<std::string>(15, kBlackRow)},
    {"FilledRectangle",
     2,
     0,
     {kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow, kBlackRow,
      "#######.......######", "#######.......######", "#######.......######",
      "#######.......######", "#######.......######", kBlackRow, kBlackRow, kBlackRow}},
    {"NoShape", 0, 0, std::vector<std::string>(15, kBlackRow)},
};

INSTANTIATE_TEST_SUITE_P(Table, StampShape, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StampTest, EllipseOutlineTouchesItsBox) {
    DibHandle page = newPage(20, 15);
    const auto font = editorFont();
    ASSERT_EQ(ImageMarkup(page, 0, 0, "", font.get(), 10, 8, 9, 7, 1, 1, 1, 1, 0), 0);
    const std::string W(20, '.');
    EXPECT_EQ(pictureOf(page),
              (std::vector<std::string>{W, W, W, W, W, W, "........#####.......",
                                        ".......#.....#......", "......#.......#.....",
                                        "......#.......#.....", "......#.......#.....",
                                        ".......#.....#......", "........#####.......", W, W}));
    GlobalFree(page);
}

TEST_F(StampTest, OutlineOnlyDrawsBlackOnWhite) {
    DibHandle page = newPage(20, 15);
    const auto font = editorFont();
    ASSERT_EQ(ImageMarkup(page, 0, 0, "", font.get(), 10, 8, 9, 7, 2, 1, 1, 1, 0), 0);
    const auto p = pictureOf(page);
    EXPECT_EQ(p[6], "......#########.....");
    EXPECT_EQ(p[9], "......#.......#.....");
    EXPECT_EQ(p[12], "......#########.....");
    // Rows 6 and 12 hold 9 pixels each and the five rows between them two each, 28 in all. A black
    // pixel inside the frame would break the sum.
    EXPECT_EQ(PageView(page).countBlack(), 2 * 9 + 2 * 5);
    GlobalFree(page);
}

TEST_F(StampTest, VerticalTextRunsTopToBottomInABoxAsWideAsTheFont) {
    DibHandle page = newPage(60, 80);
    const auto font = editorFont(20, 0);
    // The box is all zeros here, so the place comes from the position 10, 5, and drawing starts
    // one row lower, at row 6.
    ASSERT_EQ(ImageMarkup(page, 10, 5, "AB", font.get(), 0, 0, 0, 0, 0, 1, 1, 0, 1), 0);
    PageView v(page);
    // Glyph pixels only in the box: columns 10..29 (the font's height), from row 6 down.
    EXPECT_EQ(v.countBlack(0, 0, 10, 80) + v.countBlack(30, 0, 60, 80), 0);
    EXPECT_EQ(v.countBlack(0, 0, 60, 6), 0);
    // Both start values lie outside the page. A letter that leaves no black keeps its value, and
    // an assertion below then fails.
    int aBottom = -1, bTop = 1 << 30;
    // Vertical letters advance downwards by their horizontal widths, so the same font is measured
    // in a memory DC: A takes rows 6 to 5 + a.cx, and B ends before row 6 + ab.cx.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(*font));
    SIZE a{}, ab{};
    GetTextExtentPoint32A(dc, "A", 1, &a);
    GetTextExtentPoint32A(dc, "AB", 2, &ab);
    // The old font goes back in before the DC is deleted, since the selected one belongs to the
    // CFont.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_LE(v.countBlack(0, 6 + ab.cx, 60, 80), 0);
    for (int y = 0; y < 80; ++y) {
        const int n = v.countBlack(0, y, 60, y + 1);
        if (n && y < 6 + a.cx)
            aBottom = y;
        if (n && y >= 6 + a.cx)
            bTop = std::min(bTop, y);
    }
    ASSERT_GE(aBottom, 6);
    ASSERT_LT(bTop, 80);
    EXPECT_LT(aBottom, bTop);
    GlobalFree(page);
}

TEST_F(StampTest, UncentredTextStartsOnTheSecondRow) {
    DibHandle page = newPage(60, 30);
    const auto font = editorFont(20, 0);
    ASSERT_EQ(ImageMarkup(page, 0, 0, "HH", font.get(), 0, 0, 0, 0, 0, 1, 0, 0, 0), 0);
    PageView v(page);
    EXPECT_EQ(v.countBlack(0, 0, 60, 1), 0);
    GlobalFree(page);
    // An opaque box whitens the text's cell around the glyphs on a black page.
    page = newPage(60, 30, false);
    ASSERT_EQ(ImageMarkup(page, 0, 0, "HH", font.get(), 0, 0, 0, 0, 0, 1, 0, 0, 0), 0);
    PageView b(page);
    // The text's cell takes rows 1 to 20, the font's height. Row 0 keeps its 60 black pixels, and
    // the nine rows 21 to 29 keep 540. Of the 400 pixels in the cell's first 20 columns fewer than
    // 200 may be black, which needs a whitened background.
    EXPECT_EQ(b.countBlack(0, 0, 60, 1), 60);
    EXPECT_LT(b.countBlack(0, 1, 20, 21), 20 * 20 / 2);
    EXPECT_EQ(b.countBlack(0, 21, 60, 30), 60 * 9);
    GlobalFree(page);
}

}  // namespace
