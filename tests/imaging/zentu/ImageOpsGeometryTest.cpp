/*
 * Checks flip, mirror and crop by comparing each output pixel with the source pixel it must have
 * come from. Images are filled with noise, so a pixel taken from the wrong place is likely to
 * show, and pixel lists run row by row from the top with index y * w + x. The tests repeat over
 * several formats and widths because pixels narrower than a byte make the column arithmetic depend
 * on both. Resolution, palette, row padding and block size are checked along with the pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ZentuImages.h"

using namespace zentu_test;

namespace {

// Pairs a format with the exclusive upper bound of its pixel values: palette indices for the first
// three, a 24-bit colour for the last.
const struct Kind {
    HandleType type;
    uint32_t limit;
} kKinds[] = {{Mono, 2}, {Palette16, 16}, {Palette256, 256}, {Rgb24, 1u << 24}};

TEST(ImageOpsGeometryTest, FlipAndMirrorMoveRowsAndColumns) {
    for (const Kind& k : kKinds) {
        // The widths end rows at different places within a byte. A 7-pixel Mono row leaves one bit
        // of its byte unused, so mirroring has to shift as well as reverse the bits; 33 pixels
        // spill into a second 32-bit word.
        for (int w : {1, 7, 8, 13, 33}) {
            const int h = 5;
            SCOPED_TRACE(testing::Message() << "type " << k.type << " width " << w);
            const std::vector<uint32_t> px = noise(static_cast<size_t>(w) * h, k.limit, w);
            Owned src(makeImage(k.type, w, h, px, 7874));
            Owned flipped(ZTUImgFlip(src.get()));
            Owned mirrored(ZTUImgMirror(src.get()));
            ASSERT_TRUE(flipped);
            ASSERT_TRUE(mirrored);
            const std::vector<uint32_t> f = pixelsOf(flipped.get());
            const std::vector<uint32_t> m = pixelsOf(mirrored.get());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // With h = 5, row 0 of the flipped image comes from row 4. In the mirrored one
                    // with w = 7, column 0 comes from column 6.
                    EXPECT_EQ(f[y * w + x], px[(h - 1 - y) * w + x]);
                    EXPECT_EQ(m[y * w + x], px[y * w + (w - 1 - x)]);
                }
            }
            // A 7-pixel Mono row is stored in 32 bits, and the 25 left over must be zero.
            // Reversing whole bytes would move stray bits around in there.
            EXPECT_TRUE(paddingIsClear(mirrored.get()));
            EXPECT_EQ(headerOf(mirrored.get()).biXPelsPerMeter, 7874);
            EXPECT_EQ(GlobalSize(mirrored.get()), GlobalSize(src.get()));
        }
    }
}

TEST(ImageOpsGeometryTest, CropTakesColumnsAndRowsFromTheTop) {
    for (const Kind& k : kKinds) {
        const int w = 23, h = 31;
        SCOPED_TRACE(testing::Message() << "type " << k.type);
        const std::vector<uint32_t> px = noise(static_cast<size_t>(w) * h, k.limit, 4);
        Owned src(makeImage(k.type, w, h, px, 7874));
        // Given the wrong way round: columns 5 to 9 (right exclusive), rows 8 to 19.
        Owned out(ZTUImgCrop(src.get(), 10, 20, 5, 8));
        ASSERT_TRUE(out);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "");
        const BITMAPINFOHEADER hd = headerOf(out.get());
        ASSERT_EQ(hd.biWidth, 5);
        ASSERT_EQ(hd.biHeight, 12);
        EXPECT_EQ(hd.biXPelsPerMeter, 7874);
        // Rows are padded to four bytes: five Mono pixels need 1 byte and take 4, five Rgb24
        // pixels need 15 and take 16. Over 12 rows that makes 48 and 192 bytes.
        EXPECT_EQ(hd.biSizeImage, strideOf(5, hd.biBitCount) * 12);
        // The corners are sorted before cutting, so output pixel (0, 0) is source column 5, row 8,
        // at index 8 * 23 + 5 = 189.
        const std::vector<uint32_t> got = pixelsOf(out.get());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(got[y * 5 + x], px[(8 + y) * w + 5 + x]);
        EXPECT_TRUE(paddingIsClear(out.get()));
        for (unsigned i = 0; i < hd.biClrUsed; ++i)
            EXPECT_EQ(paletteOf(out.get(), i), paletteOf(src.get(), i));
    }
}

TEST(ImageOpsGeometryTest, CropOfAMonoPageAtEveryBitOffset) {
    const int w = 41, h = 3;
    const std::vector<uint32_t> px = noise(w * h, 2, 8);
    Owned src(makeImage(Mono, w, h, px));
    // Sixteen offsets try each bit position in two successive bytes. Left 15 with width 9 takes
    // the last bit of one byte and all eight of the next. The furthest right edge is 15 + 25 = 40,
    // still inside the 41 columns.
    for (int left = 0; left < 16; ++left) {
        for (int width : {1, 7, 8, 9, 17, 25}) {
            Owned out(ZTUImgCrop(src.get(), left, 0, left + width, h));
            ASSERT_TRUE(out);
            const std::vector<uint32_t> got = pixelsOf(out.get());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(got[y * width + x], px[y * w + left + x]) << left << " " << width;
            EXPECT_TRUE(paddingIsClear(out.get()));
        }
    }
}

TEST(ImageOpsGeometryTest, CropReachesTheEdgesButNotBeyond) {
    Owned src(ZTUCreateHandle(20, 10, Rgb24));
    Owned whole(ZTUImgCrop(src.get(), 0, 0, 20, 10));
    ASSERT_TRUE(whole);
    EXPECT_EQ(headerOf(whole.get()).biWidth, 20);
    // Right and bottom are exclusive, so 20 and 10 are the largest values allowed and 21 and 11
    // are refused. A rectangle that sticks out is rejected, not trimmed to the image.
    const int outside[][4] = {{0, 0, 21, 10}, {0, 0, 20, 11}, {-1, 0, 5, 5}, {0, -1, 5, 5}};
    for (const auto& r : outside) {
        EXPECT_EQ(ZTUImgCrop(src.get(), r[0], r[1], r[2], r[3]), nullptr);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "rectangle is out of image");
    }
    EXPECT_EQ(ZTUImgCrop(nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
}

TEST(ImageOpsGeometryTest, EmptyCropGivesAHandleWithoutPixels) {
    Owned src(ZTUCreateHandle(20, 10, Mono));
    Owned out(ZTUImgCrop(src.get(), 4, 2, 4, 9));
    ASSERT_TRUE(out);
    const BITMAPINFOHEADER h = headerOf(out.get());
    EXPECT_EQ(h.biWidth, 0);
    EXPECT_EQ(h.biHeight, 7);
    EXPECT_EQ(h.biSizeImage, 0u);
    // The block keeps the 40-byte header and the two 4-byte palette entries of a Mono image; only
    // the pixel part is gone.
    EXPECT_EQ(GlobalSize(out.get()), 40u + 8u);
}

TEST(ImageOpsGeometryTest, FlipAndMirrorReportAMissingImage) {
    EXPECT_EQ(ZTUImgFlip(nullptr), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    EXPECT_EQ(ZTUImgMirror(nullptr), nullptr);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
}

}  // namespace
