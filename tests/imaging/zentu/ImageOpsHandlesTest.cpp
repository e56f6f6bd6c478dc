/*
 * Pins down the memory layout of new image handles and the copying of existing ones. For each
 * format it checks header, palette size, block size and zeroed pixels, then the fixed palette
 * colours that the other operations look up. Creating and copying never touch the last-error text,
 * whether they succeed or fail, so a caller has just the null result to go by.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

TEST(ImageOpsHandlesTest, CreateHandleLaysOutEachType) {
    // The entry count decides where the pixels start, 40 + 4 * entries bytes into the block.
    // Palette256 and Gray256 share one layout and differ only in their colours.
    const struct {
        HandleType type;
        int bitCount;
        unsigned entries;
    } types[] = {
        {Rgb24, 24, 0}, {Palette256, 8, 256}, {Palette16, 4, 16}, {Mono, 1, 2}, {Gray256, 8, 256}};
    for (const auto& t : types) {
        // Around 32 the Mono row size jumps: 32 pixels fill 4 bytes exactly, while 33 need 8.
        for (unsigned w : {1u, 13u, 32u, 33u}) {
            Owned h(ZTUCreateHandle(w, 7, t.type));
            ASSERT_TRUE(h);
            const BITMAPINFOHEADER hd = headerOf(h.get());
            EXPECT_EQ(hd.biSize, 40u);
            EXPECT_EQ(hd.biWidth, static_cast<LONG>(w));
            EXPECT_EQ(hd.biHeight, 7);
            EXPECT_EQ(hd.biPlanes, 1);
            EXPECT_EQ(hd.biBitCount, t.bitCount);
            EXPECT_EQ(hd.biCompression, 0u);
            EXPECT_EQ(hd.biSizeImage, strideOf(w, t.bitCount) * 7);
            EXPECT_EQ(hd.biXPelsPerMeter, 0);
            EXPECT_EQ(hd.biYPelsPerMeter, 0);
            EXPECT_EQ(hd.biClrUsed, t.entries);
            EXPECT_EQ(hd.biClrImportant, 0u);
            // A Mono image of 33 by 7 takes 40 + 8 + 7 * 8 = 104 bytes, with nothing to spare.
            EXPECT_EQ(GlobalSize(h.get()), 40 + 4 * t.entries + hd.biSizeImage);
            // Movable: the handle is not the block's address.
            EXPECT_NE(GlobalLock(h.get()), h.get());
            GlobalUnlock(h.get());
            // Index 0 is black in the Mono palette, so a new Mono page starts out black, not
            // white.
            EXPECT_EQ(pixelsOf(h.get()), std::vector<uint32_t>(w * 7, 0));
        }
    }
}

TEST(ImageOpsHandlesTest, FixedPalettes) {
    Owned mono(ZTUCreateHandle(4, 4, Mono));
    EXPECT_EQ(paletteOf(mono.get(), 0), 0x000000u);
    EXPECT_EQ(paletteOf(mono.get(), 1), 0xFFFFFFu);
    Owned grey(ZTUCreateHandle(4, 4, Gray256));
    // Equal red, green and blue: entry 128 is 0x808080. The index therefore doubles as the
    // brightness.
    for (unsigned i : {0u, 1u, 128u, 255u}) EXPECT_EQ(paletteOf(grey.get(), i), i * 0x010101u);
    Owned sixteen(ZTUCreateHandle(4, 4, Palette16));
    const uint32_t expected16[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(paletteOf(sixteen.get(), i), expected16[i]);
    Owned full(ZTUCreateHandle(4, 4, Palette256));
    // Samples spread over the 256 entries. White at 255 matters beyond this test, because deleting
    // a region of an 8-bit page looks for a white entry to fill with.
    const struct {
        unsigned index;
        uint32_t colour;
    } spots[] = {{0, 0x000000},   {8, 0xC0DCC0},   {9, 0xA6CAF0},   {10, 0xFFF0D4},
                 {15, 0xFFAA25},  {16, 0xFFAA00},  {21, 0x503200},  {40, 0xFE0000},
                 {76, 0xFE00FE},  {112, 0x0000FE}, {148, 0x00FEFE}, {184, 0x00FE00},
                 {220, 0xFEFE00}, {225, 0x505000}, {226, 0xF2F2F2}, {245, 0x0E0E0E},
                 {246, 0xFFFBF0}, {247, 0xA0A0A4}, {248, 0x808080}, {255, 0xFFFFFF}};
    for (const auto& s : spots) EXPECT_EQ(paletteOf(full.get(), s.index), s.colour) << s.index;
    const std::vector<uint8_t> bytes = bytesOf(full.get());
    // The fourth byte of each palette entry is reserved and must be zero. The palette follows the
    // 40-byte header, so entry 0 has it at offset 43.
    for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(bytes[40 + 4 * i + 3], 0) << i;
}

TEST(ImageOpsHandlesTest, CreateRefusesOtherTypesAndSetsNoText) {
    zentu::setLastError("older text");
    EXPECT_EQ(ZTUCreateHandle(4, 4, static_cast<HandleType>(6)), nullptr);
    EXPECT_EQ(ZTUCreateHandle(4, 4, static_cast<HandleType>(0)), nullptr);
    // The width is unsigned in the call but signed in the header, where the largest value is
    // 0x7FFFFFFF. This one would turn negative, so it is refused.
    EXPECT_EQ(ZTUCreateHandle(0x80000000u, 1, Mono), nullptr);
    Owned ok(ZTUCreateHandle(4, 4, Mono));
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "older text");
}

TEST(ImageOpsHandlesTest, CopyIsANewBlockWithTheSameBytes) {
    Owned src(makeImage(Palette16, 5, 3, noise(15, 16, 2), 7874));
    zentu::setLastError("older text");
    Owned copy(ZTUCopyHandle(src.get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), src.get());
    EXPECT_EQ(bytesOf(copy.get()), bytesOf(src.get()));
    // Copying null gives null without a message, unlike most image operations, so the older text
    // must still be there afterwards.
    EXPECT_EQ(ZTUCopyHandle(nullptr), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "older text");
}

}  // namespace
