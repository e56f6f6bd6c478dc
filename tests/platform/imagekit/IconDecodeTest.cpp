// Icons: pixels the mask hides, and the alpha of 32-bit icons, are laid onto
// white, as the kit lays every alpha channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/imagekit/ImageKit.h"
#include "tests/support/TempFolder.h"

namespace {

void le16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void le32(std::vector<uint8_t>& v, uint32_t x) {
    for (int k = 0; k < 4; ++k) v.push_back(uint8_t(x >> (8 * k)));
}

// A one-image icon file of a 2 x 2 DIB: bits bottom-up, then the mask.
std::vector<uint8_t> icon(unsigned bpp, const std::vector<uint32_t>& palette,
                          const std::vector<uint8_t>& bits, const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> dib;
    le32(dib, 40);
    le32(dib, 2);
    le32(dib, 4);  // twice the height: bits and mask
    le16(dib, 1);
    le16(dib, bpp);
    for (int k = 0; k < 6; ++k) le32(dib, 0);
    for (uint32_t c : palette) le32(dib, c);
    dib.insert(dib.end(), bits.begin(), bits.end());
    dib.insert(dib.end(), mask.begin(), mask.end());
    std::vector<uint8_t> file;
    le16(file, 0);
    le16(file, 1);
    le16(file, 1);
    file.insert(file.end(), {2, 2, 0, 0});
    le16(file, 1);
    le16(file, bpp);
    le32(file, uint32_t(dib.size()));
    le32(file, 22);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// The colour at (x, y) from the top, as 0xRRGGBB.
uint32_t colourAt(const imagekit::Image& image, int x, int y) {
    const imagekit::Bitmap& b = image.page();
    const RGBQUAD c = b.colourAt(b.topRow(y), x);
    return uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
}

imagekit::Image open(const std::vector<uint8_t>& bytes) {
    testsupport::TempFolder dir;
    const std::string path = dir.file("i.ico");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return imagekit::Image(path, imagekit::TypeIco);
}

TEST(IconDecodeTest, MaskedPixelsOfAPaletteIconAreWhite) {
    // All four pixels are palette entry 0, black; the mask hides the top
    // left one (rows bottom-up, one bit a pixel, rows of four bytes).
    const auto bytes =
        icon(1, {0x000000, 0x0000FF}, {0, 0, 0, 0, 0, 0, 0, 0}, {0x00, 0, 0, 0, 0x80, 0, 0, 0});
    const imagekit::Image image = open(bytes);
    ASSERT_TRUE(image.isValid()) << image.getLastError();
    EXPECT_EQ(colourAt(image, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(colourAt(image, 1, 0), 0x000000u);
    EXPECT_EQ(colourAt(image, 0, 1), 0x000000u);
}

TEST(IconDecodeTest, AlphaOfA32BitIconIsLaidOntoWhite) {
    // Bottom row: red opaque, black transparent; top row: black half
    // transparent, blue opaque. Blue, green, red, alpha.
    const std::vector<uint8_t> bits = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 128, 255, 0, 0, 255};
    const imagekit::Image image = open(icon(32, {}, bits, std::vector<uint8_t>(8, 0)));
    ASSERT_TRUE(image.isValid()) << image.getLastError();
    EXPECT_EQ(colourAt(image, 0, 1), 0xFF0000u);
    EXPECT_EQ(colourAt(image, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(colourAt(image, 0, 0), 0x7F7F7Fu);
    EXPECT_EQ(colourAt(image, 1, 0), 0x0000FFu);
}

TEST(IconDecodeTest, A32BitIconWithoutAlphaUsesItsMask) {
    const std::vector<uint8_t> bits(16, 0);  // black, alpha 0 everywhere
    const imagekit::Image image = open(icon(32, {}, bits, {0x40, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(image.isValid()) << image.getLastError();
    EXPECT_EQ(colourAt(image, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(colourAt(image, 0, 1), 0x000000u);
    EXPECT_EQ(colourAt(image, 1, 0), 0x000000u);
}

}  // namespace
