/*
 * Edits fax pages in the page view by cropping, stamping marks and undoing, then checks the
 * working image, the modified flag, the printed output and the file on disk. The tests write a
 * TIFF into a temporary folder; open loads it and copies page 0, and wrongPixels compares the
 * working image with that copy. Crop and mark positions are in view coordinates, where a page
 * lower than it is wide has its rows counted twice, so view row 200 is stored row 100. Two tests
 * open the saved file in a second view, so the pages they check come from disk.
 */
#include <tiffio.h>

#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxView.h"
#include "client/shell/ImagePageCount.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/mfc/Hooks.h"
#include "platform/win32/Files.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;
using filetest::FaxPage;
using filetest::Rgb;

constexpr Rgb kBlack{0, 0, 0};

FaxPage page(uint32_t height, float yres) {
    FaxPage p;
    p.height = height;
    p.yres = yres;
    return p;
}

// An all-black 1-bit mark.
DibHandle blackMark(int width, int height) {
    return zentu::dibAllocate(width, height, 1);
}

class FaxEditTest : public ::testing::Test {
  protected:
    std::string writeFile(const char* name, const std::vector<FaxPage>& pages) {
        filetest::writeFaxTiff(folder.path() + "/" + name, pages);
        return vplat::systemPath(folder.path() + "/" + name);
    }
    void open(const std::vector<FaxPage>& pages) {
        file = writeFile("fax.tif", pages);
        // A failed ASSERT returns from open alone, not from the test, and leaves original null;
        // TearDown allows for that.
        ASSERT_EQ(view.OpenFile(file.c_str()), 1);
        original = ZTUCopyHandle(view.Pages().PageHandle(0));
    }
    void TearDown() override {
        if (original)
            GlobalFree(original);
    }
    // Pixels of the working image that differ from the original page, where
    // inside(x, y) says the pixel should be black instead.
    template <class Inside>
    int wrongPixels(Inside inside) {
        DibHandle w = view.WorkingImage();
        // Different sizes give -1, which no test expects, so the check fails without comparing
        // rows of unequal length.
        if (filetest::widthOf(w) != filetest::widthOf(original) ||
            filetest::heightOf(w) != filetest::heightOf(original))
            return -1;
        // Both are 1-bit pages with black at index 0: compare bits directly.
        zentu::DibLock got(w), want(original);
        const int width = filetest::widthOf(w), height = filetest::heightOf(w);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            // Rows are stored bottom-up. Equal size and depth mean equal stride, so one offset
            // serves both pages.
            const size_t row = got.stride() * size_t(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const int bit = 0x80 >> (x & 7);
                const bool gotWhite = got.bits()[row + size_t(x >> 3)] & bit;
                const bool wantWhite = !inside(x, y) && (want.bits()[row + size_t(x >> 3)] & bit);
                wrong += gotWhite != wantWhite;
            }
        }
        return wrong;
    }
    std::string osFile() const { return folder.path() + "/fax.tif"; }

    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    // 864 is half of 1728, so a page fitted to the width shows at half size. Members are destroyed
    // in reverse order, so the window goes before the folder and the driver.
    Host<CFaxView> host{864, 600};
    CFaxView& view = *host.view;
    std::string file;
    DibHandle original = nullptr;
};

TEST_F(FaxEditTest, CropOfAStandardPageHalvesTheRows) {
    open({page(1145, 98)});
    host.command(ID_FAXVIEW_CROP);
    EXPECT_TRUE(view.CropMode());
    EXPECT_EQ(vplat::mfc::queryCommandState(&view, ID_FAXVIEW_CROP).checked, 1);
    EXPECT_TRUE(view.IsModified());
    view.SetCropRect(CRect(100, 200, 900, 1000));
    view.UpdateWindow();  // the frame the user right-clicks is the one drawn
    // The view fits 1728 pixels into 864: the frame lies at half the size.
    // The button's release brings up the view's pop-up as well.
    driver.choosePopupMenuItem(ID_PAGE_TOP);
    // (200, 300) in the client is (400, 600) on the page, inside the crop frame.
    ASSERT_TRUE(driver.rightClickAt(view.m_hWnd, POINT{200, 300}));
    EXPECT_FALSE(view.CropMode());
    DibHandle c = view.WorkingImage();
    ASSERT_EQ(filetest::widthOf(c), 800);
    // View rows 200 to 1000 are stored rows 100 to 500, so 400 remain and row y comes from row y +
    // 100. Columns are not halved.
    ASSERT_EQ(filetest::heightOf(c), 400);
    int wrong = 0;
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 800; x += 3)
            wrong += !(filetest::pixel(c, x, y) == filetest::pixel(original, x + 100, y + 100));
    EXPECT_EQ(wrong, 0);
}

TEST_F(FaxEditTest, ARubberBandDragSetsTheCropRectangle) {
    open({page(2290, 196)});
    host.command(ID_FAXVIEW_CROP);
    ASSERT_TRUE(driver.trackMouse(view.m_hWnd, POINT{50, 100}, {POINT{300, 200}, POINT{450, 500}}));
    // A 2290-row page is taller than wide, so only the half-size display counts: client (50, 100)
    // to (450, 500) doubles to (100, 200) to (900, 1000).
    EXPECT_EQ(view.CropRect(), CRect(100, 200, 900, 1000));
    view.UpdateWindow();
    driver.choosePopupMenuItem(ID_PAGE_TOP);
    ASSERT_TRUE(driver.rightClickAt(view.m_hWnd, POINT{10, 10}));  // outside: no crop
    EXPECT_TRUE(view.CropMode());
}

TEST_F(FaxEditTest, AMarkOnAStandardPageLandsAtHalfRowAndHalfHeight) {
    open({page(1145, 98)});
    ASSERT_TRUE(view.StartMark(blackMark(40, 20), 10, 400));
    // The mark rectangle starts one pixel short, so the mark is 39 x 19.
    EXPECT_EQ(view.MarkRect(), CRect(10, 400, 49, 419));
    // Stored rows are half the view's: the mark starts at 400 / 2 = 200 and is 19 / 2 = 9 rows
    // high.
    EXPECT_EQ(wrongPixels([](int x, int y) { return x >= 10 && x < 49 && y >= 200 && y < 209; }),
              0);
}

TEST_F(FaxEditTest, MovingAMarkLeavesOnlyTheLastPlace) {
    open({page(2290, 196)});
    ASSERT_TRUE(view.StartMark(blackMark(30, 30), 100, 100));
    ASSERT_TRUE(view.MarkSeal(300, 300));
    ASSERT_TRUE(view.MarkSeal(500, 50));
    // The mark is 29 pixels each way, and rows are not halved on this page. Anything left at (100,
    // 100) or (300, 300) would count as wrong.
    EXPECT_EQ(wrongPixels([](int x, int y) { return x >= 500 && x < 529 && y >= 50 && y < 79; }),
              0);
}

TEST_F(FaxEditTest, UndoAfterAStampRestoresThePageAndTheFlag) {
    open({page(2290, 196)});
    ASSERT_TRUE(view.StartMark(blackMark(30, 30), 100, 100));
    // The first undo removes the mark and ends its placement; the second has no mark to take back
    // and leaves the page as it was opened. The flag is read only after both.
    host.command(ID_FAXVIEW_UNDO);
    EXPECT_FALSE(view.MarkPlacement());
    EXPECT_EQ(wrongPixels([](int, int) { return false; }), 0);
    host.command(ID_FAXVIEW_UNDO);
    EXPECT_EQ(wrongPixels([](int, int) { return false; }), 0);
    EXPECT_FALSE(view.IsModified());
}

TEST_F(FaxEditTest, UndoKeepsTheFlagWhenACropCameBeforeTheStamp) {
    open({page(2290, 196)});
    host.command(ID_FAXVIEW_CROP);
    view.SetCropRect(CRect(0, 0, 1000, 1000));
    ASSERT_TRUE(view.CropToRect());
    ASSERT_TRUE(view.StartMark(blackMark(30, 30), 100, 100));
    host.command(ID_FAXVIEW_UNDO);
    // The undo takes back the stamp but not the crop, so the page still differs from the file.
    EXPECT_TRUE(view.IsModified());
    EXPECT_EQ(filetest::widthOf(view.WorkingImage()), 1000);
}

TEST_F(FaxEditTest, EditsOfTwoPagesAreSavedInTheFilesOwnFormat) {
    open({page(2290, 196), page(2290, 196), page(2290, 196)});
    host.command(ID_FAXVIEW_CROP);
    view.SetCropRect(CRect(0, 0, 1000, 1200));
    ASSERT_TRUE(view.CropToRect());
    host.command(ID_FAXVIEW_NEXT_PAGE);
    ASSERT_TRUE(view.StartMark(blackMark(30, 30), 700, 700));
    // Moving on keeps the stamp without a further step, and the save then starts from an unedited
    // page while both edits lie on earlier ones.
    host.command(ID_FAXVIEW_NEXT_PAGE);
    host.command(ID_FAXVIEW_SAVE);
    EXPECT_FALSE(view.IsModified());
    EXPECT_TRUE(driver.messageBoxes().empty());

    Host<CFaxView> other(864, 600);
    ASSERT_EQ(other.view->OpenFile(file.c_str()), 1);
    ASSERT_EQ(other.view->Pages().PageCount(), 3);
    EXPECT_EQ(filetest::widthOf(other.view->Pages().PageHandle(0)), 1000);
    EXPECT_EQ(filetest::pixel(other.view->Pages().PageHandle(1), 710, 710), kBlack);
    EXPECT_TRUE(filetest::showsFaxPage(other.view->Pages().PageHandle(2), 2));
    TIFF* t = TIFFOpen(osFile().c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint16_t compression = 0;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX3);
    EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
    TIFFClose(t);
}

TEST_F(FaxEditTest, AFileOfMoreThanAHundredPagesIsNotSaved) {
    open(std::vector<FaxPage>(150, page(20, 196)));
    // The view loads no more than 100 pages; saving those over the file would lose the other 50.
    EXPECT_EQ(view.Pages().PageCount(), 100);
    EXPECT_EQ(GetImagePageCount(file.c_str()), 100);
    const std::string before = testsupport::readBytes(osFile());
    // Entering crop mode is enough to set the modified flag, which the last check finds still set
    // after the refused save.
    host.command(ID_FAXVIEW_CROP);
    driver.answerMessageBox(IDOK, "页数过大, 保存失败, 可用另存保存前100页!");
    host.command(ID_FAXVIEW_SAVE);
    EXPECT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(testsupport::readBytes(osFile()), before);
    EXPECT_TRUE(view.IsModified());
}

// One answer to the question: what SaveIfModified returns, 1 to go on or 0 to stay, and whether
// the file is written. No goes on without saving and leaves the flag set.
struct CloseCase {
    const char* name;
    int answer;
    int result;
    bool saved;
};

class FaxCloseQuestion : public FaxEditTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FaxCloseQuestion, AnswersDecideSavingAndGoingOn) {
    const CloseCase& c = GetParam();
    open({page(2290, 196)});
    const std::string before = testsupport::readBytes(osFile());
    host.command(ID_FAXVIEW_CROP);
    host.command(ID_FAXVIEW_CROP);
    ASSERT_TRUE(view.StartMark(blackMark(30, 30), 100, 100));
    driver.answerMessageBox(c.answer, "保存被修改过的文件?");
    EXPECT_EQ(view.SaveIfModified(), c.result);
    EXPECT_EQ(testsupport::readBytes(osFile()) != before, c.saved);
    EXPECT_EQ(view.IsModified(), !c.saved);
}

INSTANTIATE_TEST_SUITE_P(Answers, FaxCloseQuestion,
                         ::testing::Values(CloseCase{"Yes", IDYES, 1, true},
                                           CloseCase{"No", IDNO, 1, false},
                                           CloseCase{"Cancel", IDCANCEL, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaxEditTest, PrintingSizesThePageByItsDpiAndLeavesUncommittedEditsOut) {
    open({page(120, 196)});
    ASSERT_TRUE(view.StartMark(blackMark(60, 60), 700, 30));
    HDC dc = CreateCompatibleDC(nullptr);
    // A page of 204 x 196 dots per inch on a 300 dpi device: 1728 * 300 / 204 = 2541 wide and 120
    // * 300 / 196 = 183 high.
    const int w = 1728 * 300 / 204, h = 120 * 300 / 196;
    HBITMAP bm = CreateBitmap(w + 10, h + 10, 1, 32, nullptr);
    SelectObject(dc, bm);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    PatBlt(dc, 0, 0, w + 10, h + 10, PATCOPY);
    ASSERT_TRUE(vplat::gdi::setLogPixels(dc, 300, 300));
    CDC cdc;
    cdc.Attach(dc);
    ASSERT_TRUE(view.PrintPage(&cdc, 0));
    // A CDC deletes the context it still holds when destroyed, and dc is read and deleted by hand
    // below.
    cdc.Detach();
    int wrong = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            // The expected pixel comes from the untouched copy, so the stamp would count as wrong
            // if it were printed.
            const uint32_t want = editortest::scaledPixel(original, x, y, w, h);
            wrong += (GetPixel(dc, x, y) == RGB(0, 0, 0)) != (want == 0);
        }
    EXPECT_EQ(wrong, 0);
    // Outside the page's printed size nothing was drawn.
    EXPECT_EQ(GetPixel(dc, w + 2, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 5, h + 2), RGB(255, 255, 255));
    DeleteDC(dc);
    DeleteObject(bm);
}

}  // namespace

namespace {

TEST_F(FaxEditTest, ADiskFullAtAnyStepOfTheSaveKeepsTheEditsAndNeverLeavesAHalfFile) {
    open({page(300, 196), page(300, 196), page(300, 196)});
    host.command(ID_FAXVIEW_CROP);
    view.SetCropRect(CRect(0, 0, 1000, 200));
    ASSERT_TRUE(view.CropToRect());
    host.command(ID_FAXVIEW_NEXT_PAGE);
    ASSERT_TRUE(view.StartMark(blackMark(30, 30), 700, 100));
    const std::string before = testsupport::readBytes(osFile());
    // Whatever the step, the user is told when the save failed.
    std::vector<std::string> told;
    auto previous = vplat::mfc::setMessageBoxHook([&](const vplat::mfc::MessageBoxRequest& r) {
        told.push_back(r.text);
        return IDOK;
    });
    int failures = 0;
    // Steps after which the file was no longer the old one, with its bytes.
    std::vector<std::pair<int, std::string>> replacedAt;
    // Each round makes the file operation numbered step fail. If a save takes 5 steps, rounds 1 to
    // 5 each add a message, and round 6 saves silently and leaves the loop with failures at 5. A
    // save that never succeeds runs to the bound and fails the IsModified check after the loop.
    for (int step = 1; step < 50; ++step) {
        vplat::failFileStepForTesting(step);
        host.command(ID_FAXVIEW_SAVE);
        vplat::failFileStepForTesting(0);
        if (told.size() == size_t(failures))
            break;  // this step lay past the save's last: it went through
        ++failures;
        EXPECT_EQ(told.back(), "保存失败, 请确定该文件不是只读文件后,关闭后重试!");
        const std::string now = testsupport::readBytes(osFile());
        if (now != before)
            replacedAt.push_back({step, now});
        EXPECT_TRUE(view.IsModified()) << "step " << step;
    }
    vplat::mfc::setMessageBoxHook(previous);
    EXPECT_GT(failures, 0);
    EXPECT_FALSE(view.IsModified());
    // Only a failure after the new file took the old one's place (flushing
    // its folder) leaves the new file, whole.
    const std::string saved = testsupport::readBytes(osFile());
    for (const auto& [step, bytes] : replacedAt) {
        // failures equals the number of the last step that failed, so a file changed by an earlier
        // step is caught here.
        EXPECT_EQ(step, failures) << "the file changed before the save's last step";
        EXPECT_TRUE(bytes == saved) << "step " << step << " left a partial file";
    }
    Host<CFaxView> other(864, 600);
    ASSERT_EQ(other.view->OpenFile(file.c_str()), 1);
    EXPECT_EQ(filetest::widthOf(other.view->Pages().PageHandle(0)), 1000);
    // The page is 300 rows by 1728 pixels, so its rows count twice even at 196: view row 100 is
    // stored row 50, and the mark covers 29 / 2 = 14 rows, 50 to 63.
    EXPECT_EQ(filetest::pixel(other.view->Pages().PageHandle(1), 710, 55), kBlack);
}

}  // namespace
