// Upload and download of 4 MiB over loopback.
//
// The link moves one block of 2048 bytes per worker turn and sleeps 10 ms
// each turn, so the protocol's own cadence bounds the throughput at
// 2048 bytes / 10 ms. Reported per run:
//   cadence_ratio     the cadence's time for the file / the time taken
//                     (1.0 is the bound; the goal is at least 0.95)
//   worker_cpu_ms_MiB CPU time of the link's worker thread per MiB moved
//                     (goal: under 20 ms)
// The worker logs at its level (7) to the standard error stream, which is
// sent to /dev/null while a transfer runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/core/Event.h"
#include "foundation/link/AgentProxy.h"
#include "foundation/link/ClientEventListener.h"
#include "tools/faxserver/FaxServer.h"

namespace {

constexpr int kFileBytes = 4 << 20;
constexpr int kChunk = 2048;
constexpr double kTurnMs = 10.0;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Notes the worker's CPU time at the first progress event and at the end.
class Meter : public ClientEventListener {
  public:
    int onDisconnect() override { return 1; }
    int onProcess(MCP::Event*) override {
        if (!m_started) {
            m_cpuStart = threadCpuMs();
            m_started = true;
        }
        return 1;
    }
    int onReceive(MCP::Event* e) override {
        const std::string name = e->getString("event");
        if (name.find("-success") != std::string::npos ||
            name.find("-failed") != std::string::npos) {
            std::lock_guard<std::mutex> g(m_mutex);
            m_cpuEnd = threadCpuMs();
            m_ok = name.find("-success") != std::string::npos;
            m_done = true;
            m_cv.notify_all();
        }
        return 1;
    }
    bool wait() {
        std::unique_lock<std::mutex> lk(m_mutex);
        m_cv.wait_for(lk, std::chrono::minutes(5), [&] { return m_done; });
        return m_done && m_ok;
    }
    double cpuMs() const { return m_cpuEnd - m_cpuStart; }

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_started = false;
    bool m_done = false;
    bool m_ok = false;
    double m_cpuStart = 0, m_cpuEnd = 0;
};

class QuietStderr {
  public:
    QuietStderr() : m_saved(dup(2)) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        dup2(m_saved, 2);
        close(m_saved);
    }

  private:
    int m_saved;
};

void runTransfer(benchmark::State& state, bool upload) {
    faxsrv::FaxServer server;
    if (!server.start()) {
        state.SkipWithError("no server");
        return;
    }
    std::string dirTemplate =
        (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    const std::string dir = mkdtemp(dirTemplate.data());
    std::vector<uint8_t> bytes(kFileBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 13));
    const std::string local = dir + "/file.bin";
    if (upload)
        std::ofstream(local, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), kFileBytes);
    else
        server.serveFile("file.bin", bytes);

    for (auto _ : state) {
        AgentProxy link;
        Meter meter;
        link.addEventListener(&meter);
        link.setServer("127.0.0.1", server.port());
        bool ok;
        std::chrono::steady_clock::time_point start, end;
        {
            QuietStderr quiet;
            if (link.connectToServer() != 0 || link.run() != 1) {
                state.SkipWithError("no connection");
                break;
            }
            start = std::chrono::steady_clock::now();
            const int id = upload ? link.upLoadFile(1, "user", local.c_str())
                                  : link.downLoadFile(1, "user", "file.bin", local.c_str());
            ok = id > 0 && meter.wait();
            end = std::chrono::steady_clock::now();
            link.removeAllEventListeners();
            link.stop();
        }
        if (!ok) {
            state.SkipWithError("transfer failed");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(ms / 1e3);
        const double turns = double(kFileBytes) / kChunk;
        state.counters["cadence_ratio"] = turns * kTurnMs / ms;
        state.counters["worker_cpu_ms_MiB"] = meter.cpuMs() / (double(kFileBytes) / (1 << 20));
        state.counters["KiB_per_s"] = double(kFileBytes) / 1024 / (ms / 1e3);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
    if (!upload && std::ifstream(local, std::ios::binary | std::ios::ate).tellg() != kFileBytes)
        state.SkipWithError("download incomplete");
    std::remove(local.c_str());
    rmdir(dir.c_str());
    server.stop();
}

void BM_Upload4MiB(benchmark::State& state) {
    runTransfer(state, true);
}

void BM_Download4MiB(benchmark::State& state) {
    runTransfer(state, false);
}

BENCHMARK(BM_Upload4MiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download4MiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
