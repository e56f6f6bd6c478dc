// The compose window's page view over a 100-page fine fax (1728 x 2290, G3):
// opening it with its first page drawn fit to a 1280 x 1024 view, a page
// change, zooming in and out and a line scroll, each with its redraw; against
// leptonica reading the same file (pixaReadMultipageTiff) and scaling one
// page to the same size (pixScale). And Zentu's resample of a fine 1-bit
// page to half size in its default mode against pixScale.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <stdlib.h>
#include <tiffio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxView.h"
#include "client/resources/Resources.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/Mfc.h"
#include "platform/win32/Paths.h"

namespace {

constexpr int kPages = 100;
constexpr uint32_t kWidth = 1728, kHeight = 2290;
constexpr int kViewWidth = 1280, kViewHeight = 1024;

// Text-like lines: runs of black in bands of rows, different on each page.
bool blackAt(uint32_t x, uint32_t y, int page) {
    // Rows 8 to 30 of each 40 carry ink and the rest is line spacing; the margins are 100 pixels
    // on the left and 99 on the right.
    const uint32_t band = y / 40, inBand = y % 40;
    if (inBand < 8 || inBand > 30 || x < 100 || x > 1628)
        return false;
    // Words are 23 pixels wide. Their edges move by 37 pixels from band to band and by 11 from
    // page to page.
    const uint32_t word = (x + band * 37 + uint32_t(page) * 11) / 23;
    // The product wraps at 32 bits and its top four bits give 0 to 15; the six multiples of 3
    // among them become blank words. The second test takes out one pixel in five along a row,
    // which breaks the black into short runs.
    return (word * 2654435761u >> 28) % 3 != 0 && (x * 7 + y * 3) % 5 != 0;
}

struct Fixture {
    std::string folder;
    std::string osFile;
    std::string systemFile;

    Fixture() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "editor-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : ".";
        // Two names for one file: the operating-system path goes to libtiff and leptonica, the
        // system path to the view and Zentu.
        osFile = folder + "/fine.tif";
        systemFile = vplat::systemPath(osFile);
        writeFax();
        resources::registerClientResources();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    void writeFax() const {
        TIFF* t = TIFFOpen(osFile.c_str(), "w");
        // 1728 pixels pack into 216 bytes, so a page takes 216 * 2290 = 494,640 bytes before
        // compression.
        const size_t rowBytes = (kWidth + 7) / 8;
        std::vector<uint8_t> strip(rowBytes * kHeight);
        for (int p = 0; p < kPages; ++p) {
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
            // A zero bit is white, so a cleared buffer is an empty page and the loop below sets
            // black pixels alone.
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            // The whole page is a single strip, which is why strip 0 is the one written.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(kPages));
            // The buffer serves all pages and bits are only ORed in, so without clearing the ink
            // of earlier pages would show through.
            std::fill(strip.begin(), strip.end(), 0);
            // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in byte 1.
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x)
                    if (blackAt(x, y, p))
                        strip[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x & 7));
            TIFFWriteEncodedStrip(t, 0, strip.data(), tmsize_t(strip.size()));
            // Closes this page and starts an empty one, so the tags are set again on the next
            // turn.
            TIFFWriteDirectory(t);
        }
        TIFFClose(t);
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

// The page view in a frame with a 1280 x 1024 client area.
struct ViewHost {
    ViewHost() {
        frame = new CFrameWnd;
        // The extra 40 and 80 pixels leave room for the frame's border, so that it does not cut
        // into the view.
        frame->Create(nullptr, "bench", WS_OVERLAPPED | WS_VISIBLE,
                      CRect(0, 0, kViewWidth + 40, kViewHeight + 80));
        view = new CFaxView;
        CCreateContext context;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewWidth, kViewHeight),
                     frame, AFX_IDW_PANE_FIRST, &context);
        view->MoveWindow(0, 0, kViewWidth, kViewHeight);
    }
    // Destroying the frame destroys its child view too. MFC frames and views delete themselves
    // when their window goes, so there is no delete here.
    ~ViewHost() { frame->DestroyWindow(); }
    void redraw() {
        view->Invalidate(TRUE);
        view->UpdateWindow();
    }
    CFrameWnd* frame = nullptr;
    CFaxView* view = nullptr;
};

void PageView_OpenAndDrawFirstPage(benchmark::State& state) {
    const Fixture& f = fixture();
    ViewHost host;
    for (auto _ : state) {
        if (host.view->OpenFile(f.systemFile.c_str()) != 1) {
            state.SkipWithError("open failed");
            break;
        }
        // Paints at once. Otherwise the drawing would wait for a message loop that does not run
        // here, and would be missing from the time.
        host.view->UpdateWindow();
        state.PauseTiming();
        host.view->CloseFile();
        state.ResumeTiming();
    }
}
BENCHMARK(PageView_OpenAndDrawFirstPage)->Unit(benchmark::kMillisecond);

// Each redraw benchmark runs its step on an open file, drawing after it.
template <typename Step>
void runRedraw(benchmark::State& state, Step step) {
    ViewHost host;
    if (host.view->OpenFile(fixture().systemFile.c_str()) != 1) {
        state.SkipWithError("open failed");
        return;
    }
    // Draws the first page before timing starts, so the first round does not pay for it.
    host.view->UpdateWindow();
    int i = 0;
    for (auto _ : state) {
        step(*host.view, i++);
        host.view->UpdateWindow();
    }
}

void PageView_PageChange(benchmark::State& state) {
    // Runs through 1 to 99 and back to 1 (i = 98 gives 99, i = 99 gives 1), so successive rounds
    // ask for different pages.
    runRedraw(state, [](CFaxView& v, int i) { v.GotoPage(1 + i % (kPages - 1)); });
}
BENCHMARK(PageView_PageChange)->Unit(benchmark::kMillisecond);

void PageView_ZoomInAndOut(benchmark::State& state) {
    // Even rounds zoom in and odd ones out, so the zoom does not drift towards a limit as rounds
    // add up.
    runRedraw(state, [](CFaxView& v, int i) {
        v.SendMessage(WM_COMMAND, i % 2 ? ID_FAXVIEW_ZOOM_OUT : ID_FAXVIEW_ZOOM_IN, 0);
    });
}
BENCHMARK(PageView_ZoomInAndOut)->Unit(benchmark::kMillisecond);

void PageView_LineScroll(benchmark::State& state) {
    // Twenty lines down, then twenty up, so a long run keeps to the same stretch of the page.
    runRedraw(state, [](CFaxView& v, int i) {
        v.SendMessage(WM_KEYDOWN, i % 40 < 20 ? VK_DOWN : VK_UP, 0);
        // Makes the whole view repaint, however little the key press moved it.
        v.Invalidate(TRUE);
    });
}
BENCHMARK(PageView_LineScroll)->Unit(benchmark::kMillisecond);

void Leptonica_ReadMultipage(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        PIXA* pages = pixaReadMultipageTiff(f.osFile.c_str());
        if (!pages || pixaGetCount(pages) != kPages) {
            state.SkipWithError("read failed");
            break;
        }
        pixaDestroy(&pages);
    }
}
BENCHMARK(Leptonica_ReadMultipage)->Unit(benchmark::kMillisecond);

PIX* firstPage() {
    static PIX* page = [] {
        PIXA* pages = pixaReadMultipageTiff(fixture().osFile.c_str());
        // L_COPY gives a picture of its own, which outlives the page array destroyed next.
        PIX* p = pixaGetPix(pages, 0, L_COPY);
        pixaDestroy(&pages);
        return p;
    }();
    return page;
}

void Leptonica_ScaleToView(benchmark::State& state) {
    // 1280 / 1728 is about 0.74, a fit to the width; the page comes out near 1696 rows high, more
    // than the view shows.
    const float scale = float(kViewWidth) / float(kWidth);
    firstPage();  // read before the timing
    for (auto _ : state) {
        PIX* out = pixScale(firstPage(), scale, scale);
        pixDestroy(&out);
    }
}
BENCHMARK(Leptonica_ScaleToView)->Unit(benchmark::kMillisecond);

DibHandle finePage() {
    static DibHandle page = [] {
        ImageFileInfo info{};
        // There is a single slot and the count passed is 1, so one page is kept out of the
        // hundred.
        DibHandle pages[1] = {};
        ZTUOpenImageFile(fixture().systemFile.c_str(), &info, pages, 1);
        return pages[0];
    }();
    return page;
}

void Zentu_ResampleFinePageHalf(benchmark::State& state) {
    // Loads the page ahead of the loop; the calls inside it then just return the stored handle.
    finePage();
    for (auto _ : state) {
        // The target is 864 x 1145, the size that the factor 0.5 gives on the leptonica side.
        DibHandle out = ZTUImgResample(finePage(), kWidth / 2, kHeight / 2, 0);
        if (!out) {
            state.SkipWithError("resample failed");
            break;
        }
        // The result belongs to the caller. Freeing it is timed, as pixDestroy is in the
        // counterpart.
        GlobalFree(out);
    }
}
BENCHMARK(Zentu_ResampleFinePageHalf)->Unit(benchmark::kMillisecond);

void Leptonica_ScaleFinePageHalf(benchmark::State& state) {
    firstPage();
    for (auto _ : state) {
        PIX* out = pixScale(firstPage(), 0.5f, 0.5f);
        pixDestroy(&out);
    }
}
BENCHMARK(Leptonica_ScaleFinePageHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
