// The preview pane over the real fax image document, and the compose
// window's page view reached through the compose window's interface.
#include "client/mailbox/compose/ComposePageView.h"
#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxContentView.h"
#include "client/mailbox/editor/FaxView.h"
#include "client/mailbox/transfer/Drelo1Doc.h"
#include "imaging/zentu/Zentu.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"

namespace {

using editortest::Host;
using filetest::FaxPage;

constexpr int kWidth = 864, kHeight = 500;

FaxPage finePage(uint32_t height) {
    FaxPage p;
    p.height = height;
    return p;
}

class PreviewDocumentTest : public ::testing::Test {
  protected:
    // The test owns the document, and the view was created on it, so the host has to go first.
    void TearDown() override {
        host.reset();
        delete doc;
    }
    std::string writeFile(const char* name, const std::vector<FaxPage>& pages) {
        filetest::writeFaxTiff(folder.path() + "/" + name, pages);
        return vplat::systemPath(folder.path() + "/" + name);
    }
    CFaxContentView& pane() { return *host->view; }

    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    // The document must be declared before the host, whose initializer takes it. The host is held
    // by pointer so that TearDown can destroy it ahead of the document.
    CDrelo1Doc* doc = new CDrelo1Doc;
    std::unique_ptr<Host<CFaxContentView>> host =
        std::make_unique<Host<CFaxContentView>>(kWidth, kHeight, doc);
};

// The pane is not told to load anything: opening the document alone has to bring the page into it.
// Unlike the page view, the pane starts with the hand tool on.
TEST_F(PreviewDocumentTest, OpeningTheDocumentShowsItsFirstPageInThePane) {
    ASSERT_TRUE(doc->OnOpenDocument(writeFile("fax.tif", {finePage(300), finePage(300)}).c_str()));
    ASSERT_NE(pane().GetWorkingImage(), nullptr);
    EXPECT_TRUE(filetest::showsFaxPage(pane().GetWorkingImage(), 0));
    EXPECT_DOUBLE_EQ(pane().Zoom(), double(kWidth) / 1728);
    EXPECT_TRUE(pane().HandTool());
    // Wider than tall: shown at twice its height.
    const int dw = int(1728 * pane().Zoom()), dh = int(300 * pane().Zoom() * 2);
    // At zoom 0.5 the 300 rows take 300 * 0.5 * 2 = 300 pixels, so only that part of the 500-high
    // client is compared.
    const std::vector<uint32_t> got = host->pixels(kWidth, dh);
    int wrong = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            wrong += got[size_t(y) * kWidth + x] !=
                     editortest::scaledPixel(doc->GetCurrentPage(), x, y, dw, dh);
    EXPECT_EQ(wrong, 0);
    if (wrong)
        vplat::TestDriver::savePng(pane().m_hWnd, testing::TempDir() + "/preview-document.png");
}

// The rotation is made in the pane but saved by the document, so the document has to be marked
// modified and fetch the turned page from the pane.
TEST_F(PreviewDocumentTest, TheDocumentsSaveTakesThePanesRotatedPage) {
    const std::string path = writeFile("fax.tif", {finePage(300), finePage(300)});
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    host->command(ID_PREVIEW_NEXT_PAGE);
    host->command(ID_PREVIEW_ROTATE_RIGHT);
    ASSERT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_FALSE(doc->IsModified());
    ImageFileInfo info{};
    DibHandle pages[100] = {};
    ASSERT_EQ(ZTUOpenImageFile(path.c_str(), &info, pages, 100), 2);
    // Read back from disk, the first page keeps its width, while the second has its 1728 x 300
    // turned into 300 x 1728.
    EXPECT_EQ(filetest::widthOf(pages[0]), 1728);
    EXPECT_EQ(filetest::widthOf(pages[1]), 300);
    EXPECT_EQ(filetest::heightOf(pages[1]), 1728);
    // The array starts out all null and only two entries are filled, so the empty ones are
    // skipped.
    for (DibHandle h : pages)
        if (h)
            GlobalFree(h);
}

TEST_F(PreviewDocumentTest, ClosingTheImageEmptiesThePane) {
    ASSERT_TRUE(doc->OnOpenDocument(writeFile("fax.tif", {finePage(300)}).c_str()));
    // The document lets go of its image, so the pane must drop its own reference too and have
    // nothing left to rotate.
    doc->CloseImage();
    EXPECT_EQ(pane().GetWorkingImage(), nullptr);
    EXPECT_FALSE(host->enabled(ID_PREVIEW_ROTATE_RIGHT));
}

TEST(ComposePageViewJoin, TheComposeWindowsViewClassOpensFilesThroughItsInterface) {
    vplat::TestDriver driver;
    testsupport::TempFolder folder;
    filetest::writeFaxTiff(folder.path() + "/a.tif", {finePage(200), finePage(200)});
    const CRuntimeClass* cls = CRuntimeClass::FromName("CFaxView");
    // The class can be found by name only if it is registered with MFC's run-time class list.
    ASSERT_NE(cls, nullptr);
    Host<CFaxView> host(kWidth, kHeight);
    ComposePageView* page = host.view;
    // A cross cast: from the CView side of the object over to the interface, which works because
    // the view class derives from both.
    EXPECT_EQ(dynamic_cast<ComposePageView*>(static_cast<CView*>(host.view)), page);
    EXPECT_EQ(page->OpenFile(vplat::systemPath(folder.path() + "/a.tif").c_str()), 1);
    EXPECT_EQ(host.view->Pages().PageCount(), 2);
    // Nothing was changed, so this returns 1 without a question to the user; no message box answer
    // has been set yet.
    EXPECT_EQ(page->SaveIfModified(), 1);
    page->CloseFile();
    EXPECT_EQ(host.view->Pages().PageCount(), -1);
    // The missing file brings up a message box inside OpenFile, which is answered here in advance.
    driver.answerMessageBox(IDOK);
    EXPECT_EQ(page->OpenFile(vplat::systemPath(folder.path() + "/missing.tif").c_str()), 0);
}

}  // namespace
