// Backing up and restoring 1,000 two-page faxes (2,000 page files, 60 MiB,
// and their account.xml) as a pack, against tar cf / tar xf and zip -0 /
// unzip of the same tree. The pack's 10 ms pause after each packed file runs
// on a clock that moves on at once; pause_s is the time those pauses take
// on the real clock.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "client/mailbox/store/FilePack.h"
#include "client/mailbox/store/PackCommands.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Console.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFaxes = 1000;
// Integer division: 62,914,560 / 2,000 gives 31,457 bytes a page, so the whole tree falls 560
// bytes short of 60 MiB.
constexpr size_t kPageBytes = 60u * 1024 * 1024 / (2 * kFaxes);

// Turns a sleep into an advance of the manual clock, so the pauses cost no real time yet can still
// be read back as a difference of ticks.
class PauseClock : public vplat::ManualClock {
  public:
    void sleepMs(int64_t ms) override { advance(ms); }
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Each fax's CreateTime must equal the suffix makeProgram gives its page files: fax 5 has
// 12010000000005 here and p1.tif.12010000000005 on disk. Change both together. With faxes 0 the
// folder element is left empty.
std::string accountXml(const std::string& program, int faxes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
        "<Account Name=\"测试\" Default=\"yes\" Directory=\"" +
        program +
        "\\data\">\r\n<Folder Name=\"收件箱\" Type=\"faxbox\" "
        "Directory=\"faxbox\">\r\n";
    for (int i = 0; i < faxes; ++i) {
        const std::string id = std::to_string(12010000000000LL + i);
        xml +=
            "<Fax Caller=\"0898111\" Topic=\"t\" CreateTime=\"" + id +
            "\" Pages=\"2\"><AttachFile File=\"p1.tif\"/><AttachFile File=\"p2.tif\"/></Fax>\r\n";
    }
    return xml + "</Folder>\r\n</Account>\r\n</Accounts>\r\n";
}

// A program folder with its account.xml and, when faxes is given, the pages.
std::string makeProgram(const std::string& folder, int faxes) {
    // The output streams create no folders, so the whole path has to exist before the first file
    // is written.
    fs::create_directories(folder + "/data/faxbox");
    const std::string program = vplat::systemPath(folder);
    writeFile(folder + "/account.xml", accountXml(program, faxes));
    // The fixed seed gives the same bytes in every run, and random bytes leave a compressor
    // nothing to gain. The two pages of one fax are equal; the next fax gets new ones.
    std::mt19937 random(7);
    std::string page(kPageBytes, '\0');
    for (int i = 0; i < faxes; ++i) {
        for (char& c : page) c = char(random());
        const std::string id = std::to_string(12010000000000LL + i);
        writeFile(folder + "/data/faxbox/p1.tif." + id, page);
        writeFile(folder + "/data/faxbox/p2.tif." + id, page);
    }
    return program;
}

// The arguments are taken by value because argv needs writable pointers, which stay valid while
// args is left unchanged. A program that cannot start, ends by a signal or exits with a nonzero
// code gives false.
bool run(std::vector<std::string> args, const std::string& cwd) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes folder, so the names "account.xml" and "data" resolve in the tree
    // while the benchmark keeps its own working folder.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: there is a child to wait for only if the spawn returned 0, and status
    // means something only once waitpid has returned that child.
    return started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The source tree that all three benchmarks read, with their output beside it under root, so that
// one removal at the end clears everything.
struct Tree {
    std::string root;
    std::string source;  // operating-system paths
    std::string sourceProgram;
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "packs-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        root = mkdtemp(pattern.data()) ? pattern : "packs-bench";
        source = root + "/source";
        sourceProgram = makeProgram(source, kFaxes);
        vplat::setCryptKeyFolder(root + "/key");
        vplat::setStderrSinkForTesting([](std::string_view) {});
    }
    ~Tree() {
        vplat::setStderrSinkForTesting(nullptr);
        // The error_code form does not throw on a failed removal; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call, which each benchmark makes ahead of its timed loop, and destroyed at
// program exit.
Tree& tree() {
    static Tree t;
    return t;
}

// Each iteration writes into folders of its own: removing 2,000 files
// between iterations would make the next run pay for the file system's
// bookkeeping of recently deleted files.
std::string fresh(const std::string& what) {
    // One counter serves every prefix, so names never repeat within a run: pack-1, then
    // pack-target-2, then pack-3.
    static int n = 0;
    return tree().root + "/" + what + "-" + std::to_string(++n);
}

void BM_PackBackupRestore(benchmark::State& state) {
    Tree& t = tree();
    PauseClock clock;
    // The clock is a local object, so it has to be uninstalled again before this function returns.
    vplat::setClockForTesting(&clock);
    theApp.setAppDirectory(t.sourceProgram.c_str());
    SetCurrentDirectoryA(t.sourceProgram.c_str());
    CAccountHelp source;
    int64_t paused = 0;
    std::string pack;
    for (auto _ : state) {
        state.PauseTiming();
        pack = vplat::systemPath(fresh("pack"));
        // The target starts with an account.xml that lists no faxes, so the pages have to come
        // from the pack.
        const std::string targetProgram = makeProgram(fresh("pack-target"), 0);
        theApp.setAppDirectory(targetProgram.c_str());
        CAccountHelp restored;
        const int64_t before = clock.tickMs();
        state.ResumeTiming();
        // The application directory is global state: it must name the source program for the
        // backup and the target program for the restore.
        theApp.setAppDirectory(t.sourceProgram.c_str());
        const bool backedUp = PackCommands(source).BackupAccount("Account[0]", pack);
        theApp.setAppDirectory(targetProgram.c_str());
        const bool back = PackCommands(restored).RestoreAccount(pack + ".index", "Account[0]");
        state.PauseTiming();
        paused += clock.tickMs() - before;
        if (!backedUp || !back)
            state.SkipWithError("backup or restore failed");
        state.ResumeTiming();
    }
    // Manual milliseconds become seconds per iteration: 2,000 pauses of 10 ms in one iteration
    // would show as 20.
    state.counters["pause_s"] = double(paused) / 1000.0 / double(state.iterations());
    // pack is declared outside the loop so that the last iteration's data file can be measured
    // here.
    state.counters["pack_MiB"] = double(FilePack::getFileSize((pack + ".dat").c_str())) / (1 << 20);
    theApp.setAppDirectory("");
    vplat::setClockForTesting(nullptr);
}

void BM_TarCreateExtract(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string archive = fresh("tree") + ".tar";
        const std::string target = fresh("tar-target");
        // The target must exist before the extraction, whose child process starts inside it.
        fs::create_directories(target);
        state.ResumeTiming();
        if (!run({"tar", "cf", archive, "account.xml", "data"}, t.source) ||
            !run({"tar", "xf", archive}, target))
            state.SkipWithError("tar failed");
    }
}

void BM_ZipStoreUnzip(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string archive = fresh("tree") + ".zip";
        const std::string target = fresh("zip-target");
        fs::create_directories(target);
        state.ResumeTiming();
        // -0 stores without compressing, which keeps the work comparable to tar's; -r takes in the
        // folders below data.
        if (!run({"zip", "-0", "-r", "-q", archive, "account.xml", "data"}, t.source) ||
            !run({"unzip", "-q", archive}, target))
            state.SkipWithError("zip failed");
    }
}

// Wall time is needed because tar and zip work in child processes, whose processor time is not
// this thread's. The count is fixed at three since each iteration leaves an archive and a copy,
// about 120 MiB, until the tree is removed: over 1 GiB for the three benchmarks.
BENCHMARK(BM_PackBackupRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TarCreateExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipStoreUnzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
