// Files made by outside tools (fax2tiff, tiffcp, ImageMagick) open as the
// tools meant them.
#include <gtest/gtest.h>

#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

using namespace filetest;

namespace {

// ImageMagick 6 under its own name: another `convert` stands earlier on PATH.
const char kMagick[] = "convert-im6.q16";

// Opens a file on construction and frees its pages on destruction, even when an ASSERT leaves the
// test early. count keeps the return value, which the tests compare with the expected number of
// pages. Do not copy it, since both copies would free the same handles.
struct Opened {
    std::vector<DibHandle> pages = std::vector<DibHandle>(100, nullptr);
    ImageFileInfo info{};
    int count = -1;
    explicit Opened(const std::string& path) {
        count = ZTUOpenImageFile(path.c_str(), &info, pages.data(), 100);
    }
    ~Opened() { freeAll(pages); }
};

// Returns the largest gap in any channel, 0 for identical pictures: (10, 20, 30) against (12, 20,
// 25) gives 5. Differing sizes are reported as failures, and the loops then keep to the shared
// area so no pixel is read outside either image.
int largestDifference(DibHandle a, DibHandle b) {
    EXPECT_EQ(widthOf(a), widthOf(b));
    EXPECT_EQ(heightOf(a), heightOf(b));
    int worst = 0;
    for (int y = 0; y < std::min(heightOf(a), heightOf(b)); ++y)
        for (int x = 0; x < std::min(widthOf(a), widthOf(b)); ++x) {
            const Rgb p = pixel(a, x, y), q = pixel(b, x, y);
            worst =
                std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

ImageInfo infoOf(DibHandle h) {
    ImageInfo ii{};
    ZTUGetImgInfo(h, &ii);
    return ii;
}

}  // namespace

// Builds a fax TIFF, takes its encoded rows out undecoded, and hands them to fax2tiff as a bare G3
// stream. The tool's own TIFF must then open and show the same page.
TEST(OutsideToolsTest, Fax2TiffPagesOpen) {
    // Without the tool the test is skipped rather than failed.
    if (!toolExists("fax2tiff"))
        GTEST_SKIP() << "fax2tiff is not installed";
    TempFolder dir;
    // Raw 1-D G3 rows, least significant bit first, as a fax modem hands them.
    FaxPage raw;
    raw.height = 80;
    writeFaxTiff(dir.file("src.tif"), {raw});
    TIFF* t = TIFFOpen(dir.file("src.tif").c_str(), "r");
    ASSERT_TRUE(t);
    std::vector<uint8_t> data(size_t(TIFFRawStripSize(t, 0)));
    // Reads strip 0 alone and leaves it encoded, so the page has to fit in one strip.
    ASSERT_GT(TIFFReadRawStrip(t, 0, data.data(), tmsize_t(data.size())), 0);
    TIFFClose(t);
    writeBytes(dir.file("page.g3"), data);
    // The option chooses the compression fax2tiff writes, and encodeOption must report the same
    // TIFF code, 3 for -7 and 4 for -8.
    struct Case {
        const char* option;
        uint32_t compression;
    } cases[] = {{"-7", COMPRESSION_CCITTFAX3}, {"-8", COMPRESSION_CCITTFAX4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string out = dir.file(std::string("fax") + c.option + ".tif");
        ASSERT_EQ(run({"fax2tiff", c.option, "-R", "196", "-o", out, dir.file("page.g3")}), 0);
        Opened o(out);
        ASSERT_EQ(o.count, 1) << ZTUGetLastErrorInfo();
        EXPECT_EQ(o.info.encodeOption, c.compression);
        EXPECT_TRUE(showsFaxPage(o.pages[0], 0));
        // 204 is not on the command line; it comes from fax2tiff, while 196 repeats the -R value.
        EXPECT_EQ(infoOf(o.pages[0]).xDpi, 204);
        EXPECT_EQ(infoOf(o.pages[0]).yDpi, 196);
    }
}

TEST(OutsideToolsTest, TiffcpMultiPageFilesOpen) {
    if (!toolExists("tiffcp"))
        GTEST_SKIP() << "tiffcp is not installed";
    TempFolder dir;
    // Two pages that differ in vertical resolution, so a reader that applies the first page's
    // values to the second is caught.
    FaxPage fine, normal;
    fine.height = normal.height = 60;
    normal.yres = 98;
    writeFaxTiff(dir.file("a.tif"), {fine, normal});
    struct Case {
        const char* scheme;
        uint32_t compression;
    } cases[] = {{"g3:2d", COMPRESSION_CCITTFAX3},   {"g4", COMPRESSION_CCITTFAX4},
                 {"lzw", COMPRESSION_LZW},           {"zip", COMPRESSION_ADOBE_DEFLATE},
                 {"packbits", COMPRESSION_PACKBITS}, {"none", COMPRESSION_NONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const std::string out = dir.file(std::string("cp-") + c.scheme + ".tif");
        ASSERT_EQ(run({"tiffcp", "-c", c.scheme, dir.file("a.tif"), out}), 0);
        Opened o(out);
        ASSERT_EQ(o.count, 2) << ZTUGetLastErrorInfo();
        EXPECT_EQ(o.info.encodeOption, c.compression);
        for (int i = 0; i < 2; ++i) {
            // The page number goes into the check, so pages in the wrong order are noticed.
            EXPECT_TRUE(showsFaxPage(o.pages[i], i));
            EXPECT_EQ(infoOf(o.pages[i]).yDpi, i == 0 ? 196 : 98);
        }
    }
}

TEST(OutsideToolsTest, ImageMagickFilesOpen) {
    if (!toolExists(kMagick))
        GTEST_SKIP() << kMagick << " is not installed";
    TempFolder dir;
    // Reference pictures in PNM, which the kit reads by its own simple rules.
    ASSERT_EQ(run({kMagick, "-size", "41x27", "gradient:red-blue", "-depth", "8",
                   dir.file("colour.ppm")}),
              0);
    // Width 41 leaves 1-bit rows ending inside a byte; 42 serves the PGX case, which needs an even
    // width.
    for (const char* size : {"41x27", "42x27"}) {
        ASSERT_EQ(run({kMagick, "-size", size, "pattern:checkerboard", "-threshold", "50%",
                       "-depth", "8", "-type", "Grayscale", dir.file(size + std::string(".pgm"))}),
                  0);
    }
    Opened colour(dir.file("colour.ppm")), mono(dir.file("41x27.pgm")), even(dir.file("42x27.pgm"));
    ASSERT_EQ(colour.count, 1) << ZTUGetLastErrorInfo();
    ASSERT_EQ(mono.count, 1) << ZTUGetLastErrorInfo();
    ASSERT_EQ(even.count, 1) << ZTUGetLastErrorInfo();
    // A conversion and how its result must open. Formats that keep pixels exactly get tolerance 0,
    // while the JPEG and JPEG 2000 cases may differ by 40 levels in a channel.
    struct Case {
        const char* source;
        std::vector<std::string> options;
        const char* target;
        uint16_t format;
        int tolerance;
        int bits;  // the bit count the page opens with; 0: as the tool chose
    } cases[] = {
        {"colour.ppm", {}, "c.bmp", 1, 0, 24},
        {"colour.ppm", {}, "c.gif", 2, 0, 8},
        {"colour.ppm", {"-quality", "92"}, "c.jpg", 3, 40, 24},
        {"colour.ppm", {}, "c.png", 4, 0, 0},
        {"colour.ppm", {}, "c.ico", 5, 0, 24},
        {"colour.ppm", {"-compress", "lzw"}, "c.tif", 6, 0, 24},
        {"colour.ppm", {"-compress", "jpeg"}, "cj.tif", 6, 40, 24},
        // ImageMagick 6 writes TGA rows top first whatever origin it names, so
        // the test names the origin that matches.
        {"colour.ppm", {"-orient", "TopLeft", "-type", "TrueColor"}, "c.tga", 7, 0, 24},
        {"colour.ppm", {}, "c.pcx", 8, 0, 24},
        {"colour.ppm", {"-quality", "0"}, "c.j2k", 11, 40, 24},
        {"colour.ppm", {}, "c.ras", 16, 0, 24},
        // ImageMagick 6 pads PGX rows of odd width; PGX rows have no padding.
        {"42x27.pgm", {}, "m.pgx", 14, 0, 8},
        {"41x27.pgm", {"-monochrome", "-compress", "group4"}, "m.tif", 6, 0, 1},
        {"41x27.pgm", {"-monochrome"}, "m.bmp", 1, 0, 1},
        {"41x27.pgm", {"-monochrome"}, "m.png", 4, 0, 1},
        {"41x27.pgm", {"-monochrome"}, "m.gif", 2, 0, 1},
        {"41x27.pgm", {"-monochrome"}, "m.pcx", 8, 0, 0},
        {"41x27.pgm", {"-monochrome"}, "m.ras", 16, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Order matters to ImageMagick: source, then the options applied to it, then the target,
        // whose extension chooses the format.
        std::vector<std::string> args = {kMagick, dir.file(c.source)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir.file(c.target));
        ASSERT_EQ(run(args), 0);
        Opened o(dir.file(c.target));
        ASSERT_EQ(o.count, 1) << ZTUGetLastErrorInfo();
        EXPECT_EQ(o.info.format, c.format);
        // Picks the reference by source name: 'c' means colour.ppm, and otherwise the second
        // character separates 41x27.pgm from 42x27.pgm. The operands are lvalues of one type, so
        // the reference binds without copying an Opened.
        const Opened& reference = c.source[0] == 'c' ? colour : c.source[1] == '1' ? mono : even;
        EXPECT_LE(largestDifference(o.pages[0], reference.pages[0]), c.tolerance);
        if (c.bits) {
            EXPECT_EQ(bitsOf(o.pages[0]), c.bits);
        }
    }
}
