// Zentu's page operations against leptonica and ImageMagick's convert on an
// A4 200-dpi page, 1-bit and 24-bit.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/zentu/Zentu.h"

// Compares rotation, mirroring, cropping and scaling across three imaging tools on one generated
// page, in a 1-bit and a 24-bit form. pages() builds both forms once and keeps them as Zentu
// handles, PNM files and leptonica images, so the tools start from the same pixels. Each benchmark
// passes its operation to a runner for its tool, which picks the form from the benchmark argument,
// repeats the operation and releases the result. The convert runner works on the files and starts
// a process per iteration, so its times include start-up, reading and writing. main builds the
// pages before any timing and deletes the files afterwards.
extern char** environ;

namespace {

constexpr int kWidth = 1654;
constexpr int kHeight = 2339;

// A page that looks like a fax: white, with lines of word-sized black
// blocks (1 bit), or a photo-like colour gradient with texture (24 bits).
bool inkAt(int x, int y) {
    const int line = y / 40, inLine = y % 40;
    if (inLine < 8 || inLine > 30 || x < 120 || x > kWidth - 120)
        return false;
    // The unsigned multiply wraps, which scatters the values; about one word in five comes out
    // blank. The hash uses x / 60, so a word is inked or blank as a whole.
    const unsigned word = static_cast<unsigned>((x / 60) * 2654435761u + line * 40503u);
    return (word >> 7) % 5 != 0 && (x % 60) < 48 && ((x * 7 + y * 3) % 11) < 6;
}

// Red rises with x and green with y, each from 0 to 254; blue is 128 to 191, taken from a hash of
// the position. The result depends only on x and y, so each copy of the page gets the same
// colours.
void colourAt(int x, int y, uint8_t rgb[3]) {
    const unsigned n =
        (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
    rgb[0] = static_cast<uint8_t>(x * 255 / kWidth);
    rgb[1] = static_cast<uint8_t>(y * 255 / kHeight);
    rgb[2] = static_cast<uint8_t>(128 + (n % 64));
}

// One set is shared by all benchmarks, so an operation that changed its input in place would alter
// what the later ones measure.
struct Pages {
    std::string folder;
    std::string pbm, ppm;
    DibHandle mono = nullptr, colour = nullptr;
    PIX* leptMono = nullptr;
    PIX* leptColour = nullptr;
};

// Writes the text header and then the raw pixels, in binary mode. A file that cannot be opened
// ends the process, as the leptonica and convert benchmarks depend on it.
void writeFile(const std::string& path, const std::string& head, const std::vector<uint8_t>& body) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fwrite(head.data(), 1, head.size(), f);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
}

// Builds the two pages once: as Zentu handles, as PNM files, and as
// leptonica images read from those files.
Pages& pages() {
    // The static is set by the first call and its object is never deleted, so the handles and
    // images stay valid for the whole run.
    static Pages* p = [] {
        auto* pg = new Pages;
        char tmpl[] = "/tmp/imageops_bench_XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        pg->folder = tmpl;
        pg->pbm = pg->folder + "/page.pbm";
        pg->ppm = pg->folder + "/page.ppm";

        // PBM: 1 is black, rows top-down, padded to bytes.
        const size_t pbmStride = (kWidth + 7) / 8;
        std::vector<uint8_t> pbm(pbmStride * kHeight, 0);
        std::vector<uint8_t> ppm(static_cast<size_t>(kWidth) * kHeight * 3);
        pg->mono = ZTUCreateHandle(kWidth, kHeight, Mono);
        pg->colour = ZTUCreateHandle(kWidth, kHeight, Rgb24);
        // The rows are written from byte 48 of the mono block and byte 40 of the colour block.
        // These offsets must match the layout ZTUCreateHandle produces.
        auto* mono = static_cast<uint8_t*>(GlobalLock(pg->mono)) + 48;
        auto* colour = static_cast<uint8_t*>(GlobalLock(pg->colour)) + 40;
        // DIB rows are padded to four bytes, PNM rows are not: the mono row is 208 bytes against
        // 207 in the PBM, and the colour row 4964 against 4962 in the PPM.
        const size_t monoStride = ((kWidth + 31) / 32) * 4;
        const size_t colourStride = ((kWidth * 24 + 31) / 32) * 4;
        for (int y = 0; y < kHeight; ++y) {
            // The DIB rows run bottom-up, so the top row, y = 0, goes to stored row 2338.
            uint8_t* m = mono + monoStride * (kHeight - 1 - y);
            uint8_t* c = colour + colourStride * (kHeight - 1 - y);
            for (int x = 0; x < kWidth; ++x) {
                // The two formats have opposite polarity: ink sets a bit in the PBM, paper sets
                // one in the DIB. Ink is not written to the DIB at all, so its rows must start out
                // zeroed. Pixel 10 is bit 0x20 of byte 1 in both.
                if (inkAt(x, y))
                    pbm[pbmStride * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                else
                    m[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));  // white bit
                uint8_t rgb[3];
                colourAt(x, y, rgb);
                std::memcpy(&ppm[(static_cast<size_t>(y) * kWidth + x) * 3], rgb, 3);
                // The DIB stores blue first, the PPM red first.
                c[3 * x] = rgb[2];
                c[3 * x + 1] = rgb[1];
                c[3 * x + 2] = rgb[0];
            }
        }
        // The row pointers must not be used after this; the operations receive the handles
        // instead.
        GlobalUnlock(pg->mono);
        GlobalUnlock(pg->colour);
        writeFile(pg->pbm, "P4\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n",
                  pbm);
        writeFile(pg->ppm,
                  "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n", ppm);
        // The files must be completely written and closed before leptonica reads them here.
        pg->leptMono = pixRead(pg->pbm.c_str());
        pg->leptColour = pixRead(pg->ppm.c_str());
        if (!pg->leptMono || !pg->leptColour) {
            std::fprintf(stderr, "leptonica could not read the pages\n");
            std::exit(1);
        }
        return pg;
    }();
    return *p;
}

DibHandle page(bool colour) {
    return colour ? pages().colour : pages().mono;
}
PIX* leptPage(bool colour) {
    return colour ? pages().leptColour : pages().leptMono;
}

// ---- Zentu ----

template <typename Op>
void runZentu(benchmark::State& state, Op op) {
    const bool colour = state.range(0) != 0;
    for (auto _ : state) {
        // The operation must return a new handle, or null on failure. It is freed inside the loop,
        // so the time covers releasing the result, and the shared page must not be what comes
        // back.
        DibHandle out = op(page(colour));
        if (!out) {
            state.SkipWithError("operation failed");
            break;
        }
        GlobalFree(out);
    }
    state.SetLabel(colour ? "24-bit" : "1-bit");
}

void Zentu_Rotate90(benchmark::State& s) {
    runZentu(s, [](DibHandle h) { return ZTUImgRotate(h, 90.0f, 1); });
}
void Zentu_Rotate270(benchmark::State& s) {
    runZentu(s, [](DibHandle h) { return ZTUImgRotate(h, 270.0f, 1); });
}
void Zentu_Rotate180(benchmark::State& s) {
    runZentu(s, [](DibHandle h) { return ZTUImgRotate(h, 180.0f, 1); });
}
void Zentu_Mirror(benchmark::State& s) {
    runZentu(s, [](DibHandle h) { return ZTUImgMirror(h); });
}
void Zentu_Crop(benchmark::State& s) {
    // This call takes the far edges, 1557 and 2236, where the other two tools take a size. Column
    // 101 is five bits into byte 12, so the 1-bit crop does not start on a byte boundary.
    runZentu(s, [](DibHandle h) { return ZTUImgCrop(h, 101, 99, kWidth - 97, kHeight - 103); });
}
void Zentu_ResampleHalf(benchmark::State& s) {
    // The target is 827 by 1169, as the integer division drops the half row. The nearest variant
    // below differs only in the last argument.
    runZentu(s, [](DibHandle h) { return ZTUImgResample(h, kWidth / 2, kHeight / 2, 0); });
}
void Zentu_ResampleHalfNearest(benchmark::State& s) {
    runZentu(s, [](DibHandle h) { return ZTUImgResample(h, kWidth / 2, kHeight / 2, 1); });
}

// ---- leptonica ----

template <typename Op>
void runLeptonica(benchmark::State& state, Op op) {
    const bool colour = state.range(0) != 0;
    for (auto _ : state) {
        // Follows the same contract as runZentu: a new image or null, destroyed within the timed
        // loop.
        PIX* out = op(leptPage(colour));
        if (!out) {
            state.SkipWithError("operation failed");
            break;
        }
        pixDestroy(&out);
    }
    state.SetLabel(colour ? "24-bit (32 bpp)" : "1-bit");
}

void Leptonica_Rotate90(benchmark::State& s) {
    runLeptonica(s, [](PIX* p) { return pixRotate90(p, 1); });
}
void Leptonica_Rotate270(benchmark::State& s) {
    // In leptonica 1 turns clockwise and -1 counter-clockwise, so -1 matches the 270 degrees of
    // the others.
    runLeptonica(s, [](PIX* p) { return pixRotate90(p, -1); });
}
void Leptonica_Rotate180(benchmark::State& s) {
    // A null destination makes leptonica allocate a new image. Passing the page itself would
    // rotate the shared copy in place, and the runner would then destroy it.
    runLeptonica(s, [](PIX* p) { return pixRotate180(nullptr, p); });
}
void Leptonica_Mirror(benchmark::State& s) {
    runLeptonica(s, [](PIX* p) { return pixFlipLR(nullptr, p); });
}
void Leptonica_Crop(benchmark::State& s) {
    runLeptonica(s, [](PIX* p) {
        // The box takes a size, 1456 by 2137, for the same rectangle. Creating and destroying it
        // is timed with the clip.
        BOX* box = boxCreate(101, 99, kWidth - 97 - 101, kHeight - 103 - 99);
        PIX* out = pixClipRectangle(p, box, nullptr);
        boxDestroy(&box);
        return out;
    });
}
void Leptonica_ResampleHalf(benchmark::State& s) {
    runLeptonica(s, [](PIX* p) { return pixScale(p, 0.5f, 0.5f); });
}

// ---- ImageMagick: one whole convert run per iteration ----

bool runConvert(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("convert-im6.q16"));
    // The pointers refer to the caller's strings, which outlive the call because this function
    // waits for the child.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "convert-im6.q16", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runMagick(benchmark::State& state, std::vector<std::string> ops) {
    // Any value, even an empty one, turns the convert benchmarks off.
    if (std::getenv("IMAGEOPS_NO_CONVERT")) {
        state.SkipWithError("IMAGEOPS_NO_CONVERT is set");
        return;
    }
    const bool colour = state.range(0) != 0;
    const std::string in = colour ? pages().ppm : pages().pbm;
    const std::string out = pages().folder + (colour ? "/out.ppm" : "/out.pbm");
    // convert works through its arguments in order, so the input comes first, then the operations,
    // then the output. With no operations it only reads and rewrites the page.
    std::vector<std::string> args = {in};
    args.insert(args.end(), ops.begin(), ops.end());
    args.push_back(out);
    for (auto _ : state) {
        if (!runConvert(args)) {
            state.SkipWithError("convert-im6.q16 failed");
            break;
        }
    }
    state.SetLabel(colour ? "24-bit, whole run" : "1-bit, whole run");
}

void Convert_Rotate90(benchmark::State& s) {
    runMagick(s, {"-rotate", "90"});
}
void Convert_Rotate270(benchmark::State& s) {
    runMagick(s, {"-rotate", "270"});
}
void Convert_Rotate180(benchmark::State& s) {
    runMagick(s, {"-rotate", "180"});
}
void Convert_Mirror(benchmark::State& s) {
    runMagick(s, {"-flop"});
}
void Convert_Crop(benchmark::State& s) {
    // The geometry becomes 1456x2137+101+99, size first and then offset.
    runMagick(s, {"-crop", std::to_string(kWidth - 97 - 101) + "x" +
                               std::to_string(kHeight - 103 - 99) + "+101+99"});
}
void Convert_ResampleHalf(benchmark::State& s) {
    runMagick(s, {"-resize", "50%"});
}
void Convert_Copy(benchmark::State& s) {
    // The cost of starting convert, reading and writing, with no operation; compare the other
    // convert times with this.
    runMagick(s, {});
}

// Argument 0 selects the 1-bit page and 1 the 24-bit one; the runners read it through
// state.range(0).
#define PAGE_BENCH(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
// Extends the chain PAGE_BENCH leaves open, so that macro must not end in a semicolon. Wall time
// is used because the work is done in a child process.
#define CONVERT_BENCH(fn) PAGE_BENCH(fn)->Iterations(5)->UseRealTime()

PAGE_BENCH(Zentu_Rotate90);
PAGE_BENCH(Leptonica_Rotate90);
CONVERT_BENCH(Convert_Rotate90);
PAGE_BENCH(Zentu_Rotate270);
PAGE_BENCH(Leptonica_Rotate270);
CONVERT_BENCH(Convert_Rotate270);
PAGE_BENCH(Zentu_Rotate180);
PAGE_BENCH(Leptonica_Rotate180);
CONVERT_BENCH(Convert_Rotate180);
PAGE_BENCH(Zentu_Mirror);
PAGE_BENCH(Leptonica_Mirror);
CONVERT_BENCH(Convert_Mirror);
PAGE_BENCH(Zentu_Crop);
PAGE_BENCH(Leptonica_Crop);
CONVERT_BENCH(Convert_Crop);
PAGE_BENCH(Zentu_ResampleHalf);
PAGE_BENCH(Zentu_ResampleHalfNearest);
PAGE_BENCH(Leptonica_ResampleHalf);
CONVERT_BENCH(Convert_ResampleHalf);
CONVERT_BENCH(Convert_Copy);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Checked before pages() runs, so a mistyped option leaves no temporary folder behind.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the pages now, so that the first benchmark does not pay for it.
    pages();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Pages& p = pages();
    // rmdir removes only an empty folder, so every file goes first. The outputs may not exist if
    // convert was skipped, and the results of these calls are ignored.
    std::remove(p.pbm.c_str());
    std::remove(p.ppm.c_str());
    std::remove((p.folder + "/out.pbm").c_str());
    std::remove((p.folder + "/out.ppm").c_str());
    rmdir(p.folder.c_str());
    return 0;
}
