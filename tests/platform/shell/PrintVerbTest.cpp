/*
 * Prints files through ShellExecuteA's "print" verb and inspects the jobs that come out. The
 * fixture installs a printer, makes it the default and replaces the processor launcher with one
 * that keeps each job's argument and spool bytes. spooledPages then cuts those bytes into pages
 * and walks each page's metafile records, so the tests can check picture sizes and count text
 * lines. Jobs are looked up by their order in the test, the first print at index 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/imagekit/ImageKit.h"
#include "platform/shell/Shell.h"
#include "platform/user/User.h"
#include "platform/win32/Gbk.h"
#include "tests/platform/spool/SpoolFixture.h"

namespace {

// The pages of a spool file, each as the metafile records' types with the
// destination size of every picture drawn.
struct SpooledPage {
    // Record types in drawing order; a type drawn twice appears twice, which the line count relies
    // on.
    std::vector<uint32_t> records;
    std::vector<std::pair<int32_t, int32_t>> pictureSizes;
};

// Copies the four bytes out, since a record may start at an unaligned offset. The caller keeps at
// + 4 within the string.
uint32_t word(const std::string& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The dword at offset 4 is the header's size and so the offset of the first page. Each page is a
// type, a size and that many bytes of metafile; any type but 12 ends the walk.
std::vector<SpooledPage> spooledPages(const std::string& spool) {
    std::vector<SpooledPage> pages;
    size_t at = word(spool, 4);  // past the header record
    while (at + 8 <= spool.size() && word(spool, at) == 12) {
        const size_t size = word(spool, at + 4);
        const std::string emf = spool.substr(at + 8, size);
        SpooledPage page;
        // A record size below 8 could not cover its own type and size, and a zero would keep the
        // loop in place, so either ends the page.
        for (size_t r = 0; r + 8 <= emf.size() && word(emf, r + 4) >= 8; r += word(emf, r + 4)) {
            page.records.push_back(word(emf, r));
            if (word(emf, r) == 81)  // a stretched picture: its size on the page
                page.pictureSizes.emplace_back(static_cast<int32_t>(word(emf, r + 72)),
                                               static_cast<int32_t>(word(emf, r + 76)));
        }
        pages.push_back(page);
        at += 8 + size;
    }
    return pages;
}

class PrintVerb : public spooltest::SpoolFixture {
  protected:
    void SetUp() override {
        SpoolFixture::SetUp();
        // The printer must exist before it can be made the default, and the print verb is given no
        // printer name of its own.
        ASSERT_TRUE(installPrinter());
        ASSERT_TRUE(SetDefaultPrinterA("Lorvane"));
        vplat::spool::setProcessorLauncherForTesting(
            [this](const std::string&, const std::string& argument, const std::string& spool) {
                m_jobs.push_back(argument);
                // The bytes are read during the launch, so later checks do not depend on the spool
                // file still being there.
                m_spooled.push_back(testsupport::readBytes(vplat::osPath(spool)));
                return true;
            });
    }
    // A picture of the size and resolution in the test's folder; its path.
    std::string picture(const std::string& name, int width, int height, int dpi, int pages) {
        std::vector<imagekit::Image> images(static_cast<size_t>(pages));
        std::vector<imagekit::Image*> all;
        std::string error;
        for (imagekit::Image& image : images) {
            EXPECT_TRUE(image.page().allocate(width, height, 24, error));
            image.setDpi(dpi, dpi);
            // The pointers stay valid because images got its full length at construction and does
            // not grow.
            all.push_back(&image);
        }
        const std::string path = m_temp.file(vplat::gbkToUtf8(name));
        EXPECT_TRUE(images[0].saveAll(path, all.data(), pages, imagekit::TypeTiff));
        return vplat::systemPath(path);
    }
    int print(const std::string& path) {
        // ShellExecuteA returns its result as a handle value: above 32 is success, anything else
        // an error code.
        return static_cast<int>(reinterpret_cast<intptr_t>(
            ShellExecuteA(nullptr, "print", path.c_str(), nullptr, nullptr, SW_HIDE)));
    }
    std::vector<std::string> m_jobs;
    std::vector<std::string> m_spooled;
};

TEST_F(PrintVerb, PicturesPrintEachPageAtItsResolutionFittedToThePaper) {
    const std::string small = picture("小 图.tif", 192, 96, 96, 1);
    ASSERT_GT(print(small), 32);
    ASSERT_EQ(m_jobs, std::vector<std::string>{"Lorvane*" + small});
    std::vector<SpooledPage> pages = spooledPages(m_spooled[0]);
    ASSERT_EQ(pages.size(), 1u);
    // 192 x 96 pixels at 96 dpi are 2 x 1 inches, which is 600 x 300 dots at 300 dpi.
    EXPECT_EQ(pages[0].pictureSizes, (std::vector<std::pair<int32_t, int32_t>>{{600, 300}}));
    // A fine fax page at 200 dpi is larger than A4 at 300 dpi: made smaller.
    const std::string fax = picture("fax.tiff", 1728, 2200, 200, 2);
    ASSERT_GT(print(fax), 32);
    pages = spooledPages(m_spooled[1]);
    ASSERT_EQ(pages.size(), 2u);
    // At 300 dpi the page would be 2592 x 3300 dots. The width is cut to 2480 and the height
    // follows in proportion: 2200 * 2480 / 1728 = 3157.
    for (const SpooledPage& page : pages)
        EXPECT_EQ(page.pictureSizes, (std::vector<std::pair<int32_t, int32_t>>{{2480, 3157}}));
}

TEST_F(PrintVerb, TextsPrintTheirLinesPageByPage) {
    std::string text;
    for (int i = 1; i <= 100; ++i) text += "第" + std::to_string(i) + "行\t文字\r\n";
    m_temp.write(vplat::gbkToUtf8("说明 书.txt"), text);
    const std::string path = vplat::systemPath(m_temp.file(vplat::gbkToUtf8("说明 书.txt")));
    ASSERT_GT(print(path), 32);
    const std::vector<SpooledPage> pages = spooledPages(m_spooled.at(0));
    ASSERT_EQ(pages.size(), 2u);
    size_t lines = 0;
    for (const SpooledPage& page : pages)
        for (uint32_t type : page.records) lines += type == 84;  // one text record a line
    // Exactly 100 over both pages: no line is lost or repeated at the page break, and the tab does
    // not split a line into two records.
    EXPECT_EQ(lines, 100u);
    // An empty text is one blank page.
    m_temp.write("empty.txt", "");
    ASSERT_GT(print(vplat::systemPath(m_temp.file("empty.txt"))), 32);
    EXPECT_EQ(spooledPages(m_spooled.at(1)).size(), 1u);
}

TEST_F(PrintVerb, OtherFilesMissingFilesAndNoPrinterFail) {
    m_temp.write("a.doc", "d");
    m_temp.write("bad.png", "not a picture");
    m_temp.write("a.txt", "a");
    EXPECT_EQ(print(vplat::systemPath(m_temp.file("a.doc"))), SE_ERR_NOASSOC);
    EXPECT_EQ(print(vplat::systemPath(m_temp.file("none.txt"))), SE_ERR_FNF);
    EXPECT_LE(print(vplat::systemPath(m_temp.file("bad.png"))), 32);
    char name[] = "Lorvane";
    HANDLE printer = nullptr;
    // With its only printer deleted, the a.txt print below fails for want of a printer, not
    // because of the file.
    ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
    ASSERT_TRUE(DeletePrinter(printer));
    ClosePrinter(printer);
    EXPECT_EQ(print(vplat::systemPath(m_temp.file("a.txt"))), SE_ERR_NOASSOC);
    EXPECT_TRUE(m_jobs.empty());
}

}  // namespace
