// Presenting a 1280x1024 main window on the display, a full repaint and a
// small invalidated area, against a plain cairo-xlib program that draws the
// same image into its buffer and puts it on its window. Both wait until the
// server has it. Runs on an Xvfb of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bench/display/PlainXlib.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiColour.h"
#include "tests/platform/display/XServer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr RECT kSmall{600, 500, 664, 548};

displaytest::XServer& server() {
    static displaytest::XServer s;
    return s;
}

COLORREF bandColour(int i) {
    return RGB(i * 15, 255 - i * 12, (i * 53) & 0xFF);
}

// Off, paints only validate: what is measured is then the presenting of
// pixels that changed, not the drawing of them.
bool g_draw = true;

// Sixteen bands of colour, as much of them as the paint asks for.
LRESULT benchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    for (int i = 0; i < 16 && g_draw; ++i) {
        RECT band{kWidth * i / 16, 0, kWidth * (i + 1) / 16, kHeight};
        RECT part{};
        if (!IntersectRect(&part, &band, &ps.rcPaint))
            continue;
        HBRUSH b = CreateSolidBrush(bandColour(i));
        FillRect(dc, &part, b);
        DeleteObject(b);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

HWND mainWindow() {
    static HWND hwnd = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = benchProc;
        wc.lpszClassName = "DisplayBench";
        RegisterClassA(&wc);
        // A popup without a frame: its client area is the whole 1280x1024.
        HWND h = CreateWindowExA(0, "DisplayBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                 kHeight, nullptr, nullptr, nullptr, nullptr);
        vplat::pumpUntilIdle();
        vplat::display::syncForTesting();
        return h;
    }();
    return hwnd;
}

void present(benchmark::State& state, const RECT* area, bool draw) {
    HWND hwnd = mainWindow();
    g_draw = draw;
    for (auto _ : state) {
        InvalidateRect(hwnd, area, FALSE);
        UpdateWindow(hwnd);
        vplat::display::syncForTesting();
    }
    g_draw = true;
}

void BM_LayerRepaintFull(benchmark::State& state) {
    present(state, nullptr, true);
}
void BM_LayerRepaintSmall(benchmark::State& state) {
    present(state, &kSmall, true);
}
void BM_LayerPresentFull(benchmark::State& state) {
    present(state, nullptr, false);
}
void BM_LayerPresentSmall(benchmark::State& state) {
    present(state, &kSmall, false);
}

displaybench::PlainXlib& plain() {
    static displaybench::PlainXlib* p = [] {
        auto* x = new displaybench::PlainXlib;
        x->open(server().display(), kWidth, kHeight);
        return x;
    }();
    return *p;
}

void plainRepaint(const RECT& area, bool draw) {
    for (int i = 0; i < 16 && draw; ++i) {
        RECT band{kWidth * i / 16, 0, kWidth * (i + 1) / 16, kHeight};
        RECT part{};
        if (IntersectRect(&part, &band, &area))
            plain().fill(part.left, part.top, part.right - part.left, part.bottom - part.top,
                         GetRValue(bandColour(i)), GetGValue(bandColour(i)),
                         GetBValue(bandColour(i)));
    }
    plain().draw(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void BM_PlainRepaintFull(benchmark::State& state) {
    for (auto _ : state) plainRepaint(RECT{0, 0, kWidth, kHeight}, true);
}
void BM_PlainRepaintSmall(benchmark::State& state) {
    for (auto _ : state) plainRepaint(kSmall, true);
}
void BM_PlainPresentFull(benchmark::State& state) {
    for (auto _ : state) plainRepaint(RECT{0, 0, kWidth, kHeight}, false);
}
void BM_PlainPresentSmall(benchmark::State& state) {
    for (auto _ : state) plainRepaint(kSmall, false);
}

BENCHMARK(BM_LayerPresentFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPresentFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerPresentSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPresentSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerRepaintFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRepaintFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerRepaintSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRepaintSmall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!server().start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", server().display().c_str(), 1);
    ::unsetenv("VELMORA_HEADLESS");
    if (!vplat::display::start()) {
        std::fprintf(stderr, "the display did not open\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::fflush(nullptr);
    // Xvfb goes with this process; ending it first would end this process
    // as a lost display ends a program.
    ::_exit(0);
}
