/*
 * Runs clean-up operations on a synthetic fax page and checks that the dirt goes while the text
 * stays. Tests damage a copy of the fixture's text page with borders, skew, specks, streaks, rules
 * or dot shading, then compare the outcome with the undamaged page by exact picture or by counts
 * of black and lost pixels. SunCutMargin and ImageDeskew return a new handle that the test must
 * free, whereas Despeckle, Streak, LineRemoval and DeShade change the given page and return a
 * status. A forced allocation failure stays in force until it is set back to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "imaging/vostrel/MonoImage.h"
#include "imaging/vostrel/Vostrel.h"
#include "platform/feldane/Feldane.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Hooks.h"
#include "tests/imaging/vostrel/MonoPage.h"

namespace {

using vostrel_test::blackLost;
using vostrel_test::newPage;
using vostrel_test::pageFromPicture;
using vostrel_test::PageView;
using vostrel_test::pictureOf;

constexpr int kWidth = 1000, kHeight = 1300;
// Text lines: bold sans, 36-pixel em, every 70 rows from row 80, from column 90.
constexpr int kFirstLine = 80, kLineStep = 70, kLines = 17, kTextLeft = 90;

DibHandle dupe(DibHandle d) {
    return vostrel::CopyDib(d);
}

// A clean page of text lines.
DibHandle textPage() {
    DibHandle page = newPage(kWidth, kHeight);
    // The last line starts at row 80 + 16 * 70 = 1200, so its 45-row box still fits on the page.
    for (int i = 0; i < kLines; ++i)
        vostrel_test::drawText(page, kTextLeft, kFirstLine + i * kLineStep,
                               "Velmora fax page WM 0123456789", "Arial", -36, FW_BOLD);
    return page;
}

struct Rect {
    int x0, y0, x1, y1;
};

// Black pixels outside every text line's box.
int blackOutsideText(DibHandle d) {
    PageView v(d);
    int n = v.countBlack();
    // The boxes are 45 rows high and start 70 rows apart, so they do not overlap and no pixel is
    // subtracted twice.
    for (int i = 0; i < kLines; ++i) {
        const int top = kFirstLine + i * kLineStep;
        n -= v.countBlack(0, top, kWidth, top + 45);
    }
    return n;
}

// Tests damage copies and leave clean as it is, because clean and its black count, ink, are the
// measure for the result.
class ScanCleanup : public testing::Test {
  protected:
    void SetUp() override {
        clean = textPage();
        ink = PageView(clean).countBlack();
        // Were the font to draw little or nothing, tolerances such as ink / 20 would lose their
        // meaning. A failure here skips the test body, but TearDown still runs.
        ASSERT_GT(ink, 50000);
        // The hook answers at once, so a message box cannot hold up the run. It captures this, so
        // TearDown has to remove it before the fixture is gone.
        vplat::mfc::setMessageBoxHook([this](const vplat::mfc::MessageBoxRequest& r) {
            notices.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        vplat::mfc::setMessageBoxHook({});
        GlobalFree(clean);
    }
    DibHandle clean = nullptr;
    int ink = 0;
    std::vector<std::string> notices;
};

TEST_F(ScanCleanup, SunCutMarginWhitensTheBlackBorderAndKeepsTheText) {
    DibHandle scan = dupe(clean);
    {
        PageView v(scan);
        v.fill(0, 0, kWidth, 25, true);                  // top
        v.fill(0, kHeight - 30, kWidth, kHeight, true);  // bottom
        v.fill(0, 0, 40, kHeight, true);                 // left, ragged inner edge
        // The inner edge steps every 50 rows: the border ends at column 39 in rows 0 to 49, at 40
        // in the next 50, at 41 in the next, then starts over.
        for (int y = 0; y < kHeight; ++y) v.fill(40, y, 40 + (y / 50) % 3, y + 1, true);
        v.fill(kWidth - 35, 0, kWidth, kHeight, true);  // right, with a white gap
        // This separate black line is column 963, with column 964 left white before the border
        // that starts at 965.
        v.fill(kWidth - 37, 0, kWidth - 36, kHeight, true);
    }
    DibHandle result = SunCutMargin(scan, 0, 2);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(pictureOf(result), pictureOf(scan));  // the copy carries the same whitening
    EXPECT_EQ(pictureOf(scan), pictureOf(clean));
    GlobalFree(result);

    // Cropped: the page cut to its text, resolution 0.
    DibHandle cropped = SunCutMargin(scan, 1, 2);
    ASSERT_NE(cropped, nullptr);
    PageView c(cropped);
    // The crop may not cost a single black pixel, yet the width has to fall below 1000 - 180 + 20
    // = 840. Black in the first row and first column shows that the cut lies right against the
    // text at the top and left.
    EXPECT_EQ(c.countBlack(), ink);
    EXPECT_LT(c.width(), kWidth - 2 * kTextLeft + 20);
    EXPECT_EQ(c.header().biXPelsPerMeter, 0);
    EXPECT_EQ(c.header().biClrUsed, 2u);
    EXPECT_GT(c.countBlack(0, 0, c.width(), 1), 0);
    EXPECT_GT(c.countBlack(0, 0, 1, c.height()), 0);
    GlobalFree(cropped);
    GlobalFree(scan);
}

TEST_F(ScanCleanup, SunCutMarginCropOfABlankPageIsNull) {
    DibHandle blank = newPage(64, 32);
    // Null stands for three things in this test: no black to crop to, no image, and no memory for
    // the copy.
    EXPECT_EQ(SunCutMargin(blank, 1, 3), nullptr);
    EXPECT_EQ(SunCutMargin(nullptr, 0, 3), nullptr);
    vostrel::failAllocationsFromForTesting(1);
    EXPECT_EQ(SunCutMargin(blank, 0, 3), nullptr);
    vostrel::failAllocationsFromForTesting(0);
    GlobalFree(blank);
}

TEST_F(ScanCleanup, DeskewStraightensTwoDegreesEitherWay) {
    for (double skew : {2.0, -2.0}) {
        SCOPED_TRACE(skew);
        // Turning clockwise by 2 degrees makes the lines fall to the right.
        DibHandle scan = RotateImage(clean, -skew);
        ASSERT_NE(scan, nullptr);
        // 99 is far outside the accepted range, so a call that does not write the angle fails the
        // check.
        double angle = 99;
        DibHandle straight = ImageDeskew(scan, &angle);
        ASSERT_NE(straight, nullptr);
        // The angle reported is the turn that straightens the page, so its sign is opposite to the
        // turn applied: RotateImage by -2 has to give about +2.
        EXPECT_NEAR(angle, skew, 0.15);
        double residual = 99;
        DibHandle again = ImageDeskew(straight, &residual);
        ASSERT_NE(again, nullptr);
        EXPECT_LE(std::fabs(residual), 0.1);
        // The text is back where it was, give or take the resampling.
        PageView s(straight);
        // The amount of black may differ by 5 percent, but up to a fifth may be missing from its
        // exact place, since a slight shift moves stroke edges even when the shapes are intact.
        EXPECT_NEAR(s.countBlack(), ink, ink / 20);
        EXPECT_LT(blackLost(clean, straight, 0, 0, kWidth, kHeight), ink / 5);
        // 7874 pixels per metre is 200 dots per inch, so the deskewed page carries a resolution
        // where the cropped page above has 0.
        EXPECT_EQ(s.header().biXPelsPerMeter, 7874);
        GlobalFree(again);
        GlobalFree(straight);
        GlobalFree(scan);
    }
}

TEST_F(ScanCleanup, DeskewOfAStraightPageIsAnIdenticalCopy) {
    double angle = 99;
    DibHandle copy = ImageDeskew(clean, &angle);
    ASSERT_NE(copy, nullptr);
    EXPECT_LE(std::fabs(angle), 0.1);
    EXPECT_EQ(pictureOf(copy), pictureOf(clean));
    GlobalFree(copy);
}

TEST_F(ScanCleanup, DeskewOfABlankPageGivesAngleZero) {
    DibHandle blank = newPage(300, 400);
    double angle = 99;
    DibHandle copy = ImageDeskew(blank, &angle);
    ASSERT_NE(copy, nullptr);
    // A page with nothing to measure still yields a copy, so an angle of 0 goes with success here
    // and with null for the refused images below.
    EXPECT_EQ(angle, 0.0);
    GlobalFree(copy);
    GlobalFree(blank);
}

TEST_F(ScanCleanup, DeskewRefusesMissingAndNonMonoImages) {
    double angle = 99;
    EXPECT_EQ(ImageDeskew(nullptr, &angle), nullptr);
    EXPECT_EQ(angle, 0.0);
    DibHandle grey = newPage(32, 32);
    // Only the header changes; the buffer keeps its one-bit size, so the refusal has to come from
    // the header alone.
    static_cast<BITMAPINFOHEADER*>(GlobalLock(grey))->biBitCount = 8;
    GlobalUnlock(grey);
    angle = 99;
    EXPECT_EQ(ImageDeskew(grey, &angle), nullptr);
    EXPECT_EQ(angle, 0.0);
    GlobalFree(grey);
}

TEST_F(ScanCleanup, DespeckleErasesSpecksAndKeepsTheText) {
    DibHandle scan = dupe(clean);
    std::mt19937 rng(7);
    int specks = 0;
    {
        PageView v(scan);
        while (specks < 400) {
            const int x = static_cast<int>(rng() % (kWidth - 4)),
                      y = static_cast<int>(rng() % (kHeight - 4));
            // The window leaves two pixels around a speck of the largest size, so specks cannot
            // merge into something too big to erase. A rejected spot is not counted, and the loop
            // goes on until 400 are placed.
            if (v.countBlack(x - 2, y - 2, x + 5, y + 5))
                continue;  // keep specks apart from the text and each other
            const int size = 1 + specks % 3;
            v.fill(x, y, x + size, y + size, true);
            ++specks;
        }
    }
    EXPECT_EQ(Despeckle(scan, 3, 3), 1);
    EXPECT_EQ(pictureOf(scan), pictureOf(clean));
    GlobalFree(scan);
}

// The limit includes its own value: with 3 and 3 the 3 x 3 block goes and the 4 x 4 block stays.
// The pixel in the first column shows that a mark on the page's edge goes too.
TEST(SmallMarks, DespeckleErasesBlotsOfTwoBoxAndKeepsFourPixelBlots) {
    DibHandle page = pageFromPicture({
        "..............",
        ".#....###.....",
        "......###.####",
        "......###.####",
        "..........####",
        "#.........####",
    });
    EXPECT_EQ(Despeckle(page, 3, 3), 1);
    EXPECT_EQ(pictureOf(page), (std::vector<std::string>{
                                   "..............",
                                   "..............",
                                   "..........####",
                                   "..........####",
                                   "..........####",
                                   "..........####",
                               }));
    EXPECT_EQ(Despeckle(nullptr, 3, 3), -1);
    GlobalFree(page);
}

// Runs are measured along the row, and one of exactly the given length still goes: with 3, ### is
// whitened and #### stays. A white gap ends a run, so ##.#.#.# counts as four short ones and
// vanishes. Length 0 is refused.
TEST(SmallMarks, StreakWhitensShortRunsIncludingTheRowsEnd) {
    DibHandle page = pageFromPicture({".###.####.", "#####....#", "##.#.#.#.."});
    EXPECT_EQ(Streak(page, 3), 1);
    EXPECT_EQ(pictureOf(page),
              (std::vector<std::string>{".....####.", "#####.....", ".........."}));
    EXPECT_EQ(Streak(page, 0), -1);
    EXPECT_EQ(Streak(nullptr, 3), -1);
    GlobalFree(page);
}

TEST_F(ScanCleanup, StreakRemovesAThinVerticalStreakAndKeepsTheBoldText) {
    DibHandle scan = dupe(clean);
    // In free rows this column is a run of length 1, below the limit of 2. Where it meets a glyph,
    // both form one longer run that can stay, so the checks for leftovers look only outside the
    // text.
    PageView(scan).fill(600, 0, 601, kHeight, true);
    EXPECT_EQ(Streak(scan, 2), 1);
    PageView v(scan);
    EXPECT_EQ(v.countBlack(590, 0, 610, 60), 0);
    EXPECT_EQ(blackOutsideText(scan), 0);
    EXPECT_LT(blackLost(clean, scan, 0, 0, kWidth, kHeight), ink / 50);
    GlobalFree(scan);
}

// Rule lines: a 3-pixel horizontal rule between two text lines, one through
// the text of a line, and a 2-pixel vertical rule down the left side.
void drawRules(DibHandle page) {
    PageView v(page);
    // This rule takes rows 208 to 210, between the text lines at rows 150 and 220. The next takes
    // rows 450 and 451, inside the line at row 430. The vertical one, in columns 60 and 61, is
    // left of the text but crosses both.
    v.fill(40, kFirstLine + 2 * kLineStep - 12, kWidth - 40, kFirstLine + 2 * kLineStep - 9, true);
    v.fill(40, kFirstLine + 5 * kLineStep + 20, kWidth - 40, kFirstLine + 5 * kLineStep + 22, true);
    v.fill(60, 30, 62, kHeight - 30, true);
}

TEST_F(ScanCleanup, LineRemovalRemovesRulesAndKeepsTheText) {
    DibHandle scan = dupe(clean);
    drawRules(scan);
    // Horizontal: length 300, thickness 3, gap 2, widen 0, no crossing protection.
    EXPECT_EQ(LineRemoval(scan, 300, 3, 2, 0, 4, 8, 0, 1, 300, 3, 2, 0, 4, 8, 0, 1), 1);
    EXPECT_EQ(blackOutsideText(scan), 0);
    PageView v(scan);
    EXPECT_EQ(v.countBlack(60, 0, 62, kHeight), 0);
    // The rule through a text line takes the text under it with it, nothing else.
    const int through = kFirstLine + 5 * kLineStep;
    // The rule lies in rows 450 and 451, so no text may be missing above row 450 or from row 452
    // on.
    EXPECT_EQ(blackLost(clean, scan, 0, 0, kWidth, through + 20), 0);
    EXPECT_EQ(blackLost(clean, scan, 0, through + 22, kWidth, kHeight), 0);
    EXPECT_TRUE(notices.empty());
    GlobalFree(scan);
}

TEST_F(ScanCleanup, LineRemovalWithCrossingProtectionKeepsCrossingStrokes) {
    DibHandle scan = dupe(clean);
    drawRules(scan);
    // The first eight numbers are for horizontal rules, the last eight for vertical ones. The 1 in
    // seventh place turns on the crossing protection, and the zeros leave the vertical rule alone.
    EXPECT_EQ(LineRemoval(scan, 300, 3, 2, 0, 4, 8, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    const int through = kFirstLine + 5 * kLineStep;
    // The first count starts at column 100 to pass by the vertical rule, which crosses the
    // horizontal one at columns 60 and 61. The last count, 2 * 1240 = 2480, needs the pixels of
    // those crossings to be still there.
    PageView v(scan);
    // The free rule is gone; where it crossed glyph strokes, stubs remain.
    EXPECT_EQ(v.countBlack(100, kFirstLine + 2 * kLineStep - 12, kWidth - 40,
                           kFirstLine + 2 * kLineStep - 9),
              0);
    const int lostProtected = blackLost(clean, scan, 0, through + 20, kWidth, through + 22);
    // An unprotected run on the same drawing is the yardstick: the protected one has to take less
    // text out of rows 450 and 451.
    DibHandle plain = dupe(clean);
    drawRules(plain);
    LineRemoval(plain, 300, 3, 2, 0, 4, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_LT(lostProtected, blackLost(clean, plain, 0, through + 20, kWidth, through + 22));
    // The vertical rule was left alone.
    EXPECT_EQ(v.countBlack(60, 0, 62, kHeight), 2 * (kHeight - 60));
    GlobalFree(plain);
    GlobalFree(scan);
}

TEST_F(ScanCleanup, LineRemovalReportsFailedCopies) {
    DibHandle scan = dupe(clean);
    drawRules(scan);
    // With 1 the first copy fails and the call ends silently. With 2 that copy succeeds and the
    // next one fails, so exactly one notice is expected at the end.
    vostrel::failAllocationsFromForTesting(1);
    EXPECT_EQ(LineRemoval(scan, 300, 3, 2, 0, 4, 8, 0, 1, 300, 3, 2, 0, 4, 8, 0, 1), -1);
    EXPECT_TRUE(notices.empty());
    // The further copy of the crossing protection: the message, then failure.
    vostrel::failAllocationsFromForTesting(2);
    EXPECT_EQ(LineRemoval(scan, 300, 3, 2, 0, 4, 8, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    vostrel::failAllocationsFromForTesting(0);
    EXPECT_EQ(notices, std::vector<std::string>{"Not enough money!"});
    EXPECT_EQ(LineRemoval(nullptr, 300, 3, 2, 0, 4, 8, 0, 1, 300, 3, 2, 0, 4, 8, 0, 1), -1);
    GlobalFree(scan);
}

TEST_F(ScanCleanup, DeShadeRemovesDotShadingAndKeepsTheText) {
    // A heading in large bold type on a dot screen (2 x 2 dots every 5 pixels)
    // in place of two text lines.
    const int top = kFirstLine + 7 * kLineStep - 10, bottom = kFirstLine + 9 * kLineStep - 15;
    // The reference is the page without dots. The band of rows 560 to 694 swallows the lines at
    // rows 570 and 640 and spares the next one at row 710.
    DibHandle reference = dupe(clean);
    PageView(reference).fill(0, top, kWidth, bottom, false);
    vostrel_test::drawText(reference, 120, top + 20, "FAX Heading 2024", "Arial", -64, FW_BOLD);
    const int headingInk = PageView(reference).countBlack(0, top, kWidth, bottom);
    DibHandle scan = dupe(reference);
    {
        PageView v(scan);
        for (int y = top; y < bottom; y += 5)
            for (int x = 50; x < kWidth - 50; x += 5)
                if (!v.countBlack(x - 1, y - 1, x + 3, y + 3))
                    v.fill(x, y, x + 2, y + 2, true);
        // A full screen would have 27 rows of 180 dots with 4 pixels each, 19440 in all. More than
        // 10000 must remain after leaving out the dots that would touch the heading.
        ASSERT_GT(v.countBlack(), PageView(reference).countBlack() + 10000);
    }
    // Components from 5 x 5 pixels up are kept; runs of up to 4 pixels
    // between them are whitened.
    EXPECT_EQ(DeShade(scan, 100, 30, 4, 4, 1, 1), 1);
    PageView v(scan);
    EXPECT_EQ(blackLost(reference, scan, 0, 0, kWidth, top), 0);
    EXPECT_EQ(blackLost(reference, scan, 0, bottom, kWidth, kHeight), 0);
    // An equal count, together with the loss of 0 above, also rules out added black over the band.
    EXPECT_EQ(v.countBlack(0, 0, kWidth, top), PageView(reference).countBlack(0, 0, kWidth, top));
    // No dot is left, and the heading loses at most the tips of its strokes.
    EXPECT_LE(v.countBlack(0, top, kWidth, bottom), headingInk);
    EXPECT_LT(blackLost(reference, scan, 0, top, kWidth, bottom), headingInk / 50);
    EXPECT_EQ(DeShade(nullptr, 100, 30, 4, 4, 1, 1), -1);
    GlobalFree(scan);
    GlobalFree(reference);
}

}  // namespace
