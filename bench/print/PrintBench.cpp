// The conversion of a print job against ghostscript's fax device.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "printer/convert/EmfPlayer.h"
#include "printer/convert/FaxTiff.h"
#include "printer/convert/GifWriter.h"
#include "printer/convert/PageRender.h"
#include "printer/convert/SpoolPages.h"

namespace {

namespace fs = std::filesystem;

bool run(const std::string& line) {
    return std::system((line + " >/dev/null 2>&1").c_str()) == 0;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Processor seconds of this process (all its threads) or of its waited-for
// children.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Time is wall time on both sides; cpu_ms is the processor time of the
// job's own work, so the two can be compared either way: the fax TIFF's
// threads here, ghostscript's process (with the shell that starts it).
void reportCpu(benchmark::State& state, int who, double before) {
    state.counters["cpu_ms"] =
        benchmark::Counter((cpuSeconds(who) - before) * 1000, benchmark::Counter::kAvgIterations);
}

void putDword(std::string& s, uint32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// 50 pages of text, a grey picture on every fifth.
std::string postScript() {
    std::ostringstream ps;
    ps << "%!PS\n<< /PageSize [595 842] >> setpagedevice\n/Helvetica findfont 11 scalefont "
          "setfont\n"
          "/picstr 4096 string def 0 1 4095 { dup 255 and picstr 3 1 roll put } for\n";
    for (int p = 1; p <= 50; ++p) {
        for (int line = 0; line < 60; ++line)
            ps << "50 " << 790 - line * 12 << " moveto (Page " << p << " line " << line
               << ": the quick brown fox jumps over the lazy dog 0123456789) show\n";
        if (p % 5 == 0)
            ps << "gsave 300 300 translate 200 200 scale 64 64 8 [64 0 0 64 0 0] { picstr } image "
                  "grestore\n";
        ps << "showpage\n";
    }
    return ps.str();
}

struct Job {
    fs::path folder;
    std::string pdf;
    std::string spool;
    bool ok = false;
    ~Job() {
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

// The PDF, its pages through pstoedit, the spool file.
void makeJob(Job& job) {
    {
        job.folder =
            fs::temp_directory_path() / ("velmora-print-bench-" + std::to_string(::getpid()));
        fs::create_directories(job.folder);
        vplat::setFoldersForTesting(job.folder.string());
        const fs::path ps = job.folder / "job.ps";
        std::ofstream(ps) << postScript();
        const fs::path pdf = job.folder / "job.pdf", ps2 = job.folder / "job2.ps";
        if (!run("ps2pdf '" + ps.string() + "' '" + pdf.string() + "'") ||
            !run("pdftops '" + pdf.string() + "' '" + ps2.string() + "'") ||
            !run("pstoedit -f emf '" + ps2.string() + "' '" + (job.folder / "page%d.emf").string() +
                 "'"))
            return;
        std::string spool;
        putDword(spool, 0x00010000);
        putDword(spool, 16);
        putDword(spool, 0);
        putDword(spool, 0);
        for (int p = 1; p <= 50; ++p) {
            const std::string emf = readAll(job.folder / ("page" + std::to_string(p) + ".emf"));
            if (emf.empty())
                return;
            putDword(spool, 12);
            putDword(spool, uint32_t(emf.size()));
            spool += emf;
        }
        std::ofstream(job.folder / "job.spl", std::ios::binary) << spool;
        job.pdf = pdf.string();
        job.spool = vplat::systemPath((job.folder / "job.spl").string());
        job.ok = true;
    }
}

// Made once for the whole run.
const Job& job() {
    static Job j;
    static const bool made = (makeJob(j), true);
    (void)made;
    return j;
}

void FaxTiffOfFiftyPages(benchmark::State& state) {
    const Job& j = job();
    if (!j.ok) {
        state.SkipWithError("the job could not be made (ps2pdf, pdftops, pstoedit)");
        return;
    }
    const std::string out = vplat::systemPath((j.folder / "fax.tif").string());
    const double before = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        SpoolPageTable table;
        ScanSpoolPages(j.spool.c_str(), &table);
        if (table.pageCount != 50 || !WriteFaxTiff(j.spool.c_str(), out.c_str(), &table))
            state.SkipWithError("the fax TIFF was not written");
    }
    reportCpu(state, RUSAGE_SELF, before);
}
BENCHMARK(FaxTiffOfFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void GhostscriptTiffG3OfFiftyPages(benchmark::State& state) {
    const Job& j = job();
    if (!j.ok) {
        state.SkipWithError("the job could not be made");
        return;
    }
    const std::string out = (j.folder / "gs.tif").string();
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state)
        if (!run("gs -q -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile='" + out + "' '" +
                 j.pdf + "'"))
            state.SkipWithError("gs failed");
    reportCpu(state, RUSAGE_CHILDREN, before);
}
BENCHMARK(GhostscriptTiffG3OfFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// What of ghostscript's time is its start and end with no page, which the
// fax TIFF's time has no counterpart of (the printer tool's own start is not
// in it).
void GhostscriptStartUp(benchmark::State& state) {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state)
        if (!run(
                "gs -q -dBATCH -dNOPAUSE -sDEVICE=tiffg3 -r204x196 -sOutputFile=/dev/null -c quit"))
            state.SkipWithError("gs failed");
    reportCpu(state, RUSAGE_CHILDREN, before);
}
BENCHMARK(GhostscriptStartUp)->Unit(benchmark::kMillisecond)->Iterations(3);

// pstoedit's frame is its drawing's box, so the A4 page is made here: the
// fifth page (text and the picture) played over the image writers' A4 page,
// then written as GIF.
void GifOfAnA4Page(benchmark::State& state) {
    const Job& j = job();
    if (!j.ok) {
        state.SkipWithError("the job could not be made");
        return;
    }
    const auto emf =
        EnhMetaFile::open(vplat::systemPath((j.folder / "page5.emf").string()).c_str());
    const std::string out = vplat::systemPath((j.folder / "page.gif").string());
    for (auto _ : state) {
        PageBitmap page;
        if (!emf || !CreatePageBitmap(2499, 3486, &page, true)) {
            state.SkipWithError("no page");
            break;
        }
        ClearPageBitmap(page);
        const RECT rect{59, 59, 2499 - 59, 3486 - 59};
        PlayEnhMetaFile(page.dc, emf.get(), &rect);
        std::vector<uint8_t> info, rows;
        GetBitmapDib(page, 24, &info, &rows);
        if (!SaveGif(rows.data(), out.c_str(), page.width, page.height))
            state.SkipWithError("the GIF was not written");
        DeletePageBitmap(&page);
    }
}
BENCHMARK(GifOfAnA4Page)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
