/*
 * Runs whole print jobs through ProcessPrintJob and checks the files written, whether the spool
 * file stays or goes, and which programs are started. A test writes its Lorvane.ini keys, prints
 * to get a spool file, names that file in the environment with hand(), and only then processes the
 * job. Starts go to a replaced shell spawner that records their arguments in started, so nothing
 * is really launched. Where a dialog or message is expected, its answers are queued in a
 * TestDriver before the job runs. The parameterised suite repeats one job for the formats that
 * need a file for each page.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/shell/Shell.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Gbk.h"
#include "printer/PrintJob.h"
#include "printer/TambletResources.h"
#include "printer/TestPage.h"
#include "tests/printer/JobFixture.h"
#include "tests/printer/SpoolFiles.h"

namespace {

using printertest::JobFixture;

class JobTest : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        registerTambletResources();
        // Returning true makes the caller see a successful start. The spawner that was in place is
        // kept for TearDown.
        m_oldSpawner = vplat::setShellSpawnerForTesting([this](const std::vector<std::string>& a) {
            started.push_back(a);
            return true;
        });
    }
    void TearDown() override {
        // The lambda holds this test's address, so it has to be replaced before the test object is
        // destroyed.
        vplat::setShellSpawnerForTesting(m_oldSpawner);
        JobFixture::TearDown();
    }
    // The spool path is GBK text while the variable is given UTF-8. The final 1 lets a later call
    // replace an earlier value.
    static void hand(const std::string& spool) {
        ::setenv(vplat::spool::kSpoolFileVariable, vplat::gbkToUtf8(spool).c_str(), 1);
    }
    // Box corners are in tenths of the page: the first page is black on its left half, the second
    // on its top fifth. The different shapes would show pages that were swapped or repeated.
    std::string twoPages(const std::string& document) {
        return print(document, {box(0, 0, 5, 10), box(0, 0, 10, 2)});
    }
    std::string out(const std::string& name) const { return outFolder + "\\" + name; }

    // One entry for each start, in order. Within an entry, index 0 is the program and index 1 its
    // first argument.
    std::vector<std::vector<std::string>> started;

  private:
    vplat::ShellSpawner m_oldSpawner;
};

TEST_F(JobTest, AnAutomaticTiffIsWrittenHandedOverAndTheSpoolFileGoes) {
    automaticTiff();
    installStubClient();
    setting("run", "enablerun", "1");
    setting("run", "PassParameter", "1");
    setting("run", "chech3", "1");
    const std::string spool = twoPages("C:\\docs\\Budget 2004.xls");
    ASSERT_FALSE(spool.empty());
    hand(spool);
    ASSERT_EQ(ProcessPrintJob("Lorvane", "C:\\docs\\Budget 2004.xls"), 1);
    // The colon and both backslashes of the document name become underscores and .xls is replaced
    // by .tif, while the space stays.
    const std::string tiff = out("C__docs_Budget 2004.tif");
    const auto pages = tiffPages(os(tiff));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].width, 1728);
    EXPECT_EQ(pages[0].height, 2200);
    EXPECT_EQ(pages[0].yDpi, 196);
    // The sampled areas stop short of the box's edge at 5: columns 0 to 4 must be black and 6 to
    // 10 white, so rounding at the edge cannot decide the result.
    EXPECT_GT(inkIn(pages[0], 0, 1, 4, 9), 0.95);
    EXPECT_LT(inkIn(pages[0], 6, 1, 10, 9), 0.02);
    EXPECT_GT(inkIn(pages[1], 1, 0, 9, 1), 0.95);
    EXPECT_LT(inkIn(pages[1], 1, 3, 9, 9), 0.02);
    EXPECT_FALSE(std::filesystem::exists(os(spool)));
    ASSERT_EQ(started.size(), 1u);
    // The client gets "=" and a path in the temporary folder, not the output path. In that name
    // the space has become an underscore too.
    EXPECT_EQ(started[0][1],
              vplat::gbkToUtf8("=" + vplat::tempFolder() + "C__docs_Budget_2004.tif"));
}

TEST_F(JobTest, TheClientsNormalModeGivesPagesOf1100RowsAt98Dpi) {
    automaticTiff();
    // As the client's account page writes it.
    WritePrivateProfileStringA("format", "tiffresolution", "0", "Lorvane.ini");
    hand(twoPages("normal"));
    ASSERT_EQ(ProcessPrintJob("Lorvane", "normal"), 1);
    const auto pages = tiffPages(os(out("normal.tif")));
    ASSERT_EQ(pages.size(), 2u);
    // Normal mode halves only the vertical direction: 2200 rows at 196 dpi become 1100 at 98, and
    // the horizontal 204 dpi remains.
    EXPECT_EQ(pages[0].height, 1100);
    EXPECT_EQ(pages[0].yDpi, 98);
    EXPECT_EQ(pages[0].xDpi, 204);
}

TEST_F(JobTest, TheConsolesTestPageComesBackAsAFaxPageWithItsFrameAndText) {
    automaticTiff();
    ASSERT_TRUE(PrintTestPage());
    ASSERT_EQ(jobs.size(), 1u);
    // The argument joins printer and document with '*'. The test passes the two halves to
    // ProcessPrintJob itself.
    EXPECT_EQ(jobs[0].argument, "Lorvane*Test Page");
    hand(jobs[0].spool);
    ASSERT_EQ(ProcessPrintJob("Lorvane", "Test Page"), 1);
    const auto pages = tiffPages(os(out("Test Page.tif")));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(inkIn(pages[0], 1, 1, 9, 2), 0.01);   // the title and the line
    EXPECT_LT(inkIn(pages[0], 1, 3, 9, 9), 0.001);  // nothing inside the frame below
    EXPECT_GT(inkIn(pages[0], 0, 3, 1, 9), 0.003);  // the frame's left side
    // The lower bound proves that the line is there, the upper one that it is a thin line and not
    // a filled strip.
    EXPECT_LT(inkIn(pages[0], 0, 3, 1, 9), 0.05);
    EXPECT_FALSE(std::filesystem::exists(os(jobs[0].spool)));
}

TEST_F(JobTest, CancelInTheDialogKeepsTheSpoolFileAndWritesNothing) {
    const std::string spool = twoPages("doc");
    hand(spool);
    vplat::TestDriver driver;
    // An empty list of names stands for Cancel. The job then returns 0 and its spool file stays.
    driver.answerFileDialog(std::vector<std::string>{});
    EXPECT_EQ(ProcessPrintJob("Lorvane", "doc"), 0);
    EXPECT_TRUE(std::filesystem::exists(os(spool)));
    EXPECT_TRUE(std::filesystem::is_empty(root.file("out")));
}

TEST_F(JobTest, APdfChoiceIsReportedAndTheDialogAsksAgain) {
    setting("save", "chech1", "0");
    const std::string spool = twoPages("doc");
    hand(spool);
    vplat::TestDriver driver;
    // Type numbers count from 1: 5 is the refused type and 2 is TIFF. The answers follow the
    // course of the job: dialog, message, dialog again.
    driver.answerFileDialog(out("fax1"), 5);
    driver.answerMessageBox(IDOK, "不能保存为这种文件格式");
    driver.answerFileDialog(out("fax1"), 2);
    EXPECT_EQ(ProcessPrintJob("Lorvane", "doc"), 1);
    EXPECT_EQ(tiffPages(os(out("fax1.tif"))).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(os(out("fax1.pdf"))));
    EXPECT_FALSE(std::filesystem::exists(os(spool)));
}

TEST_F(JobTest, AnAutomaticPdfIsReportedAndTheJobKept) {
    automaticTiff();
    // Format 4 is refused as in the dialog, but an automatic job has no dialog to go back to, so
    // it ends with 0.
    setting("save", "autosaveformat", "4");
    const std::string spool = twoPages("doc");
    hand(spool);
    vplat::TestDriver driver;
    driver.answerMessageBox(IDOK, "不能保存为这种文件格式");
    EXPECT_EQ(ProcessPrintJob("Lorvane", "doc"), 0);
    EXPECT_TRUE(std::filesystem::exists(os(spool)));
}

TEST_F(JobTest, WithoutASpoolFileTheJobEndsBeforeAnyQuestion) {
    vplat::TestDriver driver;  // any dialog or message box fails the test
    // hand() was not called here. The result is -1, which differs from the 0 of a job that was
    // cancelled or refused.
    EXPECT_EQ(ProcessPrintJob("Lorvane", "doc"), -1);
    EXPECT_EQ(HandlePrintCommand("Lorvane"), -1);
    EXPECT_TRUE(started.empty());
}

TEST_F(JobTest, AJobWithoutPagesIsReportedAndKept) {
    automaticTiff();
    // The second little-endian word is 16, the length of the whole file, so the data ends with the
    // header and no page record follows.
    std::string header(16, '\0');
    header[2] = 1;  // id 0x00010000
    header[4] = 16;
    testsupport::writeBytes(os(windows + "\\00099.spl"), header);
    hand(windows + "\\00099.spl");
    vplat::TestDriver driver;
    driver.answerMessageBox(IDOK, "没有可读的页面");
    EXPECT_EQ(ProcessPrintJob("Lorvane", "empty"), 0);
    EXPECT_TRUE(std::filesystem::exists(os(windows + "\\00099.spl")));
    EXPECT_FALSE(std::filesystem::exists(os(out("empty.tif"))));
}

TEST_F(JobTest, TheResultIsOpenedUnlessTheSettingSaysNo) {
    automaticTiff();
    setting("save", "chech1", "1");
    hand(twoPages("shown"));
    ASSERT_EQ(ProcessPrintJob("Lorvane", "shown"), 1);
    // No client is installed in this test, so the one start is the opening of the result. It gets
    // the operating-system path, not the backslash form.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", os(out("shown.tif"))}));
}

}  // namespace

namespace {

struct FormatCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* format;  // autosaveformat
    const char* extension;
};

class PerPageFormatTest : public JobTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PerPageFormatTest, EveryPageGetsItsFileAndEachIsHandedOver) {
    automaticTiff();
    setting("save", "autosaveformat", GetParam().format);
    installStubClient();
    setting("run", "enablerun", "1");
    setting("run", "PassParameter", "1");
    setting("run", "chech3", "1");
    hand(print("report", {box(0, 0, 5, 5), box(5, 5, 10, 10), box(0, 0, 10, 1)}));
    ASSERT_EQ(ProcessPrintJob("Lorvane", "report"), 1);
    const std::string ext = GetParam().extension;
    // The first page keeps the plain name and numbering begins with the second, so page 2 is
    // report_002.
    const std::vector<std::string> names = {"report" + ext, "report_002" + ext, "report_003" + ext};
    ASSERT_EQ(started.size(), 3u);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_GT(std::filesystem::file_size(os(out(names[i]))), 0u) << names[i];
        // Starts come in page order. These names hold no space, so the name in the temporary
        // folder equals the output name.
        EXPECT_EQ(started[i][1], vplat::gbkToUtf8("=" + vplat::tempFolder() + names[i]));
    }
    EXPECT_FALSE(std::filesystem::exists(os(out("report_004" + ext))));
}

INSTANTIATE_TEST_SUITE_P(Formats, PerPageFormatTest,
                         ::testing::Values(FormatCase{"bmp", "0", ".bmp"},
                                           FormatCase{"jpeg", "2", ".jpg"},
                                           FormatCase{"gif", "3", ".gif"},
                                           FormatCase{"png", "5", ".png"},
                                           FormatCase{"emf", "6", ".emf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobTest, PngPagesAreWrittenThroughTheImageKit) {
    automaticTiff();
    setting("save", "autosaveformat", "5");
    hand(print("shot", {box(0, 0, 5, 10)}));
    ASSERT_EQ(ProcessPrintJob("Lorvane", "shot"), 1);
    imagekit::Image png;
    // Loading with the type stated shows that the content is PNG and not just the extension.
    ASSERT_TRUE(png.load(os(out("shot.png")), imagekit::TypePng));
    EXPECT_GT(png.page().width, 0);
    // No bitmap with .bmp added to the output name may be left beside the result.
    EXPECT_FALSE(std::filesystem::exists(os(out("shot.png.bmp"))));
}

TEST_F(JobTest, ATextJobIsOneFileHandedOverOnce) {
    automaticTiff();
    setting("save", "autosaveformat", "7");
    installStubClient();
    setting("run", "enablerun", "1");
    setting("run", "PassParameter", "1");
    setting("run", "chech3", "1");
    hand(print("words", {text, text}));
    ASSERT_EQ(ProcessPrintJob("Lorvane", "words"), 1);
    const std::string bytes = testsupport::readBytes(os(out("words.txt")));
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // Both pages go into one file, so there is one start, unlike the picture formats with one for
    // each page.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][1], vplat::gbkToUtf8("=" + vplat::tempFolder() + "words.txt"));
}

}  // namespace
