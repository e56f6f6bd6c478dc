// Print preview: the print loop a page at a time onto a memory context the
// size of the default printer's page, shown scaled in its own frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/user/Observer.h"
#include "tests/platform/mfc/PrintViewFixture.h"

namespace {

// Enough for a first page with no way back, a last one with no way on, and one between.
constexpr UINT kPages = 3;

// Page n carries a black mark in the n-th third of the page's width, in
// the band from a quarter to a half of its height.
CRect markOf(UINT page, CSize size) {
    // On a page of 300 x 400 the mark of page 2 covers x 100 to 200 and y 100 to 200. The marks do
    // not overlap, so a black spot tells which page is shown.
    const int third = size.cx / 3;
    return CRect(static_cast<int>(page - 1) * third, size.cy / 4, static_cast<int>(page) * third,
                 size.cy / 2);
}

// Keeps count of the print loop's steps and notes what each page was given to draw on, for the
// tests to compare with the printer.
class MarkView : public CView {
  public:
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        preparedForPreview = info->m_bPreview;
        info->SetMaxPage(kPages);
        // A false result ends the attempt before OnBeginPrinting, which is how begun stays 0
        // without a printer.
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { ++begun; }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        // Added at each drawing, so a page shown twice is listed twice.
        printed.push_back(info->m_nCurPage);
        // Taken from the context being drawn on: in a preview it must report the printer's
        // resolution, not the screen's.
        dpi = CSize(::GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSX),
                    ::GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSY));
        drawRect = info->m_rectDraw;
        const CRect mark = markOf(info->m_nCurPage, drawRect.Size());
        dc->FillSolidRect(&mark, RGB(0, 0, 0));
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }
    void OnPreviewCommand() { OnFilePrintPreview(); }

    BOOL preparedForPreview = FALSE;
    int begun = 0;
    int ended = 0;
    std::vector<UINT> printed;
    CSize dpi;
    CRect drawRect;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MarkView, CView)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPreviewCommand)
END_MESSAGE_MAP()

class PrintPreviewTest : public mfctest::PrintViewFixture<MarkView> {
  protected:
    void openPreview() { command(ID_FILE_PRINT_PREVIEW); }

    // The default printer's page and resolution as the print system gives them.
    void printerPage(CSize* page, CSize* dpi) {
        HDC dc = ::CreateDCA(nullptr, "Lorvane", nullptr, nullptr);
        // Leaves this helper alone, not the calling test, and the sizes then stay as they were.
        ASSERT_NE(dc, nullptr);
        *page = CSize(::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES));
        *dpi = CSize(::GetDeviceCaps(dc, LOGPIXELSX), ::GetDeviceCaps(dc, LOGPIXELSY));
        ::DeleteDC(dc);
    }

    // The colour the preview window shows at the centre of the page's mark.
    static uint32_t shownAt(CPreviewFrame* preview, const CRect& mark, CSize page) {
        ::UpdateWindow(preview->GetSafeHwnd());
        // Maps the mark's centre from page to window units. With a page 600 wide shown 200 wide
        // from x 10, a centre at 300 lands on 10 + 300 * 200 / 600 = 110. The product is formed in
        // 64 bits and before the division, so it neither overflows nor loses the fraction early.
        const CRect shown = preview->GetPageRect();
        const CPoint centre = mark.CenterPoint();
        const int x = shown.left + static_cast<int>(1LL * centre.x * shown.Width() / page.cx);
        const int y = shown.top + static_cast<int>(1LL * centre.y * shown.Height() / page.cy);
        uint32_t px = 0;
        EXPECT_TRUE(vplat::composeWindow(preview->GetSafeHwnd(), RECT{x, y, x + 1, y + 1}, &px, 1));
        // Drops the top byte, so that just the colour is compared.
        return px & 0xFFFFFF;
    }

    // Looks at the marks of the other pages too, so remains of a page shown before would be
    // noticed.
    void expectShowsOnly(CPreviewFrame* preview, UINT page, CSize size) {
        for (UINT p = 1; p <= kPages; ++p)
            EXPECT_EQ(shownAt(preview, markOf(p, size), size), p == page ? 0u : 0xFFFFFFu)
                << "mark of page " << p << " while showing page " << page;
    }

    HWND button(CPreviewFrame* preview, UINT id, const char* text) {
        CWnd* b = preview->GetDlgItem(static_cast<int>(id));
        EXPECT_NE(b, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and a null handle returned.
        if (!b)
            return nullptr;
        CString shown;
        b->GetWindowText(shown);
        EXPECT_STREQ(shown, text);
        return b->GetSafeHwnd();
    }

    vplat::TestDriver driver;
};

TEST_F(PrintPreviewTest, ShowsThePagesOfThePrintLoopAndEndsItOnClose) {
    ASSERT_TRUE(installPrinter());
    ASSERT_TRUE(SetDefaultPrinterA("Lorvane"));
    CSize page, dpi;
    printerPage(&page, &dpi);

    openPreview();
    CPreviewFrame* preview = view->GetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(driver.printDialogs().empty());
    EXPECT_TRUE(view->preparedForPreview);
    EXPECT_EQ(view->begun, 1);
    // Opening draws just the first page, although the loop has three.
    EXPECT_EQ(view->printed, std::vector<UINT>{1});
    // shownAt works from the printer's page while OnPrint places its mark by drawRect, so the
    // colour checks below hold only if the two agree.
    EXPECT_EQ(view->drawRect, CRect(CPoint(0, 0), page));
    EXPECT_EQ(view->dpi, dpi);

    // Scaled to fit: the whole page inside the client, its proportions kept.
    CRect client;
    preview->GetClientRect(&client);
    const CRect shown = preview->GetPageRect();
    EXPECT_GT(shown.Width(), 0);
    EXPECT_TRUE(shown.left >= 0 && shown.top >= 0 && shown.right <= client.right &&
                shown.bottom <= client.bottom);
    EXPECT_NEAR(1.0 * shown.Width() / shown.Height(), 1.0 * page.cx / page.cy, 0.01);
    expectShowsOnly(preview, 1, page);

    const HWND prev = button(preview, AFX_ID_PREVIEW_PREV, "上一页");
    const HWND next = button(preview, AFX_ID_PREVIEW_NEXT, "下一页");
    const HWND close = button(preview, AFX_ID_PREVIEW_CLOSE, "关闭");
    EXPECT_FALSE(::IsWindowEnabled(prev));
    ASSERT_TRUE(driver.click(next));
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    expectShowsOnly(preview, 2, page);
    ASSERT_TRUE(driver.click(next));
    expectShowsOnly(preview, 3, page);
    EXPECT_FALSE(::IsWindowEnabled(next));
    ASSERT_TRUE(driver.click(prev));
    expectShowsOnly(preview, 2, page);
    // Going back to page 2 draws it anew.
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3, 2}));
    // The print loop stays open as long as the preview does.
    EXPECT_EQ(view->ended, 0);

    // Saved now, because the frame can no longer be asked for its handle once it is closed.
    const HWND previewWindow = preview->GetSafeHwnd();
    ASSERT_TRUE(driver.click(close));
    EXPECT_EQ(view->ended, 1);
    EXPECT_FALSE(::IsWindow(previewWindow));
    EXPECT_EQ(view->GetPreviewFrame(), nullptr);
    EXPECT_EQ(view->begun, 1);
}

TEST_F(PrintPreviewTest, ClosingTheViewEndsItsPreview) {
    ASSERT_TRUE(installPrinter());
    ASSERT_TRUE(SetDefaultPrinterA("Lorvane"));
    openPreview();
    ASSERT_NE(view->GetPreviewFrame(), nullptr);
    const HWND previewWindow = view->GetPreviewFrame()->GetSafeHwnd();
    view->DestroyWindow();
    // The view frees itself when destroyed, so the pointer must not be used again; TearDown needs
    // just the frame.
    view = nullptr;
    EXPECT_FALSE(::IsWindow(previewWindow));
}

// Without installPrinter the view is still asked to prepare, but that fails quietly: no dialog
// comes up and printing does not begin.
TEST_F(PrintPreviewTest, NoPreviewWithoutADefaultPrinter) {
    openPreview();
    EXPECT_EQ(view->GetPreviewFrame(), nullptr);
    EXPECT_TRUE(view->preparedForPreview);
    EXPECT_EQ(view->begun, 0);
    EXPECT_TRUE(driver.printDialogs().empty());
}

}  // namespace
