#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/mailbox/editor/DibRoutines.h"
#include "platform/gdi/GdiColour.h"

namespace {

// A packed bitmap in a global block: header, colour table, rows.
HGLOBAL makeDib(int headerSize, int width, int height, int depth, DWORD coloursUsed,
                size_t shortBy = 0) {
    const size_t entries = coloursUsed ? coloursUsed : depth <= 8 ? (size_t{1} << depth) : 0;
    const size_t stride = (size_t(width) * depth + 31) / 32 * 4;
    const size_t table = entries * (headerSize == 40 ? 4 : 3);
    HGLOBAL h = GlobalAlloc(GHND, headerSize + table + stride * height - shortBy);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(p + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(p + at, &v, 2); };
    put32(0, headerSize);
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
    HGLOBAL whole = makeDib(40, 33, 5, 1, 0);
    HGLOBAL cut = makeDib(40, 33, 5, 1, 0, 1);
    EXPECT_TRUE(DibFitsBlock(whole));
    EXPECT_EQ(DibBitDepth(whole), 1);
    EXPECT_FALSE(DibFitsBlock(cut));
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
    EXPECT_EQ(e[0].peRed, 30);
    EXPECT_EQ(e[0].peBlue, 10);
    EXPECT_EQ(e[1].peRed, 100);
    EXPECT_EQ(e[1].peGreen, 150);
    GlobalFree(h);
}

}  // namespace
