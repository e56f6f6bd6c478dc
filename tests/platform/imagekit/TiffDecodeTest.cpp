// TIFF pages of every compression and depth the kit reads, made with libtiff.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imagekit/ImageKit.h"
#include "tests/support/TempFolder.h"

namespace {

// One way of storing the test page. The same layout drives both the writer and the expected
// colours, so the two cannot drift apart; tolerance is the largest difference allowed in a colour
// channel, 0 meaning exact.
struct Layout {
    const char* name;
    uint16_t bits;
    uint16_t samples;
    uint16_t photometric;
    uint16_t compression;
    uint32_t group3Options = 0;
    bool tiled = false;
    int tolerance = 0;
};

// GoogleTest finds this through the namespace of Layout and prints the name in failures instead of
// raw bytes.
void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

// Neither size is a multiple of 8 or 16, so rows end within a byte at 1 bit, and the last tiles
// and the last strip are only partly filled.
constexpr uint32_t kW = 45, kH = 21;

// The sample value of (x, y, sample) at the layout's depth.
uint32_t sampleAt(const Layout& l, uint32_t x, uint32_t y, uint32_t s) {
    // The largest value is 44 * 2 + 20 * 3 + 2 * 50 = 248, so the ramp fits in 8 bits without a
    // wrap, whose sharp edge JPEG would blur.
    if (l.compression == COMPRESSION_JPEG)  // smooth, as photographs are
        return x * 2 + y * 3 + s * 50;
    const uint32_t max = (1u << l.bits) - 1;
    // The remainder keeps the value within the depth: at 4 bits, (1, 0) gives 3 * 97 = 291, and
    // 291 % 16 = 3. At 1 bit the result is a checkerboard.
    return ((x * 3 + y * 5 + s * 40) * 97) % (max + 1);
}

std::vector<uint16_t> colourMap(uint16_t bits) {
    const size_t n = size_t{1} << bits;
    // Holds all reds, then all greens, then all blues, n entries each.
    std::vector<uint16_t> map(3 * n);
    for (size_t i = 0; i < n; ++i) {
        // TIFF colour maps hold 16-bit values. Multiplying by 257 repeats the byte, so 37 becomes
        // 0x2525 and its high byte gives 37 back.
        map[i] = uint16_t((i * 37 % 256) * 257);
        map[n + i] = uint16_t((i * 91 % 256) * 257);
        map[2 * n + i] = uint16_t((255 - i * 13 % 256) * 257);
    }
    return map;
}

// Packs the whole page into rows first, then hands it to libtiff as tiles or scanlines. It returns
// void because the ASSERT macros need that.
void writeTiff(const std::string& path, const Layout& l) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric);
    // Set before the Group 3 options and the JPEG colour mode, since libtiff knows those tags only
    // once their codec is chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (l.compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, l.group3Options);
    // Lets libtiff convert to YCbCr while writing, so the page in memory stays RGB like the other
    // three-sample layouts.
    if (l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // The two resolutions differ so that a reader that swaps them is caught.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 150.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint16_t> map;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        map = colourMap(l.bits);
        const size_t n = map.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    // Rounded up to whole bytes: 45 pixels of 1 bit take 6 bytes, the last 3 bits unused.
    const size_t rowBytes = (size_t(kW) * l.bits * l.samples + 7) / 8;
    std::vector<uint8_t> image(rowBytes * kH, 0);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            for (uint32_t s = 0; s < l.samples; ++s) {
                const uint32_t v = sampleAt(l, x, y, s);
                const size_t bit = (size_t(x) * l.samples + s) * l.bits;
                uint8_t* row = &image[y * rowBytes];
                if (l.bits == 16) {
                    // Samples go in the machine's own byte order, which is also the order libtiff
                    // gives a new file by default.
                    reinterpret_cast<uint16_t*>(row)[x * l.samples + s] = uint16_t(v);
                } else if (l.bits == 8) {
                    row[x * l.samples + s] = uint8_t(v);
                } else {
                    // Leftmost pixels take the highest bits. At 2 bits, x = 5 starts at bit 10:
                    // byte 1, shifted left by 8 - 2 - 2 = 4. The OR relies on the page starting as
                    // zeros.
                    row[bit / 8] |= uint8_t(v << (8 - l.bits - bit % 8));
                }
            }
    if (l.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
        const size_t tileRow = size_t(TIFFTileRowSize(t));
        for (uint32_t ty = 0; ty < kH; ty += 16)
            for (uint32_t tx = 0; tx < kW; tx += 16) {
                // The buffer is reused, so without this a tile at the right or bottom edge would
                // carry pixels of the one before it.
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t r = 0; r < 16 && ty + r < kH; ++r) {
                    // Comes out as whole bytes because tx is a multiple of 16, even at 1 bit a
                    // pixel.
                    const size_t from = size_t(tx) * l.bits * l.samples / 8;
                    // Cuts the copy at the end of the row: at 8 bits the third tile starts at byte
                    // 32 and only 13 of its 16 bytes exist.
                    const size_t n = std::min(tileRow, rowBytes - from);
                    std::memcpy(&tile[r * tileRow], &image[(ty + r) * rowBytes + from], n);
                }
                ASSERT_GE(TIFFWriteTile(t, tile.data(), tx, ty, 0, 0), 0);
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);  // a multiple of the JPEG MCU
        // Rows go in order from the top, as the compressed strips need; 21 rows make one strip of
        // 16 and one of 5.
        for (uint32_t y = 0; y < kH; ++y)
            ASSERT_EQ(TIFFWriteScanline(t, &image[y * rowBytes], y, 0), 1);
    }
    // Written explicitly because TIFFClose returns nothing, so a failure here would otherwise go
    // unseen.
    ASSERT_TRUE(TIFFWriteDirectory(t));
    TIFFClose(t);
}

// The colour the kit should show for (x, y).
RGBQUAD expected(const Layout& l, uint32_t x, uint32_t y) {
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        const std::vector<uint16_t> map = colourMap(l.bits);
        const size_t n = map.size() / 3, i = sampleAt(l, x, y, 0);
        return RGBQUAD{uint8_t(map[2 * n + i] >> 8), uint8_t(map[n + i] >> 8), uint8_t(map[i] >> 8),
                       0};
    }
    if (l.samples == 3) {
        auto v = [&](uint32_t s) {
            const uint32_t raw = sampleAt(l, x, y, s);
            // 16-bit samples are reduced to 8 by keeping their high byte.
            return uint8_t(l.bits == 16 ? raw >> 8 : raw);
        };
        return RGBQUAD{v(2), v(1), v(0), 0};
    }
    const uint32_t max = (1u << l.bits) - 1;
    uint32_t g = sampleAt(l, x, y, 0);
    // Shallow greys are stretched to the full range: at 2 bits, 2 becomes 2 * 255 / 3 = 170.
    g = l.bits == 16 ? g >> 8 : g * 255 / max;
    // Here sample 0 means white, so the scale is turned round.
    if (l.photometric == PHOTOMETRIC_MINISWHITE)
        g = 255 - g;
    return RGBQUAD{uint8_t(g), uint8_t(g), uint8_t(g), 0};
}

class TiffDecodeTest : public ::testing::TestWithParam<Layout> {};

}  // namespace

TEST_P(TiffDecodeTest, PageComesOutAsWritten) {
    const Layout& l = GetParam();
    testsupport::TempFolder dir;
    const std::string path = dir.file("page.tif");
    writeTiff(path, l);
    imagekit::Image image(path, imagekit::TypeTiff);
    ASSERT_TRUE(image.isValid()) << image.getLastError();
    // The encode option of a loaded TIFF is the compression tag it was written with.
    EXPECT_EQ(image.getEncodeOption(), l.compression);
    EXPECT_EQ(image.getXDpi(), 300);
    EXPECT_EQ(image.getYDpi(), 150);
    const imagekit::Bitmap& b = image.page();
    ASSERT_EQ(b.width, int32_t(kW));
    ASSERT_EQ(b.height, int32_t(kH));
    // A page of one bit a pixel has to stay that way, not be widened to a deeper format.
    if (l.bits == 1 && l.samples == 1) {
        EXPECT_EQ(b.bitCount, 1u);
    }
    // The largest difference over all pixels and channels is checked once at the end, so a bad
    // decode gives one failure instead of hundreds.
    int worst = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const RGBQUAD got = b.colourAt(b.topRow(int32_t(y)), int32_t(x));
            const RGBQUAD want = expected(l, x, y);
            worst = std::max({worst, std::abs(got.rgbRed - want.rgbRed),
                              std::abs(got.rgbGreen - want.rgbGreen),
                              std::abs(got.rgbBlue - want.rgbBlue)});
        }
    EXPECT_LE(worst, l.tolerance);
}

// Lossless layouts have to match exactly, except that 16-bit RGB may be off by 1; the JPEG ones
// are allowed 6 and 12. The names become parts of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffDecodeTest,
    ::testing::Values(
        Layout{"mono_none", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE},
        Layout{"mono_black_none", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE},
        Layout{"mono_rle", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTRLE},
        Layout{"mono_g3_1d", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3, 0},
        Layout{"mono_g3_2d", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3,
               GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS},
        Layout{"mono_g4", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4},
        Layout{"mono_lzw", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW},
        Layout{"mono_deflate", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE},
        Layout{"mono_packbits", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS},
        Layout{"mono_tiled", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0, true},
        Layout{"grey2_none", 2, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE},
        Layout{"grey4_lzw", 4, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW},
        Layout{"grey8_deflate", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE},
        Layout{"grey8_packbits", 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS},
        Layout{"grey8_jpeg", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG, 0, false, 6},
        Layout{"grey16_lzw", 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW},
        Layout{"palette2_none", 2, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE},
        Layout{"palette4_packbits", 4, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS},
        Layout{"palette8_lzw", 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW},
        Layout{"palette8_tiled", 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, 0, true},
        Layout{"rgb_none", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE},
        Layout{"ycbcr_jpeg", 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 0, false, 12},
        Layout{"rgb_lzw", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW},
        Layout{"rgb16_deflate", 16, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0, false, 1},
        Layout{"rgb_tiled", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 0, true}),
    [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// Per centimetre, 80 * 2.54 = 203.2 gives 203 and 40 * 2.54 = 101.6 rounds up to 102. Without a
// usable unit the numbers are ignored, and the default depends on the depth: 200 for 1 bit, 96 for
// 8 bits.
TEST(TiffResolutionTest, UnitsAndDefaults) {
    testsupport::TempFolder dir;
    struct Case {
        int unit;  // 0: no resolution at all
        float x, y;
        uint16_t bits;
        int wantX, wantY;
    } cases[] = {
        {RESUNIT_CENTIMETER, 80, 40, 1, 203, 102},
        {RESUNIT_NONE, 80, 40, 1, 200, 200},
        {0, 0, 0, 1, 200, 200},
        {0, 0, 0, 8, 96, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string path = dir.file("r.tif");
        // Opening for writing empties the file, so each case can use the same name without keeping
        // tags of the last.
        TIFF* t = TIFFOpen(path.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        if (c.unit) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, c.x);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, c.y);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, c.unit);
        }
        // Eight bytes hold a row of 8 pixels at either depth; at 1 bit only the first byte is
        // used.
        uint8_t row[8] = {};
        TIFFWriteScanline(t, row, 0, 0);
        TIFFWriteScanline(t, row, 1, 0);
        // Closing also writes the directory, so it has to come before the kit opens the file.
        TIFFClose(t);
        imagekit::Image image(path, imagekit::TypeTiff);
        ASSERT_TRUE(image.isValid()) << image.getLastError();
        EXPECT_EQ(image.getXDpi(), c.wantX);
        EXPECT_EQ(image.getYDpi(), c.wantY);
    }
}
