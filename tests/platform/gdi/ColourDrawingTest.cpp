/*
 * Draws through GDI calls into small in-memory canvases and reads single pixels back. The checks
 * pin down which edges a line or fill leaves out, how hatches, patterns, palettes and system
 * colours resolve, how blits combine and clip, and how text is laid out. Tests build their own
 * canvases, which start white and draw with a black pen, so untouched pixels can be told from
 * painted ones. The system colours do not belong to a canvas, so the test that overrides one also
 * resets it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/GdiColour.h"
#include "tests/platform/gdi/TestCanvas.h"

namespace {

using testgdi::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(ColourDrawing, LinesLeaveOutTheirEndPoint) {
    struct Case {
        // Pixels in "on" must turn black, while "off", the end point itself, must stay white.
        POINT from, to;
        std::vector<POINT> on;
        POINT off;
    };
    // One line runs right, one up and one diagonally, so the rule is tried in more than one
    // direction: (1,1) to (5,1) inks x = 1 to 4.
    const std::vector<Case> cases = {
        {{1, 1}, {5, 1}, {{1, 1}, {4, 1}}, {5, 1}},
        {{2, 6}, {2, 2}, {{2, 6}, {2, 3}}, {2, 2}},
        {{0, 0}, {4, 4}, {{0, 0}, {3, 3}}, {4, 4}},
    };
    for (const Case& c : cases) {
        Canvas cv(8, 8);
        MoveToEx(cv.dc, c.from.x, c.from.y, nullptr);
        LineTo(cv.dc, c.to.x, c.to.y);
        for (POINT p : c.on) EXPECT_EQ(cv.at(p.x, p.y), kBlack) << p.x << "," << p.y;
        EXPECT_EQ(cv.at(c.off.x, c.off.y), kWhite);
    }
}

TEST(ColourDrawing, FillsExcludeRightAndBottomAndHatchOverTheBackground) {
    Canvas cv(16, 16);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive, so this covers columns and rows 2 to 5.
    RECT r{2, 2, 6, 6};
    FillRect(cv.dc, &r, red);
    EXPECT_EQ(cv.at(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(cv.at(6, 5), kWhite);
    EXPECT_EQ(cv.at(5, 6), kWhite);
    // The frame is one pixel wide and lies inside the rectangle, so column 2 turns black and the
    // red survives from (3,3) inwards.
    FrameRect(cv.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(cv.at(2, 4), kBlack);
    EXPECT_EQ(cv.at(3, 3), RGB(255, 0, 0));
    DeleteObject(red);

    HBRUSH cross = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    // The gaps of a hatch take the background colour as long as the background mode is opaque,
    // which is a context's default.
    SetBkColor(cv.dc, RGB(0, 255, 0));
    RECT h{8, 8, 16, 16};
    FillRect(cv.dc, &h, cross);
    EXPECT_EQ(cv.at(8, 11), RGB(0, 0, 255));   // on the vertical line
    EXPECT_EQ(cv.at(11, 11), RGB(0, 255, 0));  // background, opaque
    SetBkMode(cv.dc, TRANSPARENT);
    // This area has not been painted yet, so a gap left alone still shows the canvas white.
    RECT t{0, 8, 8, 16};
    FillRect(cv.dc, &t, cross);
    EXPECT_EQ(cv.at(3, 11), kWhite);  // left alone
    EXPECT_EQ(cv.at(0, 11), RGB(0, 0, 255));
    DeleteObject(cross);
}

TEST(ColourDrawing, PatternBrushTilesItsBitmap) {
    Canvas pattern(2, 1);
    SetPixel(pattern.dc, 0, 0, RGB(10, 20, 30));
    // The bitmap is taken out of its context while the brush is made from it, then selected again
    // so the canvas is back in the state it was built in.
    SelectObject(pattern.dc, pattern.old);
    HBRUSH brush = CreatePatternBrush(pattern.bitmap);
    SelectObject(pattern.dc, pattern.bitmap);
    Canvas cv(6, 2);
    RECT all{0, 0, 6, 2};
    FillRect(cv.dc, &all, brush);
    // The tile is two wide and one high: even columns carry the colour, odd ones the white, and
    // both rows look alike. Column 4 is 4 mod 2 = 0, so it is coloured.
    EXPECT_EQ(cv.at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(cv.at(1, 1), kWhite);
    EXPECT_EQ(cv.at(4, 1), RGB(10, 20, 30));
    DeleteObject(brush);
}

TEST(ColourDrawing, SystemColoursCanBeSetAndFramesUseThem) {
    vplat::setSysColorForTesting(COLOR_BTNFACE, RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    Canvas cv(10, 10);
    RECT all{0, 0, 10, 10};
    FillRect(cv.dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(cv.at(5, 5), RGB(1, 2, 3));
    // A system colour index plus one may stand in for a brush handle; the added one keeps index 0
    // from looking like a null handle.
    FillRect(cv.dc, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(cv.at(5, 5), GetSysColor(COLOR_WINDOW));
    vplat::resetSysColorsForTesting();
    EXPECT_NE(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));

    RECT box{0, 0, 10, 10};
    // A raised edge is two rings, at columns 0 and 9 and at columns 1 and 8. BF_ADJUST then
    // shrinks the box by both rings, from 0..10 to 2..8.
    DrawEdge(cv.dc, &box, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(cv.at(0, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(cv.at(1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(cv.at(9, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(cv.at(8, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 8);
}

TEST(ColourDrawing, BlitsAndStretches) {
    Canvas src(4, 2);
    SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(src.dc, 3, 1, RGB(0, 0, 255));
    Canvas dst(8, 4);
    // Source (0,0) lands on (1,1), and source (3,1) on (1 + 3, 1 + 1) = (4,2).
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 4, 2, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(4, 2), RGB(0, 0, 255));
    EXPECT_EQ(dst.at(0, 0), kWhite);
    BitBlt(dst.dc, 1, 1, 1, 1, src.dc, 3, 1, SRCAND);  // red & blue
    EXPECT_EQ(dst.at(1, 1), kBlack);
    // This operation reads only the destination, so it needs no source context; white inverts to
    // black.
    BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(dst.at(0, 0), kBlack);

    Canvas big(8, 4);
    // Each source pixel becomes a 2 by 2 block: (0,0) fills columns and rows 0 to 1, and (3,1)
    // fills columns 6 to 7 of rows 2 to 3.
    ASSERT_TRUE(StretchBlt(big.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(big.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(big.at(2, 0), kWhite);
    EXPECT_EQ(big.at(7, 3), RGB(0, 0, 255));
    // A source origin near the end of int reads nothing and leaves the
    // destination as it was.
    Canvas far(4, 2);
    // Origin plus width does not fit an int here, so clipping must not depend on that sum. Both
    // calls still report success.
    ASSERT_TRUE(StretchBlt(far.dc, 0, 0, 4, 2, src.dc, INT_MAX, INT_MAX, 4, 2, SRCCOPY));
    ASSERT_TRUE(BitBlt(far.dc, 0, 0, 4, 2, src.dc, INT_MAX - 1, 0, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(far.at(x, y), kWhite);
    Canvas mirrored(4, 2);
    // A negative width runs left from x = 3, so source column 0 lands on column 3.
    StretchBlt(mirrored.dc, 3, 0, -4, 2, src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(mirrored.at(3, 0), RGB(255, 0, 0));

    // A monochrome source paints in the destination's text and background.
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP mbm = CreateBitmap(2, 1, 1, 1, nullptr);  // black
    HGDIOBJ old = SelectObject(mono, mbm);
    SetPixel(mono, 1, 0, kWhite);
    SetTextColor(dst.dc, RGB(0, 128, 0));
    SetBkColor(dst.dc, RGB(128, 0, 0));
    // The black source pixel takes the text colour at x = 6, the white one the background colour
    // at x = 7.
    BitBlt(dst.dc, 6, 3, 2, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(6, 3), RGB(0, 128, 0));
    EXPECT_EQ(dst.at(7, 3), RGB(128, 0, 0));
    SelectObject(mono, old);
    DeleteObject(mbm);
    DeleteDC(mono);
}

TEST(ColourDrawing, DrawTextLaysOutByItsFlags) {
    Canvas cv(300, 100);
    HFONT font = CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(cv.dc, font);
    SIZE file{};
    GetTextExtentPoint32A(cv.dc, "File", 4, &file);
    TEXTMETRICA tm{};
    GetTextMetricsA(cv.dc, &tm);

    RECT calc{10, 10, 10, 10};
    // A length of -1 means the text ends at its null. DT_CALCRECT only measures: it writes the
    // size into the rectangle and draws nothing.
    DrawTextA(cv.dc, "&File", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right - calc.left, file.cx);  // the prefix mark takes no room
    EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
    RECT two{0, 0, 300, 0};
    EXPECT_EQ(DrawTextA(cv.dc, "one\ntwo", -1, &two, DT_CALCRECT), 2 * tm.tmHeight);

    // One and a half words of room holds one "File" but not two, so each word gets its own line.
    RECT narrow{0, 0, file.cx * 3 / 2, 100};
    EXPECT_EQ(DrawTextA(cv.dc, "File File File", -1, &narrow, DT_WORDBREAK | DT_CALCRECT),
              3 * tm.tmHeight);

    // Centred text leaves equal room on both sides.
    RECT box{0, 0, 300, 40};
    DrawTextA(cv.dc, "File", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // These start outside the box, so right stays -1 if nothing was drawn.
    int left = 300, right = -1, top = 40;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            if (cv.at(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
    ASSERT_GE(right, 0);
    // Ink need not sit evenly within its measured width, hence the tolerance. The vertical check
    // is looser still: no ink in the first six rows.
    EXPECT_NEAR((left + right) / 2.0, 150, file.cx / 4.0 + 2);
    EXPECT_GT(top, 5);
    SelectObject(cv.dc, oldFont);
    DeleteObject(font);
}

TEST(ColourDrawing, PalettesOfAPaletteDevice) {
    PALETTEENTRY entries[3] = {{10, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 30, 0}};
    // LOGPALETTE already includes one entry, so this leaves room for one more than is used.
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof entries);
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    std::copy(entries, entries + 3, lp->palPalEntry);
    HPALETTE pal = CreatePalette(lp);
    ASSERT_NE(pal, nullptr);
    // Entry 1 is off by 10 in green and 10 in blue, far closer than the other two.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 190, 10)), 1u);
    Canvas cv(4, 1, 8);
    EXPECT_EQ(GetDeviceCaps(cv.dc, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(cv.dc, SIZEPALETTE), 256);
    HPALETTE old = SelectPalette(cv.dc, pal, FALSE);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(RealizePalette(cv.dc), 3u);
    // PALETTEINDEX picks an entry directly and PALETTERGB the nearest entry of the selected
    // palette. A plain RGB ignores that palette, so it gives (0,255,0) although (0,200,0) is
    // closer.
    SetPixel(cv.dc, 0, 0, PALETTEINDEX(2));
    SetPixel(cv.dc, 1, 0, PALETTERGB(0, 190, 10));
    SetPixel(cv.dc, 2, 0, RGB(0, 200, 10));  // plain: a static colour
    EXPECT_EQ(cv.at(0, 0), RGB(0, 0, 30));
    EXPECT_EQ(cv.at(1, 0), RGB(0, 200, 0));
    EXPECT_EQ(cv.at(2, 0), RGB(0, 255, 0));
    // The palette has to leave the context before it is deleted.
    EXPECT_EQ(SelectPalette(cv.dc, old, FALSE), pal);
    EXPECT_TRUE(DeleteObject(pal));
}

}  // namespace
