/*
 * Builds packed bitmaps byte by byte in global memory and checks what the DIB routines read from
 * them: table size, pixel dimensions, palette and drawn pixels. makeDib writes the header and
 * leaves the table and rows zero; patternDib fills both in for the drawing tests. The tests own
 * their handles: they lock a block while they touch its bytes, unlock it before passing the handle
 * on, and free it at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/mailbox/editor/DibRoutines.h"
#include "platform/gdi/GdiColour.h"

namespace {

// A packed bitmap in a global block: header, colour table, rows.
HGLOBAL makeDib(int headerSize, int width, int height, int depth, DWORD coloursUsed,
                size_t shortBy = 0) {
    // A colour count in the header wins over the depth: 8 bits give 256 entries, but 20 when
    // coloursUsed is 20. Above 8 bits there is no table unless a count asks for one.
    const size_t entries = coloursUsed ? coloursUsed : depth <= 8 ? (size_t{1} << depth) : 0;
    // Rows are padded to whole 32-bit words, so 33 pixels at 1 bit take (33 + 31) / 32 * 4 = 8
    // bytes.
    const size_t stride = (size_t(width) * depth + 31) / 32 * 4;
    const size_t table = entries * (headerSize == 40 ? 4 : 3);
    // GHND zeroes the block, so header fields not written below read as 0 and the pixel bits start
    // at 0. shortBy takes bytes off the end, from the rows.
    HGLOBAL h = GlobalAlloc(GHND, headerSize + table + stride * height - shortBy);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(p + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(p + at, &v, 2); };
    put32(0, headerSize);
    // The 40-byte header holds 32-bit sizes; the 12-byte one holds 16-bit sizes and no colour
    // count, so its cases pass 0 for coloursUsed.
    if (headerSize == 40) {
        put32(4, width);
        put32(8, height);
        put16(12, 1);
        put16(14, depth);
        put32(32, coloursUsed);
    } else {
        put16(4, width);
        put16(6, height);
        put16(8, 1);
        put16(10, depth);
    }
    GlobalUnlock(h);
    return h;
}

struct TableCase {
    const char* name;
    int headerSize, depth;
    DWORD coloursUsed;
    WORD entries;
    DWORD tableBytes;
};

class DibTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(DibTableTest, CountsColoursAndTableBytes) {
    const TableCase& c = GetParam();
    HGLOBAL h = makeDib(c.headerSize, 16, 4, c.depth, c.coloursUsed);
    const void* p = GlobalLock(h);
    EXPECT_EQ(DibTableEntries(p), c.entries);
    EXPECT_EQ(DibTableBytes(p), c.tableBytes);
    EXPECT_EQ(DibPixelWidth(p), 16u);
    EXPECT_EQ(DibPixelHeight(p), 4u);
    EXPECT_EQ(DibPixelRows(p), static_cast<const BYTE*>(p) + c.headerSize + c.tableBytes);
    GlobalUnlock(h);
    CPalette palette;
    // Without a table, as at 24 bits, no palette is made: the call returns false and the count
    // stays 0.
    EXPECT_EQ(MakeDibPalette(h, &palette), c.entries > 0);
    EXPECT_EQ(palette.GetEntryCount(), c.entries);
    GlobalFree(h);
}

INSTANTIATE_TEST_SUITE_P(Headers, DibTableTest,
                         ::testing::Values(TableCase{"OneBit", 40, 1, 0, 2, 8},
                                           TableCase{"FourBit", 40, 4, 0, 16, 64},
                                           TableCase{"EightBit", 40, 8, 0, 256, 1024},
                                           TableCase{"EightBitTwentyColours", 40, 8, 20, 20, 80},
                                           TableCase{"TrueColour", 40, 24, 0, 0, 0},
                                           TableCase{"CoreOneBit", 12, 1, 0, 2, 6},
                                           TableCase{"CoreEightBit", 12, 8, 0, 256, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DibRoutines, ABlockTooSmallCountsAsAbsent) {
    // 33 x 5 at 1 bit needs 40 + 8 + 5 * 8 = 88 bytes; the cut block is allocated with 87.
    HGLOBAL whole = makeDib(40, 33, 5, 1, 0);
    HGLOBAL cut = makeDib(40, 33, 5, 1, 0, 1);
    EXPECT_TRUE(DibFitsBlock(whole));
    EXPECT_EQ(DibBitDepth(whole), 1);
    EXPECT_FALSE(DibFitsBlock(cut));
    // 0xFFFF is the depth reported for no usable bitmap, the same for a cut block as for null.
    EXPECT_EQ(DibBitDepth(cut), 0xFFFF);
    EXPECT_EQ(DibBitDepth(nullptr), 0xFFFF);
    CPalette palette;
    EXPECT_FALSE(MakeDibPalette(cut, &palette));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(DrawDibHandle(dc, RECT{0, 0, 33, 5}, cut, RECT{0, 0, 33, 5}, nullptr));
    EXPECT_FALSE(DrawDibHandle(dc, RECT{0, 0, 33, 5}, nullptr, RECT{0, 0, 33, 5}, nullptr));
    DeleteDC(dc);
    GlobalFree(whole);
    GlobalFree(cut);
}

TEST(DibRoutines, PaletteTakesTheTableColours) {
    HGLOBAL h = makeDib(40, 8, 1, 1, 0);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    const BYTE table[8] = {10, 20, 30, 0, 200, 150, 100, 0};  // blue, green, red
    std::memcpy(p + 40, table, 8);
    GlobalUnlock(h);
    CPalette palette;
    ASSERT_TRUE(MakeDibPalette(h, &palette));
    PALETTEENTRY e[2]{};
    ASSERT_EQ(GetPaletteEntries(palette, 0, 2, e), 2u);
    // The table stores blue first and PALETTEENTRY red first, so red 30 comes from the third byte
    // of the entry.
    EXPECT_EQ(e[0].peRed, 30);
    EXPECT_EQ(e[0].peBlue, 10);
    EXPECT_EQ(e[1].peRed, 100);
    EXPECT_EQ(e[1].peGreen, 150);
    GlobalFree(h);
}

// A 1-bit page whose pixel (x, y) from the top is black when black(x, y).
bool patternBlack(int x, int y) {
    return (x * 7 + y * 3) % 5 == 0 || y == 2;
}

HGLOBAL patternDib(int width, int height) {
    HGLOBAL h = makeDib(40, width, height, 1, 0);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    const BYTE white[4] = {255, 255, 255, 0};
    // Entry 0 stays black from the zeroed block; entry 1, at 40 + 4, becomes white.
    std::memcpy(p + 44, white, 4);
    const size_t stride = (size_t(width) + 31) / 32 * 4;
    // Only white pixels need a bit set. The top row is stored last: pixel (9, 0) of a 48 x 40 page
    // is bit 0x40 of byte 48 + 8 * 39 + 1 = 361.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!patternBlack(x, y))
                p[48 + stride * size_t(height - 1 - y) + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
    GlobalUnlock(h);
    return h;
}

struct DrawCase {
    const char* name;
    RECT dest, source;
};

class DibDrawTest : public ::testing::TestWithParam<DrawCase> {};

// Each destination pixel shows the source pixel under its centre; at the
// same size that is the pixel at the same offset, row for row.
TEST_P(DibDrawTest, SameSizeCopiesRowForRowOtherSizesStretch) {
    const DrawCase& c = GetParam();
    constexpr int kWidth = 48, kHeight = 40;
    HGLOBAL dib = patternDib(kWidth, kHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateCompatibleBitmap(dc, 100, 100);
    HGDIOBJ old = SelectObject(dc, surface);
    ASSERT_TRUE(DrawDibHandle(dc, c.dest, dib, c.source, nullptr));
    const int dw = c.dest.right - c.dest.left, dh = c.dest.bottom - c.dest.top;
    const int sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
    int wrong = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // This is (x + 0.5) * sw / dw, doubled to stay in integers. At twice the height, rows
            // 4 and 5 give 9 * 40 / 160 and 11 * 40 / 160, both source row 2.
            const int sx = c.source.left + (2 * x + 1) * sw / (2 * dw);
            const int sy = c.source.top + (2 * y + 1) * sh / (2 * dh);
            const COLORREF want = patternBlack(sx, sy) ? RGB(0, 0, 0) : RGB(255, 255, 255);
            wrong += GetPixel(dc, c.dest.left + x, c.dest.top + y) != want;
        }
    EXPECT_EQ(wrong, 0);
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    GlobalFree(dib);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DibDrawTest,
    ::testing::Values(DrawCase{"Whole", {0, 0, 48, 40}, {0, 0, 48, 40}},
                      // Rows counted from the top though the rows are stored bottom-up.
                      DrawCase{"PartAtAnOffset", {5, 7, 25, 37}, {16, 3, 36, 33}},
                      DrawCase{"TwiceTheHeight", {0, 0, 48, 80}, {0, 0, 48, 40}},
                      DrawCase{"HalfTheSize", {0, 0, 24, 20}, {0, 0, 48, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
