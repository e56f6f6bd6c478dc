// The printer tool's programs run as child processes of a test, with the
// test's environment (and so its folders and print system).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace printertest {

inline pid_t startProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, cargv.data(), environ) != 0)
        return -1;
    return pid;
}

// The exit code, or -1 when it did not end within maxMs of real time (it
// is killed then).
inline int waitProgram(pid_t pid, int maxMs = 60000) {
    for (int waited = 0; waited < maxMs; waited += 5) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

inline int runProgram(const std::string& program, const std::vector<std::string>& args) {
    const pid_t pid = startProgram(program, args);
    return pid < 0 ? -1 : waitProgram(pid);
}

// Polls (real time, bounded) until done holds.
inline bool eventually(const std::function<bool()>& done, int maxMs = 60000) {
    for (int waited = 0; waited < maxMs; waited += 10) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace printertest
