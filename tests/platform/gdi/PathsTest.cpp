// Polygons by fill mode, mix modes, paths and their clip.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/gdi/GdiRegion.h"

namespace {

// Every test starts on a fresh white 40 x 40 bitmap with no pen and a black brush, so only filled
// areas turn black; tests that draw lines select BLACK_PEN themselves.
class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bm = CreateBitmap(40, 40, 1, 24, nullptr);
        SelectObject(dc, bm);
        RECT all{0, 0, 40, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    void TearDown() override {
        // The context goes first: a bitmap cannot be deleted while it is selected into one.
        DeleteDC(dc);
        DeleteObject(bm);
    }
    bool black(int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); }

    HDC dc = nullptr;
    HBITMAP bm = nullptr;
};

// Two squares, the inner one inside the outer and wound the same way.
const POINT kNested[] = {{0, 0},   {30, 0},  {30, 30}, {0, 30},
                         {10, 10}, {20, 10}, {20, 20}, {10, 20}};
const INT kCounts[] = {4, 4};

TEST_F(PathsTest, AlternateLeavesTheInnerSquareAndWindingFillsIt) {
    // A ray from (15, 15) crosses two edges, an even number, so ALTERNATE counts the point as
    // outside; both squares wind the same way, so WINDING counts 2, which is not zero, and fills
    // it.
    ASSERT_TRUE(PolyPolygon(dc, kNested, kCounts, 2));
    EXPECT_TRUE(black(5, 5));
    EXPECT_FALSE(black(15, 15));
    EXPECT_FALSE(black(30, 5));  // the right edge is outside, as for rectangles
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    ASSERT_TRUE(PolyPolygon(dc, kNested, kCounts, 2));
    EXPECT_TRUE(black(15, 15));
}

TEST_F(PathsTest, NotXorTwiceGivesThePictureBack) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // The mode keeps NOT (pen XOR pixel): a black pen turns white to black, and on the second pass
    // black back to white.
    EXPECT_EQ(SetROP2(dc, R2_NOTXORPEN), R2_COPYPEN);
    const POINT line[] = {{0, 0}, {39, 39}};
    ASSERT_TRUE(PolylineTo(dc, line + 1, 1));  // from the pen position (0, 0)
    EXPECT_TRUE(black(5, 5));
    // PolylineTo left the pen position at (39, 39), so it must return to the start to retrace the
    // same pixels.
    MoveToEx(dc, 0, 0, nullptr);
    ASSERT_TRUE(PolylineTo(dc, line + 1, 1));
    EXPECT_FALSE(black(5, 5));
}

TEST_F(PathsTest, ClosedPathFillsAndClips) {
    ASSERT_TRUE(BeginPath(dc));
    const POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    Polygon(dc, tri, 3);
    EXPECT_FALSE(black(2, 2));  // nothing is drawn while the path is open
    ASSERT_TRUE(EndPath(dc));
    ASSERT_TRUE(SelectClipPath(dc, RGN_COPY));
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(black(2, 2));
    // The slanted side runs along x + y = 20, so (15, 15), with a sum of 30, lies outside the
    // clip.
    EXPECT_FALSE(black(15, 15));
    EXPECT_FALSE(FillPath(dc));  // the clip took the path
}

TEST_F(PathsTest, BezierEndsOnItsLastPoint) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const POINT curve[] = {{0, 20}, {10, 0}, {30, 0}, {39, 20}};
    ASSERT_TRUE(PolyBezier(dc, curve, 4));
    EXPECT_TRUE(black(0, 20));
    // A Bezier takes one start point and three more per curve, so 3 points are refused where 4
    // make one curve.
    EXPECT_FALSE(PolyBezier(dc, curve, 3));
}

TEST_F(PathsTest, WorldTransformNeedsTheAdvancedMode) {
    const XFORM twice{2, 0, 0, 2, 5, 0};
    EXPECT_FALSE(SetWorldTransform(dc, &twice));
    SetGraphicsMode(dc, GM_ADVANCED);
    ASSERT_TRUE(SetWorldTransform(dc, &twice));
    ASSERT_TRUE(ModifyWorldTransform(dc, &twice, MWT_RIGHTMULTIPLY));
    XFORM now{};
    ASSERT_TRUE(GetWorldTransform(dc, &now));
    // One transform maps x to 2x + 5; applied to its own result it gives 2(2x + 5) + 5 = 4x + 15.
    EXPECT_FLOAT_EQ(now.eM11, 4);
    EXPECT_FLOAT_EQ(now.eDx, 15);
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
}

}  // namespace
