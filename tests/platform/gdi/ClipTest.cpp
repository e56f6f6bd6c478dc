/*
 * Checks regions, the clip of a device context, its saved states and pattern-filled shapes, mostly
 * pixel by pixel. Lists of rectangles are the common ground: they are turned into regions for the
 * calls under test, while inRects works out from the same list what each pixel should be. For the
 * clip, an operation is drawn once freely and once clipped; inside the clip the two must agree,
 * outside it the canvas must stay white. Several expectations rest on whether DeleteObject
 * succeeds, which shows who still holds an object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiRegion.h"
#include "tests/platform/gdi/TestCanvas.h"

namespace {

using testgdi::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSize = 20;

// Left and top belong to a rectangle, right and bottom do not, so {0,0,4,4} and {4,0,8,4} have no
// pixel in common. The region functions are held to the same rule.
bool inRects(const std::vector<RECT>& rects, int x, int y) {
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Starts from an empty region and adds one rectangle at a time, so the rectangles may overlap and
// an empty list gives an empty region. The caller deletes the result.
HRGN regionOf(const std::vector<RECT>& rects) {
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        HRGN one = CreateRectRgnIndirect(&r);
        CombineRgn(out, out, one, RGN_OR);
        DeleteObject(one);
    }
    return out;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string str(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

// Every pixel of the canvas, read with the clip removed.
std::vector<COLORREF> pixelsOf(Canvas& cv, int w, int h) {
    // Pixels outside a clip read as CLR_INVALID, so the clip has to go before the canvas is read.
    // It is not put back: call this once the drawing is done.
    SelectClipRgn(cv.dc, nullptr);
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(cv.at(x, y));
    return out;
}

// Holds each combination to the returned complexity, the bounding box, the membership of single
// points and the result of combineRects. In a case, kind is the expected complexity and box the
// expected bounds.
TEST(Regions, CombinationsGiveTheAreaTheirBoxAndComplexity) {
    struct Case {
        std::vector<RECT> a, b;
        int mode;
        int kind;
        RECT box;
    };
    // Many cases turn on shared edges. Joined, {0,0,5,5} and {5,0,10,5} must come out as the one
    // rectangle {0,0,10,5} and count as simple; intersected, rectangles that only touch give
    // nothing. A hole or a step in the outline makes a region complex, though its box may stay the
    // same.
    const std::vector<Case> cases = {
        {{{0, 0, 10, 10}}, {{5, 5, 15, 15}}, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},
        {{{0, 0, 4, 4}}, {{6, 6, 9, 9}}, RGN_AND, NULLREGION, {0, 0, 0, 0}},
        {{{0, 0, 4, 4}}, {{4, 0, 8, 4}}, RGN_AND, NULLREGION, {0, 0, 0, 0}},  // edges only
        {{{0, 0, 10, 10}}, {{5, 5, 15, 15}}, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
        {{{0, 0, 5, 5}}, {{5, 0, 10, 5}}, RGN_OR, SIMPLEREGION, {0, 0, 10, 5}},
        {{{0, 0, 5, 5}}, {{0, 5, 5, 9}}, RGN_OR, SIMPLEREGION, {0, 0, 5, 9}},
        {{{0, 0, 10, 10}}, {{2, 2, 6, 6}}, RGN_OR, SIMPLEREGION, {0, 0, 10, 10}},
        {{{0, 0, 10, 10}}, {{3, 3, 6, 6}}, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
        {{{2, 2, 4, 4}}, {{0, 0, 10, 10}}, RGN_DIFF, NULLREGION, {0, 0, 0, 0}},
        {{{0, 0, 10, 10}}, {{5, -1, 12, 11}}, RGN_DIFF, SIMPLEREGION, {0, 0, 5, 10}},
        {{{0, 0, 10, 10}}, {{0, 0, 10, 10}}, RGN_XOR, NULLREGION, {0, 0, 0, 0}},
        {{{0, 0, 10, 10}}, {{5, 5, 15, 15}}, RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}},
        {{{0, 0, 10, 5}}, {{0, 5, 10, 10}}, RGN_XOR, SIMPLEREGION, {0, 0, 10, 10}},
        {{{0, 0, 4, 10}, {6, 0, 10, 10}}, {{0, 3, 10, 5}}, RGN_AND, COMPLEXREGION, {0, 3, 10, 5}},
        {{{0, 0, 4, 10}, {6, 0, 10, 10}}, {{4, 0, 6, 10}}, RGN_OR, SIMPLEREGION, {0, 0, 10, 10}},
        {{{1, 1, 3, 3}, {12, 14, 16, 17}}, {}, RGN_COPY, COMPLEXREGION, {1, 1, 16, 17}},
        {{{0, 0, 6, 6}, {4, 4, 10, 10}}, {{5, 0, 6, 10}}, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        HRGN a = regionOf(c.a);
        HRGN b = regionOf(c.b);
        // The 1 x 1 content must be replaced and not added to; the cases that expect NULLREGION
        // would show a leftover.
        HRGN dest = CreateRectRgn(0, 0, 1, 1);
        EXPECT_EQ(CombineRgn(dest, a, b, c.mode), c.kind) << "case " << i;
        RECT box{};
        EXPECT_EQ(GetRgnBox(dest, &box), c.kind) << "case " << i;
        EXPECT_TRUE(sameRect(box, c.box)) << "case " << i << ": " << str(box);
        // Runs from -2 to 19, past each expected box on all sides, so that area leaking out of the
        // box is noticed as well.
        for (int y = -2; y < 20; ++y)
            for (int x = -2; x < 20; ++x) {
                const bool inA = inRects(c.a, x, y), inB = inRects(c.b, x, y);
                // The last branch is RGN_COPY, which takes the first region and ignores the
                // second.
                const bool want = c.mode == RGN_AND    ? inA && inB
                                  : c.mode == RGN_OR   ? inA || inB
                                  : c.mode == RGN_XOR  ? inA != inB
                                  : c.mode == RGN_DIFF ? inA && !inB
                                                       : inA;
                ASSERT_EQ(PtInRegion(dest, x, y) != FALSE, want)
                    << "case " << i << " at " << x << "," << y;
            }
        // The value form gives the same area.
        HRGN again = vplat::createRegionFromRects(vplat::combineRects(c.a, c.b, c.mode));
        EXPECT_TRUE(EqualRgn(dest, again)) << "case " << i;
        for (HRGN h : {a, b, dest, again}) EXPECT_TRUE(DeleteObject(h));
    }
}

TEST(Regions, RectangleRegionsOffsetsAndTests) {
    HRGN r = CreateRectRgn(10, 8, 2, 4);  // corners in any order
    RECT box{};
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_TRUE(sameRect(box, RECT{2, 4, 10, 8})) << str(box);
    EXPECT_TRUE(PtInRegion(r, 9, 7));
    EXPECT_FALSE(PtInRegion(r, 10, 7));  // right and bottom left out
    EXPECT_FALSE(PtInRegion(r, 9, 8));
    // The region is {2,4,10,8}. touching starts at x = 10, where the region has already ended;
    // overlapping shares just the pixel 9,7; empty lies within the region but has no width, so it
    // meets nothing.
    RECT touching{10, 4, 12, 8}, overlapping{9, 7, 12, 9}, empty{5, 5, 5, 9};
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &overlapping));
    EXPECT_FALSE(RectInRegion(r, &empty));

    // {2,4,10,8} moved by -2 and 1 becomes {0,5,8,9}.
    EXPECT_EQ(OffsetRgn(r, -2, 1), SIMPLEREGION);
    GetRgnBox(r, &box);
    EXPECT_TRUE(sameRect(box, RECT{0, 5, 8, 9})) << str(box);
    // Equal left and right make the region empty, which is a success and no error; its box is then
    // all zeros.
    EXPECT_TRUE(SetRectRgn(r, 3, 3, 3, 9));
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 0, 0}));

    // Equal areas built differently are equal.
    HRGN left = CreateRectRgn(0, 0, 5, 5), right = CreateRectRgn(5, 0, 10, 5);
    HRGN whole = CreateRectRgn(0, 0, 10, 5);
    EXPECT_FALSE(EqualRgn(left, whole));
    CombineRgn(left, left, right, RGN_OR);
    EXPECT_TRUE(EqualRgn(left, whole));
    // The two halves are merged into one rectangle, not kept side by side, which is why the order
    // of building does not matter to EqualRgn.
    EXPECT_EQ(vplat::regionRects(left).size(), 1u);

    EXPECT_EQ(GetObjectType(r), static_cast<DWORD>(OBJ_REGION));
    for (HRGN h : {r, left, right, whole}) EXPECT_TRUE(DeleteObject(h));
    // From here on r is a dead handle, and each call given it must report failure, also when it is
    // only one of two sources.
    EXPECT_EQ(GetObjectType(r), 0u);
    EXPECT_EQ(GetRgnBox(r, &box), RGN_ERROR);
    EXPECT_EQ(OffsetRgn(r, 1, 1), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(r, 5, 5));
    HRGN dest = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(dest, r, dest, RGN_OR), RGN_ERROR);
    // The combining modes run from RGN_AND, 1, to RGN_COPY, 5, so 9 is refused even though the
    // handles are good.
    EXPECT_EQ(CombineRgn(dest, dest, dest, 9), RGN_ERROR);
    DeleteObject(dest);
}

TEST(ClipRegion, FunctionsReportTheDrawableArea) {
    Canvas cv(kSize, kSize);
    RECT box{};
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // Without a clip region the box is the whole canvas, while GetClipRgn answers 0 and not 1: no
    // clip and a clip that covers everything are different states.
    EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, kSize, kSize})) << str(box);
    EXPECT_EQ(GetClipRgn(cv.dc, got), 0);  // none selected

    EXPECT_EQ(IntersectClipRect(cv.dc, 5, 5, 15, 15), SIMPLEREGION);
    // The hole at 8,8 to 10,10 lies inside the clip, so the clip turns complex but its box stays
    // {5,5,15,15}.
    EXPECT_EQ(ExcludeClipRect(cv.dc, 8, 8, 10, 10), COMPLEXREGION);
    EXPECT_EQ(GetClipBox(cv.dc, &box), COMPLEXREGION);
    EXPECT_TRUE(sameRect(box, RECT{5, 5, 15, 15})) << str(box);
    EXPECT_EQ(GetClipRgn(cv.dc, got), 1);
    // 7,8 is the last pixel left of the hole, 8,8 the first one in it.
    EXPECT_TRUE(PtInRegion(got, 7, 8));
    EXPECT_FALSE(PtInRegion(got, 8, 8));
    // The box {5,5,15,15} moves by 2 and -1 to {7,4,17,14}, and the hole moves with it.
    EXPECT_EQ(OffsetClipRgn(cv.dc, 2, -1), COMPLEXREGION);
    GetClipBox(cv.dc, &box);
    EXPECT_TRUE(sameRect(box, RECT{7, 4, 17, 14})) << str(box);
    // The rectangle misses the clip altogether. An empty clip is still a clip: it lets nothing
    // through.
    EXPECT_EQ(IntersectClipRect(cv.dc, 30, 30, 40, 40), NULLREGION);
    EXPECT_EQ(GetClipBox(cv.dc, &box), NULLREGION);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 0, 0}));
    // A null region takes the clip away, so the whole canvas can be drawn on again, the opposite
    // of the empty clip before it.
    EXPECT_EQ(SelectClipRgn(cv.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(cv.dc, got), 0);

    // A copy is kept: the region may change or go.
    HRGN part = CreateRectRgn(15, 15, 30, 30);
    EXPECT_EQ(SelectClipRgn(cv.dc, part), SIMPLEREGION);
    SetRectRgn(part, 0, 0, 2, 2);
    DeleteObject(part);
    GetClipBox(cv.dc, &box);
    EXPECT_TRUE(sameRect(box, RECT{15, 15, kSize, kSize})) << str(box);  // cut to the device
    EXPECT_EQ(GetClipRgn(cv.dc, got), 1);
    GetRgnBox(got, &box);
    EXPECT_TRUE(sameRect(box, RECT{15, 15, 30, 30})) << str(box);  // the region as selected

    // Combining without a clip region starts from the whole device.
    HRGN middle = CreateRectRgn(5, 0, 15, kSize);
    SelectClipRgn(cv.dc, nullptr);
    // The 20 x 20 canvas without columns 5 to 14 leaves a strip on either side: complex, with the
    // box of the whole canvas.
    EXPECT_EQ(ExtSelectClipRgn(cv.dc, middle, RGN_DIFF), COMPLEXREGION);
    GetClipBox(cv.dc, &box);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, kSize, kSize})) << str(box);
    // Adding the middle closes the gap, intersecting with it leaves just the middle, and RGN_XOR
    // of the middle with itself leaves nothing. Each call builds on the clip left by the one
    // before, so their order matters.
    EXPECT_EQ(ExtSelectClipRgn(cv.dc, middle, RGN_OR), SIMPLEREGION);
    EXPECT_EQ(ExtSelectClipRgn(cv.dc, middle, RGN_AND), SIMPLEREGION);
    GetClipBox(cv.dc, &box);
    EXPECT_TRUE(sameRect(box, RECT{5, 0, 15, kSize})) << str(box);
    EXPECT_EQ(ExtSelectClipRgn(cv.dc, middle, RGN_XOR), NULLREGION);
    // A null region has a meaning with RGN_COPY only, where it removes the clip.
    EXPECT_EQ(ExtSelectClipRgn(cv.dc, nullptr, RGN_AND), RGN_ERROR);
    EXPECT_EQ(ExtSelectClipRgn(cv.dc, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(cv.dc, got), 0);
    // Selecting a region as an object sets the clip too.
    EXPECT_EQ(SelectObject(cv.dc, middle), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
    EXPECT_EQ(GetClipRgn(cv.dc, got), 1);
    EXPECT_TRUE(EqualRgn(got, middle));
    EXPECT_TRUE(DeleteObject(middle));  // a region is never held by a context
    // The handle was deleted just above, though the context's own copy lived on.
    EXPECT_EQ(SelectClipRgn(cv.dc, middle), RGN_ERROR);
    DeleteObject(got);
}

// One drawing call or group of calls, with the name that a failure is reported under. draw must
// leave nonwhite pixels outside each clip it is tested with, or the check for that fails.
struct Operation {
    const char* name;
    std::function<void(HDC)> draw;
};

// Each draws over most of a kSize x kSize white canvas.
std::vector<Operation> operations(HDC source) {
    return {
        {"SetPixel",
         [](HDC dc) {
             for (int y = 0; y < kSize; ++y)
                 for (int x = 0; x < kSize; ++x) SetPixel(dc, x, y, RGB(x * 12, 0, y * 12));
         }},
        {"lines",
         [](HDC dc) {
             // Both ends of these lines lie off the canvas, so they are cut by its edges as well
             // as by the clip.
             for (int y = 0; y < kSize; y += 3) {
                 MoveToEx(dc, -1, y, nullptr);
                 LineTo(dc, kSize + 1, y + 2);
             }
             MoveToEx(dc, 0, kSize - 1, nullptr);
             LineTo(dc, kSize - 1, 0);
         }},
        {"wide polyline",
         [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
             HGDIOBJ old = SelectObject(dc, pen);
             const POINT pts[] = {{1, 1}, {18, 4}, {2, 9}, {18, 13}, {1, 18}};
             Polyline(dc, pts, 5);
             // A pen that is still selected cannot be deleted, so the old one goes back first. The
             // operations that create brushes and fonts keep the same order.
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"Rectangle",
         [](HDC dc) {
             HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
             HGDIOBJ old = SelectObject(dc, red);
             Rectangle(dc, 1, 1, 19, 19);
             SelectObject(dc, old);
             DeleteObject(red);
         }},
        {"wide-pen Rectangle without brush",
         [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 128, 0));
             HGDIOBJ oldPen = SelectObject(dc, pen);
             HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
             Rectangle(dc, 2, 2, 18, 18);
             SelectObject(dc, oldPen);
             SelectObject(dc, oldBrush);
             DeleteObject(pen);
         }},
        {"hatched Ellipse",
         [](HDC dc) {
             HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
             HGDIOBJ old = SelectObject(dc, hatch);
             // In opaque mode the background colour fills the gaps between the hatch lines, so
             // these pixels are checked too.
             SetBkColor(dc, RGB(255, 255, 0));
             Ellipse(dc, 0, 0, 20, 20);
             SelectObject(dc, old);
             DeleteObject(hatch);
         }},
        {"penless Ellipse",
         [](HDC dc) {
             HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
             HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
             // Wider than the canvas on both sides, so its curve is cut by the edges.
             Ellipse(dc, -3, 1, 23, 19);
             SelectObject(dc, oldPen);
             SelectObject(dc, oldBrush);
         }},
        {"FillRect and FrameRect",
         [](HDC dc) {
             RECT all{0, 0, kSize, kSize}, inner{3, 3, 17, 17};
             HBRUSH cross = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
             FillRect(dc, &all, cross);
             FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             DeleteObject(cross);
         }},
        {"FillRgn and FrameRgn",
         [](HDC dc) {
             HRGN rgn = CreateRectRgn(0, 0, 14, 14);
             HRGN other = CreateRectRgn(6, 6, kSize, kSize);
             // Two overlapping squares make a stepped shape with the upper right and lower left
             // corners left out, so that a region of more than one rectangle is filled and framed.
             CombineRgn(rgn, rgn, other, RGN_OR);
             FillRgn(dc, rgn, GetSysColorBrush(COLOR_HIGHLIGHT));
             FrameRgn(dc, rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
             DeleteObject(rgn);
             DeleteObject(other);
         }},
        {"PatBlt",
         [](HDC dc) {
             HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
             HGDIOBJ old = SelectObject(dc, green);
             PatBlt(dc, 0, 0, kSize, 10, PATCOPY);
             // Inverts rows 5 to 14, of which 5 to 9 have just been painted green and 10 to 14 are
             // still white. The result depends on what the canvas held, so inverting twice or
             // skipping a row would show.
             PatBlt(dc, 0, 5, kSize, 10, DSTINVERT);
             PatBlt(dc, 0, 15, kSize, 5, BLACKNESS);
             SelectObject(dc, old);
             DeleteObject(green);
         }},
        {"BitBlt", [source](HDC dc) { BitBlt(dc, -2, 1, 24, 24, source, 0, 0, SRCCOPY); }},
        {"StretchBlt",
         [source](HDC dc) { StretchBlt(dc, 0, 0, kSize, kSize, source, 0, 0, 5, 4, NOTSRCCOPY); }},
        {"DrawEdge",
         [](HDC dc) {
             RECT r{0, 0, kSize, kSize};
             // BF_ADJUST shrinks r to the area within the raised edge, so the sunken edge is drawn
             // inside the first one and not over it.
             DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
             DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
         }},
        {"TextOut",
         [](HDC dc) {
             HFONT font =
                 CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
             HGDIOBJ old = SelectObject(dc, font);
             SetBkColor(dc, RGB(255, 255, 0));
             TextOutA(dc, -1, -2, "WM", 2);
             SelectObject(dc, old);
             DeleteObject(font);
         }},
        {"DrawText",
         [](HDC dc) {
             HFONT font =
                 CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
             HGDIOBJ old = SelectObject(dc, font);
             SetBkMode(dc, TRANSPARENT);
             RECT r{0, 0, kSize, kSize};
             DrawTextA(dc, "WW WW", -1, &r, DT_WORDBREAK);
             SelectObject(dc, old);
             DeleteObject(font);
         }},
    };
}

// The unclipped drawing serves as the reference, so no expected pixels are written out by hand. It
// also catches a hatch or a text that shifts with the clip, since inside the clip each pixel must
// match at the same place.
TEST(ClipRegion, EveryDrawingOperationDrawsInsideTheClipOnly) {
    struct ClipCase {
        const char* name;
        std::vector<RECT> rects;
    };
    // The empty list becomes an empty region and not a null handle, so that clip must stop all
    // drawing.
    const std::vector<ClipCase> clips = {
        {"one rectangle", {{4, 3, 15, 12}}},
        {"two rectangles", {{2, 2, 8, 8}, {10, 12, 18, 18}}},
        {"nothing", {}},
    };
    for (int bits : {32, 1}) {
        Canvas source(5, 4, bits);
        // Blackens the pixels whose x + y is odd. In this checkerboard a copy that is off by one
        // pixel shows at once.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                if ((x + y) % 2)
                    SetPixel(source.dc, x, y, RGB(0, 0, 0));
        for (const Operation& op : operations(source.dc)) {
            Canvas plain(kSize, kSize, bits);
            op.draw(plain.dc);
            const std::vector<COLORREF> want = pixelsOf(plain, kSize, kSize);
            for (const ClipCase& clip : clips) {
                SCOPED_TRACE(std::string(op.name) + ", " + clip.name + ", " + std::to_string(bits) +
                             " bits");
                Canvas cv(kSize, kSize, bits);
                HRGN rgn = vplat::createRegionFromRects(clip.rects);
                SelectClipRgn(cv.dc, rgn);
                // The context keeps its own copy of the region, so it may go before the drawing
                // starts.
                DeleteObject(rgn);
                op.draw(cv.dc);
                const std::vector<COLORREF> got = pixelsOf(cv, kSize, kSize);
                bool drewOutside = false;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x) {
                        // pixelsOf lists the pixels row by row, so pixel 3,2 is at 2 * 20 + 3 =
                        // 43.
                        const size_t i = static_cast<size_t>(y * kSize + x);
                        const bool inside = inRects(clip.rects, x, y);
                        drewOutside = drewOutside || (!inside && want[i] != kWhite);
                        ASSERT_EQ(got[i], inside ? want[i] : kWhite) << "at " << x << "," << y;
                    }
                // Unclipped, the operation would have drawn outside.
                EXPECT_TRUE(drewOutside);
            }
        }
    }
}

TEST(ClipRegion, DrawTextClipsToItsRectangleUnlessNoClip) {
    const RECT box{2, 2, 22, 14};
    for (UINT extra : {0u, static_cast<UINT>(DT_NOCLIP)}) {
        Canvas cv(60, 24);
        HFONT font =
            CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(cv.dc, font);
        RECT r = box;
        // Six wide letters at a height of 16 need far more than the 20 pixels of the box, and the
        // canvas is 60 wide, so there is room to see the text run over.
        DrawTextA(cv.dc, "WWWWWW", -1, &r, DT_SINGLELINE | DT_NOPREFIX | extra);
        HRGN none = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GetClipRgn(cv.dc, none), 0);  // the context's clip is as it was
        DeleteObject(none);
        int inside = 0, outside = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x) {
                if (cv.at(x, y) == kWhite)
                    continue;
                const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                (in ? inside : outside)++;
            }
        EXPECT_GT(inside, 0);
        if (extra)
            EXPECT_GT(outside, 0);  // the text runs on past the right edge
        else
            EXPECT_EQ(outside, 0);
        SelectObject(cv.dc, old);
        DeleteObject(font);
    }
}

TEST(ClipRegion, SaveAndRestoreTakeBackClipObjectsAndColours) {
    Canvas cv(kSize, kSize);
    RECT box{};
    HGDIOBJ firstPen = GetCurrentObject(cv.dc, OBJ_PEN);
    // SaveDC returns the number of states now saved, so 1, 2 and 3 in turn. RestoreDC takes such a
    // number, or a negative one that counts back from the latest.
    EXPECT_EQ(SaveDC(cv.dc), 1);
    IntersectClipRect(cv.dc, 2, 2, 12, 12);
    SetTextColor(cv.dc, RGB(1, 2, 3));
    EXPECT_EQ(SaveDC(cv.dc), 2);
    ExcludeClipRect(cv.dc, 0, 0, 6, kSize);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(cv.dc, pen);
    SetTextColor(cv.dc, RGB(4, 5, 6));
    SetBkMode(cv.dc, TRANSPARENT);
    MoveToEx(cv.dc, 7, 7, nullptr);
    EXPECT_EQ(SaveDC(cv.dc), 3);
    // With another pen selected, only the third saved state still refers to pen, so the refusal
    // that follows must come from that state.
    SelectObject(cv.dc, GetStockObject(WHITE_PEN));
    EXPECT_FALSE(DeleteObject(pen));  // a saved state still holds it

    // The first call brings back the third state, with pen selected. The second brings back state
    // 2, saved before the clip was narrowed and pen was selected, so its clip is {2,2,12,12} and
    // its text colour 1,2,3.
    EXPECT_TRUE(RestoreDC(cv.dc, -1));
    EXPECT_EQ(GetCurrentObject(cv.dc, OBJ_PEN), pen);
    EXPECT_TRUE(RestoreDC(cv.dc, -1));
    EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
    EXPECT_TRUE(sameRect(box, RECT{2, 2, 12, 12})) << str(box);
    EXPECT_EQ(GetTextColor(cv.dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(cv.dc), OPAQUE);
    EXPECT_EQ(GetCurrentObject(cv.dc, OBJ_PEN), firstPen);
    POINT at{};
    // MoveToEx hands back the position it replaces: 0 and not 7 shows that the position was
    // restored too.
    MoveToEx(cv.dc, 0, 0, &at);
    EXPECT_EQ(at.x, 0);
    // Neither the context nor the one state left, number 1, refers to pen any more, so now it can
    // go.
    EXPECT_TRUE(DeleteObject(pen));

    // The restored clip is what drawing obeys.
    RECT all{0, 0, kSize, kSize};
    FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // 2,2 and 11,11 are the first and last pixels inside the clip {2,2,12,12}.
    EXPECT_EQ(cv.at(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(cv.at(11, 11), RGB(0, 0, 0));
    EXPECT_EQ(cv.at(12, 11), CLR_INVALID);  // outside the clip nothing is read
    EXPECT_EQ(SetPixel(cv.dc, 1, 1, RGB(0, 0, 0)), CLR_INVALID);

    // A number restores that state and drops the later ones.
    EXPECT_EQ(SaveDC(cv.dc), 2);
    EXPECT_EQ(SaveDC(cv.dc), 3);
    // Three states are saved, so 4 does not exist, and 0 is no state at all. The failed calls must
    // leave the saved states alone, or restoring 1 would not work.
    EXPECT_FALSE(RestoreDC(cv.dc, 4));
    EXPECT_FALSE(RestoreDC(cv.dc, 0));
    EXPECT_TRUE(RestoreDC(cv.dc, 1));
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // State 1 was saved before there was a clip, so none is selected now.
    EXPECT_EQ(GetClipRgn(cv.dc, got), 0);
    // Restoring state 1 used it up along with 2 and 3, so nothing is left to go back to.
    EXPECT_FALSE(RestoreDC(cv.dc, -1));
    // This pixel lay outside the clip during FillRect and kept its white; with the clip gone it
    // can be read.
    EXPECT_EQ(cv.at(12, 11), kWhite);
    DeleteObject(got);
}

TEST(ClipRegion, SavedBitmapComesBackAndStaysAlive) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP b = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ first = SelectObject(dc, a);
    SaveDC(dc);
    SelectObject(dc, b);
    // b is the selected bitmap now, so only the saved state stands in the way of deleting a.
    EXPECT_FALSE(DeleteObject(a));
    RECT box{};
    // Without a clip region the box follows the selected bitmap: 8 wide with b, and 4 again once a
    // is back.
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 8);
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), a);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 4);
    EXPECT_TRUE(DeleteObject(b));
    // States never restored let go when the context goes.
    SaveDC(dc);
    // Takes a out of the context, so that only the saved state holds it until DeleteDC.
    SelectObject(dc, first);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(a));
}

// A hatch or pattern must line up with the canvas and not with the corner of the shape. FillRect
// over the whole canvas gives the expected pattern, and each pixel inside a shape must equal the
// pixel at the same place there.
TEST(BrushFill, ShapesFillWithTheSamePatternAsFillRect) {
    Canvas pattern(3, 2);
    SetPixel(pattern.dc, 0, 0, RGB(200, 0, 0));
    SetPixel(pattern.dc, 2, 1, RGB(0, 0, 200));
    // Takes the bitmap out of the context while CreatePatternBrush works from it; it is selected
    // again once the cases are built.
    SelectObject(pattern.dc, pattern.old);
    struct Case {
        const char* name;
        HBRUSH brush;
        int bkMode;
    };
    const std::vector<Case> cases = {
        {"cross", CreateHatchBrush(HS_CROSS, RGB(0, 0, 255)), OPAQUE},
        {"diagonal cross", CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0)), OPAQUE},
        {"transparent forward diagonal", CreateHatchBrush(HS_FDIAGONAL, RGB(0, 128, 0)),
         TRANSPARENT},
        {"pattern", CreatePatternBrush(pattern.bitmap), OPAQUE},
    };
    SelectObject(pattern.dc, pattern.bitmap);
    // The outline and the inside are told apart by colour alone, so these two must differ from
    // each other and from the white canvas.
    const COLORREF kPen = RGB(10, 10, 10), kInside = RGB(0, 255, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HBRUSH marker = CreateSolidBrush(kInside);
    using Draw = BOOL (*)(HDC, int, int, int, int);
    for (Draw shape : {static_cast<Draw>(Rectangle), static_cast<Draw>(Ellipse)}) {
        // Which pixels a shape fills: drawn once with a plain brush.
        Canvas where(kSize, kSize);
        SelectObject(where.dc, pen);
        SelectObject(where.dc, marker);
        shape(where.dc, 1, 2, 19, 17);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Canvas filled(kSize, kSize), drawn(kSize, kSize);
            for (HDC dc : {filled.dc, drawn.dc}) {
                // Yellow behind the hatch lines tells the modes apart: the gaps turn yellow when
                // opaque and stay white when transparent.
                SetBkColor(dc, RGB(255, 255, 0));
                SetBkMode(dc, c.bkMode);
            }
            RECT all{0, 0, kSize, kSize};
            FillRect(filled.dc, &all, c.brush);
            SelectObject(drawn.dc, pen);
            SelectObject(drawn.dc, c.brush);
            shape(drawn.dc, 1, 2, 19, 17);
            int inside = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const COLORREF role = where.at(x, y);
                    // Where the marker brush showed, the pattern is expected; the outline and the
                    // untouched canvas must look as they did with the plain brush.
                    const COLORREF want = role == kInside ? filled.at(x, y) : role;
                    inside += role == kInside;
                    ASSERT_EQ(drawn.at(x, y), want) << "at " << x << "," << y;
                }
            // Guards against a comparison of next to nothing. The rectangle has 16 x 13 = 208
            // pixels inside its outline, the ellipse about three quarters of that.
            EXPECT_GT(inside, 100);
            // Stock objects take the place of the brush and the pen, which are deleted after the
            // loops and must not be selected anywhere by then.
            SelectObject(drawn.dc, GetStockObject(WHITE_BRUSH));
            SelectObject(drawn.dc, GetStockObject(BLACK_PEN));
        }
        SelectObject(where.dc, GetStockObject(WHITE_BRUSH));
        SelectObject(where.dc, GetStockObject(BLACK_PEN));
    }
    for (const Case& c : cases) DeleteObject(c.brush);
    DeleteObject(pen);
    DeleteObject(marker);
}

}  // namespace
