// Writing and reading back one sheet of 65,536 rows by two distinct text
// columns (Chinese names and numbers) as the address book's export and
// import do, against python3-xlwt writing and python3-xlrd reading the same
// rows (each run once; their times include starting the interpreter).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/addressbook/sheet/SheetFile.h"

namespace {

constexpr int kRows = 65536;

// A folder of the run's own, removed at the end (its path is never freed,
// so that the removal can still read it).
const std::string& folder() {
    static const std::string* path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora-sheetbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* kept = new std::string(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*path, ec);
        });
        return kept;
    }();
    return *path;
}

std::string nameOf(int r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "联系人%05d", r);
    return buf;
}

std::string faxOf(int r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0755%08d", r);
    return buf;
}

bool writeSheet(const std::string& file) {
    std::filesystem::remove(file);
    CSheetFile sheet(file.c_str(), "Sheet1", false);
    sheet.HoldChanges();
    sheet.SetHeaderRow({nameOf(0), faxOf(0)}, false);
    for (int r = 1; r < kRows; ++r) sheet.PutRow({nameOf(r), faxOf(r)}, 0, false);
    return sheet.WriteBack();
}

void BM_WriteSheet(benchmark::State& state) {
    const std::string file = folder() + "/ours.xls";
    for (auto _ : state)
        if (!writeSheet(file))
            state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteSheet)->Unit(benchmark::kMillisecond);

void BM_ReadSheet(benchmark::State& state) {
    const std::string file = folder() + "/ours.xls";
    if (!writeSheet(file)) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        CSheetFile sheet(file.c_str(), "Sheet1", false);
        SheetRow cells;
        long rows = 0;
        while (sheet.GetRow(cells, 0)) ++rows;
        if (rows != kRows)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReadSheet)->Unit(benchmark::kMillisecond);

// One run of the probe script, timed by hand.
void runProbe(benchmark::State& state, const std::string& args) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string command =
            "/usr/bin/python3 '" XLSPROBE_SCRIPT "' " + args + " >/dev/null";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("python3-xlwt or python3-xlrd missing");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_XlwtWrite(benchmark::State& state) {
    runProbe(state, "rows '" + folder() + "/xlwt.xls' " + std::to_string(kRows));
}
BENCHMARK(BM_XlwtWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_XlrdRead(benchmark::State& state) {
    const std::string file = folder() + "/ours.xls";
    if (!writeSheet(file)) {
        state.SkipWithError("write failed");
        return;
    }
    runProbe(state, "readrows '" + file + "'");
}
BENCHMARK(BM_XlrdRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
