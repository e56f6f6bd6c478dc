/*
 * Checks RotateImage, which turns a packed DIB in a global memory handle and returns the result as
 * a new handle, or null for input it refuses. makeDib builds an evenly filled page, setBlack draws
 * single pixels into 1-bit pages, and monoRows turns a result into text rows. The tests cover the
 * direction of the turn, the levelling of a slanted line, the header and palette, the white
 * corners and the refusals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/feldane/Feldane.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// A packed DIB of the depth with its palette: grey ramp for 4 and 8 bits,
// black then white for 1 bit.
HGLOBAL makeDib(int w, int h, int bitCount, BYTE fill) {
    const int entries = bitCount == 24 ? 0 : 1 << bitCount;
    // Rows are padded to whole 32-bit words: 41 pixels of 1 bit need (41 + 31) / 32 = 2 words, 8
    // bytes.
    const size_t stride = ((static_cast<size_t>(w) * bitCount + 31) / 32) * 4;
    HGLOBAL d = GlobalAlloc(GHND, 40 + 4 * entries + stride * h);
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(d));
    hdr->biSize = 40;
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = static_cast<WORD>(bitCount);
    hdr->biSizeImage = static_cast<DWORD>(stride * h);
    hdr->biXPelsPerMeter = 7874;
    hdr->biYPelsPerMeter = 3937;
    hdr->biClrUsed = static_cast<DWORD>(entries);
    auto* pal = reinterpret_cast<RGBQUAD*>(hdr + 1);
    for (int i = 0; i < entries; ++i) {
        // At 1 bit the two entries become 0 and 255; at 4 bits the step is 17, so index 15 is
        // white. At 24 bits there are no entries and the loop, with its division, is skipped.
        const BYTE v = static_cast<BYTE>(i * 255 / (entries - 1));
        pal[i] = RGBQUAD{v, v, v, 0};
    }
    std::memset(reinterpret_cast<BYTE*>(pal + entries), fill, stride * h);
    GlobalUnlock(d);
    return d;
}

// Picture rows of a 1-bit DIB, top first: '#' for a clear (black) bit.
std::vector<std::string> monoRows(HGLOBAL d) {
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(d));
    // 48 is the 40-byte header and two palette entries of 4 bytes, so this offset, also used in
    // setBlack, holds for 1-bit DIBs only.
    const BYTE* bits = reinterpret_cast<BYTE*>(hdr) + 48;
    const size_t stride = ((static_cast<size_t>(hdr->biWidth) + 31) / 32) * 4;
    std::vector<std::string> rows;
    for (int y = 0; y < hdr->biHeight; ++y) {
        // A positive height stores the rows bottom up, so the top row of the picture is the last
        // in memory.
        const BYTE* row = bits + stride * (hdr->biHeight - 1 - y);
        std::string s;
        for (int x = 0; x < hdr->biWidth; ++x) s += (row[x / 8] & (0x80 >> (x % 8))) ? '.' : '#';
        rows.push_back(s);
    }
    GlobalUnlock(d);
    return rows;
}

void setBlack(HGLOBAL d, int x, int y) {
    auto* hdr = static_cast<BITMAPINFOHEADER*>(GlobalLock(d));
    BYTE* bits = reinterpret_cast<BYTE*>(hdr) + 48;
    const size_t stride = ((static_cast<size_t>(hdr->biWidth) + 31) / 32) * 4;
    // A cleared bit selects palette entry 0, black. The leftmost pixel is the highest bit: x = 25
    // is mask 0x40 of byte 3.
    bits[stride * (hdr->biHeight - 1 - y) + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    GlobalUnlock(d);
}

TEST(RotateImage, PositiveAngleTurnsCounterClockwiseAsSeen) {
    // The odd size makes pixel 20,20 the exact centre. The bar lies 5 to 14 pixels right of it and
    // must end up 5 to 14 above it, in rows 6 to 15 of column 20.
    HGLOBAL page = makeDib(41, 41, 1, 0xFF);
    for (int x = 25; x < 35; ++x) setBlack(page, x, 20);  // a bar right of the centre
    HGLOBAL turned = RotateImage(page, 90.0);
    ASSERT_NE(turned, nullptr);
    const auto rows = monoRows(turned);
    // Counter-clockwise, the bar points up from the centre.
    for (int y = 6; y < 16; ++y) EXPECT_EQ(rows[y][20], '#') << y;
    int black = 0;
    for (const auto& r : rows)
        for (char c : r) black += c == '#';
    // A quarter turn moves the 10 pixels without losing or doubling one.
    EXPECT_EQ(black, 10);
    GlobalFree(turned);
    GlobalFree(page);
}

TEST(RotateImage, StraightensLinesThatFallToTheRight) {
    HGLOBAL page = makeDib(400, 200, 1, 0xFF);
    // A line falling 2 degrees to the right as seen (rows grow downwards).
    for (int x = 0; x < 400; ++x) setBlack(page, x, 93 + static_cast<int>(x * 0.0349208 + 0.5));
    HGLOBAL turned = RotateImage(page, 2.0);
    const auto rows = monoRows(turned);
    // Between columns 40 and 359 the line fell 12 rows, from 94 to 106, before the turn; a
    // difference of at most 2 shows it levelled.
    int top = 1000, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 40; x < 360; ++x)
            if (rows[y][x] == '#')
                top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_LE(bottom - top, 2);
    GlobalFree(turned);
    GlobalFree(page);
}

TEST(RotateImage, KeepsSizeDepthPaletteAndResolutionOnWhite) {
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        HGLOBAL page = makeDib(33, 21, bits, 0x00);  // all black (index 0 or 0,0,0)
        HGLOBAL turned = RotateImage(page, 30.0);
        ASSERT_NE(turned, nullptr);
        ASSERT_EQ(GlobalSize(turned), GlobalSize(page));
        auto* a = static_cast<BYTE*>(GlobalLock(page));
        auto* b = static_cast<BYTE*>(GlobalLock(turned));
        // The bits start at 48 for 1 bit, 104 for 4, 1064 for 8 and 40 for 24.
        const size_t head = 40 + 4 * (bits == 24 ? 0 : 1 << bits);
        EXPECT_EQ(std::memcmp(a, b, head), 0);
        // The corners came from outside the page: white.
        const BYTE* bottomRow = b + head;
        // The first stored row is the bottom of the picture, so its first pixel is the lower left
        // corner. At 4 and 1 bits that pixel sits in the high bits of the byte.
        if (bits == 24) {
            EXPECT_EQ(bottomRow[0], 0xFF);
        } else if (bits == 8) {
            EXPECT_EQ(bottomRow[0], 0xFF);
        } else if (bits == 4) {
            EXPECT_EQ(bottomRow[0] >> 4, 0xF);
        } else {
            EXPECT_EQ(bottomRow[0] >> 7, 1);
        }
        GlobalUnlock(turned);
        GlobalUnlock(page);
        GlobalFree(turned);
        GlobalFree(page);
    }
}

TEST(RotateImage, RefusesInvalidImages) {
    EXPECT_EQ(RotateImage(nullptr, 3.0), nullptr);
    // 20 bytes cannot hold the 40-byte header.
    HGLOBAL tooSmall = GlobalAlloc(GHND, 20);
    EXPECT_EQ(RotateImage(tooSmall, 3.0), nullptr);
    GlobalFree(tooSmall);
}

TEST(RotateImage, TakesTheDibsTheImageLibrariesTake) {
    HGLOBAL page = makeDib(16, 16, 8, 0x00);
    auto setColoursUsed = [&](DWORD n) {
        static_cast<BITMAPINFOHEADER*>(GlobalLock(page))->biClrUsed = n;
        GlobalUnlock(page);
    };
    setColoursUsed(0);  // the implied 256 entries
    HGLOBAL turned = RotateImage(page, 10.0);
    EXPECT_NE(turned, nullptr);
    GlobalFree(turned);
    // makeDib put the bits at 40 + 4 * 256 = 1064; a count of 16 would place them at 104.
    setColoursUsed(16);  // the bits would lie elsewhere than Zentu finds them
    EXPECT_EQ(RotateImage(page, 10.0), nullptr);
    GlobalFree(page);
}

}  // namespace
