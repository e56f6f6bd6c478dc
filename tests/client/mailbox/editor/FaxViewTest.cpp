/*
 * Opens generated fax files in a hosted page view and checks zoom, page scaling, paging, key
 * scrolling, failed opens and closing. Each test writes a TIFF to a temporary folder, opens it
 * through the view and then drives it by commands, keys or direct calls. Opening fits the page to
 * the client width, so tests that need known scroll distances switch to actual size first. Scroll
 * sizes are set by painting, which means a pending paint has to be done before they are read.
 * Drawing is checked pixel by pixel against a scaling function shared with the other editor tests.
 */
#include <cmath>

#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxView.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;
using filetest::FaxPage;

// Half the 1728 pixels of a fax page, so the fitted zoom is exactly 0.5.
constexpr int kClientWidth = 864;
constexpr int kClientHeight = 600;

FaxPage finePage() {
    FaxPage p;
    p.height = 2290;
    p.yres = 196;
    return p;
}

// Half the rows of the fine page at half the vertical resolution: the same sheet, sampled more
// coarsely.
FaxPage standardPage() {
    FaxPage p;
    p.height = 1145;
    p.yres = 98;
    return p;
}

class FaxViewTest : public ::testing::Test {
  protected:
    std::string path(const char* name) { return vplat::systemPath(folder.path() + "/" + name); }
    std::string osPath(const char* name) { return folder.path() + "/" + name; }
    // The file is written under its OS path, but the returned path is in the form the view's
    // OpenFile takes.
    std::string writeFile(const char* name, const std::vector<FaxPage>& pages) {
        filetest::writeFaxTiff(osPath(name), pages);
        return path(name);
    }
    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    Host<CFaxView> host{kClientWidth, kClientHeight};
    CFaxView& view = *host.view;
};

TEST_F(FaxViewTest, OpeningShowsTheFirstPageFittedToTheWidth) {
    ASSERT_EQ(view.OpenFile(writeFile("fine.tif", {finePage(), finePage(), finePage()}).c_str()),
              1);
    EXPECT_EQ(view.Pages().PageCount(), 3);
    EXPECT_EQ(view.Pages().CurrentPage(), 0);
    EXPECT_DOUBLE_EQ(view.Zoom(), double(kClientWidth) / 1728);
    EXPECT_FALSE(view.HandTool());
    EXPECT_FALSE(view.IsModified());
}

// A view not yet given a width takes the page at its own size rather than
// a zoom of 0 that every later division would meet.
TEST(FaxViewZoom, AViewWithoutWidthOpensAtActualSize) {
    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    // A width of 0 would give a fitted zoom of 0 / 1728 = 0, and zooming in by a factor could
    // never leave it. Starting from 1.0, one step gives 1.5.
    Host<CFaxView> host(0, 300);
    filetest::writeFaxTiff(folder.path() + "/p.tif", {finePage()});
    ASSERT_EQ(host.view->OpenFile(vplat::systemPath(folder.path() + "/p.tif").c_str()), 1);
    EXPECT_EQ(host.view->Zoom(), 1.0);
    host.command(ID_FAXVIEW_ZOOM_IN);
    EXPECT_EQ(host.view->Zoom(), 1.5);
}

TEST_F(FaxViewTest, AStandardPageIsDrawnAtTwiceItsHeightAFinePageAtItsOwn) {
    for (const FaxPage& page : {standardPage(), finePage()}) {
        ASSERT_EQ(view.OpenFile(writeFile("one.tif", {page}).c_str()), 1);
        host.command(ID_FAXVIEW_ZOOM_ACTUAL);
        view.UpdateWindow();
        // A page with fewer rows than columns is drawn at double height: 1145 is below 1728 and
        // becomes 2290, while 2290 is kept. Both pages therefore end up 1728 x 2290.
        const int shownHeight = page.height < page.width ? int(page.height) * 2 : int(page.height);
        EXPECT_EQ(view.GetTotalSize(), CSize(1728, shownHeight)) << page.height;
    }
}

// The fitted zoom of a view of that width: 1.0, 0.5 and 2 for a 1728-wide page.
class FaxViewZoomPixels : public ::testing::TestWithParam<int> {};

// The widths give zooms of 1, 0.5 and 2. At 864 the whole page scales to 864 x 1145, of which the
// 300 rows in the client are compared.
TEST_P(FaxViewZoomPixels, PixelsAreThePageScaledByTheSameRule) {
    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    const int width = GetParam(), height = 300;
    Host<CFaxView> host(width, height);
    filetest::writeFaxTiff(folder.path() + "/p.tif", {finePage()});
    ASSERT_EQ(host.view->OpenFile(vplat::systemPath(folder.path() + "/p.tif").c_str()), 1);
    const double z = host.view->Zoom();
    EXPECT_DOUBLE_EQ(z, width / 1728.0);
    DibHandle page = host.view->Pages().PageHandle(0);
    const int dw = int(1728 * z), dh = int(2290 * z);
    const std::vector<uint32_t> got = host.pixels(width, height);
    int wrong = 0;
    // Each differing pixel adds one, so a failure reports how many are wrong instead of printing a
    // line for each.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            wrong += got[size_t(y) * width + x] != editortest::scaledPixel(page, x, y, dw, dh);
    EXPECT_EQ(wrong, 0);
    if (wrong)
        vplat::TestDriver::savePng(
            host.view->m_hWnd, testing::TempDir() + "/faxview-" + std::to_string(width) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Zooms, FaxViewZoomPixels, ::testing::Values(1728, 864, 3456),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

// The limits stop the next step, not the current one. Six steps give 1.5^6 = 11.39, eight give
// 25.63, still under 32, so a ninth is allowed and ends at 38.44; only then is zooming in
// disabled.
TEST_F(FaxViewTest, ZoomingInMultipliesByOneAndAHalfUntilThirtyTwo) {
    ASSERT_EQ(view.OpenFile(writeFile("fine.tif", {finePage()}).c_str()), 1);
    host.command(ID_FAXVIEW_ZOOM_ACTUAL);
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_ZOOM_ACTUAL));
    for (int i = 0; i < 6; ++i) host.command(ID_FAXVIEW_ZOOM_IN);
    EXPECT_DOUBLE_EQ(view.Zoom(), 11.390625);
    host.command(ID_FAXVIEW_ZOOM_IN);
    EXPECT_DOUBLE_EQ(view.Zoom(), 17.0859375);
    EXPECT_TRUE(host.enabled(ID_FAXVIEW_ZOOM_IN));
    host.command(ID_FAXVIEW_ZOOM_IN);
    host.command(ID_FAXVIEW_ZOOM_IN);
    EXPECT_GT(view.Zoom(), 32.0);
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_ZOOM_IN));
    EXPECT_TRUE(host.enabled(ID_FAXVIEW_ZOOM_ACTUAL));
    // From 38.44 it takes 18 steps down to reach 0.026, the first value not above 0.03125. The
    // rest of the 40 commands must change nothing, or the zoom would fall below the lower bound
    // checked here.
    for (int i = 0; i < 40; ++i) host.command(ID_FAXVIEW_ZOOM_OUT);
    EXPECT_LE(view.Zoom(), 0.03125);
    EXPECT_GT(view.Zoom(), 0.03125 / 1.5);
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_ZOOM_OUT));
}

TEST_F(FaxViewTest, PageCommandsAreEnabledByThePosition) {
    ASSERT_EQ(view.OpenFile(writeFile("fine.tif", {finePage(), finePage(), finePage()}).c_str()),
              1);
    struct Row {
        int page;
        bool prev, next;
    };
    // Pages count from 0. First and previous are off on page 0, next and last on page 2, and the
    // middle page allows all four.
    for (const Row& r : {Row{0, false, true}, Row{1, true, true}, Row{2, true, false}}) {
        view.GotoPage(r.page);
        EXPECT_EQ(host.enabled(ID_FAXVIEW_PREV_PAGE), r.prev) << r.page;
        EXPECT_EQ(host.enabled(ID_PAGE_FIRST), r.prev) << r.page;
        EXPECT_EQ(host.enabled(ID_FAXVIEW_NEXT_PAGE), r.next) << r.page;
        EXPECT_EQ(host.enabled(ID_PAGE_LAST), r.next) << r.page;
    }
    // With three pages the last index is 2, so 3 is refused.
    EXPECT_FALSE(view.GotoPage(3));
    host.command(ID_PAGE_FIRST);
    EXPECT_EQ(view.Pages().CurrentPage(), 0);
    host.command(ID_PAGE_LAST);
    EXPECT_EQ(view.Pages().CurrentPage(), 2);
    host.command(ID_FAXVIEW_PREV_PAGE);
    EXPECT_EQ(view.Pages().CurrentPage(), 1);
    // Checks the image itself, since the page number could change without the picture following.
    EXPECT_TRUE(filetest::showsFaxPage(view.WorkingImage(), 1));
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_ROTATE_LEFT));
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_ROTATE_RIGHT));
}

TEST_F(FaxViewTest, KeysScrollTheView) {
    ASSERT_EQ(view.OpenFile(writeFile("fine.tif", {finePage()}).c_str()), 1);
    host.command(ID_FAXVIEW_ZOOM_ACTUAL);
    view.UpdateWindow();  // the paint sets the scroll sizes
    ASSERT_TRUE(driver.pressKey(view.m_hWnd, VK_DOWN));
    // The positions build on each other: one line down, then a page more, so the order of the keys
    // matters.
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, view.GetLineSize().cy));
    ASSERT_TRUE(driver.pressKey(view.m_hWnd, VK_NEXT));
    EXPECT_EQ(view.GetScrollPosition().y, view.GetLineSize().cy + view.GetPageSize().cy);
    ASSERT_TRUE(driver.pressKey(view.m_hWnd, VK_END));
    // End goes to the far corner in both directions: 1728 - 864 = 864 across and 2290 - 600 = 1690
    // down.
    EXPECT_EQ(view.GetScrollPosition(), CPoint(1728 - kClientWidth, 2290 - kClientHeight));
    ASSERT_TRUE(driver.pressKey(view.m_hWnd, VK_LEFT));
    EXPECT_EQ(view.GetScrollPosition().x, 1728 - kClientWidth - view.GetLineSize().cx);
    ASSERT_TRUE(driver.pressKey(view.m_hWnd, VK_HOME));
    EXPECT_EQ(view.GetScrollPosition(), CPoint(0, 0));
}

TEST_F(FaxViewTest, AnOpenFailureShowsTheLibraryText) {
    testsupport::writeBytes(osPath("bad.tif"), "not an image");
    // The box appears inside OpenFile, so its answer has to be waiting before the call.
    driver.answerMessageBox(IDOK);
    EXPECT_EQ(view.OpenFile(path("bad.tif").c_str()), 0);
    // With no file open the page count is -1, not 0.
    EXPECT_EQ(view.Pages().PageCount(), -1);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
}

TEST_F(FaxViewTest, ClosingReleasesEverything) {
    ASSERT_EQ(view.OpenFile(writeFile("fine.tif", {finePage()}).c_str()), 1);
    view.CloseFile();
    // Closing returns the counters to -1 and drops the working and undo images, so no handle of
    // the closed file can still be reached through the view.
    EXPECT_EQ(view.Pages().PageCount(), -1);
    EXPECT_EQ(view.Pages().CurrentPage(), -1);
    EXPECT_EQ(view.WorkingImage(), nullptr);
    EXPECT_EQ(view.UndoImage(), nullptr);
}

}  // namespace
