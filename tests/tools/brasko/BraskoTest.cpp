/*
 * Drives the brasko converter from outside: sources are put in a temporary folder, the program
 * runs on them as a process of its own, and its exit code and the TIFF it leaves are checked
 * through libtiff. Only the height calculation is called directly. Exit code 1 means success here,
 * 2 a source it does not convert and 3 a target it cannot write.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/brasko/GifFixture.h"
#include "tools/brasko/FaxConvert.h"

namespace {

struct Page {
    // TIFFGetField writes through untyped pointers, so each field must have exactly the width
    // libtiff uses for its tag.
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, compression = 0;
    float xDpi = 0, yDpi = 0;
};

std::vector<Page> tiffPages(const std::string& osPath) {
    std::vector<Page> pages;
    TIFF* tif = TIFFOpen(osPath.c_str(), "r");
    // A file that does not open gives an empty list, which the caller's page count check then
    // catches.
    if (!tif)
        return pages;
    do {
        Page p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xDpi);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &p.yDpi);
        pages.push_back(p);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// A colour gradient of the size at 300 dpi.
DibHandle picture(int width, int height) {
    // The caller owns the handle and must release it with GlobalFree.
    DibHandle h = ZTUCreateHandle(width, height, Rgb24);
    zentu::DibLock lock(h);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = lock.row(y) + 3 * x;
            px[0] = static_cast<uint8_t>(x * 255 / width);
            px[1] = static_cast<uint8_t>(y * 255 / height);
            px[2] = static_cast<uint8_t>((x + y) % 256);
        }
    lock.header()->biXPelsPerMeter = lock.header()->biYPelsPerMeter =
        zentu::pixelsPerMetreFromDpi(300);
    return h;
}

class BraskoTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) { return vplat::systemPath(dir.file(name)); }
    void save(const std::string& name, uint16_t format, int pages) {
        std::vector<DibHandle> handles;
        // Pages are 600, 610 and 620 wide, so each needs another fax height and swapped pages
        // would show.
        for (int i = 0; i < pages; ++i) handles.push_back(picture(600 + 10 * i, 400));
        ImageFileInfo info{};
        info.format = format;
        info.jpegQuality = 90;
        info.pageCount = pages;
        if (pages > 1)
            ASSERT_EQ(ZTUSaveMultiImageToFile(handles.data(), path(name).c_str(), &info), 1);
        else
            ASSERT_EQ(ZTUSaveImageToFile(handles[0], path(name).c_str(), &info), 1);
        for (DibHandle h : handles) GlobalFree(h);
    }
    // GIF frames share the picture's size: 600 x 400 each.
    void saveGif(const std::string& name, int frames) {
        ASSERT_TRUE(braskotest::writeStripedGif(dir.file(name), 600, 400, frames));
    }
    DWORD run(const std::string& source, const std::string& target) {
        // Stays 0 if the program does not start, which is none of the codes the tests expect.
        DWORD code = 0;
        EXPECT_TRUE(vplat::startProcess("brasko", {path(source), path(target)}, true, &code));
        return code;
    }
    testsupport::TempFolder dir;
};

TEST_F(BraskoTest, PicturesBecomeGroup4FaxPagesAtFaxResolution) {
    struct Case {
        const char* source;
        uint16_t format;
        int pages;
    };
    for (const Case& c :
         {Case{"photo.jpg", ImageFormatJpeg, 1}, Case{"plan.png", ImageFormatPng, 1},
          Case{"three.tif", ImageFormatTiff, 3}, Case{"three.gif", ImageFormatGif, 3}}) {
        SCOPED_TRACE(c.source);
        if (c.format == ImageFormatGif)
            saveGif(c.source, c.pages);
        else
            save(c.source, c.format, c.pages);
        ASSERT_EQ(run(c.source, std::string(c.source) + ".tif"), 1u);
        const std::vector<Page> pages = tiffPages(dir.file(std::string(c.source) + ".tif"));
        ASSERT_EQ(pages.size(), static_cast<size_t>(c.pages));
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].width, 1728u);
            const int width = c.format == ImageFormatGif ? 600 : 600 + 10 * static_cast<int>(i);
            // GIF keeps no resolution: square pixels.
            const int dpi = c.format == ImageFormatGif ? 0 : 300;
            // For 600 x 400 with square pixels the width grows by 1728 / 600, making 1152 rows,
            // and 196 / 204 of that is about 1107.
            EXPECT_EQ(pages[i].height,
                      static_cast<uint32_t>(brasko::faxHeight(width, 400, dpi, dpi)));
            EXPECT_EQ(pages[i].bits, 1);
            EXPECT_EQ(pages[i].compression, COMPRESSION_CCITTFAX4);
            EXPECT_NEAR(pages[i].xDpi, 204, 0.5);
            EXPECT_NEAR(pages[i].yDpi, 196, 0.5);
        }
        EXPECT_FALSE(dir.exists(std::string(c.source) + ".tif.part"));
    }
}

TEST_F(BraskoTest, FaxHeightKeepsTheAspect) {
    EXPECT_EQ(brasko::faxHeight(1728, 1728, 204, 196), 1728);
    // Without a resolution pixels count as square: twice the width gives 2000 rows, times 196 /
    // 204 is 1921.6, rounded to 1922.
    EXPECT_EQ(brasko::faxHeight(864, 1000, 0, 0), 1922);
    // The width already fits, but rows at half the density count double: 2000 again, so 1922.
    EXPECT_EQ(brasko::faxHeight(1728, 1000, 200, 100), 1922);
}

TEST_F(BraskoTest, UnreadableSourcesAndJngGiveTwo) {
    dir.write("text.jpg", "not a picture");
    EXPECT_EQ(run("text.jpg", "out.tif"), 2u);
    EXPECT_EQ(run("missing.png", "out.tif"), 2u);
    save("a.png", ImageFormatPng, 1);
    // The bytes are still a good PNG; only the name differs, so the name alone gets it refused.
    std::filesystem::copy_file(dir.file("a.png"), dir.file("a.jng"));
    EXPECT_EQ(run("a.jng", "out.tif"), 2u);
    // All the runs above share this target, so one check covers them.
    EXPECT_FALSE(dir.exists("out.tif"));
}

TEST_F(BraskoTest, AnUnwritableTargetGivesThree) {
    save("a.png", ImageFormatPng, 1);
    // The source is readable, so the code can only come from the missing folder.
    EXPECT_EQ(run("a.png", "no such folder/out.tif"), 3u);
}

}  // namespace
