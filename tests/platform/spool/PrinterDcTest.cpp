// The printer device context: pages recorded as metafiles, jobs landed whole
// as spool files and handed to the print processor.
#include <uemf.h>
#include <uemf_safe.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/gdi/GdiColour.h"
#include "platform/gdi/GdiMapping.h"
#include "platform/gdi/GdiPaths.h"
#include "platform/spool/Utf16.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"
#include "tests/platform/spool/SpoolFixture.h"

namespace spooltest {
namespace {

// Copies the four bytes so that unaligned offsets are fine; the caller makes sure that at + 4 lies
// within the string.
uint32_t dword(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

struct SpoolContent {
    std::string docName;
    std::vector<std::string> pages;
};

// Reads a spool file of a header and page records.
SpoolContent readSpool(const std::string& bytes) {
    SpoolContent c;
    // Too short a file or another first dword gives an empty result, which the tests then see as a
    // missing name and no pages.
    if (bytes.size() < 16 || dword(bytes, 0) != 0x00010000u)
        return c;
    const uint32_t headerSize = dword(bytes, 4);
    std::u16string name;
    // The dword at 8 is the offset of the document name, UTF-16 units up to a null. The header's
    // end stops the loop if the null is absent.
    for (size_t at = dword(bytes, 8); at + 1 < headerSize; at += 2) {
        char16_t ch = 0;
        std::memcpy(&ch, bytes.data() + at, 2);
        if (!ch)
            break;
        name.push_back(ch);
    }
    c.docName = vplat::spool::utf16ToGbk(name);
    // Each page record is a type, a size and that many bytes of metafile. A size beyond the end
    // gives a shortened page and ends the loop.
    for (size_t at = headerSize; at + 8 <= bytes.size();) {
        const uint32_t size = dword(bytes, at + 4);
        EXPECT_EQ(dword(bytes, at), 12u);
        c.pages.push_back(bytes.substr(at + 8, size));
        at += 8 + size;
    }
    return c;
}

// Record types of a metafile, each passing libuemf's checks; empty when one
// does not.
std::vector<uint32_t> recordTypes(const std::string& emf) {
    std::vector<uint32_t> types;
    for (size_t at = 0; at + 8 <= emf.size();) {
        const uint32_t size = dword(emf, at + 4);
        // The size is tested before libuemf looks at the record, so the record lies wholly inside
        // the string; a size under 8 would also stall the loop.
        if (size < 8 || at + size > emf.size() || !U_emf_record_safe(emf.data() + at))
            return {};
        types.push_back(dword(emf, at));
        at += size;
    }
    return types;
}

bool has(const std::vector<uint32_t>& types, uint32_t t) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

class PrinterDcTest : public SpoolFixture {
  protected:
    void SetUp() override {
        SpoolFixture::SetUp();
        ASSERT_TRUE(installPrinter());
        vplat::spool::setProcessorLauncherForTesting([this](const std::string& program,
                                                            const std::string& argument,
                                                            const std::string& spool) {
            // Reports success without starting a process, so the tests can look at what would have
            // been run.
            starts.push_back({program, argument, spool});
            return true;
        });
    }

    // Lists every file in the folder whatever its name, so a leftover working file shows up too.
    // The order is the file system's own.
    std::vector<std::string> spoolFiles() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(
                 vplat::osPath(vplat::spool::spoolFolder("Lorvane"))))
            names.push_back(e.path().filename().string());
        return names;
    }

    // Two pages, the second landscape: text, lines, shapes and a picture.
    static bool printTwoPages(HDC dc) {
        // Returns false at the first step that fails and leaves the job open, so the caller has to
        // abort it or delete the device context.
        DOCINFOA doc{sizeof(DOCINFOA), "季度报告 Q3", nullptr, nullptr, 0};
        if (StartDocA(dc, &doc) <= 0 || StartPage(dc) <= 0)
            return false;
        // A negative height is the character height without leading: 100 dots at 300 dpi are a
        // third of an inch, 24 points.
        HFONT font =
            CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        HGDIOBJ oldFont = SelectObject(dc, font);
        // The length counts GBK bytes: 4 for the two Chinese characters, 3 for "Fax", 4 for "2026"
        // and 2 blanks make 13.
        TextOutA(dc, 200, 200, "传真 Fax 2026", 13);
        HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, 200, 500, nullptr);
        LineTo(dc, 2000, 500);
        Rectangle(dc, 200, 700, 1200, 1500);
        Ellipse(dc, 1300, 700, 2200, 1500);
        if (EndPage(dc) <= 0)
            return false;
        DEVMODEA landscape{};
        // Only the orientation is marked as given, so the empty paper size is not taken as a
        // request. The reset sits between pages because it is refused while a page is open.
        landscape.dmFields = DM_ORIENTATION;
        landscape.dmOrientation = DMORIENT_LANDSCAPE;
        if (!ResetDCA(dc, &landscape) || StartPage(dc) <= 0)
            return false;
        // A 4 x 2 picture, black and white stripes.
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = 40;
        bmi.bmiHeader.biWidth = 4;
        bmi.bmiHeader.biHeight = 2;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        // A row is 4 pixels of 3 bytes, 12 in all, already a multiple of 4, so no padding is
        // needed. Both rows are equal, so their bottom-up order makes no difference.
        const BYTE rows[2][12] = {{0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255},
                                  {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}};
        StretchDIBits(dc, 300, 300, 800, 400, 0, 0, 4, 2, rows, &bmi, DIB_RGB_COLORS, SRCCOPY);
        const POINT tri[3] = {{1500, 300}, {2500, 300}, {2000, 1200}};
        Polygon(dc, tri, 3);
        // The old objects go back first, because a pen or font should not be deleted while it is
        // selected.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldFont);
        DeleteObject(pen);
        DeleteObject(font);
        return EndPage(dc) > 0 && EndDoc(dc) > 0;
    }

    struct Start {
        std::string program, argument, spool;
    };
    std::vector<Start> starts;
};

TEST_F(PrinterDcTest, PageIsThePrintersPaperAt300Dpi) {
    HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // A4 is 210 x 297 mm: 210 / 25.4 * 300 gives 2480 dots and 297 / 25.4 * 300 gives 3508.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    DEVMODEA letter{};
    letter.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    letter.dmPaperSize = DMPAPER_LETTER;
    letter.dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_EQ(ResetDCA(dc, &letter), dc);
    // Letter is 8.5 x 11 inches, 2550 x 3300 dots, with the sides swapped for landscape.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3300);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 2550);
    DeleteDC(dc);
    EXPECT_EQ(CreateDCA("WINSPOOL", "Nobody", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(PrinterDcTest, JobLandsAsSpoolFileOfItsPagesAndStartsTheProcessor) {
    HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(printTwoPages(dc));
    DeleteDC(dc);

    // Exactly one file with the final name: no working file stays beside it.
    ASSERT_EQ(spoolFiles(), std::vector<std::string>{"00001.spl"});
    const std::string path = vplat::spool::spoolFolder("Lorvane") + "\\00001.spl";
    const SpoolContent content = readSpool(testsupport::readBytes(vplat::osPath(path)));
    EXPECT_EQ(content.docName, "季度报告 Q3");
    ASSERT_EQ(content.pages.size(), 2u);
    for (const std::string& page : content.pages) {
        // 88 bytes cover the header fields read below and the device size at 72 and 76.
        ASSERT_GE(page.size(), 88u);
        EXPECT_EQ(dword(page, 0), uint32_t(U_EMR_HEADER));
        EXPECT_EQ(dword(page, 40), uint32_t(U_ENHMETA_SIGNATURE));
        // The header's own byte count has to match the page record's size, so the metafile was
        // completed before it was stored.
        EXPECT_EQ(dword(page, 48), page.size());
    }
    const auto first = recordTypes(content.pages[0]);
    const auto second = recordTypes(content.pages[1]);
    // recordTypes returns an empty list when a record is malformed, so this checks every record of
    // the page.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (uint32_t t : {U_EMR_EXTCREATEFONTINDIRECTW, U_EMR_EXTTEXTOUTW, U_EMR_CREATEPEN,
                       U_EMR_MOVETOEX, U_EMR_LINETO, U_EMR_RECTANGLE, U_EMR_ELLIPSE, U_EMR_EOF})
        EXPECT_TRUE(has(first, t)) << t;
    EXPECT_TRUE(has(second, U_EMR_STRETCHDIBITS));
    EXPECT_TRUE(has(second, U_EMR_POLYGON16));
    // The second page is landscape: its reference device is wider than high.
    EXPECT_GT(dword(content.pages[1], 72), dword(content.pages[1], 76));
    EXPECT_LT(dword(content.pages[0], 72), dword(content.pages[0], 76));

    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, vplat::windowsFolder() + "\\Tamblet.exe");
    // The argument is the printer's name, an asterisk and the document name, still in GBK.
    EXPECT_EQ(starts[0].argument, "Lorvane*季度报告 Q3");
    EXPECT_EQ(starts[0].spool, path);
}

TEST_F(PrinterDcTest, AbortAndDeletingMidJobLeaveNothing) {
    HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "Gone", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 0, 0, 10, 10);
    ASSERT_GT(EndPage(dc), 0);
    // One page is already complete here, and the abort must discard it as well. The EndDoc that
    // follows finds no job to end.
    EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Deleted with both the page and the document open; this has to clean up just as AbortDoc
    // does.
    DeleteDC(dc);
    EXPECT_TRUE(spoolFiles().empty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(PrinterDcTest, DocumentCallsKeepTheirOrder) {
    HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "Order", nullptr, nullptr, 0};
    // No document is open yet. The refused calls below must not disturb the state either, since
    // the job still ends normally with one spool file.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(ResetDCA(dc, nullptr), nullptr);
    // EndDoc closes the open page.
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(spoolFiles().size(), 1u);
    // A memory device context has no printer behind it, so it cannot start a document.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(StartDocA(memory, &doc), SP_ERROR);
    DeleteDC(memory);
}

TEST_F(PrinterDcTest, EachFailedFileStepLeavesNoSpoolFileAndStartsNothing) {
    // Makes the first file step fail, then the second, and so on, until a run has fewer steps than
    // the number asked for. With 5 steps in a job, run 6 is the first without a failure; it must
    // print, and ends the loop.
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        HDC dc = CreateDCA("WINSPOOL", "Lorvane", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        vplat::failFileStepForTesting(step);
        const bool printed = printTwoPages(dc);
        // Read before the switch is set back, since it tells whether the chosen step was reached
        // in this run.
        const bool fired = vplat::fileStepsForTesting() >= step;
        // Turned off before the abort, so the clean-up's own file steps do not fail.
        vplat::failFileStepForTesting(0);
        AbortDoc(dc);
        DeleteDC(dc);
        if (!fired) {
            ASSERT_TRUE(printed);
            // One file and one start in total also prove that the failed runs before this one left
            // nothing.
            EXPECT_EQ(spoolFiles().size(), 1u);
            EXPECT_EQ(starts.size(), 1u);
            break;
        }
        EXPECT_FALSE(printed);
        EXPECT_TRUE(spoolFiles().empty());
        EXPECT_TRUE(starts.empty());
    }
}

TEST_F(PrinterDcTest, ProcessorStartsItsProgramWithTheJob) {
    // Removes the fixture's recording launcher, so that EndDoc starts a real process.
    vplat::spool::setProcessorLauncherForTesting(nullptr);
    writeProcessorFile(vplat::systemPath(SPOOL_PROBE));
    const std::string seen = m_temp.file("seen");
    // Set before the job ends, because the probe gets its environment when it is started; it is
    // cleared only after the wait.
    SetEnvironmentVariableA("SPOOL_PROBE_OUT", seen.c_str());
    HDC dc = CreateDCA(nullptr, "Lorvane", nullptr, nullptr);
    DOCINFOA doc{sizeof(DOCINFOA), "Probe", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // No EndPage came before: ending the document closes the page and then starts the probe.
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string spool = vplat::spool::spoolFolder("Lorvane") + "\\00001.spl";
    // A real process: wait for its answer, a few seconds at most.
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SetEnvironmentVariableA("SPOOL_PROBE_OUT", nullptr);
    // The probe writes what it was given, one item a line: the job argument, then the spool file's
    // path.
    EXPECT_EQ(testsupport::readBytes(seen), "Lorvane*Probe\n" + spool + "\n");
}

}  // namespace
}  // namespace spooltest
