// Text stamps and the frames of marks and crops, played with the mouse.
#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxView.h"
#include "client/resources/EditorIds.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Resources.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;
using filetest::FaxPage;

// This sets only the height; the width keeps its default, and the stamps below land well inside
// the page.
FaxPage finePage() {
    FaxPage p;
    p.height = 2290;
    return p;
}

// Black pixels added to the page inside and outside the rectangle, over the
// top-left part of the page where the tests stamp.
struct BlackCount {
    int inside = 0, outside = 0;
};
// A pixel counts only if it is black now and was not black in the base, so the page's own black
// never counts, nor do white pixels of a mark. Change beyond column 799 or row 699 goes unseen.
// PtInRect leaves out the right and bottom edges, so for a rectangle ending at 151 column 150 is
// the last one inside.
BlackCount blackAround(DibHandle page, DibHandle base, const CRect& r) {
    BlackCount n;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool added = filetest::pixel(page, x, y) == filetest::Rgb{0, 0, 0} &&
                               !(filetest::pixel(base, x, y) == filetest::Rgb{0, 0, 0});
            if (added)
                (r.PtInRect(CPoint(x, y)) ? n.inside : n.outside)++;
        }
    return n;
}

class FaxMarkTest : public ::testing::Test {
  protected:
    // Actual size makes one client pixel equal one image pixel, so while the view is unscrolled
    // mouse points can be compared directly with mark rectangles.
    void SetUp() override {
        filetest::writeFaxTiff(folder.path() + "/fax.tif", {finePage()});
        ASSERT_EQ(view.OpenFile(vplat::systemPath(folder.path() + "/fax.tif").c_str()), 1);
        host.command(ID_FAXVIEW_ZOOM_ACTUAL);
        // Stamping changes the working image, so the comparison needs its own copy, taken before
        // any mark. The fixture owns this handle and frees it in TearDown.
        page = ZTUCopyHandle(view.WorkingImage());
    }
    void TearDown() override { GlobalFree(page); }
    // The text dialog answered with the text (empty: OK at once).
    void answerText(const std::string& text) {
        // The dialog runs inside the click that opens it, so the answer has to be registered
        // before that click. The text is captured by value because the handler runs after this
        // method has returned.
        driver.onModalDialog([this, text](CWnd* d) {
            if (!text.empty())
                driver.type(::GetDlgItem(d->m_hWnd, IDC_WORD_TEXT), text);
            driver.click(::GetDlgItem(d->m_hWnd, IDOK));
        });
    }
    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    // Members are destroyed in reverse order, so the host goes before the folder and the driver.
    // The view reference below is bound from the host and must stay declared after it.
    Host<CFaxView> host{800, 600};
    CFaxView& view = *host.view;
    DibHandle page = nullptr;
};

struct TextCase {
    const char* name;
    const char* text;
    int canvasWidth;
};

class FaxTextStamp : public FaxMarkTest, public ::testing::WithParamInterface<TextCase> {};

// The command only arms text mode; the next click opens the dialog, stamps the text and ends the
// mode. For "ab" the canvas is 52 x 30, so the frame runs from (100,200) to (151,229).
TEST_P(FaxTextStamp, TheCanvasIsTheTextsBytesTimesTheCharacterWidth) {
    const TextCase& c = GetParam();
    ASSERT_TRUE(host.enabled(ID_FAXVIEW_TEXT));
    host.command(ID_FAXVIEW_TEXT);
    ASSERT_TRUE(view.TextMode());
    EXPECT_EQ(vplat::mfc::queryCommandState(&view, ID_FAXVIEW_TEXT).checked, 1);
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_CROP));
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_SEAL));
    answerText(c.text);
    ASSERT_TRUE(driver.clickAt(view.m_hWnd, POINT{100, 200}));
    EXPECT_FALSE(view.TextMode());
    ASSERT_TRUE(view.MarkPlacement());
    EXPECT_EQ(filetest::widthOf(view.MarkImage()), c.canvasWidth);
    EXPECT_EQ(filetest::heightOf(view.MarkImage()), 30);
    // Pasted one pixel short each way, at the click (zoom 1).
    const CRect placed(100, 200, 100 + c.canvasWidth - 1, 229);
    EXPECT_EQ(view.MarkRect(), placed);
    const BlackCount n = blackAround(view.WorkingImage(), page, placed);
    // This holds for the empty case too: pressing OK at once still puts black on the page.
    EXPECT_GT(n.inside, 10);
    EXPECT_EQ(n.outside, 0);
    // While a mark is placed, neither another text nor a crop can be started.
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_TEXT));
    EXPECT_FALSE(host.enabled(ID_FAXVIEW_CROP));
}

// Two bytes give 52, which is 26 a byte. The empty answer gives 260, the width of ten such
// characters.
INSTANTIATE_TEST_SUITE_P(Texts, FaxTextStamp,
                         ::testing::Values(TextCase{"TwoBytes", "ab", 52},
                                           TextCase{"Empty", "", 260}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal comes at the command itself: the message says the original image is not bi-level,
// and text mode is never entered.
TEST_F(FaxMarkTest, TextOnAColourPageIsRefused) {
    Host<CFaxView> colour(400, 300);
    // A 24-bit page.
    DibHandle rgb = filetest::makePage(64, 48, 24);
    ImageFileInfo info{};
    info.format = ImageFormatBmp;
    const std::string path = vplat::systemPath(folder.path() + "/c.bmp");
    ASSERT_EQ(ZTUSaveImageToFile(rgb, path.c_str(), &info), 1);
    // The view reads the page back from the file, so the handle can go as soon as it is saved.
    GlobalFree(rgb);
    ASSERT_EQ(colour.view->OpenFile(path.c_str()), 1);
    driver.answerMessageBox(IDOK, "原图像不是二值图像");
    colour.command(ID_FAXVIEW_TEXT);
    EXPECT_FALSE(colour.view->TextMode());
}

TEST_F(FaxMarkTest, DraggingTheMarkMovesItAndLeavesNoTrace) {
    host.command(ID_FAXVIEW_TEXT);
    answerText("ab");
    ASSERT_TRUE(driver.clickAt(view.m_hWnd, POINT{100, 200}));
    // Over the frame the cursor is the move cursor.
    ASSERT_TRUE(driver.moveMouse(view.m_hWnd, POINT{120, 210}));
    EXPECT_EQ(view.CurrentCursor(), vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR));
    // The drag covers 300 pixels across and 200 down, taking the frame from (100,200)-(151,229) to
    // (400,400)-(451,429). The stop at (300,300) makes the mark pass through a place it must also
    // leave.
    ASSERT_TRUE(
        driver.trackMouse(view.m_hWnd, POINT{120, 210}, {POINT{300, 300}, POINT{420, 410}}));
    const CRect moved(400, 400, 451, 429);
    EXPECT_EQ(view.MarkRect(), moved);
    // The comparison is with the page before stamping, so black left at the first place or halfway
    // would count as outside.
    const BlackCount n = blackAround(view.WorkingImage(), page, moved);
    EXPECT_GT(n.inside, 10);
    EXPECT_EQ(n.outside, 0);
}

TEST_F(FaxMarkTest, AHandleResizesTheMark) {
    ASSERT_TRUE(view.StartMark(zentu::dibAllocate(40, 20, 1), 100, 100));
    // Rectangle (100,100)-(139,119): the bottom-right handle lies just
    // beyond its corner.
    ASSERT_TRUE(driver.trackMouse(view.m_hWnd, POINT{143, 123}, {POINT{163, 153}}));
    // The frame grew by the drag; the mark is resampled to its size.
    const CRect resized(100, 100, 159, 149);
    EXPECT_EQ(view.MarkRect(), resized);
    const BlackCount n = blackAround(view.WorkingImage(), page, resized);
    EXPECT_EQ(n.outside, 0);
    // The frame covers 59 x 49 = 2891 pixels and more than 1445 must be newly black. The unscaled
    // 40 x 20 mark has only 800, so it could not pass without being resampled.
    EXPECT_GT(n.inside, 59 * 49 / 2);
}

TEST_F(FaxMarkTest, TheCursorFollowsTheFramesHandles) {
    ASSERT_TRUE(view.StartMark(zentu::dibAllocate(40, 20, 1), 100, 100));
    struct Case {
        POINT at;
        LPCSTR cursor;
    };
    // Handles sit just outside the frame (100,100)-(139,119): 96, 118 and 143 across, 96, 108 and
    // 123 down. Opposite corners share a cursor, and a point far from the frame gets the arrow.
    const Case cases[] = {
        {{96, 96}, IDC_SIZENWSE},  {{143, 123}, IDC_SIZENWSE}, {{143, 96}, IDC_SIZENESW},
        {{96, 123}, IDC_SIZENESW}, {{118, 96}, IDC_SIZENS},    {{118, 123}, IDC_SIZENS},
        {{143, 108}, IDC_SIZEWE},  {{96, 108}, IDC_SIZEWE},    {{300, 300}, IDC_ARROW},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.moveMouse(view.m_hWnd, c.at));
        EXPECT_EQ(view.CurrentCursor(), ::LoadCursor(nullptr, c.cursor)) << c.at.x << "," << c.at.y;
    }
    // Undo takes the mark away first, since cropping is disabled while one is placed.
    host.command(ID_FAXVIEW_UNDO);
    host.command(ID_FAXVIEW_CROP);
    ASSERT_TRUE(driver.moveMouse(view.m_hWnd, POINT{300, 300}));
    EXPECT_EQ(view.CurrentCursor(), vplat::mfc::loadCursorResource(IDC_FAXVIEW_CROP_CURSOR));
}

TEST_F(FaxMarkTest, TheMarkFrameIsDrawnDottedWithHandles) {
    ASSERT_TRUE(view.StartMark(zentu::dibAllocate(40, 20, 1), 100, 300));
    const std::vector<uint32_t> px = host.pixels(800, 600);
    // The pixels come row by row, 800 to a row, so y is multiplied by the width asked for above.
    const auto at = [&](int x, int y) { return px[size_t(y) * 800 + x]; };
    EXPECT_EQ(at(95, 295), 0u);   // top-left handle, outside the mark
    EXPECT_EQ(at(144, 324), 0u);  // bottom-right handle
    EXPECT_EQ(at(150, 330), 0xFFFFFFu);
}

TEST_F(FaxMarkTest, TheRightButtonOpensThePageViewsPopup) {
    // The choice is registered first because the popup is answered during the right click.
    driver.choosePopupMenuItem(ID_PAGE_END);
    ASSERT_TRUE(driver.rightClickAt(view.m_hWnd, POINT{50, 50}));
    EXPECT_EQ(driver.popupMenusShown(), 1);
    view.UpdateWindow();
    // At actual size the end of the page is 2290 - 600 = 1690 rows down.
    EXPECT_EQ(view.GetScrollPosition().y, 2290 - 600);
}

}  // namespace
