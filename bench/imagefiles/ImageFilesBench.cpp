// Opening and saving a 100-page fine fax (1728 x 2200, G3) through Zentu,
// against libtiff doing the same decode and encode directly, and against
// ImageMagick doing the same conversion.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/zentu/Zentu.h"

namespace {

// Times opening, saving, decoding and encoding one multi-page fax file, so that the Zentu figures
// can be read next to those of libtiff and ImageMagick. The first benchmark to call fixture() has
// libtiff write the input file from generated pages; the others read that same file and write
// their outputs beside it. The call stands above each timing loop, so building the input is not
// measured. In the Zentu benchmarks an array of handles carries the pages from open to save, while
// the libtiff ones pass raw strips. The folder goes when the static fixture is destroyed at normal
// exit.
constexpr uint32_t kWidth = 1728, kHeight = 2200;
constexpr int kPages = 100;

// A page that looks like typed text: short black runs on most rows.
std::vector<uint8_t> textPage(int page) {
    // A row is 216 bytes and a page 475,200. Zero bits are white, so only ink has to be written.
    const size_t rowBytes = kWidth / 8;
    std::vector<uint8_t> bits(rowBytes * kHeight, 0);
    // The seed depends on the page number alone, so a run always produces the same input as the
    // one before.
    uint32_t seed = 12345u + uint32_t(page);
    for (uint32_t y = 100; y < kHeight - 100; ++y) {
        // Rows go in bands of 24, two inked and one blank: y = 120 is band 5, and 5 % 3 is 2, so
        // rows 120 to 143 stay white.
        if ((y / 24) % 3 == 2)
            continue;  // line spacing
        // Each step of eight pixels is one byte: x = 100 falls in byte 12 and the last x, 1620, in
        // byte 202, which leaves both margins white.
        for (uint32_t x = 100; x < kWidth - 100; x += 8) {
            seed = seed * 1103515245u + 12345u;
            // About one byte in three gets ink, and its pattern is the top eight bits of the same
            // seed.
            if ((seed >> 16) % 3 == 0)
                bits[y * rowBytes + x / 8] = uint8_t(seed >> 24);
        }
    }
    return bits;
}

// The fields of one fine fax page, as every writer below sets them.
void setFaxFields(TIFF* t) {
    // Call this again for every page, because TIFFWriteDirectory starts the next page with default
    // fields, and before the strip is written, because the encoder needs the size and compression.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // One strip holds the whole page. That is why the code below can read and write strip 0 with a
    // full-page buffer and be done with the page.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
}

struct Fixture {
    std::string dir;
    std::string fax;
    Fixture() {
        char pattern[] = "/tmp/imagefiles-bench-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        dir = ::mkdtemp(pattern);
        fax = dir + "/fax.tif";
        TIFF* t = TIFFOpen(fax.c_str(), "w");
        for (int p = 0; p < kPages; ++p) {
            setFaxFields(t);
            // Only the input file gets this bit order. The benchmarks that write through
            // setFaxFields leave libtiff's default, most significant bit first.
            TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
            std::vector<uint8_t> bits = textPage(p);
            TIFFWriteEncodedStrip(t, 0, bits.data(), tmsize_t(bits.size()));
            TIFFWriteDirectory(t);
        }
        TIFFClose(t);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void zentuOpenSave(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string out = f.dir + "/zentu.tif";
    std::vector<DibHandle> pages(kPages, nullptr);
    for (auto _ : state) {
        ImageFileInfo info{};
        // A page count other than kPages stops the benchmark, so a short read cannot pass for a
        // fast one.
        if (ZTUOpenImageFile(f.fax.c_str(), &info, pages.data(), kPages) != kPages) {
            state.SkipWithError(ZTUGetLastErrorInfo());
            break;
        }
        if (!ZTUSaveMultiImageToFile(pages.data(), out.c_str(), &info)) {
            state.SkipWithError(ZTUGetLastErrorInfo());
            break;
        }
        // Freeing is part of the timed pass. Clearing each handle means the next open starts from
        // an array of nulls.
        for (DibHandle& h : pages) GlobalFree(h), h = nullptr;
    }
}
BENCHMARK(zentuOpenSave)->Unit(benchmark::kMillisecond);

void zentuOpenOnly(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<DibHandle> pages(kPages, nullptr);
    for (auto _ : state) {
        ImageFileInfo info{};
        ZTUOpenImageFile(f.fax.c_str(), &info, pages.data(), kPages);
        for (DibHandle& h : pages) GlobalFree(h), h = nullptr;
    }
}
BENCHMARK(zentuOpenOnly)->Unit(benchmark::kMillisecond);

void zentuSaveOnly(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string out = f.dir + "/zentu-save.tif";
    std::vector<DibHandle> pages(kPages, nullptr);
    ImageFileInfo info{};
    // The pages are opened once, outside the timing. Every pass saves the same handles over the
    // same output file, so they may be freed only after the loop.
    ZTUOpenImageFile(f.fax.c_str(), &info, pages.data(), kPages);
    for (auto _ : state) ZTUSaveMultiImageToFile(pages.data(), out.c_str(), &info);
    for (DibHandle& h : pages) GlobalFree(h), h = nullptr;
}
BENCHMARK(zentuSaveOnly)->Unit(benchmark::kMillisecond);

// The same work done with libtiff alone: decode every page's strip, encode
// it again as G3 into a new file.
void libtiffDirect(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string out = f.dir + "/libtiff.tif";
    // One page-sized buffer, reused for every page.
    std::vector<uint8_t> strip(kWidth / 8 * kHeight);
    for (auto _ : state) {
        TIFF* in = TIFFOpen(f.fax.c_str(), "r");
        TIFF* o = TIFFOpen(out.c_str(), "w");
        // TIFFOpen has already read the first directory, so the page is handled before
        // TIFFReadDirectory moves on; that call returns 0 after the last page.
        do {
            TIFFReadEncodedStrip(in, 0, strip.data(), tmsize_t(strip.size()));
            setFaxFields(o);
            TIFFWriteEncodedStrip(o, 0, strip.data(), tmsize_t(strip.size()));
            TIFFWriteDirectory(o);
        } while (TIFFReadDirectory(in));
        TIFFClose(in);
        TIFFClose(o);
    }
}
BENCHMARK(libtiffDirect)->Unit(benchmark::kMillisecond);

void libtiffDecodeOnly(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<uint8_t> strip(kWidth / 8 * kHeight);
    for (auto _ : state) {
        // The file is opened anew on every pass, since the page loop leaves it at its last
        // directory.
        TIFF* in = TIFFOpen(f.fax.c_str(), "r");
        do {
            TIFFReadEncodedStrip(in, 0, strip.data(), tmsize_t(strip.size()));
        } while (TIFFReadDirectory(in));
        TIFFClose(in);
    }
}
BENCHMARK(libtiffDecodeOnly)->Unit(benchmark::kMillisecond);

void libtiffEncodeOnly(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string out = f.dir + "/libtiff-encode.tif";
    // All decoded pages are held at once, 100 * 475,200 bytes or about 47.5 MB, so that the timed
    // loop does no decoding.
    std::vector<std::vector<uint8_t>> strips;
    TIFF* in = TIFFOpen(f.fax.c_str(), "r");
    do {
        strips.emplace_back(kWidth / 8 * kHeight);
        TIFFReadEncodedStrip(in, 0, strips.back().data(), tmsize_t(strips.back().size()));
    } while (TIFFReadDirectory(in));
    TIFFClose(in);
    for (auto _ : state) {
        TIFF* o = TIFFOpen(out.c_str(), "w");
        for (auto& strip : strips) {
            setFaxFields(o);
            TIFFWriteEncodedStrip(o, 0, strip.data(), tmsize_t(strip.size()));
            TIFFWriteDirectory(o);
        }
        TIFFClose(o);
    }
}
BENCHMARK(libtiffEncodeOnly)->Unit(benchmark::kMillisecond);

// ImageMagick's policy on Debian caps its pixel cache (1 GiB of disk), which
// a 100-page fax at 16 bits a sample exceeds; so it converts page by page,
// one run per page, each writing that page as a G3 TIFF.
void imageMagick(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int p = 0; p < kPages; ++p) {
            std::vector<std::string> args = {"convert-im6.q16",
                                             f.fax + "[" + std::to_string(p) + "]", "-compress",
                                             "Fax", f.dir + "/magick" + std::to_string(p) + ".tif"};
            std::vector<char*> argv;
            // argv only points into the strings of args, so args must stay alive and unchanged
            // until the spawn, and the list must end in a null pointer.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
                state.SkipWithError("convert-im6.q16 is not installed");
                return;
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child killed by a signal counts as a failure too, not just one with a nonzero exit
            // code.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                state.SkipWithError("convert-im6.q16 failed");
                return;
            }
        }
    }
}
// The work happens in child processes, whose CPU time is not this process's own, so wall time is
// reported. One iteration is already 100 convert runs.
BENCHMARK(imageMagick)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
