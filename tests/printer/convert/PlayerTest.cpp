// The metafile player: pages recorded by the printer context come back as
// drawn, and an outside producer's pages match an outside raster.
#include <uemf.h>

#include <cmath>
#include <fstream>

#include "platform/win32/FileSystem.h"
#include "printer/convert/EmfPlayer.h"
#include "printer/convert/PageRender.h"
#include "tests/printer/convert/ConvertFixture.h"

namespace converttest {
namespace {

class PlayerTest : public ConvertFixture {
  protected:
    // Plays a page file onto a white colour bitmap of w x h.
    bool render(const std::string& file, int w, int h, PageBitmap* page, const RECT* rect = nullptr,
                EmfPlayStats* stats = nullptr) {
        auto emf = EnhMetaFile::open(file.c_str());
        if (!emf || !CreatePageBitmap(w, h, page, true))
            return false;
        ClearPageBitmap(*page);
        const RECT all{0, 0, w, h};
        return PlayEnhMetaFile(page->dc, emf.get(), rect ? rect : &all, stats);
    }
    static int inkIn(PageBitmap& page, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += GetPixel(page.dc, x, y) != RGB(255, 255, 255);
        return n;
    }
};

TEST_F(PlayerTest, PrintedPagesComeBackAsDrawn) {
    const std::string spool =
        printJob(2,
                 [](HDC dc, int p) {
                     if (p == 0) {
                         HFONT font = CreateFontA(-120, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                                                  0, 0, 0, 0, "宋体");
                         HGDIOBJ old = SelectObject(dc, font);
                         SetBkMode(dc, TRANSPARENT);
                         TextOutA(dc, 200, 200, "传真 Fax", 8);
                         SelectObject(dc, old);
                         DeleteObject(font);
                         HPEN pen = CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
                         old = SelectObject(dc, pen);
                         MoveToEx(dc, 200, 800, nullptr);
                         LineTo(dc, 2200, 800);
                         SelectObject(dc, GetStockObject(BLACK_BRUSH));
                         Ellipse(dc, 300, 1200, 1100, 2000);
                         SelectObject(dc, old);
                         DeleteObject(pen);
                     } else {
                         // Landscape: a picture and a filled polygon.
                         BITMAPINFO bmi{};
                         bmi.bmiHeader = BITMAPINFOHEADER{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
                         const BYTE rows[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                         StretchDIBits(dc, 2000, 300, 1000, 1000, 0, 0, 2, 2, rows, &bmi,
                                       DIB_RGB_COLORS, SRCCOPY);
                         SelectObject(dc, GetStockObject(BLACK_BRUSH));
                         const POINT tri[3] = {{200, 300}, {1200, 300}, {700, 1300}};
                         Polygon(dc, tri, 3);
                     }
                 },
                 {false, true});
    SpoolPageTable table;
    ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 2u);
    char file[MAX_PATH];
    ASSERT_TRUE(MakeTempFileName(file));
    // Page 1 at a quarter of its size: 620 x 877.
    ASSERT_TRUE(ExtractSpoolPage(spool.c_str(), file, 1, &table));
    PageBitmap page;
    EmfPlayStats stats;
    ASSERT_TRUE(render(file, 620, 877, &page, nullptr, &stats));
    EXPECT_EQ(stats.skipped, 0);
    EXPECT_GT(inkIn(page, 50, 50, 250, 90), 200);      // the text
    EXPECT_GE(inkIn(page, 50, 198, 550, 202), 1500);   // the line
    EXPECT_GT(inkIn(page, 90, 315, 260, 485), 25000);  // inside the ellipse
    EXPECT_EQ(inkIn(page, 0, 520, 620, 877), 0);
    DeletePageBitmap(&page);
    // Page 2 is landscape: 3508 x 2480 at a quarter, 877 x 620.
    ASSERT_TRUE(ExtractSpoolPage(spool.c_str(), file, 2, &table));
    auto emf = EnhMetaFile::open(file);
    ASSERT_TRUE(emf);
    int w = 0, h = 0;
    ASSERT_TRUE(GetEmfPixelSize(emf.get(), &w, &h));
    EXPECT_EQ(w, 3508);
    EXPECT_EQ(h, 2480);
    ASSERT_TRUE(render(file, 877, 620, &page));
    vplat::saveDcAsPng(page.dc, m_temp.file("page2.png"));
    EXPECT_EQ(inkIn(page, 505, 80, 745, 320), 240 * 240);  // the picture
    EXPECT_GT(inkIn(page, 100, 80, 250, 120), 5000);       // the polygon's top
    EXPECT_EQ(inkIn(page, 0, 400, 877, 620), 0);
    DeletePageBitmap(&page);
    DeleteFileA(file);
}

// The share of pixels of two grey pictures that agree on ink.
double agreement(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t same = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) same += a[i] == b[i];
    return double(same) / double(std::max(a.size(), b.size()));
}

// A PGM (P5) file's pixels as ink (darker than mid-grey).
std::vector<bool> readPgm(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> *w >> *h >> max;
    in.get();
    std::vector<bool> ink(size_t(*w) * size_t(*h));
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = in.get() < 128;
    return ink;
}

TEST_F(PlayerTest, OutsideProducersPageMatchesItsRaster) {
    // A shapes-only PDF: rectangles, a circle, a triangle in grey, a thick
    // stroked line and a Bézier curve.
    m_temp.write("shapes.ps",
                 "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
                 "0 setgray 72 600 200 150 rectfill\n"
                 "newpath 400 675 80 0 360 arc closepath fill\n"
                 "0.3 setgray 100 300 moveto 300 450 lineto 500 300 lineto closepath fill\n"
                 "0 setgray 6 setlinewidth 80 150 moveto 520 200 lineto stroke\n"
                 "newpath 100 500 moveto 200 580 350 420 500 520 curveto 8 setlinewidth stroke\n"
                 "showpage\n");
    bool ok = false;
    runTool({"ps2pdf", m_temp.file("shapes.ps"), m_temp.file("shapes.pdf")}, &ok);
    ASSERT_TRUE(ok);
    // pstoedit reads the PDF through PostScript.
    runTool({"pdftops", m_temp.file("shapes.pdf"), m_temp.file("shapes2.ps")}, &ok);
    ASSERT_TRUE(ok);
    runTool({"pstoedit", "-f", "emf", m_temp.file("shapes2.ps"), m_temp.file("shapes.emf")}, &ok);
    ASSERT_TRUE(ok);
    runTool({"pdftoppm", "-r", "72", "-gray", "-aa", "no", "-aaVector", "no",
             m_temp.file("shapes.pdf"), m_temp.file("oracle")},
            &ok);
    ASSERT_TRUE(ok);
    int w = 0, h = 0;
    const std::vector<bool> oracle = readPgm(m_temp.file("oracle-1.pgm"), &w, &h);
    ASSERT_EQ(w, 595);
    ASSERT_EQ(h, 842);
    // pstoedit's logical units are twips of the page, its frame their box:
    // the rectangle that puts one twip on a twentieth of a pixel.
    auto emf = EnhMetaFile::open(vplat::systemPath(m_temp.file("shapes.emf")).c_str());
    ASSERT_TRUE(emf);
    const EmfHeaderInfo& hd = emf->header();
    const double twipsPerFrameUnit = 1440.0 / 96 / (100.0 * hd.millimetres.cx / hd.devicePixels.cx);
    const double k = twipsPerFrameUnit / 20;
    const RECT rect{LONG(std::lround(hd.frame.left * k)), LONG(std::lround(hd.frame.top * k)),
                    LONG(std::lround(hd.frame.right * k)), LONG(std::lround(hd.frame.bottom * k))};
    PageBitmap page;
    EmfPlayStats stats;
    ASSERT_TRUE(render(vplat::systemPath(m_temp.file("shapes.emf")), w, h, &page, &rect, &stats));
    std::vector<bool> played(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(page.dc, x, y);
            played[size_t(y) * w + x] =
                GetRValue(c) * 0.299 + GetGValue(c) * 0.587 + GetBValue(c) * 0.114 < 128;
        }
    DeletePageBitmap(&page);
    EXPECT_GT(std::count(oracle.begin(), oracle.end(), true), 30000);
    EXPECT_GE(agreement(played, oracle), 0.98)
        << "records played " << stats.played << ", skipped " << stats.skipped;
}

}  // namespace
}  // namespace converttest
