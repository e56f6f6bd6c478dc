/*
 * Prints pictures, text and PDF files on a printer installed for the test and counts pages in the
 * spool files. SetUp puts a lambda in place of the launcher that would start the print processor;
 * it notes the argument and spool path of each job, and the tests read them from jobs. The last
 * test runs the program itself and looks at its exit code.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/spool/PrintProcessor.h"
#include "printer/PrinterSetup.h"
#include "tests/printer/PrinterFixture.h"
#include "tests/printer/SpoolFiles.h"
#include "tools/printdoc/PrintDoc.h"

namespace {

using printertest::PrinterFixture;

class PrintDocTest : public PrinterFixture {
  protected:
    void SetUp() override {
        PrinterFixture::SetUp();
        installToolFolder();
        ASSERT_TRUE(InstallPrinterSilently());
        // Returning true reports a successful launch, though nothing is started. The lambda holds
        // this, so it must be taken out before the fixture goes.
        vplat::spool::setProcessorLauncherForTesting(
            [this](const std::string&, const std::string& argument, const std::string& spool) {
                jobs.push_back({argument, spool});
                return true;
            });
    }
    void TearDown() override {
        vplat::spool::setProcessorLauncherForTesting(nullptr);
        PrinterFixture::TearDown();
    }
    std::string file(const std::string& name, const std::string& bytes) {
        root.write(name, bytes);
        return vplat::systemPath(root.file(name));
    }
    // The pages of the one job printed.
    int printedPages() {
        // ASSERT macros need a void function, so an empty list is caught by the -1 instead.
        EXPECT_EQ(jobs.size(), 1u);
        return jobs.empty() ? -1 : printertest::spoolPageCount(os(jobs.back().spool));
    }

    struct Job {
        std::string argument, spool;
    };
    std::vector<Job> jobs;
};

// A 24-bit BMP of 8 x 4 pixels, its left half black.
std::string bmp() {
    std::string b = "BM";
    // Appends the low n bytes of v, lowest first, as BMP wants them: 54 in 4 bytes is 36 00 00 00
    // in hex.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    // The pixels begin at 54, after headers of 14 and 40 bytes. A row is 8 * 3 = 24 bytes, already
    // a multiple of 4, so it needs no padding, and the file has 54 + 96 = 150 bytes.
    put(54 + 8 * 3 * 4, 4), put(0, 4), put(54, 4), put(40, 4), put(8, 4), put(4, 4);
    put(1, 2), put(24, 2), put(0, 4), put(8 * 3 * 4, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) b += std::string(3, char(x < 4 ? 0 : 255));
    return b;
}

TEST_F(PrintDocTest, APictureIsOnePageOnTheDefaultPrinter) {
    const std::string path = file("picture.bmp", bmp());
    EXPECT_GT(printdoc::printFile(path, "", "picture.bmp"), 0);
    EXPECT_EQ(printedPages(), 1);
    // No printer was named, so the name in the argument shows that the default one was taken.
    EXPECT_EQ(jobs[0].argument, "Lorvane*picture.bmp");
}

TEST_F(PrintDocTest, LongTextRunsOverPages) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "第" + std::to_string(i) + "行 line of text\r\n";
    EXPECT_GT(printdoc::printFile(file("long.txt", text), "Lorvane", "long.txt"), 0);
    EXPECT_EQ(printedPages(), 2);
}

TEST_F(PrintDocTest, APdfPrintsOnePrinterPageForEachOfItsPages) {
    printertest::writePdf(root.file("two.pdf"), 2);
    EXPECT_EQ(printdoc::printFile(vplat::systemPath(root.file("two.pdf")), "Lorvane", "two.pdf"),
              2);
    EXPECT_EQ(printedPages(), 2);
}

TEST_F(PrintDocTest, NothingIsPrintedForAMissingFileOrPrinter) {
    // Four refusals follow: a missing file, a .doc, an unknown printer, and a file that is a PDF
    // by name only.
    EXPECT_EQ(printdoc::printFile(vplat::systemPath(root.file("none.png")), "Lorvane", "x"), -1);
    EXPECT_EQ(printdoc::printFile(file("a.doc", "a"), "Lorvane", "a.doc"), -1);
    EXPECT_EQ(printdoc::printFile(file("a.txt", "a"), "Nobody", "a.txt"), -1);
    printertest::writePdf(root.file("bad.pdf"), 1);
    root.write("bad.pdf", "not a pdf at all");
    EXPECT_EQ(printdoc::printFile(vplat::systemPath(root.file("bad.pdf")), "Lorvane", "b"), -1);
    // Stays empty only if each refusal came before a job reached the launcher.
    EXPECT_TRUE(jobs.empty());
}

TEST_F(PrintDocTest, TheProgramTellsByItsExitCode) {
    auto run = [&](const std::string& args) {
        const int status =
            std::system((std::string(PRINTDOC_PATH) + " " + args + " 2>/dev/null").c_str());
        // system gives a wait status, not the exit code. The program uses 2 for missing arguments
        // and 1 for a document it could not print.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("-p Lorvane " + root.file("none.txt")), 1);
    root.write("a.txt", "a");
    EXPECT_EQ(run("-p Nobody " + root.file("a.txt")), 1);
}

}  // namespace
