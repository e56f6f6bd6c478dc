/*
 * Builds bitmap blocks in memory, a 40-byte header followed by palette and rows, and checks which
 * of them readDibLayout takes and what offsets it reports. The parameterised cases vary one block
 * through the Case fields; the last test covers blocks and sizes that fit no such row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/DibLayout.h"

namespace {

struct Case {
    const char* name;
    int width, height, bitCount;
    DWORD colorsUsed;
    DWORD compression;
    long sizeDelta;  // bytes added to (or taken from) the exact block size
    bool taken;
    size_t bitsOffset;
};

class DibLayoutCases : public ::testing::TestWithParam<Case> {};

TEST_P(DibLayoutCases, TakesWhatTheDibRulesAllow) {
    const Case& c = GetParam();
    // The palette is given its full size whatever colorsUsed says, so a case with 16 of 256
    // colours is refused for its header and not for missing bytes.
    const size_t entries = c.bitCount == 24 ? 0 : size_t{1} << c.bitCount;
    // Rows are padded to 32 bits: 33 pixels of 1 bit take (33 + 31) / 32 = 2 words, or 8 bytes.
    const size_t stride = ((size_t(c.width) * c.bitCount + 31) / 32) * 4;
    // A sizeDelta of -1 wraps when it turns unsigned, but the sum wraps back to one byte less.
    std::vector<uint8_t> block(40 + entries * 4 + stride * c.height + c.sizeDelta);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(c.bitCount);
    h.biCompression = c.compression;
    h.biClrUsed = c.colorsUsed;
    std::memcpy(block.data(), &h, sizeof h);
    vplat::DibLayout layout;
    ASSERT_EQ(vplat::readDibLayout(block.data(), block.size(), &layout), c.taken);
    if (c.taken) {
        EXPECT_EQ(layout.bitsOffset, c.bitsOffset);
        EXPECT_EQ(layout.stride, stride);
        EXPECT_EQ(layout.paletteEntries, entries);
    }
}

// bitsOffset is the header plus 4 bytes for each palette entry: 40 + 2 * 4 = 48 for one bit, 40 +
// 256 * 4 for eight. A width of zero gives a stride of zero, so the bare 40 bytes are enough
// there.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DibLayoutCases,
    ::testing::Values(Case{"Mono", 33, 5, 1, 2, BI_RGB, 0, true, 48},
                      Case{"MonoColoursUsedZero", 33, 5, 1, 0, BI_RGB, 0, true, 48},
                      Case{"GreyColoursUsedZero", 3, 3, 8, 0, BI_RGB, 0, true, 40 + 1024},
                      Case{"GreyWithAShortPalette", 3, 3, 8, 16, BI_RGB, 0, false, 0},
                      Case{"MonoWithThreeColours", 8, 1, 1, 3, BI_RGB, 0, false, 0},
                      Case{"TrueColour", 5, 2, 24, 0, BI_RGB, 0, true, 40},
                      Case{"TrueColourWithAPalette", 5, 2, 24, 16, BI_RGB, 0, false, 0},
                      Case{"SixteenBits", 5, 2, 16, 0, BI_RGB, 0, false, 0},
                      Case{"Compressed", 4, 4, 8, 256, 1 /* run-length */, 0, false, 0},
                      Case{"OneByteShort", 9, 9, 4, 16, BI_RGB, -1, false, 0},
                      Case{"NoPixels", 0, 7, 24, 0, BI_RGB, 0, true, 40}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DibLayout, RefusesShortBlocksAndNegativeSizes) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 1;
    h.biHeight = -1;
    h.biBitCount = 24;
    std::vector<uint8_t> block(64);
    std::memcpy(block.data(), &h, sizeof h);
    EXPECT_FALSE(vplat::readDibLayout(block.data(), block.size(), nullptr));
    // One byte less than the header itself.
    EXPECT_FALSE(vplat::readDibLayout(block.data(), 39, nullptr));
    EXPECT_FALSE(vplat::readDibLayout(nullptr, 64, nullptr));
    // Sizes whose rows overflow a 32-bit count are measured, not wrapped.
    h.biHeight = 0x7FFFFFFF;
    h.biWidth = 0x7FFFFFFF;
    std::memcpy(block.data(), &h, sizeof h);
    EXPECT_FALSE(vplat::readDibLayout(block.data(), block.size(), nullptr));
}

}  // namespace
