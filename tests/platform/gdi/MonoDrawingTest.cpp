/*
 * Checks one-bit drawing and text by rendering into a monochrome bitmap and reading it back as
 * rows of characters, so that small shapes can be compared whole. Most text tests use a shared
 * renderer that measures a string, sizes a canvas to that extent and draws into it. Ink counts and
 * ink boxes then take the place of exact glyph shapes, which depend on the font. Pens, brushes and
 * fonts made by a test must be selected out before they are deleted, because deleting a selected
 * object fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace {

// A memory context holding a fresh monochrome bitmap, read back through
// GetDIBits as rows of '#' (white, a set bit) and '.' (black), top row first.
class MonoCanvas {
  public:
    MonoCanvas(int w, int h) : w_(w), h_(h) {
        // A new memory context holds a one-bit bitmap, so a bitmap made compatible with it is
        // one-bit too. The bitmap it held is kept, both for cleanup and for reading back.
        dc_ = CreateCompatibleDC(nullptr);
        bm_ = CreateCompatibleBitmap(dc_, w, h);
        old_ = SelectObject(dc_, bm_);
    }
    ~MonoCanvas() {
        // Putting the first bitmap back frees ours from the context, without which it could not be
        // deleted.
        SelectObject(dc_, old_);
        DeleteObject(bm_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }

    std::vector<std::string> rows() {
        // GetDIBits requires that the bitmap is not selected into a context. It is selected again
        // below, so a test can go on drawing and read the rows a second time; the pen, brush and
        // font stay selected throughout.
        SelectObject(dc_, old_);
        // BITMAPINFO has room for one colour, but a one-bit image returns two, so the structure is
        // extended here.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[2];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = w_;
        info.h.biHeight = h_;
        info.h.biPlanes = 1;
        info.h.biBitCount = 1;
        // Rows are padded to four bytes: a width of 5 gives 36 / 32 = 1 unit, or 4 bytes, and a
        // width of 33 gives 8.
        const int stride = ((w_ + 31) / 32) * 4;
        std::vector<BYTE> bits(static_cast<size_t>(stride * h_));
        EXPECT_EQ(GetDIBits(dc_, bm_, 0, h_, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS),
                  h_);
        // Confirms that a clear bit is black and a set bit white, which the '#' and '.' below rely
        // on.
        EXPECT_EQ(info.colors[0].rgbRed, 0);
        EXPECT_EQ(info.colors[1].rgbRed, 255);
        SelectObject(dc_, bm_);
        std::vector<std::string> out;
        for (int y = 0; y < h_; ++y) {
            // A positive height stores the bottom row first, so with three rows the top one, y =
            // 0, is read from stored row 2.
            const BYTE* row = bits.data() + static_cast<size_t>(stride * (h_ - 1 - y));
            std::string s;
            // The leftmost pixel is the highest bit of its byte: x = 9 is byte 1, mask 0x40.
            for (int x = 0; x < w_; ++x) s += (row[x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
            out.push_back(s);
        }
        return out;
    }

  private:
    int w_, h_;
    HDC dc_;
    HBITMAP bm_;
    HGDIOBJ old_;
};

int countWhite(const std::vector<std::string>& rows) {
    int n = 0;
    for (const auto& r : rows)
        for (char c : r) n += c == '#';
    return n;
}

// A positive height sets the cell height and a negative one the em height. A width of 0 leaves the
// width to the font, and the escapement is in tenths of a degree.
LOGFONTA songFont(LONG height, LONG width, LONG escapement = 0) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    std::strcpy(lf.lfFaceName, "宋体");
    return lf;
}

TEST(MonoDrawing, NewCompatibleBitmapIsMonochromeAndBlack) {
    MonoCanvas c(5, 3);
    BITMAP info{};
    HGDIOBJ bm = GetCurrentObject(c.dc(), OBJ_BITMAP);
    ASSERT_EQ(GetObjectA(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(c.rows(), (std::vector<std::string>{".....", ".....", "....."}));
}

TEST(MonoDrawing, RectangleLeavesOutRightColumnAndBottomRow) {
    MonoCanvas c(6, 5);
    SelectObject(c.dc(), GetStockObject(WHITE_PEN));
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Rectangle(c.dc(), 0, 0, 5, 4));
    EXPECT_EQ(c.rows(), (std::vector<std::string>{
                            "#####.",
                            "#...#.",
                            "#...#.",
                            "#####.",
                            "......",
                        }));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Rectangle(c.dc(), 1, 1, 6, 5));
    // The second rectangle covers columns 1 to 5 of rows 1 to 4. With the first outline still
    // there, only (5,0) and (0,4) stay black.
    EXPECT_EQ(countWhite(c.rows()), 6 * 5 - 2);  // all but two corners
}

TEST(MonoDrawing, RectangleWithoutPenFillsOneLess) {
    MonoCanvas c(5, 4);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    // Without a pen the fill stops one pixel short of where the outline would have run: a 4 by 3
    // box fills 3 by 2.
    ASSERT_TRUE(Rectangle(c.dc(), 0, 0, 4, 3));
    EXPECT_EQ(c.rows(), (std::vector<std::string>{"###..", "###..", ".....", "....."}));
}

TEST(MonoDrawing, EllipseOutlineTouchesEveryEdgeOfItsBoxAndIsSymmetric) {
    for (auto [w, h] :
         {std::pair{9, 7}, std::pair{10, 6}, std::pair{31, 17}, std::pair{2, 2}, std::pair{1, 5}}) {
        // The box sits at (1,1), leaving a margin of one pixel on each side that must stay black.
        MonoCanvas c(w + 2, h + 2);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        SelectObject(c.dc(), pen);
        SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
        ASSERT_TRUE(Ellipse(c.dc(), 1, 1, 1 + w, 1 + h));
        const auto rows = c.rows();
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        EXPECT_EQ(rows.front(), std::string(w + 2, '.'));
        EXPECT_EQ(rows.back(), std::string(w + 2, '.'));
        bool top = false, bottom = false, left = false, right = false;
        for (int y = 1; y <= h; ++y) {
            // The box covers rows and columns 1 to h and 1 to w, so row y mirrors row h + 1 - y:
            // with h = 7, row 2 pairs with row 6.
            const std::string& r = rows[y];
            EXPECT_EQ(r[0], '.');
            EXPECT_EQ(r[w + 1], '.');
            EXPECT_EQ(r, std::string(r.rbegin(), r.rend())) << "mirrored left to right";
            EXPECT_EQ(r, rows[h + 1 - y]) << "mirrored top to bottom";
            left |= r[1] == '#';
            right |= r[w] == '#';
        }
        top = rows[1].find('#') != std::string::npos;
        bottom = rows[h].find('#') != std::string::npos;
        EXPECT_TRUE(top && bottom && left && right);
        // The outline is thin: no white pixel in its interior.
        if (w >= 9 && h >= 7) {
            // Smaller ellipses may have no interior to test. For 9 by 7 the centre is row 4,
            // column 5.
            EXPECT_EQ(rows[1 + h / 2][1 + w / 2], '.');
        }
        // Replaces the white pen in the context, so that deleting it can succeed.
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        EXPECT_TRUE(DeleteObject(pen));
    }
}

TEST(MonoDrawing, FilledEllipseIsSolidInsideItsOutline) {
    MonoCanvas c(12, 8);
    SelectObject(c.dc(), GetStockObject(WHITE_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Ellipse(c.dc(), 0, 0, 12, 8));
    for (const auto& r : c.rows()) {
        // Each row must have ink, and no gap between its first and last white pixel.
        const auto first = r.find('#'), last = r.rfind('#');
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(r.substr(first, last - first + 1), std::string(last - first + 1, '#'));
    }
}

TEST(MonoDrawing, SelectedObjectIsNotDeleted) {
    MonoCanvas c(2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(c.dc(), brush);
    // Deletion fails while the brush is selected, works once it is out, and fails again when the
    // handle no longer exists.
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(c.dc(), old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    // Deleting a stock object reports success but has no effect, so the brush is still there
    // afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(MonoText, CellHeightIsThePositiveHeightAndEmHeightIsTheNegative) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (LONG height : {20, 13, 40}) {
        LOGFONTA lf = songFont(height, 0);
        HFONT f = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_EQ(tm.tmHeight, height);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "AB", 2, &size));
        EXPECT_EQ(size.cy, height);
        SelectObject(dc, old);
        DeleteObject(f);

        // The same number, negated, now sets the em height, so the whole cell comes out taller.
        LOGFONTA em = songFont(-height, 0);
        f = CreateFontIndirectA(&em);
        old = SelectObject(dc, f);
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_GT(tm.tmHeight, height);  // the cell is taller than the em
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    DeleteDC(dc);
}

TEST(MonoText, WidthScalesTheAverageCharacter) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTA lf = songFont(20, 18);
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE latin{}, han{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "ABCD", 4, &latin));
    // The length counts bytes, not characters: two Han characters of two bytes each. Both strings
    // should therefore measure about 72, either 4 * 18 or 2 * 36, with one pixel of slack for each
    // byte.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "字字", 4, &han));
    // A half-width character is the average width, a Han character twice it.
    EXPECT_NEAR(latin.cx, 4 * 18, 4);
    EXPECT_NEAR(han.cx, 4 * 18, 4);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmAveCharWidth, 18);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
}

TEST(MonoText, ArialComesFromASansFace) {
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTA lf{};
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE i{}, m{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "iiii", 4, &i));
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "MMMM", 4, &m));
    EXPECT_LT(i.cx * 2, m.cx);  // proportional, unlike the Ming face's Latin
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
}

// Renders text white on black as the stamp does and returns the rows.
std::vector<std::string> renderText(const LOGFONTA& lf, const char* text, SIZE* extent,
                                    bool turned) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(dc, f);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
    *extent = size;
    // The font leaves the measuring context here, as it is about to be selected into the canvas
    // and deleted at the end.
    SelectObject(dc, oldFont);
    // Turned text runs down the canvas, so the measured width becomes the height and the other way
    // round.
    const int w = turned ? size.cy : size.cx, h = turned ? size.cx : size.cy;
    MonoCanvas c(w, h);
    SelectObject(c.dc(), f);
    SetTextColor(c.dc(), RGB(255, 255, 255));
    SetBkMode(c.dc(), TRANSPARENT);
    // The text starts at the top left corner of its cell. Turned clockwise, the cell reaches left
    // from that point, so drawing starts at x = size.cy to keep it on the canvas.
    EXPECT_TRUE(
        TextOutA(c.dc(), turned ? size.cy : 0, 0, text, static_cast<int>(std::strlen(text))));
    auto rows = c.rows();
    // The canvas outlives the font, so a stock font takes its place before the deletion.
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
    return rows;
}

// Column span and row span of the white pixels.
struct Box {
    // An empty box keeps right and bottom at -1, which callers test before trusting the other
    // edges.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// The ranges include their start but not their end, and are cut to the size of the image, so the
// defaults search all of it.
Box inkBox(const std::vector<std::string>& rows, int x0 = 0, int x1 = 1 << 30, int y0 = 0,
           int y1 = 1 << 30) {
    Box b;
    for (int y = y0; y < static_cast<int>(rows.size()) && y < y1; ++y)
        for (int x = x0; x < static_cast<int>(rows[y].size()) && x < x1; ++x)
            if (rows[y][x] == '#') {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

TEST(MonoText, TextIsDrawnWithoutGreyInsideItsCell) {
    SIZE size{};
    const auto rows = renderText(songFont(20, 0), "字A", &size, false);
    EXPECT_EQ(size.cy, 20);
    const Box b = inkBox(rows);
    ASSERT_GE(b.right, 0);
    EXPECT_GE(b.left, 0);
    EXPECT_LT(b.right, size.cx);
    // A low floor that only rules out a nearly empty drawing.
    EXPECT_GE(countWhite(rows), 40);
}

TEST(MonoText, EscapementMinus900RunsTopToBottomWithTopsToTheRight) {
    SIZE size{};
    const auto rows = renderText(songFont(20, 0, -900), "AB", &size, true);
    ASSERT_EQ(static_cast<int>(rows.size()), size.cx);
    ASSERT_EQ(static_cast<int>(rows[0].size()), size.cy);
    // Both letters have the same advance in this face, so the first fills the upper half of the
    // rows and the second the lower half.
    const int half = size.cx / 2;
    const Box a = inkBox(rows, 0, 1 << 30, 0, half), b = inkBox(rows, 0, 1 << 30, half);
    ASSERT_GE(a.bottom, 0);
    ASSERT_GE(b.bottom, 0);
    EXPECT_LT(a.bottom, b.top);
    // Upright, "A" is narrow at its top: turned clockwise that apex points right.
    SIZE upright{};
    const auto plain = renderText(songFont(20, 0), "A", &upright, false);
    const Box pa = inkBox(plain);
    const Box ta = inkBox(rows, 0, 1 << 30, 0, half);
    // A quarter turn swaps the sides of the ink, so the turned letter is as wide as the upright
    // one is tall.
    EXPECT_EQ(ta.right - ta.left, pa.bottom - pa.top);
    auto inkInColumn = [&](int x) {
        int n = 0;
        for (int y = 0; y < half; ++y) n += rows[y][x] == '#';
        return n;
    };
    EXPECT_LT(inkInColumn(ta.right), inkInColumn(ta.left));
}

TEST(MonoText, UnderlineAndStrikeOutSpanTheText) {
    LOGFONTA lf = songFont(24, 0);
    SIZE size{};
    const int plain = countWhite(renderText(lf, "ab", &size, false));
    lf.lfUnderline = 1;
    const auto under = renderText(lf, "ab", &size, false);
    // The underline runs below these letters, so it adds at least one full row of new ink.
    EXPECT_GE(countWhite(under), plain + size.cx);
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 1;
    // The strike-out crosses the letters and shares pixels with them, so only half a row of new
    // ink is required.
    EXPECT_GE(countWhite(renderText(lf, "ab", &size, false)), plain + size.cx / 2);
}

TEST(MonoText, BoldAndItalicChangeTheGlyphs) {
    LOGFONTA lf = songFont(24, 0);
    SIZE size{};
    const auto plain = renderText(lf, "HH", &size, false);
    lf.lfWeight = FW_BOLD;
    EXPECT_GT(countWhite(renderText(lf, "HH", &size, false)), countWhite(plain));
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 1;
    EXPECT_NE(renderText(lf, "HH", &size, false), plain);
}

TEST(MonoText, OpaqueModeFillsTheCellWithTheBackground) {
    MonoCanvas c(40, 20);
    LOGFONTA lf = songFont(20, 0);
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(c.dc(), f);
    SetBkColor(c.dc(), RGB(255, 255, 255));
    SetTextColor(c.dc(), RGB(0, 0, 0));
    SetBkMode(c.dc(), OPAQUE);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc(), "A", 1, &size));
    ASSERT_TRUE(TextOutA(c.dc(), 0, 0, "A", 1));
    const auto rows = c.rows();
    // The font's cell is as high as the canvas, so the white background fills size.cx columns from
    // top to bottom. What is not white inside that area is the glyph, and the columns to its right
    // must keep their initial black.
    const int black = size.cx * size.cy - (countWhite(rows));
    EXPECT_GT(black, 10);
    for (const auto& r : rows) EXPECT_EQ(r.substr(size.cx), std::string(40 - size.cx, '.'));
    SelectObject(c.dc(), old);
    DeleteObject(f);
}

}  // namespace
