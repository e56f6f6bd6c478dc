// Despeckle and deskew of an A4 page at 200 dpi (1728 x 2339), against the
// leptonica equivalents on the same bits.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cstring>
#include <random>

#include "imaging/vostrel/Vostrel.h"
#include "platform/feldane/Feldane.h"
#include "platform/win32/GlobalMemory.h"

namespace {

constexpr int kWidth = 1728, kHeight = 2339;

// Bytes in one row, rounded up to whole 32-bit words as a DIB needs: for 1728 pixels (1728 + 31) /
// 32 = 54 words, so 216 bytes with no padding left over.
size_t strideOf(int w) {
    return ((static_cast<size_t>(w) + 31) / 32) * 4;
}

// Text-like blocks in lines, with specks between them.
DibHandle a4Page(double skewDegrees) {
    const size_t stride = strideOf(kWidth);
    // The 48 bytes are the 40-byte header and two 4-byte palette entries. GHND zeroes the block,
    // which leaves palette entry 0 black without being set.
    DibHandle d = GlobalAlloc(GHND, 48 + stride * kHeight);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(d));
    h->biSize = 40;
    h->biWidth = kWidth;
    h->biHeight = kHeight;
    h->biPlanes = 1;
    h->biBitCount = 1;
    h->biSizeImage = static_cast<DWORD>(stride * kHeight);
    h->biXPelsPerMeter = h->biYPelsPerMeter = 7874;
    h->biClrUsed = 2;
    // Entry 1 is white, so a set bit means paper. That is why the page is filled with 0xFF and
    // black() clears bits.
    reinterpret_cast<RGBQUAD*>(h + 1)[1] = RGBQUAD{255, 255, 255, 0};
    BYTE* bits = reinterpret_cast<BYTE*>(h) + 48;
    std::memset(bits, 0xFF, stride * kHeight);
    // Clips to the page and flips y, since a positive biHeight stores the bottom row first. For x
    // = 10 it clears mask 0x20 in byte 1 of the row.
    auto black = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
            bits[stride * (kHeight - 1 - y) + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    };
    // The fixed seed makes every call draw the same page, so both libraries work on equal input.
    // Adding, dropping or reordering a draw changes everything drawn after it.
    std::mt19937 rng(11);
    for (int line = 120; line < kHeight - 120; line += 48) {
        for (int x = 150; x < kWidth - 150; x += 22) {
            if (rng() % 7 == 0)
                continue;  // a word gap
            // Blocks are 12 to 17 wide and 18 to 25 high; with steps of 22 across and 48 down,
            // neighbours stay at least 5 columns and 23 rows apart.
            const int w = 12 + static_cast<int>(rng() % 6), hgt = 18 + static_cast<int>(rng() % 8);
            for (int dy = 0; dy < hgt; ++dy)
                for (int dx = 0; dx < w; ++dx)
                    if (dx < 3 || dy < 3 || dx >= w - 3 || rng() % 9 == 0)
                        black(x + dx, line + dy);
        }
    }
    for (int i = 0; i < 3000; ++i)
        black(static_cast<int>(rng() % kWidth), static_cast<int>(rng() % kHeight));
    GlobalUnlock(d);
    if (skewDegrees != 0) {
        // The rotation returns a new handle, so the upright page is freed here and the caller owns
        // just the one returned.
        DibHandle turned = RotateImage(d, skewDegrees);
        GlobalFree(d);
        d = turned;
    }
    return d;
}

// The same bits as a leptonica image (1 = black there).
PIX* toPix(DibHandle d) {
    // Size and row length come from the constants, not from the DIB header, so the page passed in
    // must have exactly these dimensions. The caller destroys the result.
    PIX* pix = pixCreate(kWidth, kHeight, 1);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(d));
    const BYTE* bits = reinterpret_cast<const BYTE*>(h) + 48;
    const size_t stride = strideOf(kWidth);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < kHeight; ++y) {
        const BYTE* row = bits + stride * (kHeight - 1 - y);
        l_uint32* line = data + static_cast<size_t>(y) * wpl;
        for (int wd = 0; wd < wpl; ++wd) {
            l_uint32 v = 0;
            // Leptonica keeps the leftmost pixel in the top bit of a 32-bit word, so the first
            // byte goes highest. The inversion turns 0 = black into 1 = black: bytes 7F FF FF FF
            // become 0x80000000.
            for (int b = 0; b < 4; ++b) v = (v << 8) | static_cast<BYTE>(~row[wd * 4 + b]);
            line[wd] = v;
        }
    }
    GlobalUnlock(d);
    return pix;
}

void BM_VostrelDespeckle(benchmark::State& state) {
    DibHandle page = a4Page(0);
    const SIZE_T size = GlobalSize(page);
    DibHandle work = GlobalAlloc(GHND, size);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a fresh copy, so it has the specks to remove again; the copying is
        // kept out of the measured time.
        std::memcpy(GlobalLock(work), GlobalLock(page), size);
        GlobalUnlock(work);
        GlobalUnlock(page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Despeckle(work, 3, 3));
    }
    GlobalFree(work);
    GlobalFree(page);
}
BENCHMARK(BM_VostrelDespeckle)->Unit(benchmark::kMillisecond);

void BM_LeptonicaSelectBySize(benchmark::State& state) {
    DibHandle page = a4Page(0);
    PIX* pix = toPix(page);
    // The source image is left unchanged and each pass makes a new one, so no copy has to be
    // restored here. Components of up to 3 by 3 go, the same figures Despeckle is given.
    for (auto _ : state) {
        // Keep the components at least 4 wide or 4 high: the rest are specks.
        PIX* kept = pixSelectBySize(pix, 4, 4, 8, L_SELECT_IF_EITHER, L_SELECT_IF_GTE, nullptr);
        benchmark::DoNotOptimize(kept);
        pixDestroy(&kept);
    }
    pixDestroy(&pix);
    GlobalFree(page);
}
BENCHMARK(BM_LeptonicaSelectBySize)->Unit(benchmark::kMillisecond);

void BM_VostrelDeskew(benchmark::State& state) {
    DibHandle page = a4Page(-2.0);
    double angle = 0;
    for (auto _ : state) {
        DibHandle straight = ImageDeskew(page, &angle);
        benchmark::DoNotOptimize(straight);
        GlobalFree(straight);
    }
    // The angle of the last pass, to hold against the 2 degrees the page was turned by.
    state.counters["angle"] = angle;
    GlobalFree(page);
}
BENCHMARK(BM_VostrelDeskew)->Unit(benchmark::kMillisecond);

void BM_LeptonicaFindSkewAndRotate(benchmark::State& state) {
    DibHandle page = a4Page(-2.0);
    PIX* pix = toPix(page);
    l_float32 angle = 0, conf = 0;
    for (auto _ : state) {
        pixFindSkew(pix, &angle, &conf);
        // pixFindSkew reports degrees and pixRotate takes radians, so 2 degrees become about
        // 0.035. The zero width and height keep the image at its size instead of enlarging it for
        // the turned corners.
        PIX* straight =
            pixRotate(pix, angle * 3.14159265f / 180.0f, L_ROTATE_SAMPLING, L_BRING_IN_WHITE, 0, 0);
        benchmark::DoNotOptimize(straight);
        pixDestroy(&straight);
    }
    state.counters["angle"] = angle;
    pixDestroy(&pix);
    GlobalFree(page);
}
BENCHMARK(BM_LeptonicaFindSkewAndRotate)->Unit(benchmark::kMillisecond);

// Times a rotation by itself, to show how much of a deskew could be spent on turning the page.
void BM_FeldaneRotate(benchmark::State& state) {
    DibHandle page = a4Page(0);
    for (auto _ : state) {
        DibHandle turned = RotateImage(page, 2.0);
        benchmark::DoNotOptimize(turned);
        GlobalFree(turned);
    }
    GlobalFree(page);
}
BENCHMARK(BM_FeldaneRotate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
