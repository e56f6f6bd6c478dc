// faxserver: the test fax server as a program, for the demo.
//
//   faxserver [--port N] [--files DIR] [--uploads DIR] [--heartbeat SECONDS]
//             [--faxes DIR]
//
// Listens on 127.0.0.1 (port 0 or none: a free port), prints "listening on
// PORT", answers login, logout and every other command with success, serves
// downloads by base name from DIR and writes finished uploads by base name
// into the uploads folder. With --faxes, one account answers instead: every
// file of DIR waits for the user as a fax of its own, listed, fetched and
// confirmed as the client asks. Ends on SIGINT or SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/faxserver/FaxAccount.h"
#include "tools/faxserver/FaxServer.h"

namespace {

volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

// The last part of a client path, which may use either separator; empty for
// names that would leave the folder.
std::string baseName(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}

// An account whose waiting faxes are the files of the folder, by name.
std::unique_ptr<faxsrv::FaxAccount> waitingFaxes(faxsrv::FaxServer& server,
                                                 const std::string& folder) {
    auto account = std::make_unique<faxsrv::FaxAccount>(server);
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    int n = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        faxsrv::WaitingFax fax;
        fax.faxId = "demo" + std::to_string(++n);
        fax.type = 30;
        fax.files.push_back({path.filename().string(),
                             std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
        fax.pairs = "caller=02088880000|";
        account->addFax(std::move(fax));
    }
    std::printf("%d faxes waiting\n", n);
    return account;
}

int usage() {
    std::fprintf(stderr,
                 "usage: faxserver [--port N] [--files DIR] [--uploads DIR] "
                 "[--heartbeat SECONDS] [--faxes DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    int heartbeat = 0;
    std::string files, uploads, faxes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (arg == "--port")
            port = std::atoi(value);
        else if (arg == "--files")
            files = value;
        else if (arg == "--uploads")
            uploads = value;
        else if (arg == "--faxes")
            faxes = value;
        else if (arg == "--heartbeat")
            heartbeat = std::atoi(value);
        else
            return usage();
    }

    faxsrv::FaxServer server;
    if (!files.empty()) {
        server.setFileSource(
            [files](const std::string& name) -> std::optional<std::vector<uint8_t>> {
                const std::string base = baseName(name);
                if (base.empty())
                    return std::nullopt;
                std::ifstream in(files + "/" + base, std::ios::binary);
                if (!in)
                    return std::nullopt;
                return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
            });
    }
    if (!uploads.empty()) {
        server.setUploadSink([uploads](const std::string& name, const std::vector<uint8_t>& bytes) {
            const std::string base = baseName(name);
            if (base.empty())
                return;
            const std::string target = uploads + "/" + base;
            const std::string temp = target + ".part";
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (out)
                std::rename(temp.c_str(), target.c_str());
            else
                std::remove(temp.c_str());
        });
    }
    std::unique_ptr<faxsrv::FaxAccount> account;
    if (!faxes.empty())
        account = waitingFaxes(server, faxes);
    server.setHeartbeatInterval(heartbeat * 1000);
    if (!server.start(port)) {
        std::fprintf(stderr, "faxserver: cannot listen on port %d\n", port);
        return 1;
    }
    std::printf("listening on %d\n", server.port());
    std::fflush(stdout);

    // Blocked until sigsuspend, so that a signal cannot slip in between the
    // test of the flag and the wait.
    sigset_t block, none;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigemptyset(&none);
    while (!g_stop) sigsuspend(&none);
    server.stop();
    account.reset();
    return 0;
}
