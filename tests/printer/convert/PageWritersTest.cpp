// BMP, JPEG, GIF, EMF and text pages: their files as an outside decoder
// reads them, their names and sizes, and the text of the text records.
#include <uemf.h>

#include <cstring>

#include "platform/win32/FileSystem.h"
#include "printer/convert/GifWriter.h"
#include "printer/convert/PageWriters.h"
#include "tests/printer/convert/ConvertFixture.h"
#include "tests/printer/convert/SpoolBuilder.h"

namespace converttest {
namespace {

// Copies four bytes in the machine's own order, which matches the little-endian fields of BMP and
// EMF on x86. memcpy lets the offset be odd or unaligned, such as 10 in a BMP; the caller must
// keep at + 4 within the string.
uint32_t dword(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

class PageWritersTest : public ConvertFixture {
  protected:
    // One page with a black box in its top left quarter.
    std::string boxJob(int pages = 1) {
        return printJob(pages, [](HDC dc, int) { blackBox(dc, 0, 0, 1240, 1754); });
    }
    // convert's view of a pixel of an image file: "gray(0)" and the like.
    std::string pixel(const std::string& file, int x, int y) {
        // fx gives a channel as 0 to 1, so the output is a bare number from 0 to 255 as text, and
        // callers compare it with strings such as "0" and "255".
        return runTool({"convert-im6.q16", file, "-colorspace", "gray", "-format",
                        "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "})]",
                        "info:"});
    }
    std::string size(const std::string& file) {
        return runTool({"identify-im6.q16", "-format", "%wx%h", file});
    }
};

TEST(PageNames, FollowThePageNumber) {
    char name[MAX_PATH];
    // Page 1 keeps the path as given. Later pages get an underscore and at least three digits
    // before the extension, and 1000 simply widens the number. The last case has a dot only in its
    // folder, which must not be taken for an extension, so the suffix goes at the end.
    const struct {
        const char* path;
        uint32_t page;
        const char* want;
    } cases[] = {{"C:\\out\\report.bmp", 1, "C:\\out\\report.bmp"},
                 {"C:\\out\\report.bmp", 2, "C:\\out\\report_002.bmp"},
                 {"C:\\out\\report.bmp", 12, "C:\\out\\report_012.bmp"},
                 {"C:\\out\\report.bmp", 1000, "C:\\out\\report_1000.bmp"},
                 {"C:\\my.dir\\doc", 3, "C:\\my.dir\\doc_003"}};
    for (const auto& c : cases) {
        MakePageFileName(c.path, name, c.page);
        EXPECT_STREQ(name, c.want);
    }
}

TEST(PageSizes, FollowTheFrameAndTheFallback) {
    int w = 0, h = 0;
    DefaultPageSize(&w, &h);
    EXPECT_EQ(w, 743);
    EXPECT_EQ(h, 1052);
    // w, h, bitmap and border for an A4 page and for the fallback.
    const struct {
        int width, height, w, h, W, H, m;
    } cases[] = {{2480, 3508, 2380, 3367, 2499, 3486, 59}, {743, 1052, 713, 1009, 748, 1044, 17}};
    for (const auto& c : cases) {
        // Each step truncates before the next one uses its result, so the order matters. For 2480
        // x 3508: 2380.8 gives 2380 and 3367.68 gives 3367; then 1.05 * 2380 = 2499, 3367 + 119 =
        // 3486, and 59.5 gives a border of 59. Rounding the first step to 2381 would make the
        // bitmap 2500 wide. The height also takes its border from the width, which keeps the
        // margins equal on all sides.
        const int sw = int(0.96 * c.width), sh = int(0.96 * c.height);
        EXPECT_EQ(sw, c.w);
        EXPECT_EQ(sh, c.h);
        EXPECT_EQ(int(1.05 * sw), c.W);
        EXPECT_EQ(int(sh + 0.05 * sw), c.H);
        EXPECT_EQ(int(0.025 * sw), c.m);
    }
}

TEST_F(PageWritersTest, BmpPagesAtEachDepthDecodeAsDrawn) {
    const std::string spool = boxJob(3);
    // The pixel offset is 14 bytes of file header, 40 of info header and 4 for each palette entry:
    // 54 + 2 * 4 = 62, 54 + 16 * 4 = 118, 54 + 256 * 4 = 1078, and 54 with no palette at 24 bits.
    const struct {
        const char* setting;
        uint32_t offset;
        int bits;
    } depths[] = {{"0", 62, 1}, {"1", 118, 4}, {"2", 1078, 8}, {"3", 54, 24}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.setting);
        setting("format", "bmpcolor", d.setting);
        SpoolPageTable table;
        ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 3u);
        for (uint32_t p = 1; p <= 3; ++p)
            ASSERT_TRUE(WriteBmpPage(spool.c_str(), path("report.bmp").c_str(), p, &table));
        const std::string bmp = m_temp.read("report.bmp");
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(dword(bmp, 10), d.offset);
        EXPECT_EQ(dword(bmp, 2), bmp.size());
        // The bit count is a 16-bit field; the cast drops the upper half of the dword, which
        // belongs to the compression field after it.
        EXPECT_EQ(uint16_t(dword(bmp, 28)), d.bits);
        EXPECT_TRUE(m_temp.exists("report_002.bmp"));
        EXPECT_TRUE(m_temp.exists("report_003.bmp"));
        EXPECT_EQ(size(m_temp.file("report.bmp")), "2499x3486");
        // The box: inside the border, a quarter of the page; white outside.
        EXPECT_EQ(pixel(m_temp.file("report.bmp"), 300, 300), "0");
        // At a scale of 0.96 behind a border of 59, the box ends near x 1249 and y 1742, so this
        // point is well clear of it, while (20, 20) lies in the border itself.
        EXPECT_EQ(pixel(m_temp.file("report.bmp"), 2000, 3000), "255");
        EXPECT_EQ(pixel(m_temp.file("report.bmp"), 20, 20), "255");
    }
}

TEST_F(PageWritersTest, JpegAtQuality100IsLargerThanAt90) {
    const std::string spool = printJob(1, [](HDC dc, int) {
        // Forty bars of different colours give the encoder hard edges to keep, so that quality
        // shows in the file size; a blank page would hardly differ.
        for (int i = 0; i < 40; ++i) {
            HBRUSH b = CreateSolidBrush(RGB(i * 6, 255 - i * 6, (i * 37) % 256));
            const RECT r{i * 60, 0, i * 60 + 60, 3508};
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
    });
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 1u);
    ASSERT_TRUE(WriteJpegPage(spool.c_str(), path("q90.jpg").c_str(), 1, &table));
    // The first file has to be written before this setting is made, as it stands for the default
    // quality, which identify reads back as 90 below.
    setting("format", "jpgcompresspos", "100");
    ASSERT_TRUE(WriteJpegPage(spool.c_str(), path("q100.jpg").c_str(), 1, &table));
    EXPECT_GT(m_temp.read("q100.jpg").size(), m_temp.read("q90.jpg").size());
    EXPECT_EQ(size(m_temp.file("q90.jpg")), "2499x3486");
    EXPECT_EQ(runTool({"identify-im6.q16", "-format", "%Q", m_temp.file("q90.jpg")}), "90");
    EXPECT_FALSE(JpegFile::WriteRgbFile(path("none.jpg").c_str(), nullptr, 10, 10, true, 90));
}

// The parts of a GIF stream up to the image data.
struct GifParts {
    // Fields not reached by the reader keep these values, so a malformed file fails the
    // expectations instead of stopping the run.
    int packed = 0, codeSize = 0, tableEntries = 0;
    std::vector<int> blockSizes;
    bool trailer = false;
};

// Walks the fixed layout: 13 bytes of signature and screen descriptor, the global table, a 10-byte
// image descriptor, the code size, then data blocks up to one of length zero. An extension block
// before the image ends the walk early, since a comma must follow the table directly.
GifParts readGif(const std::string& g) {
    GifParts p;
    if (g.size() < 13 || g.substr(0, 6) != "GIF87a")
        return p;
    p.packed = uint8_t(g[10]);
    p.tableEntries = 2 << (p.packed & 7);
    size_t at = 13 + size_t(p.tableEntries) * 3;
    if (at + 11 > g.size() || g[at] != ',')
        return p;
    at += 10;
    p.codeSize = uint8_t(g[at++]);
    while (at < g.size() && uint8_t(g[at]) != 0) {
        p.blockSizes.push_back(uint8_t(g[at]));
        at += 1 + uint8_t(g[at]);
    }
    p.trailer = at + 1 < g.size() && g[at + 1] == ';';
    return p;
}

TEST_F(PageWritersTest, GifStructureFollowsTheColourCount) {
    // The packed byte is 0x80 for a global table, with bits - 1 in both the upper and the lower
    // three-bit field: 2 bits give 0x80 + 0x10 + 0x01 = 0x91.
    const struct {
        int colours, bits, packed;
    } cases[] = {{1, 1, 0x80}, {3, 2, 0x91}, {200, 8, 0xF7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        // A picture of c.colours greys, 16 x 16, bottom-up rows.
        const int w = 16, h = 16;
        std::vector<uint8_t> rows(size_t(w) * 3 * h);
        // The 256 pixels are enough for all 200 greys to occur, and the highest, 239, still fits a
        // byte.
        for (int i = 0; i < w * h; ++i) std::memset(&rows[size_t(i) * 3], (i % c.colours) + 40, 3);
        ASSERT_TRUE(SaveGif(rows.data(), path("g.gif").c_str(), w, h));
        const GifParts g = readGif(m_temp.read("g.gif"));
        EXPECT_EQ(g.packed, c.packed);
        EXPECT_EQ(g.tableEntries, 1 << c.bits);
        // GIF allows no code size below 2, even for a two-entry table.
        EXPECT_EQ(g.codeSize, std::max(2, c.bits));
        EXPECT_TRUE(g.trailer);
        EXPECT_EQ(GifColourBits(c.colours), c.bits);
    }
    // A white page: one colour, its table white then black, clear code 4.
    std::vector<uint8_t> white(16 * 3 * 4, 255);
    ASSERT_TRUE(SaveGif(white.data(), path("w.gif").c_str(), 16, 4));
    const std::string w = m_temp.read("w.gif");
    // The length is given because the zero bytes would otherwise end the literal.
    EXPECT_EQ(w.substr(13, 6), std::string("\xFF\xFF\xFF\0\0\0", 6));
    EXPECT_EQ(uint8_t(w[13 + 6 + 10]), 2);
    // The first code, 3 bits wide, is the clear code 4.
    EXPECT_EQ(uint8_t(w[13 + 6 + 12]) & 7, 4);
    EXPECT_FALSE(SaveGif(white.data(), "Z:\\no\\such\\folder\\w.gif", 16, 4));
}

TEST_F(PageWritersTest, NoisyGifPageClearsTheTableAndDecodesExactly) {
    // 256 x 256 of noise in 64 greys fills the code table many times.
    const int w = 256, h = 256;
    std::vector<uint8_t> rows(size_t(w) * 3 * h);
    uint32_t seed = 7;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // The fixed seed repeats the same noise on each run. The value is taken from bit 16 up, as
        // the low bits of such a generator repeat after short cycles.
        seed = seed * 1103515245u + 12345u;
        std::memset(&rows[i * 3], int((seed >> 16) % 64) * 4, 3);
    }
    ASSERT_TRUE(SaveGif(rows.data(), path("noise.gif").c_str(), w, h));
    const GifParts g = readGif(m_temp.read("noise.gif"));
    ASSERT_GT(g.blockSizes.size(), 100u);
    for (int s : g.blockSizes) EXPECT_LE(s, 254);
    // convert reads back every pixel: the bottom-up row 0 is the image's last.
    const std::string txt =
        runTool({"convert-im6.q16", m_temp.file("noise.gif"), "-depth", "8", "gray:-"});
    // A wrong size must stop the test here, because the loop below indexes txt by w and h.
    ASSERT_EQ(txt.size(), size_t(w) * h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += uint8_t(txt[size_t(y) * w + x]) != rows[(size_t(h - 1 - y) * w + x) * 3];
    EXPECT_EQ(wrong, 0);
}

TEST_F(PageWritersTest, GifPageDecodesAsDrawn) {
    const std::string spool = boxJob();
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 1u);
    ASSERT_TRUE(WriteGifPage(spool.c_str(), path("page.gif").c_str(), 1, &table));
    EXPECT_EQ(size(m_temp.file("page.gif")), "2499x3486");
    EXPECT_EQ(pixel(m_temp.file("page.gif"), 300, 300), "0");
    EXPECT_EQ(pixel(m_temp.file("page.gif"), 2000, 3000), "255");
}

TEST_F(PageWritersTest, EmfPageIsThePagesMetafile) {
    const std::string spool = boxJob(2);
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 2u);
    char pageFile[MAX_PATH], out[MAX_PATH];
    ASSERT_TRUE(MakeTempFileName(pageFile));
    ASSERT_TRUE(ExtractSpoolPage(spool.c_str(), pageFile, 2, &table));
    // WriteEmfPage rewrites this buffer to the numbered name, so it must be writable and have room
    // for the suffix.
    std::strcpy(out, path("doc.emf").c_str());
    ASSERT_TRUE(WriteEmfPage(pageFile, out, 2, &table));
    EXPECT_STREQ(out, path("doc_002.emf").c_str());
    const std::string emf = m_temp.read("doc_002.emf");
    EXPECT_EQ(dword(emf, 0), uint32_t(U_EMR_HEADER));
    // The write uses up the extracted page file; the caller has nothing left to delete.
    EXPECT_EQ(GetFileAttributesA(pageFile), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\new000000000.emf"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PageWritersTest, TextOfWideAnsiAndSmallRecordsUnderBothCodes) {
    // A page of a wide text record (from the printer context), then records
    // 83 and 108 appended by hand.
    const std::string spool = printJob(1, [](HDC dc, int) { TextOutA(dc, 100, 100, "Hello", 5); });
    std::string page = testsupport::readBytes(vplat::osPath(spool));
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 1u);
    // The table is indexed by page number, so entry 1 is where page 1's metafile starts. It runs
    // to the end of the spool, which lets the end record be cut off the tail.
    std::string emf = page.substr(size_t(table.offsets[1]));
    // Drop the end record and add an 8-bit text record and a small one.
    emf.resize(emf.size() - 20);
    U_RECTL none{0, 0, -1, -1};
    uint32_t dx[2] = {10, 10};
    // These two bytes are a single Chinese character in GBK, U+4E2D, expected below as 2D 4E in
    // the wide file and unchanged in the 8-bit one.
    char* t = emrtext_set(U_POINTL{0, 0}, 2, 1, const_cast<char*>("\xd6\xd0"), 0, none, dx);
    char* a = U_EMREXTTEXTOUTA_set(none, 1, 0, 0, reinterpret_cast<PU_EMRTEXT>(t));
    emf.append(a, reinterpret_cast<U_EMR*>(a)->nSize);
    char* s = U_EMRSMALLTEXTOUT_set(U_POINTL{0, 0}, 2, 0x100 | 0x200, 1, 0, 0, none, "ok");
    emf.append(s, reinterpret_cast<U_EMR*>(s)->nSize);
    std::free(t);
    std::free(a);
    std::free(s);
    const uint32_t eof[5] = {14, 20, 0, 16, 20};
    emf.append(reinterpret_cast<const char*>(eof), 20);
    const uint32_t total = uint32_t(emf.size());
    // The header holds the metafile's total size at byte 48, which has to match the records just
    // added.
    std::memcpy(emf.data() + 48, &total, 4);
    m_temp.write("text.spl", spoolHeader() + pageRecord(emf));
    ASSERT_EQ(ScanSpoolPages(path("text.spl").c_str(), &table), 1u);

    // Code 0 writes UTF-16 with a byte order mark: 2 + 8 characters * 2 = 18 bytes. Code 1 writes
    // 8-bit text with no mark, and neither puts a break between records.
    ASSERT_TRUE(WriteTextFile(path("text.spl").c_str(), path("u.txt").c_str(), &table, 0));
    EXPECT_EQ(m_temp.read("u.txt"),
              std::string("\xFF\xFEH\0e\0l\0l\0o\0\x2D\x4E", 14) + std::string("o\0k\0", 4));
    ASSERT_TRUE(WriteTextFile(path("text.spl").c_str(), path("a.txt").c_str(), &table, 1));
    EXPECT_EQ(m_temp.read("a.txt"), "Hello\xd6\xd0ok");
}

}  // namespace
}  // namespace converttest
