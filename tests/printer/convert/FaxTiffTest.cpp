// The fax TIFF of a job: fields, pages, resolutions, fill orders, pixels,
// landscape turns, the dither, and failures that leave no partial file.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/Files.h"
#include "platform/win32/GlobalMemory.h"
#include "printer/convert/EmfPlayer.h"
#include "printer/convert/FaxTiff.h"
#include "printer/convert/PageRender.h"
#include "tests/printer/convert/ConvertFixture.h"

namespace converttest {
namespace {

class FaxTiffTest : public ConvertFixture {
  protected:
    // The TIFF of a job, written with the current settings.
    std::string writeTiff(const std::string& spool, const std::string& name = "fax.tif") {
        SpoolPageTable table;
        EXPECT_TRUE(getPagePos(spool.c_str(), &table));
        const std::string out = path(name);
        EXPECT_TRUE(WriteFaxTiff(spool.c_str(), out.c_str(), &table));
        return m_temp.file(name);
    }

    // The pixels of one page as decoded by tiffcp into an uncompressed
    // copy, rows of bits (1 = black) from the top.
    std::vector<std::vector<bool>> pagePixels(const std::string& tiff, int page) {
        const std::string plain = m_temp.file("plain.tif");
        bool ok = false;
        runTool({"tiffcp", "-c", "none", tiff + "," + std::to_string(page), plain}, &ok);
        EXPECT_TRUE(ok);
        std::vector<std::vector<bool>> px;
        TIFF* t = TIFFOpen(plain.c_str(), "r");
        if (!t)
            return px;
        uint32_t w = 0, h = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        std::vector<uint8_t> row(TIFFScanlineSize(t));
        for (uint32_t y = 0; y < h; ++y) {
            TIFFReadScanline(t, row.data(), y);
            std::vector<bool> r(w);
            for (uint32_t x = 0; x < w; ++x) r[x] = (row[x / 8] >> (7 - x % 8)) & 1;
            px.push_back(std::move(r));
        }
        TIFFClose(t);
        return px;
    }

    static int ink(const std::vector<std::vector<bool>>& px, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += px[size_t(y)][size_t(x)];
        return n;
    }
};

TEST_F(FaxTiffTest, ThreePagesCarryTheFieldsPageNumbersAndSubfileType) {
    const std::string spool = printJob(3, [](HDC, int) {});
    const std::string tiff = writeTiff(spool);
    const std::string info = runTool({"tiffinfo", tiff});
    for (const char* field :
         {"Image Width: 1728 Image Length: 2200", "Bits/Sample: 1",
          "Compression Scheme: CCITT Group 3", "Photometric Interpretation: min-is-white",
          "FillOrder: lsb-to-msb", "Planar Configuration: single image plane",
          "Resolution: 204, 196 pixels/inch", "Rows/Strip: 2200",
          "Group 3 Options: EOL padding (4 = 0x4)", "Software: Morvidel...",
          "Subfile Type: multi-page document (2 = 0x2)", "Page Number: 0-3", "Page Number: 1-3",
          "Page Number: 2-3", "Bad Fax Lines: 0", "Fax Data: clean (0 = 0x0)",
          "Consecutive Bad Fax Lines: 0"})
        EXPECT_NE(info.find(field), std::string::npos) << field;
    // tiffdump shows the orientation and the tags' order of the directory.
    const std::string dump = runTool({"tiffdump", tiff});
    EXPECT_NE(dump.find("Orientation (274) SHORT (3) 1<1>"), std::string::npos);
    EXPECT_NE(dump.find("SamplesPerPixel (277) SHORT (3) 1<1>"), std::string::npos);
    ImageFileInfo fi{};
    DibHandle pages[8] = {};
    const int n = ZTUOpenImageFile(vplat::systemPath(tiff).c_str(), &fi, pages, 8);
    EXPECT_EQ(fi.pageCount, 3);
    for (int i = 0; i < n; ++i) GlobalFree(pages[i]);
}

TEST_F(FaxTiffTest, OnePageHasNoSubfileTypeAndNormalResolutionIsHalfTheRows) {
    setting("format", "tiffresolution", "0");
    setting("format", "fillorder", "0");
    const std::string tiff = writeTiff(printJob(1, [](HDC, int) {}));
    const std::string info = runTool({"tiffinfo", tiff});
    EXPECT_EQ(info.find("Subfile Type"), std::string::npos);
    EXPECT_NE(info.find("Image Length: 1100"), std::string::npos);
    EXPECT_NE(info.find("Resolution: 204, 98 pixels/inch"), std::string::npos);
    EXPECT_NE(info.find("FillOrder: msb-to-lsb"), std::string::npos);
    EXPECT_NE(info.find("Page Number: 0-1"), std::string::npos);
}

class FaxModes : public FaxTiffTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FaxModes, WhitePageIsAllZeroAndABlackBoxIsWhereDrawn) {
    setting("format", "tiffshpare", GetParam());
    // An A4 page of 2480 x 3508 onto 1728 x 2200: a box at a quarter of
    // the page's width and height, half of each in size.
    const std::string tiff = writeTiff(printJob(2, [](HDC dc, int p) {
        if (p == 1)
            blackBox(dc, 620, 877, 1860, 2631);
    }));
    const auto white = pagePixels(tiff, 0);
    ASSERT_EQ(white.size(), 2200u);
    EXPECT_EQ(ink(white, 0, 0, 1728, 2200), 0);
    const auto box = pagePixels(tiff, 1);
    ASSERT_EQ(box.size(), 2200u);
    // 620 x 1728 / 2480 = 432, 1860 -> 1296; 877 x 2200 / 3508 = 550, 2631 -> 1650.
    EXPECT_EQ(ink(box, 433, 551, 1295, 1649), (1295 - 433) * (1649 - 551));
    EXPECT_EQ(ink(box, 0, 0, 1728, 549), 0);
    EXPECT_EQ(ink(box, 0, 1651, 1728, 2200), 0);
    EXPECT_EQ(ink(box, 0, 0, 431, 2200), 0);
    EXPECT_EQ(ink(box, 1297, 0, 1728, 2200), 0);
}

INSTANTIATE_TEST_SUITE_P(DitheredAndMonochrome, FaxModes, ::testing::Values("1", "0"),
                         [](const auto& info) {
                             return std::string(info.param[0] == '1' ? "Dithered" : "Monochrome");
                         });

TEST_P(FaxModes, NoPageKeepsTheInkOfThePageBefore) {
    setting("format", "tiffshpare", GetParam());
    // Boxes in different rows and columns on the first two pages; the
    // third page is blank.
    const std::string tiff = writeTiff(printJob(3, [](HDC dc, int p) {
        if (p == 0)
            blackBox(dc, 100, 200, 800, 900);
        if (p == 1)
            blackBox(dc, 1500, 2000, 2300, 3000);
    }));
    const auto first = pagePixels(tiff, 0);
    ASSERT_EQ(first.size(), 2200u);
    EXPECT_GT(ink(first, 80, 135, 550, 555), (550 - 80) * (555 - 135) * 99 / 100);
    const auto second = pagePixels(tiff, 1);
    ASSERT_EQ(second.size(), 2200u);
    // 1500 x 1728 / 2480 = 1045, 2300 -> 1602; 2000 x 2200 / 3508 = 1254, 3000 -> 1881.
    EXPECT_EQ(ink(second, 0, 0, 1728, 1252), 0);
    EXPECT_EQ(ink(second, 0, 0, 1043, 2200), 0);
    EXPECT_GT(ink(second, 1046, 1255, 1601, 1880), 0);
    EXPECT_EQ(ink(pagePixels(tiff, 2), 0, 0, 1728, 2200), 0);
}

TEST_P(FaxModes, LandscapePageIsTurnedClockwise) {
    setting("format", "tiffshpare", GetParam());
    // A landscape page (3508 x 2480) with a box in its top left corner.
    const std::string tiff =
        writeTiff(printJob(1, [](HDC dc, int) { blackBox(dc, 0, 0, 877, 620); }, {true}));
    const auto px = pagePixels(tiff, 0);
    ASSERT_EQ(px.size(), 2200u);
    // Its top edge lies along the fax page's right edge: the corner box is
    // now at the top right, 432 wide and 550 high.
    EXPECT_GT(ink(px, 1728 - 420, 10, 1728, 540), (420 - 2) * 520);
    EXPECT_EQ(ink(px, 0, 0, 1728 - 440, 2200), 0);
    EXPECT_EQ(ink(px, 0, 560, 1728, 2200), 0);
}

TEST_F(FaxTiffTest, GreyAreaDithersToItsDarkness) {
    const std::string tiff = writeTiff(printJob(1, [](HDC dc, int) {
        const struct {
            int x;
            BYTE grey;
        } areas[] = {{100, 64}, {700, 128}, {1300, 192}};
        for (const auto& a : areas) {
            HBRUSH b = CreateSolidBrush(RGB(a.grey, a.grey, a.grey));
            const RECT r{a.x, 500, a.x + 500, 1500};
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
    }));
    const auto px = pagePixels(tiff, 0);
    ASSERT_EQ(px.size(), 2200u);
    const int xs[] = {100, 700, 1300};
    const double darkness[] = {1 - 64 / 255.0, 1 - 128 / 255.0, 1 - 192 / 255.0};
    for (int i = 0; i < 3; ++i) {
        const int x0 = xs[i] * 1728 / 2480 + 10, x1 = (xs[i] + 500) * 1728 / 2480 - 10;
        const int y0 = 500 * 2200 / 3508 + 10, y1 = 1500 * 2200 / 3508 - 10;
        const double share = double(ink(px, x0, y0, x1, y1)) / ((x1 - x0) * (y1 - y0));
        EXPECT_NEAR(share, darkness[i], 0.02) << "area " << i;
    }
}

TEST_F(FaxTiffTest, DitherMatchesHandWorkedRows) {
    // Two rows of four greys, storage order: errors spread right and down.
    std::vector<uint8_t> grey = {100, 100, 200, 30, 0, 0, 0, 0};
    DitherFloydSteinberg(grey, 4, 2);
    // 100 -> 0, e 100: right 100+43=143, below 0+31=31, below right 0+6=6.
    // 143 -> 255, e -112: right 200-49=151, below 6-35 -> 0, below right 0-7 -> 0, below left
    // 31-21=10. 151 -> 255, e -104: right 30-45 -> 0, below 0, below right 0-6 -> 0, below left
    // 0-19 -> 0. 0 (last column) -> 0. The last row only thresholds.
    EXPECT_EQ(grey, (std::vector<uint8_t>{0, 255, 255, 0, 0, 0, 0, 0}));
    std::vector<uint8_t> info, bits;
    PackMonochromeDib(grey, 4, 2, &info, &bits);
    EXPECT_EQ(bits, (std::vector<uint8_t>{0x60, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(info[44], 255);
    EXPECT_EQ(info[40], 0);
}

// The row-at-a-time dither of a page's pixel words gives the bits of the
// whole-plane stages, on pages of paper, ink, greys and noise.
TEST_F(FaxTiffTest, StreamedDitherMatchesWholePlaneStages) {
    const struct { int width, height; } sizes[] = {{1728, 40}, {13, 7}, {8, 3}, {5, 1}, {33, 2}};
    for (const auto& size : sizes) {
        const int w = size.width, h = size.height;
        uint32_t seed = uint32_t(w * 7919 + h);
        auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
        // Words as the drawing layer keeps them (top row first), and the same
        // pixels as a bottom-up 24-bit DIB.
        std::vector<uint32_t> words(size_t(w) * size_t(h));
        for (size_t i = 0; i < words.size(); ++i) {
            const uint32_t kind = (i / 11) % 4;
            words[i] = kind == 0   ? 0xFFFFFFu
                       : kind == 1 ? 0
                       : kind == 2 ? 0x808080u
                                   : next() & 0xFFFFFF;
            words[i] |= (next() & 1) << 24;  // the unused byte is not read
        }
        const size_t stride24 = ((size_t(w) * 24 + 31) / 32) * 4;
        std::vector<uint8_t> rows24(stride24 * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = words[size_t(y) * size_t(w) + size_t(x)];
                uint8_t* o = rows24.data() + size_t(h - 1 - y) * stride24 + size_t(x) * 3;
                o[0] = uint8_t(p), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p >> 16);
            }
        std::vector<uint8_t> grey, info, expected;
        GreyPlane(rows24.data(), w, h, true, &grey);
        DitherFloydSteinberg(grey, w, h);
        PackMonochromeDib(grey, w, h, &info, &expected);
        const size_t rowBytes = ((size_t(w) + 31) / 32) * 4;
        JpegFile::FlipRows(expected.data(), rowBytes, size_t(h));
        std::vector<uint8_t> strip;
        int asked = 0;
        DitherToFaxStrip(
            w, h,
            [&](int storedRow, uint8_t* out) {
                EXPECT_EQ(storedRow, asked++);
                GreyRowOfInverted(words.data() + size_t(h - 1 - storedRow) * size_t(w), w, out);
            },
            &strip);
        EXPECT_EQ(asked, h);
        EXPECT_EQ(strip, expected) << w << " x " << h;
    }
}

// The Part's own steps for a dithered page on an ordinary bitmap: drawn on
// white, read back whole at 24 bits, inverted, turned when landscape,
// dithered, rows from the top.
std::vector<uint8_t> wholePageStrip(const EnhMetaFile& emf) {
    int w = 0, h = 0;
    GetEmfPixelSize(&emf, &w, &h);
    const bool landscape = h < w;
    const int bw = landscape ? 2200 : kFaxWidth, bh = landscape ? kFaxWidth : 2200;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(bw, bh, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, bw, bh};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    PlayEnhMetaFile(dc, &emf, &all);
    SelectObject(dc, old);
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, bw, bh, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> rows(DibImageSize(bw, bh, 24));
    EXPECT_EQ(GetDIBits(dc, bm, 0, UINT(bh), rows.data(), &bmi, DIB_RGB_COLORS), bh);
    DeleteDC(dc);
    DeleteObject(bm);
    for (uint8_t& b : rows) b = uint8_t(~b);
    if (landscape) {
        EXPECT_EQ(RotatePage90(bw, bh, rows, 24), 0);
    }
    const BITMAPINFOHEADER in{40, kFaxWidth, 2200, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> info, out;
    EXPECT_TRUE(RGB21HiQuality(in, rows.data(), &info, &out));
    JpegFile::FlipRows(out.data(), kFaxRowBytes, 2200);
    return out;
}

// The decoded strip of one page of a fax TIFF, bit 1 ink, rows from the top.
std::vector<uint8_t> tiffPageStrip(const std::string& tiff, int page) {
    std::vector<uint8_t> bits;
    TIFF* t = TIFFOpen(tiff.c_str(), "r");
    if (!t)
        return bits;
    if (TIFFSetDirectory(t, uint16_t(page))) {
        bits.resize(size_t(TIFFStripSize(t)));
        if (TIFFReadEncodedStrip(t, 0, bits.data(), tmsize_t(bits.size())) < 0)
            bits.clear();
    }
    TIFFClose(t);
    return bits;
}

// Pages drawn in place, whitened row by row and dithered beside the
// drawing of the next page have the bits of the whole-page steps: text
// plain and turned, wide pens to the page's edges, shapes, greys, pictures,
// a landscape page between portrait ones and a blank page.
TEST_F(FaxTiffTest, EveryPageHasTheBitsOfTheWholePageSteps) {
    auto text = [](HDC dc, int x, int y, int height, int escapement, const char* s) {
        HFONT font = CreateFontA(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0,
                                 GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, x, y, s, int(std::strlen(s)));
        SelectObject(dc, old);
        DeleteObject(font);
    };
    auto picture = [](HDC dc, int x, int y, int size) {
        BITMAPINFO bmi{};
        bmi.bmiHeader = BITMAPINFOHEADER{40, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        BYTE rows[48];
        for (int i = 0; i < 48; ++i) rows[i] = BYTE(i * 37 % 256);
        StretchDIBits(dc, x, y, size, size, 0, 0, 4, 4, rows, &bmi, DIB_RGB_COLORS, SRCCOPY);
    };
    auto widePen = [](HDC dc, int width, int x0, int y0, int x1, int y1) {
        HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    const std::string spool =
        printJob(7,
                 [&](HDC dc, int p) {
                     if (p == 0 || p == 4) {
                         text(dc, 150, 100 + 40 * p, -90, 0, "传真 Fax page");
                         widePen(dc, 60, 0, 0, 2480, 3508);
                         widePen(dc, 30, 0, 3500, 2480, 3500);
                     } else if (p == 1 || p == 5) {
                         for (int i = 0; i < 5; ++i) {
                             HBRUSH b = CreateSolidBrush(RGB(50 * i, 200 - 30 * i, 90));
                             const RECT r{100 + 450 * i, 400, 500 + 450 * i, 2600};
                             FillRect(dc, &r, b);
                             DeleteObject(b);
                         }
                         picture(dc, 300, 2700, 700);
                         text(dc, 1200, 3000, -150, 900, "turned");
                     } else if (p != 6) {
                         SelectObject(dc, GetStockObject(GRAY_BRUSH));
                         Ellipse(dc, 200, 200, 2300, 1800);
                         Rectangle(dc, 2000, 2000, 2480, 3508);
                         text(dc, 100, 2200, -300, 0, "Ag");
                     }
                 },
                 {false, false, true});
    const std::string tiff = writeTiff(spool);
    SpoolPageTable table;
    ASSERT_TRUE(getPagePos(spool.c_str(), &table));
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(
            ExtractSpoolPage(spool.c_str(), path("page.emf").c_str(), uint32_t(p + 1), &table));
        const auto emf = EnhMetaFile::open(path("page.emf").c_str());
        ASSERT_TRUE(emf);
        const std::vector<uint8_t> expected = wholePageStrip(*emf);
        EXPECT_EQ(tiffPageStrip(tiff, p), expected);
        EXPECT_EQ(std::any_of(expected.begin(), expected.end(), [](uint8_t b) { return b; }),
                  p != 6);
    }
}

TEST_F(FaxTiffTest, RotationMovesTopLeftToTopRight) {
    // A 2 x 1 bottom-up 24-bit picture: red then blue.
    std::vector<uint8_t> rows = {0, 0, 255, 255, 0, 0, 0, 0};
    ASSERT_EQ(RotatePage90(2, 1, rows, 24), 0);
    // One pixel wide, two rows high, each row padded to 4 bytes; the top
    // row (stored last) is red.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[4 + 2], 255);
    EXPECT_EQ(rows[0], 255);
    std::vector<uint8_t> one(4);
    EXPECT_EQ(RotatePage90(8, 1, one, 1), -1);
    std::vector<uint8_t> flip = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(JpegFile::FlipRows(flip.data(), 2, 3));
    EXPECT_EQ(flip, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_FALSE(JpegFile::FlipRows(nullptr, 2, 3));
}

TEST_F(FaxTiffTest, PageThatCannotBeOpenedIsABlankPage) {
    // A spool file whose second page is no metafile.
    std::string bytes = testsupport::readBytes(
        vplat::osPath(printJob(1, [](HDC dc, int) { blackBox(dc, 0, 0, 100, 100); })));
    bytes += std::string("\x0c\0\0\0\x08\0\0\0garbage!", 16);
    m_temp.write("odd.spl", bytes);
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(path("odd.spl").c_str(), &table), 2u);
    ASSERT_TRUE(WriteFaxTiff(path("odd.spl").c_str(), path("odd.tif").c_str(), &table));
    const std::string info = runTool({"tiffinfo", m_temp.file("odd.tif")});
    EXPECT_NE(info.find("Page Number: 1-2"), std::string::npos);
    EXPECT_EQ(ink(pagePixels(m_temp.file("odd.tif"), 1), 0, 0, 1728, 2200), 0);
}

TEST_F(FaxTiffTest, EachFailedFileStepLeavesTheOlderTiffWhole) {
    // Small pages keep the loop short; the steps are the same.
    setting("format", "tiffshpare", "0");
    setting("format", "tiffresolution", "0");
    const std::string spool =
        printJob(3, [](HDC dc, int p) { blackBox(dc, 100 * p, 100, 500, 500); });
    m_temp.write("fax.tif", "older");
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        SpoolPageTable table;
        ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 3u);
        vplat::failFileStepForTesting(step);
        const bool ok = WriteFaxTiff(spool.c_str(), path("fax.tif").c_str(), &table);
        const bool fired = vplat::fileStepsForTesting() >= step;
        vplat::failFileStepForTesting(0);
        // Nothing but the target (and the spool file) is left in the folder.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_temp.path()))
            if (e.path().extension() == ".tif" || e.path().extension() == ".tmp")
                names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"fax.tif"});
        if (!fired) {
            ASSERT_TRUE(ok);
            EXPECT_NE(runTool({"tiffinfo", m_temp.file("fax.tif")}).find("Page Number: 2-3"),
                      std::string::npos);
            break;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(m_temp.read("fax.tif"), "older");
    }
}

}  // namespace
}  // namespace converttest
