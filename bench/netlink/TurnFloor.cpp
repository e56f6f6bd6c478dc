// What one upload turn of the link costs this machine before any of the
// link's own work: the system calls that every turn must make, in the
// link's order, against a peer that waits in poll as the test server does.
//   sleep 10 ms; poll to read (1 us); read 1 byte, then the rest of the
//   return; open, read 2048 bytes, close the file; poll to write (0);
//   send "BF" and the 155-block chunk.
// With lines=1 the turn also writes the link's seven log lines of an
// upload turn at the worker's level, with standard error on /dev/null.
// worker_cpu_ms_MiB is then the floor under the same counter of
// BM_Upload4MiB: what is left between the two is the link's own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/Log.h"

namespace {

constexpr int kTurns = 300;
constexpr int kChunk = 2048;
constexpr int kChunkFrame = 2 + 155 * 16;
constexpr int kReturnFrame = 27 * 16;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void sleepTenMs() {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += 10000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_nsec -= 1000000000;
        ++deadline.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

bool loopbackPair(int* client, int* server) {
    const int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (l < 0 || bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 1) != 0 ||
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (l >= 0)
            close(l);
        return false;
    }
    *client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = *client >= 0 &&
                    connect(*client, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    (*server = accept(l, nullptr, nullptr)) >= 0;
    close(l);
    return ok;
}

// Reads whole chunk frames and answers each with one return frame.
void peer(int fd, std::atomic<bool>* stop) {
    std::vector<char> in(kChunkFrame);
    std::vector<char> out(kReturnFrame, 0);
    out[0] = kReturnFrame / 16;
    while (!*stop) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        int got = 0;
        while (got < kChunkFrame) {
            const ssize_t n = recv(fd, in.data() + got, in.size() - got, 0);
            if (n <= 0)
                return;
            got += static_cast<int>(n);
        }
        if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) != kReturnFrame)
            return;
    }
}

void BM_TurnFloor(benchmark::State& state) {
    const bool lines = state.range(0) != 0;
    int client = -1, server = -1;
    if (!loopbackPair(&client, &server)) {
        state.SkipWithError("no loopback pair");
        return;
    }
    std::string dirTemplate =
        (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    const std::string file = std::string(mkdtemp(dirTemplate.data())) + "/file.bin";
    {
        std::vector<char> bytes(kTurns * kChunk, 7);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("no file");
        if (fd >= 0)
            close(fd);
    }
    std::atomic<bool> stop{false};
    std::thread peerThread(peer, server, &stop);
    const int savedErr = dup(2);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, 2);
    close(null);
    cpLogSetPriority(LOG_DEBUG);

    std::vector<char> frame(kChunkFrame, 0);
    std::vector<char> ret(4096);
    bool ok = true;
    for (auto _ : state) {
        // The sleeps count: entering and leaving one is part of the turn.
        const double start = threadCpuMs();
        for (int turn = 0; turn <= kTurns && ok; ++turn) {
            sleepTenMs();
            // The first turn has no return to read yet; the last reads the
            // last return only.
            pollfd r{client, POLLIN, 0};
            const timespec oneUs{0, 1000};
            if (turn > 0) {
                int got = 0;
                while (ppoll(&r, 1, &oneUs, nullptr) == 0) {
                }
                if (lines)
                    cpLog(LOG_INFO, "Rcv Data Begin...");
                ok = recv(client, ret.data(), 1, 0) == 1;
                if (lines)
                    cpLog(LOG_DEBUG, "-[%d]", 1);
                while (ok && got < kReturnFrame - 1) {
                    const ssize_t n = recv(client, ret.data() + 1 + got, kReturnFrame - 1 - got, 0);
                    ok = n > 0;
                    got += n > 0 ? static_cast<int>(n) : 0;
                    if (lines)
                        cpLog(LOG_DEBUG, "-[%d]", static_cast<int>(n));
                }
                if (lines) {
                    cpLog(LOG_INFO, "Recv Data , End...");
                    cpLog(LOG_INFO, "upLoadFile Return  , RetCode=<%d>", 1);
                }
            }
            if (turn < kTurns) {
                const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
                ok = ok && fd >= 0 &&
                     pread(fd, frame.data() + 2 + 15 + 416, kChunk, off_t(turn) * kChunk) == kChunk;
                if (fd >= 0)
                    close(fd);
                if (lines)
                    cpLog(LOG_INFO, "handleUpLoad FileName=<%s> Offset=<%d> Len=<%d> FileLen=<%d>",
                          file.c_str(), turn * kChunk, kChunk, kTurns * kChunk);
                pollfd w{client, POLLOUT, 0};
                const timespec zero{0, 0};
                ok = ok && ppoll(&w, 1, &zero, nullptr) == 1 &&
                     send(client, frame.data(), frame.size(), MSG_NOSIGNAL) == kChunkFrame;
                if (lines)
                    cpLog(LOG_INFO, "handleUpload ,send Data Ok");
            }
        }
        const double cpu = threadCpuMs() - start;
        state.counters["worker_cpu_ms_MiB"] = cpu / (double(kTurns) * kChunk / (1 << 20));
        state.counters["us_per_turn"] = cpu * 1e3 / kTurns;
    }
    dup2(savedErr, 2);
    close(savedErr);
    stop = true;
    shutdown(client, SHUT_RDWR);
    peerThread.join();
    close(client);
    close(server);
    std::remove(file.c_str());
    rmdir(file.substr(0, file.rfind('/')).c_str());
    if (!ok)
        state.SkipWithError("turn failed");
}

BENCHMARK(BM_TurnFloor)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("lines")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
