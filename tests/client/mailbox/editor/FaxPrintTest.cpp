// Printing the page view's file to a printer of the print system: one page
// record a page, each page's picture sized by the page's resolution at the
// printer's 300 dpi.
#include <cstring>

#include "client/mailbox/editor/FaxView.h"
#include "platform/mfc/App.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/spool/PrintProcessor.h"
#include "tests/client/mailbox/editor/EditorTestSupport.h"
#include "tests/platform/spool/SpoolFixture.h"

namespace {

using editortest::Host;

// Copying the bytes avoids a misaligned read, as a record may start anywhere in the string. There
// is no bounds check, so callers must make sure four bytes follow the offset.
uint32_t dword(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The pages' metafiles of a spool file (header record, then one record of
// id 12 a page).
std::vector<std::string> spoolPages(const std::string& bytes) {
    std::vector<std::string> pages;
    // A file too short for its header, or with another first value, yields no pages, which the
    // caller's page count then reports.
    if (bytes.size() < 16 || dword(bytes, 0) != 0x00010000u)
        return pages;
    // The header's second value is the offset of the first record. Each record has an id, a size
    // and then that many bytes, so one at 16 with size 100 is followed by one at 124.
    for (size_t at = dword(bytes, 4); at + 8 <= bytes.size();) {
        const uint32_t size = dword(bytes, at + 4);
        if (dword(bytes, at) == 12u)
            pages.push_back(bytes.substr(at + 8, size));
        at += 8 + size;
    }
    return pages;
}

struct Picture {
    std::pair<int, int> size;  // destination
    std::string bits;
};

// The page's StretchDIBits records.
std::vector<Picture> pictures(const std::string& emf) {
    // This is the metafile record type of StretchDIBits.
    constexpr uint32_t kStretchDibits = 81;
    std::vector<Picture> found;
    for (size_t at = 0; at + 8 <= emf.size();) {
        const uint32_t size = dword(emf, at + 4);
        // A record's size includes its own 8-byte head. A smaller value means damaged data, and a
        // size of 0 would keep the loop in place forever.
        if (size < 8)
            break;
        // The fixed part of the record takes 80 bytes, so a shorter one cannot hold these fields.
        // Offsets 72 and 76 give the destination size, 56 and 60 the place and length of the bits,
        // counted from the start of the record.
        if (dword(emf, at) == kStretchDibits && size >= 80)
            found.push_back({{int(dword(emf, at + 72)), int(dword(emf, at + 76))},
                             emf.substr(at + dword(emf, at + 56), dword(emf, at + 60))});
        at += size;
    }
    return found;
}

// The pixel rows of a page handle.
std::string rowsOf(DibHandle page) {
    // The string copies the rows, padding included, while the lock is still held, so the result
    // outlives it.
    zentu::DibLock lock(page);
    return std::string(reinterpret_cast<const char*>(lock.bits()),
                       lock.stride() * size_t(filetest::heightOf(page)));
}

class FaxPrintTest : public spooltest::SpoolFixture {
  protected:
    // The base fixture has to be set up before a printer can be installed. The launcher set here
    // replaces the print processor: it notes the spool file's path and reports success, leaving
    // the file for the test to parse.
    void SetUp() override {
        SpoolFixture::SetUp();
        ASSERT_TRUE(installPrinter());
        vplat::spool::setProcessorLauncherForTesting(
            [this](const std::string&, const std::string&, const std::string& spool) {
                spoolFiles.push_back(spool);
                return true;
            });
    }
    std::vector<std::string> spoolFiles;
};

// Both page kinds come out the same size on paper: 1728 * 300 / 204 = 2541 dots wide, and 400 *
// 300 / 196 and 200 * 300 / 98 both give 612 dots high. A standard page has half the rows at half
// the vertical resolution.
TEST_F(FaxPrintTest, ThreePagesPrintAsThreePagesSizedByTheirResolution) {
    vplat::TestDriver driver;
    Host<CFaxView> host(800, 600);
    filetest::FaxPage fine, standard;
    fine.height = 400;
    standard.height = 200;
    standard.yres = 98;
    filetest::writeFaxTiff(m_temp.file("fax.tif"), {fine, standard, fine});
    ASSERT_EQ(host.view->OpenFile(vplat::systemPath(m_temp.file("fax.tif")).c_str()), 1);
    // An edit not yet in the page list does not print.
    ASSERT_TRUE(host.view->StartMark(zentu::dibAllocate(300, 300, 1), 0, 0));
    driver.answerPrintDialog("Lorvane");
    host.command(ID_FILE_PRINT);
    ASSERT_EQ(driver.printDialogs().size(), 1u);
    EXPECT_EQ(driver.printDialogs()[0].maxPage, 3);
    ASSERT_EQ(spoolFiles.size(), 1u);
    const std::vector<std::string> pages =
        spoolPages(testsupport::readBytes(vplat::osPath(spoolFiles[0])));
    ASSERT_EQ(pages.size(), 3u);
    // Integer division drops the fraction, as the printed sizes are expected to.
    const std::pair<int, int> want[3] = {{1728 * 300 / 204, 400 * 300 / 196},
                                         {1728 * 300 / 204, 200 * 300 / 98},
                                         {1728 * 300 / 204, 400 * 300 / 196}};
    for (int p = 0; p < 3; ++p) {
        const std::vector<Picture> found = pictures(pages[size_t(p)]);
        ASSERT_EQ(found.size(), 1u) << "page " << p;
        EXPECT_EQ(found[0].size, want[p]) << "page " << p;
        // Comparing inside EXPECT_TRUE keeps a mismatch from writing whole bitmaps into the test
        // output.
        EXPECT_TRUE(found[0].bits == rowsOf(host.view->Pages().PageHandle(p))) << "page " << p;
    }
}

TEST_F(FaxPrintTest, CancellingThePrintDialogPrintsNothing) {
    vplat::TestDriver driver;
    Host<CFaxView> host(800, 600);
    filetest::FaxPage fine;
    filetest::writeFaxTiff(m_temp.file("fax.tif"), {fine});
    ASSERT_EQ(host.view->OpenFile(vplat::systemPath(m_temp.file("fax.tif")).c_str()), 1);
    // An empty printer name plays the cancelled dialog; no spool file may reach the launcher.
    driver.answerPrintDialog("");
    host.command(ID_FILE_PRINT);
    EXPECT_TRUE(spoolFiles.empty());
}

// The preview shows the page as printing puts it on the page: from the page's
// own origin, however far the view is scrolled.
TEST_F(FaxPrintTest, PreviewShowsThePageAsPrintedWhateverTheScroll) {
    // The preview asks for no printer, as the empty dialog list below confirms, so the default
    // printer has to be set beforehand.
    ASSERT_TRUE(SetDefaultPrinterA("Lorvane"));
    vplat::TestDriver driver;
    Host<CFaxView> host(300, 200);
    filetest::FaxPage tall;
    tall.height = 2000;
    filetest::writeFaxTiff(m_temp.file("fax.tif"), {tall, tall});
    ASSERT_EQ(host.view->OpenFile(vplat::systemPath(m_temp.file("fax.tif")).c_str()), 1);
    while (host.view->GetScrollLimit().cx < 700 && host.view->CanZoomIn()) host.view->ZoomIn();
    // The fitted page would leave nothing to scroll sideways in a 300-wide view. The zoom loop
    // above makes room for this position, and the check below proves the view really went there.
    host.view->ScrollToPosition(CPoint(600, 300));
    ASSERT_EQ(host.view->GetScrollPosition(), CPoint(600, 300));

    host.view->OnFilePrintPreview();
    CPreviewFrame* preview = host.view->GetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(driver.printDialogs().empty());
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    ::UpdateWindow(preview->GetSafeHwnd());
    HDC printer = ::CreateDCA(nullptr, "Lorvane", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    // The printer's size in dots is read out before the device context is deleted; it is the scale
    // for shownAt.
    const CSize page(::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES));
    ::DeleteDC(printer);
    const CRect shown = preview->GetPageRect();
    // The page's point of fax pixel (x, y) at 300 dpi, as the preview shows it.
    const auto shownAt = [&](int x, int y) {
        // Fax pixels become printer dots first and preview pixels second. Column 620 is dot 620 *
        // 300 / 204 = 911, which is then scaled by the shown width over the page width. The
        // product is taken in 64 bits.
        const int px = shown.left + int(1LL * (x * 300 / 204) * shown.Width() / page.cx);
        const int py = shown.top + int(1LL * (y * 300 / 196) * shown.Height() / page.cy);
        uint32_t colour = 0;
        EXPECT_TRUE(
            vplat::composeWindow(preview->GetSafeHwnd(), RECT{px, py, px + 1, py + 1}, &colour, 1));
        // Only the three colour bytes are compared, so the top byte is masked off.
        return colour & 0xFFFFFF;
    };
    // The fax's black band of columns 600-639, and white on either side.
    EXPECT_EQ(shownAt(620, 1000), 0u);
    EXPECT_EQ(shownAt(200, 1000), 0xFFFFFFu);
    EXPECT_EQ(shownAt(1100, 1000), 0xFFFFFFu);

    // The handle is kept because closing destroys the preview window, and the frame pointer must
    // not be used after that.
    const HWND window = preview->GetSafeHwnd();
    ASSERT_TRUE(driver.click(preview->GetDlgItem(AFX_ID_PREVIEW_NEXT)->GetSafeHwnd()));
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    EXPECT_EQ(shownAt(620, 1000), 0u);
    ASSERT_TRUE(driver.click(preview->GetDlgItem(AFX_ID_PREVIEW_CLOSE)->GetSafeHwnd()));
    EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
