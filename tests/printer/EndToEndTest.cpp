// The whole way of a print job: the real tool installed by its command,
// jobs printed by this process and by printdoc, the print processor
// starting the installed copy, the fax TIFFs handed to the client.
#include <gtest/gtest.h>

#include <set>

#include "platform/win32/Find.h"
#include "platform/win32/Gbk.h"
#include "tests/printer/JobFixture.h"
#include "tests/printer/SpoolFiles.h"
#include "tests/printer/ToolProcess.h"

namespace {

using printertest::eventually;
using printertest::JobFixture;
using printertest::runProgram;

// The tool installs the printer in its own process, so the base is told not to install one here.
// JobFixture then sets no processor launcher hook: jobs stays empty, print() returns an empty
// string, and the tests learn of progress only from the client's recorded calls and the spool
// folder.
class EndToEndTest : public JobFixture {
  protected:
    EndToEndTest() : JobFixture(false) {}
    void SetUp() override {
        JobFixture::SetUp();
        automaticTiff();
        installStubClient();
        setting("run", "enablerun", "1");
        setting("run", "PassParameter", "1");
        setting("run", "chech3", "1");
        ASSERT_EQ(runProgram(TAMBLET_PATH, {"INSTALL"}), 0);
        // The install ran in another process, so this one has to read the registry again before it
        // looks at the printer.
        vplat::reloadRegistryForTesting();
    }
    int spoolFilesLeft() const {
        WIN32_FIND_DATAA found{};
        HANDLE h = FindFirstFileA((windows + "\\*.spl").c_str(), &found);
        // No match at all comes back as the invalid handle, which counts as 0 and must not reach
        // FindClose.
        if (h == INVALID_HANDLE_VALUE)
            return 0;
        // Starts at 1 because FindFirstFileA has already delivered the first match; with three
        // files the loop adds the other two.
        int n = 1;
        while (FindNextFileA(h, &found)) ++n;
        FindClose(h);
        return n;
    }
    // The file the client listed for call i (from 0), as its copy holds it.
    std::vector<std::string> listed() const {
        std::vector<std::string> lines;
        const std::string list = testsupport::readBytes(os(clientFolder + "\\data\\addfile.temp"));
        size_t start = 0;
        // Only lines closed by a newline count: "a\nb\nc" gives a and b, so a line still being
        // written is left out.
        for (size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(list.substr(start, end - start));
        return lines;
    }
    // The command's exit status is dropped and a pipe that does not open gives an empty string, so
    // callers must judge by the text.
    static std::string runText(const std::string& command) {
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char block[4096];
            for (size_t n; (n = std::fread(block, 1, sizeof block, p)) > 0;) out.append(block, n);
            ::pclose(p);
        }
        return out;
    }
    // Counts matches that do not overlap, so "aa" is found once in "aaa". The text sought must not
    // be empty, or the position would never move on.
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
        return n;
    }
    // The share of pixels two 1-bit pages of one size agree on, and the
    // share of their ink they share (a blank page agrees on most pixels of
    // a sparse one, but shares none of its ink).
    static double agreement(const imagekit::Bitmap& a, const imagekit::Bitmap& b,
                            double* sharedInk) {
        *sharedInk = 0;
        if (a.width != b.width || a.height != b.height)
            return 0;
        // With 100 pixels, 10 of them ink in a and none in b, same is 90 and either is 10: the
        // agreement is 0.9 but the shared ink 0. Two blank pages agree fully and still share 0, as
        // either is 0 then.
        long same = 0, both = 0, either = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                // Ink is judged by the pixel's colour and not its raw bit, so a TIFF and a PBM
                // page compare even if their palettes order black and white differently.
                const bool inkA = a.colourAt(a.topRow(y), x).rgbRed < 128;
                const bool inkB = b.colourAt(b.topRow(y), x).rgbRed < 128;
                same += inkA == inkB;
                both += inkA && inkB;
                either += inkA || inkB;
            }
        *sharedInk = either ? double(both) / double(either) : 0;
        return double(same) / (double(a.width) * a.height);
    }
};

// Takes both ways into the printer, a job drawn by this process and a PDF sent by printdoc, and
// follows each to the client's own copy.
TEST_F(EndToEndTest, PrintedJobsArriveAtTheClientAsFaxTiffs) {
    ASSERT_FALSE(printerRecord("Lorvane").empty());
    // spoolFilesLeft() searches the Windows folder; were the spool folder another one, the wait
    // below would find it empty at once and prove nothing.
    EXPECT_EQ(vplat::spool::spoolFolder("Lorvane"), windows);
    print("e2e job", {text, picture, box(0, 0, 10, 1)}, true);
    printertest::writePdf(root.file("two.pdf"), 2);
    ASSERT_EQ(runProgram(PRINTDOC_PATH, {"-p", "Lorvane", root.file("two.pdf")}), 0);
    // The client's start and the removal of the spool files happen in other processes and are
    // separate events, so each gets its own wait.
    ASSERT_TRUE(waitForClientCalls(2));
    ASSERT_TRUE(eventually([&] { return spoolFilesLeft() == 0; }));

    const auto calls = clientCalls();
    ASSERT_EQ(calls.size(), 2u);
    // A set, because the two jobs may reach the client in either order.
    std::set<std::string> args;
    for (const auto& call : calls) {
        ASSERT_EQ(call.size(), 1u);
        args.insert(call[0]);
    }
    // The blank of "e2e job" becomes an underscore only in the temp copy's name; the file in the
    // output folder keeps it.
    EXPECT_EQ(args, (std::set<std::string>{"=" + vplat::tempFolder() + "e2e_job.tif",
                                           "=" + vplat::tempFolder() + "two.tif"}));
    const std::vector<std::string> copies = listed();
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& copy : copies) {
        // The client's list has no fixed order either, so each copy is matched to its output by
        // name.
        const bool job = copy.find("e2e_job") != std::string::npos;
        const std::string plain = outFolder + (job ? "\\e2e job.tif" : "\\two.tif");
        // The client restored the head the tool scrambled.
        EXPECT_EQ(testsupport::readBytes(os(copy)), testsupport::readBytes(os(plain))) << copy;
        // The error stream is merged in so that a failed check below also shows the warnings of
        // tiffinfo.
        const std::string info = runText("tiffinfo '" + os(copy) + "' 2>&1");
        EXPECT_EQ(count(info, "TIFF Directory"), job ? 3 : 2) << info;
        EXPECT_EQ(count(info, "CCITT Group 3"), job ? 3 : 2) << info;
        // tiffcp must read the pages to write them again, which asks more of the file than listing
        // its directories.
        EXPECT_EQ(
            std::system(("tiffcp '" + os(copy) + "' '" + root.file("copy.tif") + "'").c_str()), 0);
    }

    const auto job = tiffPages(os(outFolder + "\\e2e job.tif"));
    ASSERT_EQ(job.size(), 3u);
    EXPECT_GT(inkIn(job[0], 0, 0, 10, 2), 0.01);  // the text
    EXPECT_LT(inkIn(job[0], 0, 3, 10, 10), 0.001);
    EXPECT_GT(inkIn(job[1], 0, 0, 5, 10), 0.95);  // the picture's black half
    EXPECT_LT(inkIn(job[1], 5, 0, 10, 10), 0.02);
    // The box covers the top tenth of a landscape page. Turned right, that edge becomes the right
    // one, so the ink lies in tenths 9 to 10 across; the tenth beside it is left unchecked as a
    // margin.
    EXPECT_GT(inkIn(job[2], 9, 0, 10, 10), 0.9);  // the landscape top, turned right
    EXPECT_LT(inkIn(job[2], 0, 0, 8, 10), 0.02);

    // The reference is drawn at 1728 by 2200 pixels. agreement() returns 0 for unequal sizes, so
    // the fax page must have exactly these.
    ASSERT_EQ(std::system(("pdftoppm -mono -scale-to-x 1728 -scale-to-y 2200 '" +
                           root.file("two.pdf") + "' '" + root.file("ref") + "'")
                              .c_str()),
              0);
    const auto pdf = tiffPages(os(outFolder + "\\two.tif"));
    ASSERT_EQ(pdf.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
        imagekit::Image ref;
        // pdftoppm counts pages from 1, the vector from 0: ref-1.pbm belongs to pdf[0].
        ASSERT_TRUE(ref.load(root.file("ref-" + std::to_string(page) + ".pbm"), imagekit::TypePnm));
        double sharedInk = 0;
        EXPECT_GE(agreement(pdf[page - 1], ref.page(), &sharedInk), 0.98) << "page " << page;
        EXPECT_GE(sharedInk, 0.8) << "page " << page;
    }
}

// Both threads use the one fixture; print() only reads its jobs list, which nothing fills here.
TEST_F(EndToEndTest, TwoJobsPrintedAtOnceEachArriveOnce) {
    std::thread other([&] { print("first", {box(0, 0, 5, 5)}); });
    print("second", {box(5, 5, 10, 10)});
    other.join();
    ASSERT_TRUE(waitForClientCalls(2));
    ASSERT_TRUE(eventually([&] { return spoolFilesLeft() == 0; }));
    // A multiset keeps repeats: first, first, second would pass as a set but fails here.
    std::multiset<std::string> args;
    for (const auto& call : clientCalls()) args.insert(call.at(0));
    EXPECT_EQ(args, (std::multiset<std::string>{"=" + vplat::tempFolder() + "first.tif",
                                                "=" + vplat::tempFolder() + "second.tif"}));
    // One page each shows that the pages of the two jobs did not run together into one file.
    EXPECT_EQ(tiffPages(os(outFolder + "\\first.tif")).size(), 1u);
    EXPECT_EQ(tiffPages(os(outFolder + "\\second.tif")).size(), 1u);
}

}  // namespace
