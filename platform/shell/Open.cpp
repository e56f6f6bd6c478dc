/*
 * Carries out ShellExecuteA by starting another program, or by handing the print verb to
 * printFile. Links, and files that cannot be executed, go to xdg-open; an executable file is run
 * itself with its split parameters. Both ways end in spawn, which calls the installed spawner if
 * there is one and posix_spawnp otherwise. The spawner is shared between threads under
 * g_spawnMutex.
 */
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/shell/Shell.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

extern char** environ;

namespace {

std::mutex g_spawnMutex;
vplat::ShellSpawner g_spawner;

// ShellExecuteA reports through a number dressed as a handle: above 32 is success, the rest are
// error codes.
HINSTANCE result(int code) {
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

bool caseEqual(const char* a, const char* b) {
    return vplat::gbkEqualsNoCase(a, b);
}

bool hasScheme(const std::string& s) {
    if (s.rfind("mailto:", 0) == 0)
        return true;
    const size_t p = s.find("://");
    if (p == std::string::npos || p < 2)
        return false;
    for (size_t i = 0; i < p; ++i) {
        const char c = s[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i && (c == '+' || c == '.' || c == '-'))))
            return false;
    }
    return true;
}

// Quotes group blanks and are dropped: a "b c" "" gives a, b c and an empty argument. any is what
// tells that empty argument from a mere run of blanks. Going byte by byte works on GBK because no
// trail byte equals a quote, blank or tab.
std::vector<std::string> splitParams(const std::string& params) {
    std::vector<std::string> out;
    std::string cur;
    bool inQuote = false;
    bool any = false;
    for (char c : params) {
        if (c == '"') {
            inQuote = !inQuote;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuote) {
            if (any)
                out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur.push_back(c);
            any = true;
        }
    }
    if (any)
        out.push_back(cur);
    return out;
}

bool spawn(const std::vector<std::string>& argv, const std::string& dir) {
    vplat::ShellSpawner spawner;
    {
        // The lock covers only the copy, so a spawner may itself call setShellSpawnerForTesting
        // without a deadlock.
        std::lock_guard<std::mutex> g(g_spawnMutex);
        spawner = g_spawner;
    }
    if (spawner)
        return spawner(argv);
    std::vector<char*> args;
    // These pointers lead into argv's strings, which must stay unchanged until posix_spawnp
    // returns.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The directory changes in the child only; this process keeps its own.
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return false;
    // The started program runs on by itself; only its exit status is
    // collected so that it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR directory, int) {
    if (verb && caseEqual(verb, "print"))
        return vplat::printFile(file);
    if (verb && *verb && !caseEqual(verb, "open"))
        return result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return result(SE_ERR_FNF);
    const std::string dir = directory && *directory ? vplat::osPath(directory) : std::string();
    const std::string target = file;
    std::vector<std::string> argv;
    if (hasScheme(target)) {
        argv = {"xdg-open", vplat::gbkToUtf8(target)};
    } else {
        std::string path = vplat::osPath(target);
        if (!dir.empty() && !vplat::isAbsolutePath(target))
            path = dir + "/" + path;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return result(SE_ERR_FNF);
        // Folders usually carry the execute permission too, so the regular-file test sends them to
        // xdg-open.
        if (S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) {
            argv.push_back(path);
            for (const std::string& a : splitParams(params ? params : ""))
                argv.push_back(vplat::gbkToUtf8(a));
        } else {
            argv = {"xdg-open", path};
        }
    }
    return spawn(argv, dir) ? result(33) : result(SE_ERR_NOASSOC);
}

// Gives back the previous spawner so that the caller can restore it.
vplat::ShellSpawner vplat::setShellSpawnerForTesting(ShellSpawner spawner) {
    std::lock_guard<std::mutex> g(g_spawnMutex);
    ShellSpawner old = std::move(g_spawner);
    g_spawner = std::move(spawner);
    return old;
}
