/*
 * Checks nine filters that rework a black-and-white page in place, by the pixels they leave and
 * the code they return. A page is written as rows of '#' and '.', turned into a global memory
 * handle, filtered, read back as rows and freed by the test. The table cases show the rules on
 * small pictures. The pattern test runs five filters over all 256 neighbourhoods of one pixel and
 * holds four of them against two sets of codes. The other tests cover two filters in sequence, a
 * null handle and a failed allocation.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <functional>

#include "imaging/vostrel/MonoImage.h"
#include "imaging/vostrel/Vostrel.h"
#include "tests/imaging/vostrel/MonoPage.h"

namespace {

using Picture = std::vector<std::string>;
using vostrel_test::pageFromPicture;
using vostrel_test::pictureOf;

// The expected result is part of the case because success has no shared code: Outline gives 0
// where the other filters give 1.
struct FilterCase {
    const char* name;
    int (*filter)(DibHandle);
    int result;
    Picture before;
    Picture after;
};

class PatternFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(PatternFilter, GivesThePixelsOfItsRule) {
    const FilterCase& c = GetParam();
    DibHandle page = pageFromPicture(c.before);
    // EXPECT rather than ASSERT, so that GlobalFree below is reached even when a comparison fails.
    EXPECT_EQ(c.filter(page), c.result);
    EXPECT_EQ(pictureOf(page), c.after);
    // A lock count other than 0 would mean that the page was locked somewhere above without a
    // matching unlock.
    EXPECT_EQ(GlobalFlags(page) & GMEM_LOCKCOUNT, 0u);
    GlobalFree(page);
}

// The 4 x 4 Outline case shows that decisions rest on the picture before the call: each of the
// four inner pixels has eight black neighbours there and turns white. If pixels already whitened
// counted, the second inner pixel would see white to its left and stay black.
const FilterCase kCases[] = {
    {"CharacterSmoothing",
     CharacterSmoothing,
     1,
     {".....", ".#...", ".##..", ".#.#.", "....."},
     {".....", ".....", ".#...", "..#..", "....."}},
    {"ThinningErodesAndClearsTheFrame",
     Thinning,
     1,
     {"#....", ".###.", ".###.", ".###.", "....#"},
     {".....", ".....", "..#..", ".....", "....."}},
    {"ThickenReachesTheEdges",
     Thicken,
     1,
     {"#....", ".....", "...#.", ".....", "....."},
     {"##...", "#####", "..###", "..###", "....."}},
    {"SmoothCleanRemovesThinLines",
     SmoothClean,
     1,
     {".......", ".#.....", ".......", ".####..", "......."},
     {".......", ".......", ".......", ".......", "......."}},
    {"SmoothCleanKeepsSolidAreas",
     SmoothClean,
     1,
     {"#####", "#####", "##.##", "#####", "#####"},
     {"#####", "#####", "##.##", "#####", "#####"}},
    {"SmoothCleanPreserveLinesKeepsTheMiddle",
     SmoothClean_PreserveLines,
     1,
     {".......", ".#.....", ".......", ".####..", "......."},
     {".......", ".......", ".......", "..##...", "......."}},
    {"FillLineBreaksBridgesGaps",
     FillLineBreaks,
     1,
     {"..#....", ".......", "..#.##.", "......."},
     {"..#....", "..#....", "..####.", "......."}},
    {"FillLineBreaksPreserveLinesFillsCorners",
     FillLineBreaks_PreserveLines,
     1,
     {".....", ".#.#.", "..#..", "....."},
     {".....", ".###.", "..#..", "....."}},
    {"LightThickenGrowsUpAndLeft",
     LightThicken,
     1,
     {"......", "......", "..#...", "......", "......", ".....#"},
     {"......", ".##...", ".##...", "......", "....##", "....##"}},
    {"OutlineLeavesTheBorder",
     Outline,
     0,
     {"......", ".####.", ".####.", ".####.", "......"},
     {"......", ".####.", ".#..#.", ".####.", "......"}},
    {"OutlineChangesOnlyTheInterior",
     Outline,
     0,
     {"####", "####", "####", "####"},
     {"####", "#..#", "#..#", "####"}},
};

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, PatternFilter, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sets as written, read digit by digit: bit c set when code c belongs.
std::bitset<256> codeSet(const char* hex) {
    std::bitset<256> s;
    for (int i = 0; i < 64; ++i) {
        const unsigned v = std::stoul(std::string(1, hex[i]), nullptr, 16);
        // Both the digits and the bits inside them run from high codes to low: the first digit
        // holds codes 255 to 252, the last one 3 to 0. The first digit of kS2 is E, binary 1110,
        // so 255, 254 and 253 belong and 252 does not.
        for (int b = 0; b < 4; ++b) s[255 - 4 * i - (3 - b)] = (v >> b) & 1;
    }
    return s;
}
// The two sets part ways on a line one pixel thick. Its inner pixels have black only left and
// right, so their white code is 252: kS1 holds it and the line goes, kS2 lacks it and the middle
// stays. The left end has white code 253, which both sets hold.
const std::bitset<256> kS1 =
    codeSet("FFFFFAFAFCFCF8F8FFAAFAAAFCA8F8A8FFCCFAC8FCCCF8C8FF88FA88FC887888");
const std::bitset<256> kS2 =
    codeSet("EEE0EAE0ECE0E8E0EEA0EAA0ECA0E8A0EEC0EAC0ECC0E8C0EE80EA80EC80E880");

// A 3 x 3 page whose centre has the colour given and whose neighbours are
// black where the code has a bit: 0 left, 1 right, 2 above, 3 below, 4
// above-left, 5 above-right, 6 below-left, 7 below-right.
Picture neighbourhood(int blackCode, bool centreBlack) {
    // Code 3 with a white centre, for example, gives "...", "#.#", "...". The centre is the only
    // pixel with all eight neighbours on the page.
    Picture p{"...", "...", "..."};
    const int dx[] = {-1, 1, 0, 0, -1, 1, -1, 1};
    const int dy[] = {0, 0, -1, 1, -1, -1, 1, 1};  // top-down: above is one row up
    for (int b = 0; b < 8; ++b)
        if (blackCode & (1 << b))
            p[1 + dy[b]][1 + dx[b]] = '#';
    p[1][1] = centreBlack ? '#' : '.';
    return p;
}

bool centreBlackAfter(int (*filter)(DibHandle), int blackCode, bool centreBlack) {
    DibHandle page = pageFromPicture(neighbourhood(blackCode, centreBlack));
    filter(page);
    const bool black = pictureOf(page)[1][1] == '#';
    GlobalFree(page);
    return black;
}

TEST(PatternSets, EveryNeighbourhoodFollowsItsSet) {
    // Code 15 means black left, right, above and below with white diagonals. kS1 lacks it, but
    // FillLineBreaks fills such a pixel, so its set has one code more.
    std::bitset<256> s1With15 = kS1;
    s1With15[15] = true;
    EXPECT_EQ(kS1.count(), 160u);
    EXPECT_EQ(s1With15.count(), 161u);
    EXPECT_EQ(kS2.count(), 112u);
    for (int code = 0; code < 256; ++code) {
        const int whiteCode = ~code & 0xFF;
        SCOPED_TRACE(code);
        // Erasing looks up the white neighbours of a black centre, filling the black neighbours of
        // a white one, so one set can serve both. A lone black pixel has code 0 and whiteCode 255,
        // which is in kS1, so SmoothClean erases it.
        EXPECT_EQ(!centreBlackAfter(SmoothClean, code, true), kS1[whiteCode]);
        EXPECT_EQ(!centreBlackAfter(SmoothClean_PreserveLines, code, true), kS2[whiteCode]);
        EXPECT_EQ(centreBlackAfter(FillLineBreaks, code, false), s1With15[code]);
        EXPECT_EQ(centreBlackAfter(FillLineBreaks_PreserveLines, code, false), kS2[code]);
        EXPECT_TRUE(centreBlackAfter(FillLineBreaks_PreserveLines, code, true));
        EXPECT_EQ(!centreBlackAfter(Outline, code, true), code == 0xFF);
        // What the sets promise.
        const int whites = 8 - std::bitset<8>(code).count();
        if (whites >= 7) {
            EXPECT_TRUE(kS1[whiteCode]);
        }
        if (whites < 2) {
            EXPECT_FALSE(kS1[whiteCode]);
        }
        // Bits 0 and 1 are left and right, bits 2 and 3 above and below. FillLineBreaks fills a
        // white pixel between such a pair, and SmoothClean_PreserveLines keeps a black one.
        if ((code & 3) == 3 || (code & 12) == 12) {
            EXPECT_TRUE(s1With15[code]);
            EXPECT_FALSE(kS2[whiteCode]);
        }
    }
}

TEST(PatternFilters, ThinningThenThickenRestoresAThickStrokeButNotItsDetails) {
    Picture before(12, std::string(14, '.'));
    // The stroke covers columns 3 to 10 and rows 3 to 8. Thinning leaves columns 4 to 9 and rows 4
    // to 7, and Thicken grows them back. The lone pixel vanishes in the first step, so the second
    // has nothing to grow it from.
    for (int y = 3; y < 9; ++y)
        for (int x = 3; x < 11; ++x) before[y][x] = '#';
    before[1][6] = '#';  // a one-pixel detail beside the stroke
    DibHandle page = pageFromPicture(before);
    ASSERT_EQ(Thinning(page), 1);
    ASSERT_EQ(Thicken(page), 1);
    Picture expected = before;
    expected[1][6] = '.';
    EXPECT_EQ(pictureOf(page), expected);
    GlobalFree(page);
}

TEST(PatternFilters, MissingImageGivesEachFiltersResult) {
    EXPECT_EQ(CharacterSmoothing(nullptr), -1);
    EXPECT_EQ(Thinning(nullptr), -1);
    EXPECT_EQ(Thicken(nullptr), -1);
    EXPECT_EQ(SmoothClean(nullptr), -1);
    EXPECT_EQ(FillLineBreaks(nullptr), 0);
    EXPECT_EQ(SmoothClean_PreserveLines(nullptr), -1);
    EXPECT_EQ(FillLineBreaks_PreserveLines(nullptr), -1);
    EXPECT_EQ(LightThicken(nullptr), -1);
    EXPECT_EQ(Outline(nullptr), 0);
}

TEST(PatternFilters, FailedSnapshotIsReportedAndLeavesThePage) {
    const Picture before{".....", ".#...", ".##..", ".#.#.", "....."};
    const std::pair<int (*)(DibHandle), int> filters[] = {{CharacterSmoothing, -1},
                                                          {Thinning, -1},
                                                          {Thicken, -1},
                                                          {SmoothClean, -1},
                                                          {FillLineBreaks, 0},
                                                          {SmoothClean_PreserveLines, -1},
                                                          {FillLineBreaks_PreserveLines, -1},
                                                          {LightThicken, -1}};
    for (auto [filter, failure] : filters) {
        DibHandle page = pageFromPicture(before);
        // The argument 1 makes allocations fail from the first one on, and 0 lifts that. It is set
        // once the page exists and lifted before the picture is read, so that it bears on the
        // filter alone.
        vostrel::failAllocationsFromForTesting(1);
        EXPECT_EQ(filter(page), failure);
        vostrel::failAllocationsFromForTesting(0);
        EXPECT_EQ(pictureOf(page), before);
        GlobalFree(page);
    }
}

}  // namespace
