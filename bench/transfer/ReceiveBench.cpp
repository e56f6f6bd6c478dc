// Fetching 100 one-page faxes of 30 KB through the receive dialog from the
// test fax server into an account of 10,000 records, on real time, against
// the protocol's bound for the same bytes: every command and every answer
// takes a 10 ms link turn, every 2048-byte block of a download one more, and
// each file waits for one 50 ms download step of the dialog.
//   of_bound: the bound's time over the time taken (1 = at the bound);
//   filing_cpu_ms: the dialog thread's processor time per fax (download
//   steps, moves and the filing into the 10,000 records), to hold against
//   BM_FileReceivedFax of accountstore_bench.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/mailbox/transfer/RcvFaxDlg.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "foundation/link/AgentHelp.h"
#include "imaging/zentu/Zentu.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Paths.h"
#include "tools/faxserver/FaxServer.h"

namespace {

constexpr int kFaxes = 100;
constexpr int kRecords = 10000;
constexpr size_t kFileBytes = 30 * 1024;
constexpr int kBlock = 2048;
constexpr double kTurnMs = 10;
constexpr double kStepMs = 50;
constexpr const char* kUser = "0898123456789";

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double wallMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A one-page fax TIFF with lines on it, padded to 30 KB (the bytes after its
// directory are never read).
std::vector<uint8_t> onePageFax(const std::string& folder) {
    DibHandle page = ZTUCreateHandle(1728, 2200, Mono);
    auto* bits = static_cast<uint8_t*>(GlobalLock(page));
    const size_t stride = 1728 / 8;
    for (size_t row = 0; row < 2200; row += 40)
        for (size_t b = 0; b < stride; b += 5) bits[40 + 8 + row * stride + b] = 0x5A;
    GlobalUnlock(page);
    ImageFileInfo info{};
    info.format = ImageFormatTiff;
    info.pageCount = 1;
    info.encodeOption = 4;  // group 4 fax
    const std::string path = folder + "/page.tif";
    ZTUSaveImageToFile(page, vplat::systemPath(path).c_str(), &info);
    GlobalFree(page);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < kFileBytes)
        bytes.resize(kFileBytes, 0);
    return bytes;
}

struct Installation {
    std::string folder;
    std::string program;
    faxsrv::FaxServer server;
    size_t fileBytes = 0;

    Installation() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "transfer-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : ".";
        program = vplat::systemPath(folder);
        theApp.setAppDirectory(program.c_str());
        vplat::setCryptKeyFolder(folder + "/key");
        SetCurrentDirectoryA(program.c_str());
        resources::registerClientResources();
        CAccountHelp::setMessageBox([](const char*) {});
        AgentHelp::setFaxUserSource([] { return std::string(kUser); });
        const std::vector<uint8_t> page = onePageFax(folder);
        fileBytes = page.size();
        for (int i = 0; i < kFaxes; ++i) server.serveFile("f" + std::to_string(i) + ".tif", page);
        server.setCommandHandler(answer);
        server.start();
        AgentHelp::getInstance()->connect("127.0.0.1", server.port());
        AgentHelp::getInstance()->start();
    }
    ~Installation() {
        AgentHelp::getInstance()->stop();
        server.stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static void answer(faxsrv::FaxServer& s, const faxsrv::Command& c) {
        const std::string name = c.get("command");
        const std::string tail = "invokeid=" + c.get("invokeid") + "|";
        if (name == "queryfaxlist") {
            // One frame holds at most 4080 bytes: the entries go without
            // their type (every fax here is of type 30) and the invoke id
            // first.
            std::string list =
                tail + "event=queryfaxlist|result=success|count=" + std::to_string(kFaxes) + "|";
            for (int i = 0; i < kFaxes; ++i)
                list += "faxlist[" + std::to_string(i) + "].faxid=N" + std::to_string(i) + "|";
            s.sendAnswer(list);
        } else if (name == "queryfax") {
            const std::string id = c.get("faxid");
            s.sendAnswer("event=queryfax|result=success|faxtype=30|faxid=" + id + "|uid=" + id +
                         "|faxserial=S|caller=0898111|called=0898222|pages=1|attachfilecount=1|"
                         "attachfile.items[0].filename=f" +
                         id.substr(1) + ".tif|" + tail);
        } else {
            faxsrv::FaxServer::defaultAnswer(s, c);
        }
    }

    // account.xml with 10,000 records and empty received folders.
    void reset() const {
        std::filesystem::remove_all(folder + "/data");
        for (const char* dir : {"faxbox", "inbox", "outbox", "overbox", "failedbox", "deposebox"})
            std::filesystem::create_directories(folder + "/data/" + dir);
        std::ofstream out(folder + "/account.xml", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
               "<Account Name=\"测试\" Default=\"yes\" FaxUser=\""
            << kUser << "\" Directory=\"" << program << "\\data\">\r\n";
        const char* folders[][2] = {{"收件箱", "faxbox"},    {"回执箱", "inbox"},
                                    {"发件箱", "outbox"},    {"已发件箱", "overbox"},
                                    {"失败箱", "failedbox"}, {"废件箱", "deposebox"}};
        char line[1024];
        for (int f = 0; f < 6; ++f) {
            out << "<Folder Name=\"" << folders[f][0] << "\" Type=\"" << folders[f][1]
                << "\" Directory=\"" << folders[f][1] << "\">\r\n";
            const int records = f == 0 ? kRecords * 6 / 10 : f == 1 || f == 3 ? kRecords / 5 : 0;
            for (int i = 0; i < records; ++i) {
                std::snprintf(line, sizeof line,
                              "<Fax faxserial=\"S%d\" faxid=\"%d-%d\" Caller=\"0898-6%07d\" "
                              "Called=\"0898-22223333\" ToCC=\"\" Topic=\"季度报表第%d页\" "
                              "Name=\"王%d\" Company=\"海天公司\" SendFaxTime=\"2024%06d\" "
                              "ReadFlag=\"1\" dirty=\"0\" Flag=\"0\" Date=\"2024-01-01 10:00:00\" "
                              "BodyFileName=\"body.html\" CreateTime=\"01%012d\" Pages=\"1\">"
                              "<AttachFile File=\"fax%d.tif\"/></Fax>\r\n",
                              i, f, i, i, i, i % 97, i, f * 100000 + i, i);
                out << line;
            }
            out << "</Folder>\r\n";
        }
        out << "</Account>\r\n</Accounts>\r\n";
    }
};

void BM_ReceiveHundredFaxes(benchmark::State& state) {
    static Installation inst;
    const int blocks = static_cast<int>((inst.fileBytes + kBlock - 1) / kBlock);
    // The list: one command, one answer; each fax: two commands with their
    // answers, its blocks and one download step.
    const double boundMs = 2 * kTurnMs + kFaxes * (4 * kTurnMs + blocks * kTurnMs + kStepMs);
    double wall = 0, cpu = 0;
    int filed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        inst.reset();
        if (CAccountHelp::getInstance()->reload() != 1) {
            state.SkipWithError("account.xml did not load");
            return;
        }
        const int before = CAccountHelp::getInstance()->getNodeCount("Account[0]/Folder[0]/Fax");
        state.ResumeTiming();
        const double w0 = wallMs(), c0 = threadCpuMs();
        CRcvFaxDlg dialog;
        dialog.DoModal();
        wall += wallMs() - w0;
        cpu += threadCpuMs() - c0;
        filed += CAccountHelp::getInstance()->getNodeCount("Account[0]/Folder[0]/Fax") - before;
    }
    if (filed != kFaxes * static_cast<int>(state.iterations()))
        state.SkipWithError("not every fax was filed");
    const double runs = static_cast<double>(state.iterations());
    state.counters["bound_ms"] = boundMs;
    state.counters["of_bound"] = boundMs * runs / wall;
    state.counters["filing_cpu_ms"] = cpu / runs / kFaxes;
    state.counters["file_bytes"] = static_cast<double>(inst.fileBytes);
}
BENCHMARK(BM_ReceiveHundredFaxes)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
