// Opening files: fax TIFFs, page limits, records, texts and handle rules.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/zentu/LastErrorText.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

using namespace filetest;

namespace {

// Says that the handle array is smaller than the page count. It serves both as a warning on a
// successful open and as the error for a maximum of 0 or less.
const char kWarning[] = "分配的图像句柄数组小于图像页数";

// Three pages that differ in coding: one-dimensional Group 3, two-dimensional Group 3 at 98 lines
// per inch, and Group 4 with the other bit order.
std::vector<FaxPage> threePageFax() {
    FaxPage fine;  // G3, fill order 2, min-is-white, 204 x 196
    FaxPage normal = fine;
    normal.yres = 98;
    normal.group3Options = GROUP3OPT_2DENCODING;
    FaxPage g4 = fine;
    g4.compression = COMPRESSION_CCITTFAX4;
    g4.fillOrder = FILLORDER_MSB2LSB;
    return {fine, normal, g4};
}

// Expected values go through the kit's own conversion; ImageInfoTest pins actual numbers, such as
// 300 dpi giving 11811.
int32_t ppm(double dpi) {
    return zentu::pixelsPerMetreFromDpi(dpi);
}

struct Resolution {
    int32_t x, y;
};

Resolution resolutionOf(DibHandle h) {
    zentu::DibLock lock(h);
    return {lock.header()->biXPelsPerMeter, lock.header()->biYPelsPerMeter};
}

class ImageFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { writeFaxTiff(fax_, threePageFax()); }
    // Frees whatever the array still holds, so a test that plants a made-up handle must clear it
    // before it ends.
    void TearDown() override { freeAll(handles_); }

    TempFolder dir_;
    // Uses dir_, so it has to be declared after it: members are initialised in order of
    // declaration.
    std::string fax_ = dir_.file("fax.tif");
    std::vector<DibHandle> handles_ = std::vector<DibHandle>(100, nullptr);
};

}  // namespace

// Asking for one page of a longer file is a normal request: no warning is set, and the older text
// stays.
TEST_F(ImageFilesTest, FaxWithOneHandleStoresFirstPageAndKeepsTheText) {
    zentu::setLastError("older text");
    ImageFileInfo info{};
    info.reserved = 0x1234;
    ASSERT_EQ(ZTUOpenImageFile(fax_.c_str(), &info, handles_.data(), 1), 1);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "older text");
    // The open fills the record but leaves this field as the caller set it.
    EXPECT_EQ(info.reserved, 0x1234);
    EXPECT_EQ(info.format, 6);
    EXPECT_EQ(info.pageCount, 3);
    // Taken from the first page; the third is Group 4.
    EXPECT_EQ(info.encodeOption, uint32_t(COMPRESSION_CCITTFAX3));
    EXPECT_EQ(handles_[1], nullptr);
    EXPECT_TRUE(showsFaxPage(handles_[0], 0));
}

// Room for more than one page but not for all gives the pages that fit plus a warning. The return
// value counts stored handles, while pageCount still reports the whole file.
TEST_F(ImageFilesTest, FaxWithTwoHandlesWarnsAndSucceeds) {
    ImageFileInfo info{};
    ASSERT_EQ(ZTUOpenImageFile(fax_.c_str(), &info, handles_.data(), 2), 2);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), kWarning);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_TRUE(showsFaxPage(handles_[1], 1));
    EXPECT_EQ(handles_[2], nullptr);
}

TEST_F(ImageFilesTest, FaxWithRoomForAllPagesKeepsEachPagesResolution) {
    // Opening doesn't clear the text on success, so it is emptied here to show that nothing sets
    // one.
    zentu::clearLastError();
    ImageFileInfo info{};
    ASSERT_EQ(ZTUOpenImageFile(fax_.c_str(), &info, handles_.data(), 100), 3);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "");
    // Page 2 alone is 98, so a reader that applied the first page's resolution to the others would
    // fail here.
    const int yDpi[3] = {196, 98, 196};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(showsFaxPage(handles_[i], i));
        EXPECT_EQ(resolutionOf(handles_[i]).x, ppm(204));
        EXPECT_EQ(resolutionOf(handles_[i]).y, ppm(yDpi[i]));
        ImageInfo ii{};
        ASSERT_EQ(ZTUGetImgInfo(handles_[i], &ii), 1);
        EXPECT_EQ(ii.xDpi, 204);
        EXPECT_EQ(ii.yDpi, yDpi[i]);
        EXPECT_EQ(ii.width, 1728);
        EXPECT_EQ(ii.bitsPerPixel, 1);
        // Normalised: entry 0 black, entry 1 white, colours-used 2.
        zentu::DibLock lock(handles_[i]);
        EXPECT_EQ(lock.header()->biClrUsed, 2u);
        EXPECT_EQ(lock.palette()[0].rgbBlue, 0);
        EXPECT_EQ(lock.palette()[0].rgbRed, 0);
        EXPECT_EQ(lock.palette()[1].rgbGreen, 255);
        EXPECT_TRUE(lock.wellFormed());
    }
}

TEST_F(ImageFilesTest, SinglePageFileWithManyHandlesReturnsOne) {
    // Replaces the three-page file that SetUp wrote.
    writeFaxTiff(fax_, {FaxPage{}});
    ImageFileInfo info{};
    EXPECT_EQ(ZTUOpenImageFile(fax_.c_str(), &info, handles_.data(), 100), 1);
    EXPECT_EQ(info.pageCount, 1);
    EXPECT_EQ(handles_[1], nullptr);
}

TEST_F(ImageFilesTest, RecordMayBeMissing) {
    EXPECT_EQ(ZTUOpenImageFile(fax_.c_str(), nullptr, handles_.data(), 3), 3);
}

TEST_F(ImageFilesTest, NonsenseArgumentsAreRefusedWithoutTouchingTheArray) {
    EXPECT_EQ(ZTUOpenImageFile(fax_.c_str(), nullptr, nullptr, 3), -1);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    for (int max : {0, -5}) {
        // An address that is never followed, only compared, to prove that the slot isn't written.
        DibHandle one = reinterpret_cast<DibHandle>(0x1);
        EXPECT_EQ(ZTUOpenImageFile(fax_.c_str(), nullptr, &one, max), -1);
        EXPECT_STREQ(ZTUGetLastErrorInfo(), kWarning);
        EXPECT_EQ(one, reinterpret_cast<DibHandle>(0x1));
    }
    EXPECT_EQ(ZTUOpenImageFile(nullptr, nullptr, handles_.data(), 3), -1);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "failed to open file");
}

TEST_F(ImageFilesTest, FailedLaterPageLeavesNoHandleBehind) {
    // Pages 1 and 2 decode well and page 3 fails, so the open has to release two finished pages
    // and report only the failure.
    std::vector<FaxPage> pages = threePageFax();
    pages[2].compression = COMPRESSION_NONE;
    writeFaxTiff(fax_, pages);
    // Page 3's strip now starts past the end of the file.
    patchIfdValue(fax_, 2, TIFFTAG_STRIPOFFSETS, uint32_t(readBytes(fax_).size() + 4096));
    // Counted after the file is prepared, so only the open's own blocks can change it.
    const size_t before = vplat::globalBlockCountForTesting();
    handles_[2] = reinterpret_cast<DibHandle>(0x2);  // not to be touched: never stored
    EXPECT_EQ(ZTUOpenImageFile(fax_.c_str(), nullptr, handles_.data(), 100), -1);
    EXPECT_STRNE(ZTUGetLastErrorInfo(), "");
    EXPECT_STRNE(ZTUGetLastErrorInfo(), kWarning);
    EXPECT_EQ(handles_[0], nullptr);
    EXPECT_EQ(handles_[1], nullptr);
    EXPECT_EQ(handles_[2], reinterpret_cast<DibHandle>(0x2));
    // Clears the made-up handle, or TearDown would pass it to GlobalFree.
    handles_[2] = nullptr;
    EXPECT_EQ(vplat::globalBlockCountForTesting(), before);
    // With room for two pages the broken page is never read.
    EXPECT_EQ(ZTUOpenImageFile(fax_.c_str(), nullptr, handles_.data(), 2), 2);
}

TEST_F(ImageFilesTest, UnopenableAndUnknownFilesFailWithTheTexts) {
    // zero.dat and noext begin like an icon file but lack the .ico name, and are expected to be
    // unknown. fake.bmp has a real signature over nonsense, so it fails later, with a text left
    // open.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;  // nullptr: the kit's own text, not empty
    } cases[] = {
        {"short.bmp", {'B'}, "Unknown or wrong format"},
        {"empty.bmp", {}, "Unknown or wrong format"},
        {"zero.dat", {0, 0, 1, 0}, "Unknown or wrong format"},
        {"noext", {0, 0, 1, 0}, "Unknown or wrong format"},
        {"text.txt", {'h', 'e', 'l', 'l', 'o'}, "Unknown or wrong format"},
        {"fake.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, nullptr},
        {"meta.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, "WMF: metafiles are not supported"},
        {"meta2.wmf", {0x01, 0x00, 0x09, 0x00}, "WMF: metafiles are not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir_.file(c.name), c.bytes);
        EXPECT_EQ(ZTUOpenImageFile(dir_.file(c.name).c_str(), nullptr, handles_.data(), 1), -1);
        if (c.text)
            EXPECT_STREQ(ZTUGetLastErrorInfo(), c.text);
        else
            EXPECT_STRNE(ZTUGetLastErrorInfo(), "");
        EXPECT_EQ(handles_[0], nullptr);
    }
    // This file is never written, so the failure comes from opening it and not from its contents.
    EXPECT_EQ(ZTUOpenImageFile(dir_.file("missing.tif").c_str(), nullptr, handles_.data(), 1), -1);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "failed to open file");
}

TEST_F(ImageFilesTest, WhiteFirstPaletteIsNormalised) {
    // A BMP whose palette puts white first: the same picture comes back with
    // entry 0 black and the bits inverted.
    DibHandle page = makePage(37, 5, 1);
    {
        // The inner block ends the lock before the page is saved.
        zentu::DibLock lock(page);
        lock.palette()[0] = RGBQUAD{255, 255, 255, 0};
        lock.palette()[1] = RGBQUAD{0, 0, 0, 0};
        // Palette and bits are swapped together, so the visible picture stays as makePage drew it.
        // The loop runs over the whole image size, row padding included.
        for (size_t i = 0; i < lock.header()->biSizeImage; ++i)
            lock.bits()[i] = uint8_t(~lock.bits()[i]);
    }
    ImageFileInfo info{0, 1, 0, 90, 1};
    const std::string path = dir_.file("white.bmp");
    ASSERT_EQ(ZTUSaveImageToFile(page, path.c_str(), &info), 1);
    ASSERT_EQ(ZTUOpenImageFile(path.c_str(), nullptr, handles_.data(), 1), 1);
    zentu::DibLock lock(handles_[0]);
    EXPECT_EQ(lock.palette()[0].rgbBlue, 0);
    // The page was built with 0 in this byte, so 255 shows that the palette was rewritten on
    // opening.
    EXPECT_EQ(lock.palette()[0].rgbReserved, 255);
    EXPECT_EQ(lock.palette()[1].rgbRed, 255);
    // The colours still match the known picture, which proves that the bits were turned along with
    // the palette.
    EXPECT_EQ(maxDifference(handles_[0], 1), 0);
    GlobalFree(page);
}

// Icons are recognised with the help of the file name, so PAGE.ICO must count as .ico. The zero
// difference also shows that a 24-bit icon keeps its colours exactly.
TEST_F(ImageFilesTest, IconExtensionIsComparedInLowerCase) {
    DibHandle page = makePage(16, 16, 24);
    ImageFileInfo info{0, 5, 0, 90, 1};
    const std::string path = dir_.file("PAGE.ICO");
    ASSERT_EQ(ZTUSaveImageToFile(page, path.c_str(), &info), 1);
    ImageFileInfo opened{};
    ASSERT_EQ(ZTUOpenImageFile(path.c_str(), &opened, handles_.data(), 1), 1);
    EXPECT_EQ(opened.format, 5);
    EXPECT_EQ(maxDifference(handles_[0], 24), 0);
    GlobalFree(page);
}

TEST(ImageInfoTest, ResolutionRulesAndTexts) {
    DibHandle page = makePage(33, 7, 24, 200);
    ImageInfo info{};
    info.reserved = 77;
    ASSERT_EQ(ZTUGetImgInfo(page, &info), 1);
    EXPECT_EQ(info.reserved, 77);
    EXPECT_EQ(info.xDpi, 200);
    EXPECT_EQ(info.width, 33);
    EXPECT_EQ(info.height, 7);
    EXPECT_EQ(info.bitsPerPixel, 24);
    {
        zentu::DibLock lock(page);
        // 200 dots per inch divided by 0.0254 metres is 7874.02, stored as 7874.
        EXPECT_EQ(lock.header()->biXPelsPerMeter, 7874);
    }
    // Only the two resolutions are taken over. Size 1 x 1 and 8 bits differ from the page on
    // purpose, to show that they are ignored.
    ImageInfo set{0, 300, 98, 1, 1, 8};
    ASSERT_EQ(ZTUSetImgInfo(page, &set), 1);
    {
        zentu::DibLock lock(page);
        // 300 / 0.0254 is 11811.02 and 98 / 0.0254 is 3858.27.
        EXPECT_EQ(lock.header()->biXPelsPerMeter, 11811);
        EXPECT_EQ(lock.header()->biYPelsPerMeter, 3858);
        EXPECT_EQ(lock.header()->biWidth, 33);  // the rest is ignored
        EXPECT_EQ(lock.header()->biBitCount, 24);
    }
    // A lock count of zero shows that both calls undid each lock they took.
    EXPECT_EQ(GlobalFlags(page) & GMEM_LOCKCOUNT, 0u);
    // These two functions report failure as 0, where opening a file reports -1.
    EXPECT_EQ(ZTUGetImgInfo(nullptr, &info), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    EXPECT_EQ(ZTUGetImgInfo(page, nullptr), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image info is null");
    EXPECT_EQ(ZTUSetImgInfo(nullptr, &set), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image handle is null");
    EXPECT_EQ(ZTUSetImgInfo(page, nullptr), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "image info is null");
    // A successful call clears the older text here, unlike ZTUOpenImageFile, which keeps it.
    ASSERT_EQ(ZTUGetImgInfo(page, &info), 1);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "");
    GlobalFree(page);
}
