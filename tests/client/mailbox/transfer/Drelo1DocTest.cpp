// The fax image document: opening, Save, Save As and the close question.
#include <tiffio.h>

#include "client/mailbox/transfer/Drelo1Doc.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/Hooks.h"
#include "platform/win32/Files.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Paths.h"
#include "tests/client/mailbox/transfer/TransferFixture.h"

namespace transfertest {
namespace {

// Tests the document on its own, without a frame or server: each test gets its own temporary
// folder and a driver that answers the message boxes on the shared clock.
class DocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        driver = std::make_unique<vplat::TestDriver>(Environment::clock->get());
    }
    // The failing step is a global switch, so it is turned off here too, in case an assertion left
    // a test while it was still set.
    void TearDown() override {
        vplat::failFileStepForTesting(0);
        driver.reset();
    }
    std::string path(const std::string& name) const { return vplat::systemPath(m_dir.file(name)); }
    // Pages of the given kind written as one file in the format.
    std::string makeImage(const std::string& name, int pages, HandleType type, uint16_t format,
                          uint8_t quality = 0) {
        std::vector<DibHandle> handles;
        // Each page is eight pixels wider than the one before, 64, 72 and 80 for three pages, so
        // no two are alike.
        for (int i = 0; i < pages; ++i) handles.push_back(ZTUCreateHandle(64 + 8 * i, 48, type));
        ImageFileInfo info{};
        info.format = format;
        info.encodeOption = format == ImageFormatTiff ? 4 : 0;
        info.jpegQuality = quality;
        info.pageCount = pages;
        // A single page goes through the one-image call, which the formats that hold only one page
        // need; several pages go through the multi-image call.
        const int ok = pages == 1
                           ? ZTUSaveImageToFile(handles[0], path(name).c_str(), &info)
                           : ZTUSaveMultiImageToFile(handles.data(), path(name).c_str(), &info);
        EXPECT_EQ(ok, 1) << ZTUGetLastErrorInfo();
        // The save calls leave the handles with the caller, so they are freed whether or not the
        // save worked.
        for (DibHandle h : handles) ::GlobalFree(h);
        return path(name);
    }
    // The next save dialog chooses the name and the filter (from 1).
    void answerSaveAs(const std::string& chosen, int filterIndex) {
        // The name and index are captured by copy because the hook runs after this function has
        // returned. It also holds this fixture, so each call needs a restoreFileDialogHook before
        // the test ends, and before another call, or the saved hook would be this one.
        m_previous = vplat::mfc::setFileDialogHook([=, this](vplat::mfc::FileDialogRequest& r) {
            m_requests.push_back(r);
            r.chosen = {chosen};
            r.filterIndex = filterIndex;
            return true;
        });
    }
    void restoreFileDialogHook() { vplat::mfc::setFileDialogHook(m_previous); }

    testsupport::TempFolder m_dir;
    std::unique_ptr<vplat::TestDriver> driver;
    vplat::mfc::FileDialogHook m_previous;
    std::vector<vplat::mfc::FileDialogRequest> m_requests;
};

TEST_F(DocumentTest, SaveAsTiffWritesEveryPageWithTheTiffOption) {
    CDrelo1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(makeImage("fax.tif", 3, Mono, ImageFormatTiff).c_str()));
    EXPECT_EQ(doc.GetPageCount(), 3);
    EXPECT_EQ(doc.GetCurrentPageIndex(), 0);
    // Three pages have the indexes 0 to 2, so 3 is out of range and the current page stays where
    // it was.
    doc.SetCurrentPage(3);
    EXPECT_EQ(doc.GetCurrentPageIndex(), 0);
    doc.SetModifiedFlag(TRUE);
    // The filters count from 1: BMP, GIF, JPEG, PNG, ICO and then TIFF as number 6. The name has
    // no extension, so the filter supplies it and the file becomes page.TIF.
    answerSaveAs(path("page"), 6);
    EXPECT_TRUE(doc.OnFileSaveAs());
    restoreFileDialogHook();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].filter,
              "BMP(*.BMP)*.BMP|*.BMP|GIF(*.GIF)*.GIF|*.GIF|JPEG(*.JPG)*.JPG|*.JPG|PNG(*.PNG)*.PNG|"
              "*.PNG|ICO(*.ICO)*.ICO|*.ICO|TIFF(*.TIF)*.TIF|*.TIF|TGA(*.TGA)*.TGA|*.TGA|"
              "PCX(*.PCX)*.PCX|*.PCX|JPEG200(*.JP2)*.JP2|*.JP2|PNM(*.PNM)*.PNM|*.PNM|"
              "RAS(*.RAS)*.RAS|*.RAS||");
    EXPECT_FALSE(doc.IsModified());
    // Save As clears the changed flag, yet the document keeps the path it was opened from.
    EXPECT_EQ(doc.GetFilePath(), path("fax.tif"));
    TIFF* tiff = TIFFOpen(m_dir.file("page.TIF").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tiff), 3);
    uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    // 32773 is the TIFF code for PackBits compression.
    EXPECT_EQ(compression, 32773);
    TIFFClose(tiff);
}

TEST_F(DocumentTest, SaveAsBmpOfSeveralPagesFailsWithTheLibrarysText) {
    CDrelo1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(makeImage("fax.tif", 3, Mono, ImageFormatTiff).c_str()));
    doc.SetModifiedFlag(TRUE);
    // Filter 1 is BMP, which cannot take the three pages.
    answerSaveAs(path("page"), 1);
    driver->answerMessageBox(IDOK);
    EXPECT_FALSE(doc.OnFileSaveAs());
    restoreFileDialogHook();
    ASSERT_EQ(driver->messageBoxes().size(), 1u);
    // The library keeps only its last error, so this comparison holds as long as nothing calls it
    // between the failed save and here.
    EXPECT_EQ(driver->messageBoxes()[0].text, ZTUGetLastErrorInfo());
    EXPECT_FALSE(driver->messageBoxes()[0].text.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("page.BMP")));
}

TEST_F(DocumentTest, SaveKeepsTheFormatAndQualityOfAOnePageJpeg) {
    CDrelo1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(makeImage("photo.jpg", 1, Rgb24, ImageFormatJpeg, 80).c_str()));
    // The values reported by the first open are the reference, not the 80 passed to makeImage. A
    // second document then reads the saved file from disk, so the check does not rest on the first
    // one's memory.
    const ImageFileInfo opened = doc.GetFileInfo();
    EXPECT_EQ(opened.format, ImageFormatJpeg);
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_FALSE(doc.IsModified());
    CDrelo1Doc again;
    ASSERT_TRUE(again.OnOpenDocument(path("photo.jpg").c_str()));
    EXPECT_EQ(again.GetFileInfo().format, opened.format);
    EXPECT_EQ(again.GetFileInfo().jpegQuality, opened.jpegQuality);
}

TEST_F(DocumentTest, AnEightBitPageIsRefusedAndLeavesTheDocumentEmpty) {
    CDrelo1Doc doc;
    const std::string file = makeImage("grey.bmp", 1, Gray256, ImageFormatBmp);
    // Only 1-bit and true-colour pages are accepted; 8-bit grey is neither. After the refusal the
    // document looks as if nothing had been opened, with a count of -1 and not 0.
    driver->answerMessageBox(IDOK, "图像不是二值图像或真彩色图像");
    EXPECT_FALSE(doc.OnOpenDocument(file.c_str()));
    EXPECT_EQ(doc.GetPageCount(), -1);
    EXPECT_EQ(doc.GetCurrentPage(), nullptr);
    EXPECT_EQ(doc.GetFilePath(), "");
}

TEST_F(DocumentTest, TheCloseQuestionsThreeAnswers) {
    const std::string file = makeImage("fax.tif", 2, Mono, ImageFormatTiff);
    const std::string before = testsupport::readBytes(m_dir.file("fax.tif"));
    CDrelo1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
    doc.SetModifiedFlag(TRUE);
    // FALSE from SaveModified keeps the document open. Cancel and No both leave the changed flag
    // set, which is why the question comes again each time below.
    driver->answerMessageBox(IDCANCEL, "保存被修改过的文件?");
    EXPECT_FALSE(doc.SaveModified());
    driver->answerMessageBox(IDNO, "保存被修改过的文件?");
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(testsupport::readBytes(m_dir.file("fax.tif")), before);
    // A write that fails keeps the document open and changed.
    vplat::failFileStepForTesting(1);
    // Two boxes follow each other here, the question and then the failure, so two answers are
    // queued in that order.
    driver->answerMessageBox(IDYES, "保存被修改过的文件?");
    driver->answerMessageBox(IDOK, "保存失败");
    EXPECT_FALSE(doc.SaveModified());
    vplat::failFileStepForTesting(0);
    EXPECT_TRUE(doc.IsModified());
    driver->answerMessageBox(IDYES, "保存被修改过的文件?");
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());
    // With no change pending the document may close without a question, so no answer is queued.
    doc.SetModifiedFlag(FALSE);
    EXPECT_TRUE(doc.SaveModified());
}

TEST_F(DocumentTest, SaveOnAFullDiskLeavesTheOldFileAndTheChanges) {
    const std::string file = makeImage("fax.tif", 3, Mono, ImageFormatTiff);
    const std::string before = testsupport::readBytes(m_dir.file("fax.tif"));
    // Makes each file step of the save fail in turn, with a fresh document each time. Steps 1 to 4
    // must leave the old bytes in place, which also lets the next round open the same file. At
    // step 5 nothing is asserted about the result.
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE("file step " + std::to_string(step));
        CDrelo1Doc doc;
        ASSERT_TRUE(doc.OnOpenDocument(file.c_str()));
        doc.SetModifiedFlag(TRUE);
        vplat::failFileStepForTesting(step);
        driver->answerMessageBox(IDOK, "保存失败, 请确定该文件不是只读文件后关闭后重试!");
        const bool written = doc.OnFileSave();
        // Switched off before the checks, so that the failure belongs to the save alone.
        vplat::failFileStepForTesting(0);
        if (step < 5) {  // the last step only flushes the folder
            EXPECT_FALSE(written);
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(testsupport::readBytes(m_dir.file("fax.tif")), before);
        }
    }
}

TEST_F(DocumentTest, CloseImageEmptiesTheDocument) {
    CDrelo1Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(makeImage("fax.tif", 2, Mono, ImageFormatTiff).c_str()));
    EXPECT_NE(doc.GetCurrentPage(), nullptr);
    EXPECT_EQ(doc.GetPalette() != nullptr, true);  // a 1-bit page has a table
    doc.CloseImage();
    // An empty document reports -1 for both the count and the index, so 0 always means a real
    // first page.
    EXPECT_EQ(doc.GetPageCount(), -1);
    EXPECT_EQ(doc.GetCurrentPageIndex(), -1);
    EXPECT_EQ(doc.GetCurrentPage(), nullptr);
    EXPECT_EQ(doc.GetPalette(), nullptr);
}

}  // namespace
}  // namespace transfertest
