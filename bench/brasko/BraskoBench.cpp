// The converter on what users attach: an A4 colour photo as JPEG (2480 x
// 3508) and a 20-page 300 dpi grey scan as TIFF, against ImageMagick doing
// the same conversion, and a 100-page scan, which must convert within the
// compose window's 10 s.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/zentu/Zentu.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Process.h"

namespace {

constexpr int kA4Width = 2480, kA4Height = 3508;

uint32_t nextRandom(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

// A photo: smooth colour fields with sensor noise.
DibHandle photo() {
    DibHandle h = ZTUCreateHandle(kA4Width, kA4Height, Rgb24);
    zentu::DibLock lock(h);
    uint32_t seed = 7;
    for (int y = 0; y < kA4Height; ++y) {
        uint8_t* px = lock.row(y);
        for (int x = 0; x < kA4Width; ++x, px += 3) {
            const int noise = static_cast<int>(nextRandom(seed) % 17) - 8;
            px[0] = static_cast<uint8_t>(std::clamp(x * 255 / kA4Width + noise, 0, 255));
            px[1] = static_cast<uint8_t>(std::clamp(y * 255 / kA4Height + noise, 0, 255));
            px[2] = static_cast<uint8_t>(std::clamp((x ^ y) % 256 + noise, 0, 255));
        }
    }
    lock.header()->biXPelsPerMeter = lock.header()->biYPelsPerMeter =
        zentu::pixelsPerMetreFromDpi(300);
    return h;
}

// A scanned page of typed text: dark glyph blocks on a light, noisy grey.
DibHandle scan(int page) {
    DibHandle h = ZTUCreateHandle(kA4Width, kA4Height, Gray256);
    zentu::DibLock lock(h);
    uint32_t seed = 1000u + static_cast<uint32_t>(page);
    for (int y = 0; y < kA4Height; ++y) {
        uint8_t* px = lock.row(y);
        const bool textLine = y > 300 && y < kA4Height - 300 && (y / 40) % 3 != 2;
        for (int x = 0; x < kA4Width; ++x) {
            const bool glyph = textLine && x > 250 && x < kA4Width - 250 &&
                               (x / 22 + page) % 5 != 0 && (x % 22) < 16;
            px[x] = static_cast<uint8_t>((glyph ? 40 : 225) + nextRandom(seed) % 8);
        }
    }
    lock.header()->biXPelsPerMeter = lock.header()->biYPelsPerMeter =
        zentu::pixelsPerMetreFromDpi(300);
    return h;
}

struct Fixture {
    bool keep;
    std::string dir;
    std::string jpeg, tiff20, tiff100;
    // BRASKO_BENCH_DIR names a folder that keeps the pictures for a look.
    Fixture() : keep(std::getenv("BRASKO_BENCH_DIR") != nullptr) {
        char pattern[] = "/tmp/brasko-bench-XXXXXX";
        dir = keep ? std::getenv("BRASKO_BENCH_DIR") : ::mkdtemp(pattern);
        jpeg = dir + "/photo.jpg";
        tiff20 = dir + "/scan20.tif";
        tiff100 = dir + "/scan100.tif";
        DibHandle image = photo();
        ImageFileInfo info{};
        info.format = ImageFormatJpeg;
        info.jpegQuality = 90;
        ZTUSaveImageToFile(image, vplat::systemPath(jpeg).c_str(), &info);
        GlobalFree(image);
        saveScan(tiff20, 20);
        saveScan(tiff100, 100);
    }
    ~Fixture() {
        if (!keep)
            std::filesystem::remove_all(dir);
    }
    static void saveScan(const std::string& path, int pages) {
        std::vector<DibHandle> handles;
        for (int p = 0; p < pages; ++p) handles.push_back(scan(p));
        ImageFileInfo info{};
        info.format = ImageFormatTiff;
        info.encodeOption = 5;  // LZW, as scanners write
        info.pageCount = pages;
        ZTUSaveMultiImageToFile(handles.data(), vplat::systemPath(path).c_str(), &info);
        for (DibHandle h : handles) GlobalFree(h);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs a program to its end; its exit code, or -1 when it could not start.
int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runBrasko(benchmark::State& state, const std::string& source) {
    const std::string program = vplat::findProgram("brasko");
    const std::string target = fixture().dir + "/brasko.tif";
    for (auto _ : state) {
        if (runProgram({program, vplat::systemPath(source), vplat::systemPath(target)}) != 1) {
            state.SkipWithError("brasko failed");
            return;
        }
    }
}

// The conversion the converter stands for. ImageMagick's Debian policy caps
// its pixel cache (1 GiB of disk), which 20 grey A4 pages at 16 bits a
// sample exceed, so a TIFF goes page by page, one run per page.
void runMagick(benchmark::State& state, const std::string& source, int pages) {
    for (auto _ : state) {
        for (int p = 0; p < pages; ++p) {
            const std::string page = pages > 1 ? source + "[" + std::to_string(p) + "]" : source;
            const std::string target = fixture().dir + "/magick" + std::to_string(p) + ".tif";
            if (runProgram({"convert-im6.q16", page, "-resize", "1728x", "-dither",
                            "FloydSteinberg", "-monochrome", "-compress", "Group4", target}) != 0) {
                state.SkipWithError("convert-im6.q16 failed or is not installed");
                return;
            }
        }
    }
}

void braskoPhoto(benchmark::State& state) {
    runBrasko(state, fixture().jpeg);
}
BENCHMARK(braskoPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

void magickPhoto(benchmark::State& state) {
    runMagick(state, fixture().jpeg, 1);
}
BENCHMARK(magickPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

void braskoScan20(benchmark::State& state) {
    runBrasko(state, fixture().tiff20);
}
BENCHMARK(braskoScan20)->Unit(benchmark::kMillisecond)->UseRealTime();

void magickScan20(benchmark::State& state) {
    runMagick(state, fixture().tiff20, 20);
}
BENCHMARK(magickScan20)->Unit(benchmark::kMillisecond)->UseRealTime();

void braskoScan100(benchmark::State& state) {
    runBrasko(state, fixture().tiff100);
}
BENCHMARK(braskoScan100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
