/*
 * Drives the preview pane with menu commands and simulated mouse input over a document of three
 * 200 x 300 pages, then reads back the working image, zoom, scroll position, cursor or dirty area.
 * The fixture builds the document first, hosts the view on it and calls OnInitialUpdate, so the
 * tests start with the pages loaded. Menu commands go through the window's message handling, while
 * GotoPage and ClearMarks are called directly.
 */
#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxContentView.h"
#include "client/resources/Resources.h"
#include "platform/mfc/Resources.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;
using editortest::PagesDocument;

// Pages of the fax picture, page number i on page i.
DibHandle faxPicture(int page, int width, int height) {
    return editortest::monoPage(width, height, [page](int x, int y) {
        return filetest::faxBlackAt(uint32_t(x), uint32_t(y), page);
    });
}

class FaxContentViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) doc->pages.push_back(faxPicture(i, 200, 300));
        host = std::make_unique<Host<CFaxContentView>>(400, 300, doc);
        host->view->OnInitialUpdate();
    }
    void TearDown() override {
        // The view goes first because it is attached to doc and detaches from it when destroyed.
        host.reset();
        delete doc;
    }
    CFaxContentView& view() { return *host->view; }
    vplat::TestDriver driver;
    PagesDocument* doc = new PagesDocument;
    std::unique_ptr<Host<CFaxContentView>> host;
};

TEST_F(FaxContentViewTest, IsTheClassTheMainWindowCreatesByName) {
    // Creation by name works only for a class registered with MFC's dynamic creation macros; a
    // null object would fail the cast check below.
    const CRuntimeClass* cls = CRuntimeClass::FromName("CFaxContentView");
    ASSERT_NE(cls, nullptr);
    CObject* object = cls->CreateObject();
    EXPECT_NE(dynamic_cast<CFaxContentView*>(object), nullptr);
    delete object;
}

TEST_F(FaxContentViewTest, RotationStaysOnThePageLeftAndMarksTheDocument) {
    view().GotoPage(1);
    ASSERT_TRUE(host->enabled(ID_PREVIEW_ROTATE_RIGHT));
    host->command(ID_PREVIEW_ROTATE_RIGHT);
    EXPECT_TRUE(doc->IsModifiedFlag());
    EXPECT_EQ(filetest::widthOf(view().GetWorkingImage()), 300);
    // Going to page 2 and back shows that the turned picture was kept for page 1: it is still 300
    // x 200 afterwards.
    host->command(ID_PREVIEW_NEXT_PAGE);
    EXPECT_EQ(doc->CurrentPage(), 2);
    host->command(ID_PREVIEW_PREV_PAGE);
    EXPECT_EQ(doc->CurrentPage(), 1);
    DibHandle shown = view().GetWorkingImage();
    ASSERT_EQ(filetest::widthOf(shown), 300);
    ASSERT_EQ(filetest::heightOf(shown), 200);
    // A quarter turn to the right puts the page's left column on top.
    DibHandle original = faxPicture(1, 200, 300);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            wrong += !(filetest::pixel(shown, x, y) == filetest::pixel(original, y, 299 - x)) &&
                     !(filetest::pixel(shown, x, y) == filetest::pixel(original, 199 - y, x));
    GlobalFree(original);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(doc->IsModifiedFlag());
}

TEST_F(FaxContentViewTest, ZoomsByAQuarterUpToThirtyTwo) {
    host->command(ID_PREVIEW_ZOOM_ACTUAL);
    // Thirteen steps of 1.25 from 1.0 give 1.25 to the 13th power, 18.19.
    for (int i = 0; i < 13; ++i) host->command(ID_PREVIEW_ZOOM_IN);
    EXPECT_NEAR(view().Zoom(), 18.19, 0.01);
    host->command(ID_PREVIEW_ZOOM_IN);
    EXPECT_NEAR(view().Zoom(), 22.74, 0.01);
    host->command(ID_PREVIEW_ZOOM_IN);
    // At 28.42 the zoom is still below 32, so one more step is allowed and goes past it to 35.53.
    // The limit is tested before a step and does not clamp the result.
    EXPECT_TRUE(host->enabled(ID_PREVIEW_ZOOM_IN));
    host->command(ID_PREVIEW_ZOOM_IN);
    EXPECT_NEAR(view().Zoom(), 35.53, 0.01);
    EXPECT_FALSE(host->enabled(ID_PREVIEW_ZOOM_IN));
}

TEST_F(FaxContentViewTest, DraggingRightAfterAnUpdateScrollsThePane) {
    doc->UpdateAllViews(nullptr);
    ASSERT_TRUE(view().HandTool());
    host->command(ID_PREVIEW_ZOOM_IN);
    host->command(ID_PREVIEW_ZOOM_IN);
    // The scroll sizes follow the zoom when the pane paints, so the drag has to wait for that.
    view().UpdateWindow();
    const CPoint before = view().GetScrollPosition();
    ASSERT_TRUE(
        driver.dragMouse(view().m_hWnd, POINT{300, 250}, {POINT{250, 200}, POINT{200, 150}}));
    // The pointer moves 100 left and 100 up and takes the page with it, so the scroll position
    // grows by 100 both ways.
    EXPECT_EQ(view().GetScrollPosition(), CPoint(before.x + 100, before.y + 100));
}

TEST_F(FaxContentViewTest, TheHandToolShowsTheHandCursor) {
    resources::registerClientResources();
    view().GotoPage(0);
    HCURSOR hand = vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR);
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(vplat::mfc::loadCursorResource(IDC_FAXVIEW_CROP_CURSOR), nullptr);
    // If both cursors were the same handle, the last check could not tell the hand from the crop
    // cursor.
    EXPECT_NE(hand, vplat::mfc::loadCursorResource(IDC_FAXVIEW_CROP_CURSOR));
    ASSERT_TRUE(driver.moveMouse(view().m_hWnd, POINT{20, 20}));
    EXPECT_EQ(::GetCursor(), hand);
}

TEST_F(FaxContentViewTest, ClearMarksTurnsTheHandToolOffUntilTheNextReset) {
    view().ClearMarks();
    EXPECT_FALSE(view().HandTool());
    view().GotoPage(2);
    EXPECT_TRUE(view().HandTool());
}

}  // namespace

namespace {

TEST_F(FaxContentViewTest, ThePaneHoldsAnUnsizedPreviewEdit) {
    CPreviewEdit* edit = view().GetPreviewEdit();
    ASSERT_TRUE(::IsWindow(edit->m_hWnd));
    EXPECT_EQ(::GetParent(edit->m_hWnd), view().m_hWnd);
    const vplat::ControlInfo info = vplat::TestDriver::info(edit->m_hWnd);
    EXPECT_EQ(info.text, "This area can be used for preview info...");
    EXPECT_EQ(info.id, 0);
    EXPECT_TRUE(info.visible);
    EXPECT_TRUE(info.style & ES_MULTILINE);
    EXPECT_TRUE(info.style & ES_WANTRETURN);
    CRect r;
    edit->GetWindowRect(&r);
    EXPECT_TRUE(r.IsRectEmpty());
    // Taking the focus repaints the whole pane.
    view().UpdateWindow();
    // Nothing may be waiting to be painted here, or the update area found after SetFocus would not
    // prove that the focus caused it.
    ASSERT_FALSE(::GetUpdateRect(view().m_hWnd, nullptr, FALSE));
    edit->SetFocus();
    RECT dirty{};
    EXPECT_TRUE(::GetUpdateRect(view().m_hWnd, &dirty, FALSE));
    EXPECT_EQ(CRect(dirty), CRect(0, 0, 400, 300));
}

}  // namespace

namespace {

TEST_F(FaxContentViewTest, TheRightButtonOpensThePanesPopup) {
    view().GotoPage(0);
    // The choice is set before the click because the pop-up opens and closes within it; once
    // rightClickAt returns, the rotation has been carried out.
    driver.choosePopupMenuItem(ID_PREVIEW_ROTATE_RIGHT);
    ASSERT_TRUE(driver.rightClickAt(view().m_hWnd, POINT{50, 50}));
    EXPECT_EQ(driver.popupMenusShown(), 1);
    EXPECT_EQ(filetest::widthOf(view().GetWorkingImage()), 300);
    EXPECT_TRUE(doc->IsModifiedFlag());
}

}  // namespace
