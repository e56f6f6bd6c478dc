// Records of the metafile player drawn to the pixel: parallelogram and
// mirrored pictures, gradient fills, dashed wide pens, turned text and
// palettes, each on a page of 200 x 200 pixels at one logical unit a pixel.
#include <uemf.h>

#include <cstring>
#include <functional>

#include "platform/gdi/GdiRegion.h"
#include "platform/win32/FileSystem.h"
#include "printer/convert/EmfPlayer.h"
#include "printer/convert/PageRender.h"
#include "tests/printer/convert/ConvertFixture.h"

namespace converttest {
namespace {

constexpr int kSide = 200;

// A metafile built record by record: each record its type, size and the
// dwords and bytes given.
class EmfBuilder {
  public:
    EmfBuilder() {
        // Bounds, frame (hundredths of a millimetre), device of 200 x 200
        // pixels on 20 x 20 millimetres.
        char* h = U_EMRHEADER_set(U_RECTL{0, 0, kSide - 1, kSide - 1},
                                  U_RECTL{0, 0, kSide * 10, kSide * 10}, nullptr, 0, nullptr,
                                  U_SIZEL{kSide, kSide}, U_SIZEL{20, 20}, 0);
        m_bytes.assign(h, reinterpret_cast<U_EMR*>(h)->nSize);
        std::free(h);
    }
    EmfBuilder& add(uint32_t type, const std::vector<uint32_t>& dwords,
                    const std::string& tail = {}) {
        std::string rec(8, '\0');
        for (uint32_t d : dwords) rec.append(reinterpret_cast<const char*>(&d), 4);
        rec += tail;
        rec.resize((rec.size() + 3) & ~size_t{3}, '\0');
        const uint32_t head[2] = {type, uint32_t(rec.size())};
        std::memcpy(rec.data(), head, 8);
        m_bytes += rec;
        ++m_records;
        return *this;
    }
    std::string finish() {
        add(U_EMR_EOF, {0, 16, 20});
        const uint32_t total = uint32_t(m_bytes.size()), records = m_records + 1;
        const uint16_t handles = 16;
        std::memcpy(m_bytes.data() + 48, &total, 4);
        std::memcpy(m_bytes.data() + 52, &records, 4);
        std::memcpy(m_bytes.data() + 56, &handles, 2);
        return m_bytes;
    }

  private:
    std::string m_bytes;
    uint32_t m_records = 0;
};

uint32_t f32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A bottom-up 24-bit DIB's header and rows, the pixels given from the top
// row, left to right.
std::string dib24(int w, int h, const std::vector<COLORREF>& topDown) {
    BITMAPINFOHEADER bh{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::string out(reinterpret_cast<const char*>(&bh), 40);
    const size_t stride = ((size_t(w) * 24 + 31) / 32) * 4;
    std::string rows(stride * size_t(h), '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = topDown[size_t(y) * size_t(w) + size_t(x)];
            char* p = rows.data() + size_t(h - 1 - y) * stride + size_t(x) * 3;
            p[0] = char(GetBValue(c)), p[1] = char(GetGValue(c)), p[2] = char(GetRValue(c));
        }
    return out + rows;
}

// A STRETCHDIBITS record of a 40-byte header DIB (colours: the bytes between
// header and rows), destination (x, y, cx, cy), the whole source.
void stretchDib(EmfBuilder& b, const std::string& dib, size_t tableBytes, int w, int h, int x,
                int y, int cx, int cy, uint32_t usage = DIB_RGB_COLORS) {
    const uint32_t offBmi = 80, cbBmi = uint32_t(40 + tableBytes);
    const uint32_t offBits = offBmi + cbBmi, cbBits = uint32_t(dib.size() - cbBmi);
    b.add(U_EMR_STRETCHDIBITS,
          {0, 0, kSide, kSide, uint32_t(x), uint32_t(y), 0, 0, uint32_t(w), uint32_t(h), offBmi,
           cbBmi, offBits, cbBits, usage, SRCCOPY, uint32_t(cx), uint32_t(cy)},
          dib);
}

// A text run of 8-bit characters at (x, y), no rectangle, no advances.
void textA(EmfBuilder& b, int x, int y, const std::string& text) {
    const uint32_t offString = 76;
    b.add(U_EMR_EXTTEXTOUTA,
          {0, 0, 0, 0, U_GM_COMPATIBLE, f32(1), f32(1), uint32_t(x), uint32_t(y),
           uint32_t(text.size()), offString, 0, 0, 0, 0, 0, 0},
          text);
}

// A font of the given height and escapement, face "Arial".
void font(EmfBuilder& b, uint32_t ih, int height, int escapement) {
    std::vector<uint32_t> d = {
        ih, uint32_t(height), 0, uint32_t(escapement), uint32_t(escapement), 400, 0, 0};
    std::string face(64, '\0');
    const char* arial = "Arial";
    for (int i = 0; arial[i]; ++i) face[size_t(2 * i)] = arial[i];
    b.add(U_EMR_EXTCREATEFONTINDIRECTW, d, face);
    b.add(U_EMR_SELECTOBJECT, {ih});
}

class PlayerRecordsTest : public ConvertFixture {
  protected:
    void play(const std::string& emf, EmfPlayStats* stats) {
        m_temp.write("records.emf", emf);
        auto file = EnhMetaFile::open(vplat::systemPath(m_temp.file("records.emf")).c_str());
        ASSERT_TRUE(file);
        ASSERT_TRUE(CreatePageBitmap(kSide, kSide, &m_page, true));
        ClearPageBitmap(m_page);
        const RECT all{0, 0, kSide, kSide};
        ASSERT_TRUE(PlayEnhMetaFile(m_page.dc, file.get(), &all, stats));
    }
    void TearDown() override {
        DeletePageBitmap(&m_page);
        ConvertFixture::TearDown();
    }

  public:
    COLORREF at(int x, int y) { return GetPixel(m_page.dc, x, y); }
    int inkIn(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) != RGB(255, 255, 255);
        return n;
    }

  protected:
    PageBitmap m_page;
};

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Text turned a quarter up from (100, 180) inks only left of and above it.
void expectTurnedText(PlayerRecordsTest& t) {
    EXPECT_GT(t.inkIn(60, 60, 101, 181), 400);
    EXPECT_EQ(t.inkIn(103, 0, 200, 200), 0);
    EXPECT_EQ(t.inkIn(0, 183, 200, 200), 0);
}

struct RecordCase {
    const char* name;
    std::function<void(EmfBuilder&)> records;
    std::function<void(PlayerRecordsTest&)> check;
};

TEST_F(PlayerRecordsTest, RecordsDrawWhereAndAsTheySay) {
    const RecordCase cases[] = {
        {"parallelogram blit",
         [](EmfBuilder& b) {
             // A 2 x 2 picture, red over blue, onto a sheared parallelogram:
             // upper left (20, 20), upper right (120, 20), lower left (60, 120).
             const std::string dib = dib24(2, 2, {kRed, kRed, kBlue, kBlue});
             const uint32_t offBmi = 140, cbBmi = 40, offBits = 180,
                            cbBits = uint32_t(dib.size() - 40);
             b.add(U_EMR_PLGBLT, {0,      0,     kSide,   kSide,  20, 20, 120,    20, 60, 120, 0,
                                  0,      2,     2,       f32(1), 0,  0,  f32(1), 0,  0,  0,   0,
                                  offBmi, cbBmi, offBits, cbBits, 0,  0,  0,      0,  0,  0,   0},
                   dib);
         },
         [](PlayerRecordsTest& t) {
             EXPECT_EQ(t.at(70, 30), kRed);     // upper half
             EXPECT_EQ(t.at(100, 100), kBlue);  // lower half, moved right by the shear
             EXPECT_EQ(t.at(25, 100), kWhite);  // left of the sheared edge
             EXPECT_EQ(t.at(150, 30), kWhite);
         }},
        {"mirrored picture",
         [](EmfBuilder& b) {
             // Black then white, stretched from x 120 back to x 20.
             stretchDib(b, dib24(2, 1, {kBlack, kWhite}), 0, 2, 1, 120, 20, -100, 50);
         },
         [](PlayerRecordsTest& t) {
             EXPECT_EQ(t.at(110, 40), kBlack);
             EXPECT_EQ(t.at(75, 40), kBlack);
             EXPECT_EQ(t.at(65, 40), kWhite);
             EXPECT_EQ(t.inkIn(0, 0, 200, 20) + t.inkIn(0, 70, 200, 200), 0);
         }},
        {"horizontal gradient",
         [](EmfBuilder& b) {
             // Vertices: x, y, then red, green, blue, alpha in 16 bits.
             b.add(U_EMR_GRADIENTFILL, {0, 0, kSide, 50, 2, 1, U_GRADIENT_FILL_RECT_H, 0, 0, 0, 0,
                                        200, 50, 0xFF00FF00, 0x0000FF00, 0, 1});
         },
         [](PlayerRecordsTest& t) {
             EXPECT_LT(GetRValue(t.at(2, 25)), 8);
             EXPECT_GT(GetRValue(t.at(197, 25)), 247);
             EXPECT_NEAR(GetRValue(t.at(100, 25)), 128, 3);
             EXPECT_EQ(GetRValue(t.at(100, 25)), GetGValue(t.at(100, 25)));
             EXPECT_EQ(t.inkIn(0, 50, 200, 200), 0);
         }},
        {"triangle gradient",
         [](EmfBuilder& b) {
             b.add(U_EMR_GRADIENTFILL,
                   {0,  0,  kSide,      kSide, 3,          1,  U_GRADIENT_FILL_TRIANGLE,
                    10, 10, 0x0000FF00, 0,     190,        10, 0xFF000000,
                    0,  10, 190,        0,     0x0000FF00, 0,  1,
                    2});
         },
         [](PlayerRecordsTest& t) {
             EXPECT_GT(GetRValue(t.at(12, 12)), 240);  // the red corner
             EXPECT_GT(GetGValue(t.at(185, 12)), 230);
             EXPECT_GT(GetBValue(t.at(12, 185)), 230);
             EXPECT_EQ(t.at(150, 150), kWhite);  // beyond the long edge
         }},
        {"dashed wide pen",
         [](EmfBuilder& b) {
             // A geometric dashed pen 10 wide: dashes of 30, gaps of 10.
             b.add(U_EMR_EXTCREATEPEN,
                   {1, 0, 0, 0, 0, U_PS_GEOMETRIC | U_PS_DASH | U_PS_ENDCAP_FLAT, 10, BS_SOLID, 0,
                    0, 0, 0});
             b.add(U_EMR_SELECTOBJECT, {1});
             b.add(U_EMR_MOVETOEX, {10, 100});
             b.add(U_EMR_LINETO, {190, 100});
         },
         [](PlayerRecordsTest& t) {
             EXPECT_GT(t.inkIn(14, 96, 36, 104), 150);  // first dash
             EXPECT_EQ(t.inkIn(43, 90, 48, 110), 0);    // first gap
             EXPECT_GT(t.inkIn(54, 96, 76, 104), 150);  // second dash
             EXPECT_EQ(t.inkIn(83, 90, 88, 110), 0);
         }},
        {"palette colours",
         [](EmfBuilder& b) {
             // A palette of red and green; a brush of its entry 1, then a
             // picture whose colour table indexes it (entry 0).
             b.add(U_EMR_CREATEPALETTE, {2, 0x00020300, 0x000000FF, 0x0000FF00});
             b.add(U_EMR_SELECTPALETTE, {2});
             b.add(U_EMR_CREATEBRUSHINDIRECT, {3, BS_SOLID, 0x01000001, 0});
             b.add(U_EMR_SELECTOBJECT, {3});
             b.add(U_EMR_SELECTOBJECT, {U_STOCK_OBJECT | U_NULL_PEN});
             b.add(U_EMR_RECTANGLE, {10, 10, 90, 90});
             BITMAPINFOHEADER bh{40, 1, 1, 1, 8, BI_RGB, 0, 0, 0, 1, 0};
             std::string dib(reinterpret_cast<const char*>(&bh), 40);
             dib += std::string("\0\0\0\0", 4);  // index 0, padded; then the row
             dib += std::string("\0\0\0\0", 4);
             stretchDib(b, dib, 4, 1, 1, 110, 10, 80, 80, DIB_PAL_COLORS);
         },
         [](PlayerRecordsTest& t) {
             EXPECT_EQ(t.at(50, 50), kGreen);
             EXPECT_EQ(t.at(150, 50), kRed);
         }},
        {"turned text",
         [](EmfBuilder& b) {
             // A quarter turn: the baseline runs up from (100, 180); on the
             // baseline, the letters stand to its left.
             font(b, 4, -40, 900);
             b.add(U_EMR_SETTEXTALIGN, {TA_BASELINE});
             b.add(U_EMR_SETBKMODE, {TRANSPARENT});
             textA(b, 100, 180, "HHHH");
         },
         expectTurnedText},
        {"text turned by the world transform",
         [](EmfBuilder& b) {
             // The same quarter turn made by the world: x goes up the page.
             b.add(U_EMR_SETWORLDTRANSFORM, {f32(0), f32(-1), f32(1), f32(0), f32(100), f32(180)});
             font(b, 4, -40, 0);
             b.add(U_EMR_SETTEXTALIGN, {TA_BASELINE});
             b.add(U_EMR_SETBKMODE, {TRANSPARENT});
             textA(b, 0, 0, "HHHH");
         },
         expectTurnedText},
        {"level then turned text in one play",
         [](EmfBuilder& b) {
             b.add(U_EMR_SETTEXTALIGN, {TA_BASELINE});
             b.add(U_EMR_SETBKMODE, {TRANSPARENT});
             font(b, 4, -40, 0);
             textA(b, 10, 40, "HHH");
             font(b, 5, -40, 900);
             textA(b, 150, 180, "HHHH");
         },
         [](PlayerRecordsTest& t) {
             EXPECT_GT(t.inkIn(10, 5, 100, 41), 300);     // level, above its baseline
             EXPECT_GT(t.inkIn(110, 60, 151, 181), 400);  // turned, left of its baseline
             EXPECT_EQ(t.inkIn(153, 0, 200, 200), 0);
             EXPECT_EQ(t.inkIn(100, 0, 200, 50), 0);  // level text stopped short
         }},
        {"text after a restore",
         [](EmfBuilder& b) {
             // Red small text; saved; blue large text; restored to red small,
             // then blue large asked for again, which the restore undid.
             font(b, 4, -40, 0);
             b.add(U_EMR_SETBKMODE, {TRANSPARENT});
             b.add(U_EMR_SETTEXTCOLOR, {kRed});
             textA(b, 10, 10, "H");
             b.add(U_EMR_SAVEDC, {});
             b.add(U_EMR_SETTEXTCOLOR, {kBlue});
             font(b, 5, -80, 0);
             textA(b, 110, 10, "H");
             b.add(U_EMR_RESTOREDC, {uint32_t(-1)});
             b.add(U_EMR_SELECTOBJECT, {5});
             b.add(U_EMR_SETTEXTCOLOR, {kBlue});
             textA(b, 10, 100, "H");
         },
         [](PlayerRecordsTest& t) {
             int red = 0, blue = 0, low = 0;
             for (int y = 100; y < 200; ++y)
                 for (int x = 0; x < 100; ++x) {
                     red += t.at(x, y) == kRed;
                     blue += t.at(x, y) == kBlue;
                     low += y >= 150 && t.at(x, y) != kWhite;
                 }
             EXPECT_EQ(red, 0);
             EXPECT_GT(blue, 300);
             EXPECT_GT(low, 100);  // only the large font reaches this far down
             EXPECT_GT(t.inkIn(10, 10, 60, 60), 50);
         }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        c.records(b);
        EmfPlayStats stats;
        play(b.finish(), &stats);
        EXPECT_EQ(stats.skipped, 0);
        c.check(*this);
        DeletePageBitmap(&m_page);
    }
}

// Clip rectangles given to the printer's context in logical units land on
// the page through its map mode and world transform, as the drawing does.
TEST_F(PlayerRecordsTest, PrinterClipFollowsMapModeAndWorldTransform) {
    const struct {
        const char* name;
        std::function<void(HDC)> draw;
        RECT ink;  // on the page played at a quarter of its 2480 x 3508 pixels
    } cases[] = {
        {"tenths of a millimetre",
         [](HDC dc) {
             // 100 mm square from the top left; y grows upwards.
             SetMapMode(dc, MM_LOMETRIC);
             IntersectClipRect(dc, 0, 0, 1000, -1000);
             Rectangle(dc, 0, 0, 2100, -2970);
         },
         RECT{0, 0, 295, 295}},
        {"world transform",
         [](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             const XFORM twice{2, 0, 0, 2, 400, 400};
             SetWorldTransform(dc, &twice);
             IntersectClipRect(dc, 0, 0, 400, 400);  // device 400 to 1200
             Rectangle(dc, 0, 0, 1000, 1000);
         },
         RECT{100, 100, 300, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string spool = printJob(1, [&](HDC dc, int) {
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            SelectObject(dc, GetStockObject(NULL_PEN));
            c.draw(dc);
        });
        SpoolPageTable table;
        ASSERT_EQ(ScanSpoolPages(spool.c_str(), &table), 1u);
        char file[MAX_PATH];
        ASSERT_TRUE(MakeTempFileName(file));
        ASSERT_TRUE(ExtractSpoolPage(spool.c_str(), file, 1, &table));
        auto emf = EnhMetaFile::open(file);
        ASSERT_TRUE(emf);
        ASSERT_TRUE(CreatePageBitmap(620, 877, &m_page, true));
        ClearPageBitmap(m_page);
        const RECT all{0, 0, 620, 877};
        ASSERT_TRUE(PlayEnhMetaFile(m_page.dc, emf.get(), &all));
        const RECT& k = c.ink;
        const int w = k.right - k.left, h = k.bottom - k.top;
        EXPECT_GE(inkIn(k.left + 2, k.top + 2, k.right - 2, k.bottom - 2), (w - 4) * (h - 4));
        EXPECT_LE(inkIn(0, 0, 620, 877), (w + 4) * (h + 4));
        EXPECT_EQ(inkIn(k.right + 3, 0, 620, 877) + inkIn(0, k.bottom + 3, 620, 877), 0);
        DeletePageBitmap(&m_page);
        DeleteFileA(file);
    }
}

}  // namespace
}  // namespace converttest
