// Every savable format keeps a 1-bit and a 24-bit page of odd width.
#include <gtest/gtest.h>

#include "imaging/dunmere/Dunmere.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

using namespace filetest;

namespace {

// One save setting and what a page may look like after it; each parameterized test reads its row
// through GetParam.
struct Format {
    const char* name;
    uint16_t code;
    // Goes into the save record unchanged. For TIFF the non-zero values are libtiff's compression
    // numbers, such as 5 for LZW.
    uint32_t encodeOption;
    // 0 demands an exact match. GIF needs room because it holds at most 256 colours in a palette,
    // and JPEG because it is lossy.
    int colourTolerance;  // largest channel error of a 24-bit page
    bool greyOnly;        // the format holds grey samples only
    // 8 where the page doesn't come back as 1-bit, as with JPEG and TGA.
    int monoBits;         // bit count a 1-bit page comes back with
    int monoTolerance;    // largest channel error of a 1-bit page
};

// GoogleTest finds this by argument-dependent lookup and prints, for example, "tif 6/5" in a
// failure message instead of the struct's raw bytes.
void PrintTo(const Format& f, std::ostream* os) {
    *os << f.name << " " << f.code << "/" << f.encodeOption;
}

// Name, code and option together must differ in every row, because caseName builds the test name
// from them.
const Format kFormats[] = {
    {"bmp", 1, 0, 0, false, 1, 0},     {"gif", 2, 0, 48, false, 1, 0},
    {"jpg", 3, 0, 40, false, 8, 128},  {"png", 4, 0, 0, false, 1, 0},
    {"ico", 5, 0, 0, false, 1, 0},     {"tif", 6, 0, 0, false, 1, 0},  // G4 / LZW
    {"tif", 6, 1, 0, false, 1, 0},                                     // none
    {"tif", 6, 2, 0, false, 1, 0},                                     // CCITT RLE
    {"tif", 6, 3, 0, false, 1, 0},                                     // G3
    {"tif", 6, 4, 0, false, 1, 0},                                     // G4
    {"tif", 6, 5, 0, false, 1, 0},                                     // LZW
    {"tif", 6, 7, 40, false, 1, 0},     // JPEG (1-bit pages fall back to LZW)
    {"tif", 6, 8, 0, false, 1, 0},      // Deflate
    {"tif", 6, 32773, 0, false, 1, 0},  // PackBits
    {"tga", 7, 0, 0, false, 8, 0},     {"pcx", 8, 0, 0, false, 1, 0},
    {"j2k", 11, 0, 0, false, 1, 0},    {"pgx", 14, 0, 0, true, 1, 0},
    {"pnm", 15, 0, 0, false, 1, 0},    {"ras", 16, 0, 0, false, 1, 0},
    {"tif", 17, 0, 40, false, 8, 128},  // JPEG-in-TIFF
};

// GoogleTest needs unique names made of letters, digits and underscores. "tif" repeats, so the
// code and option are added: "tif_6_5".
std::string caseName(const ::testing::TestParamInfo<Format>& info) {
    return std::string(info.param.name) + "_" + std::to_string(info.param.code) + "_" +
           std::to_string(info.param.encodeOption);
}

// Owns the handles that roundTrip opens. The page a test makes stays the test's own to free.
class RoundTripTest : public ::testing::TestWithParam<Format> {
  protected:
    // Runs even when an ASSERT ends the test early, so opened pages are still freed.
    void TearDown() override { freeAll(handles_); }

    // Saves a page, opens it again and returns the record the open filled.
    ImageFileInfo roundTrip(DibHandle page, const std::string& path) {
        const Format& f = GetParam();
        ImageFileInfo info{0, f.code, f.encodeOption, 90, 1};
        EXPECT_EQ(ZTUSaveImageToFile(page, path.c_str(), &info), 1) << ZTUGetLastErrorInfo();
        // Starts zeroed, so what a test later finds in the record was put there by the open.
        ImageFileInfo opened{};
        // The 4 is the room in handles_, and the result is the number of pages opened. A single
        // saved page must give exactly 1.
        EXPECT_EQ(ZTUOpenImageFile(path.c_str(), &opened, handles_.data(), 4), 1)
            << ZTUGetLastErrorInfo();
        return opened;
    }

    TempFolder dir_;
    // The size must not fall below the count passed to the open. Null entries let a test tell
    // whether a page arrived.
    std::vector<DibHandle> handles_ = std::vector<DibHandle>(4, nullptr);
};

}  // namespace

TEST_P(RoundTripTest, MonoPageComesBackPixelForPixel) {
    const Format& f = GetParam();
    // A width of 37 ends a 1-bit row inside a byte: 4 full bytes and 5 bits, padded to 8 bytes in
    // the DIB. Mistakes in row length or padding therefore show up.
    DibHandle page = makePage(37, 23, 1, 200);
    const ImageFileInfo opened = roundTrip(page, dir_.file(std::string("mono.") + f.name));
    ASSERT_NE(handles_[0], nullptr);
    EXPECT_EQ(widthOf(handles_[0]), 37);
    EXPECT_EQ(heightOf(handles_[0]), 23);
    EXPECT_EQ(bitsOf(handles_[0]), f.monoBits);
    // Lossy formats carry black and white edges within their tolerance.
    EXPECT_LE(maxDifference(handles_[0], 1), f.monoTolerance);
    // Code 17 is saved as a variant but reported as 3 on opening, the code of the plain JPEG row.
    EXPECT_EQ(opened.format, f.code == 17 ? 3 : f.code);
    // Also fixes the palette order, black at 0 and white at 1. An inverted palette with inverted
    // bits would show the same picture but break code that reads the bits directly. Pages that
    // return as 8-bit are left out.
    if (f.monoBits == 1) {
        zentu::DibLock lock(handles_[0]);
        EXPECT_EQ(lock.palette()[0].rgbGreen, 0);
        EXPECT_EQ(lock.palette()[1].rgbGreen, 255);
    }
    GlobalFree(page);
}

TEST_P(RoundTripTest, ColourPageComesBackWithinTheFormatsTolerance) {
    const Format& f = GetParam();
    DibHandle page = makePage(37, 23, 24, 300);
    roundTrip(page, dir_.file(std::string("colour.") + f.name));
    ASSERT_NE(handles_[0], nullptr);
    EXPECT_EQ(widthOf(handles_[0]), 37);
    EXPECT_EQ(heightOf(handles_[0]), 23);
    EXPECT_LE(maxDifference(handles_[0], 24, f.greyOnly), f.colourTolerance);
    GlobalFree(page);
}

TEST_P(RoundTripTest, ResolutionSurvivesWhereTheFormatHoldsIt) {
    const Format& f = GetParam();
    // Formats without a resolution field open at the kit's default for a
    // colour page.
    const bool holds = f.code == 1 || f.code == 3 || f.code == 4 || f.code == 5 || f.code == 6 ||
                       f.code == 8 || f.code == 17;
    DibHandle page = makePage(37, 23, 24, 200);
    {
        // The two values differ so that swapped axes show, and neither is the default 96. BMP and
        // PNG store whole pixels per metre: 204 dpi becomes 8031, which is 203.99 dpi on the way
        // back and has to round to 204.
        ImageInfo set{0, 204, 98, 0, 0, 0};
        ASSERT_EQ(ZTUSetImgInfo(page, &set), 1);
    }
    roundTrip(page, dir_.file(std::string("dpi.") + f.name));
    ImageInfo got{};
    ASSERT_EQ(ZTUGetImgInfo(handles_[0], &got), 1);
    EXPECT_EQ(got.xDpi, holds ? 204 : 96);
    EXPECT_EQ(got.yDpi, holds ? 98 : 96);
    GlobalFree(page);
}

INSTANTIATE_TEST_SUITE_P(EverySavableFormat, RoundTripTest, ::testing::ValuesIn(kFormats),
                         caseName);

TEST(SaveFormatTest, FormatsThatNameNoSaveAreRefused) {
    TempFolder dir;
    DibHandle page = makePage(5, 5, 24);
    // These are gaps between the codes in kFormats, the code just past its last one, and one far
    // outside.
    for (uint16_t code : {0, 9, 10, 12, 13, 18, 200}) {
        SCOPED_TRACE(code);
        ImageFileInfo info{0, code, 0, 90, 1};
        EXPECT_EQ(ZTUSaveImageToFile(page, dir.file("x").c_str(), &info), 0);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), "Unknown or wrong format");
        EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    }
    // A valid BMP record, so the null handle is the only reason for the refusal.
    ImageFileInfo info{0, 1, 0, 90, 1};
    EXPECT_EQ(ZTUSaveImageToFile(nullptr, dir.file("x").c_str(), &info), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    EXPECT_EQ(ZTUSaveImageToFile(page, dir.file("x").c_str(), nullptr), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image info is null");
    // A handle whose colours-used disagrees with its bit count is refused by the kit.
    DibHandle bad = makePage(5, 5, 1);
    {
        // A 1-bit page has two palette entries, so 3 contradicts the bit count. The block ends the
        // lock before the save uses the handle.
        zentu::DibLock lock(bad);
        lock.header()->biClrUsed = 3;
    }
    EXPECT_EQ(ZTUSaveImageToFile(bad, dir.file("x").c_str(), &info), 0);
    EXPECT_STRNE(ZTUGetLastErrorInfo(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    // Colours-used 0 is the implied palette, as the DIB format has it.
    {
        zentu::DibLock lock(bad);
        lock.header()->biClrUsed = 0;
    }
    // This save creates the file, so the checks that it doesn't exist have to come before it.
    EXPECT_EQ(ZTUSaveImageToFile(bad, dir.file("x").c_str(), &info), 1);
    DibHandle turned = ZTUImgRotate(bad, 90.0f, 1);
    EXPECT_NE(turned, nullptr);
    GlobalFree(turned);
    GlobalFree(bad);
    GlobalFree(page);
}

TEST(SaveFormatTest, SaveWithTheOpensRecordAndSaveAs) {
    TempFolder dir;
    const std::string fax = dir.file("fax.tif");
    // The pages differ in vertical resolution, so a save that gave both pages the first one's
    // value would be noticed.
    FaxPage fine, normal;
    normal.yres = 98;
    writeFaxTiff(fax, {fine, normal});
    std::vector<DibHandle> pages(2, nullptr);
    ImageFileInfo info{};
    ASSERT_EQ(ZTUOpenImageFile(fax.c_str(), &info, pages.data(), 2), 2);
    // The record as the open filled it writes the same kind of file back.
    const std::string again = dir.file("again.tif");
    // The record's page count tells the export how many handles to take from the array.
    ASSERT_EQ(ZTUSaveMultiImageToFile(pages.data(), again.c_str(), &info), 1);
    std::vector<DibHandle> reopened(2, nullptr);
    ImageFileInfo info2{};
    ASSERT_EQ(ZTUOpenImageFile(again.c_str(), &info2, reopened.data(), 2), 2);
    EXPECT_EQ(info2.encodeOption, uint32_t(COMPRESSION_CCITTFAX3));
    EXPECT_EQ(info2.pageCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(showsFaxPage(reopened[i], i));
        ImageInfo ii{};
        ZTUGetImgInfo(reopened[i], &ii);
        EXPECT_EQ(ii.yDpi, i == 0 ? 196 : 98);  // each page keeps its own
    }
    // Save As: the same page in another format, chosen by the record.
    ImageFileInfo asPng = info;
    asPng.format = 4;
    const std::string png = dir.file("page.png");
    ASSERT_EQ(ZTUSaveImageToFile(pages[1], png.c_str(), &asPng), 1);
    std::vector<DibHandle> one(1, nullptr);
    ImageFileInfo info3{};
    ASSERT_EQ(ZTUOpenImageFile(png.c_str(), &info3, one.data(), 1), 1);
    EXPECT_EQ(info3.format, 4);
    EXPECT_TRUE(showsFaxPage(one[0], 1));
    // One page as a one-page TIFF through the multi-page export.
    ImageFileInfo single = info;
    // The count decides, not the array: both handles are still there, but only the first is
    // written.
    single.pageCount = 1;
    ASSERT_EQ(ZTUSaveMultiImageToFile(pages.data(), again.c_str(), &single), 1);
    ASSERT_EQ(ZTUOpenImageFile(again.c_str(), &info2, one.data(), 1), 1);
    EXPECT_EQ(info2.pageCount, 1);
    freeAll(pages);
    freeAll(reopened);
    freeAll(one);
}

TEST(SaveFormatTest, MultiPageTexts) {
    TempFolder dir;
    DibHandle page = makePage(9, 9, 1);
    // The null second entry matters only while the page count is 2. With a count of 1 the same
    // list saves.
    DibHandle list[2] = {page, nullptr};
    ImageFileInfo info{0, 6, 4, 90, 2};
    EXPECT_EQ(ZTUSaveMultiImageToFile(nullptr, dir.file("m.tif").c_str(), &info), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    ImageFileInfo notTiff = info;
    notTiff.format = 4;
    EXPECT_EQ(ZTUSaveMultiImageToFile(list, dir.file("m.tif").c_str(), &notTiff), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "Multipage Encode, Unsupported operation for this format");
    EXPECT_EQ(ZTUSaveMultiImageToFile(list, dir.file("m.tif").c_str(), &info), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "wrong image handle");
    info.pageCount = 1;
    EXPECT_EQ(ZTUSaveMultiImageToFile(list, dir.file("no/such/folder/m.tif").c_str(), &info), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "failed to create file");
    EXPECT_EQ(ZTUSaveMultiImageToFile(list, dir.file("m.tif").c_str(), &info), 1);
    // A successful call clears the text that the failed save before it left behind.
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "");
    GlobalFree(page);
}
