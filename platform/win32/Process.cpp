/*
 * Finds a program on disk, starts it with posix_spawn and lets callers wait for it, read its exit
 * code or end it through handles. CreateProcessA and createProcess both go through findProgram,
 * osFolderOf and spawn, with GBK texts turned into UTF-8 on the way. For a started child, spawn
 * makes a shared ProcessState and a detached thread running reap, which collects the exit status
 * and wakes the waiters. The state's mutex guards the fields that change after the start and
 * orders the reaping of the child against TerminateProcess.
 */
#include "platform/win32/Process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/win32/Clock.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

// What the handles of one started process share with its reaper thread.
struct ProcessState {
    // Set by spawn before the reaper thread starts and not changed later, so reap may read it
    // without the mutex.
    pid_t pid = 0;
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    // Set by TerminateProcess under the mutex. terminateCode counts only when this is set and the
    // child really died of a signal.
    bool terminated = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD terminateCode = 0;
};

// Handle objects hold the state, not the process: closing them neither ends the child nor stops
// its reaper, which has its own reference.
class ProcessObject : public KernelObject {
  public:
    explicit ProcessObject(std::shared_ptr<ProcessState> s) : state(std::move(s)) {}
    DWORD wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> lk(state->mutex);
        const int64_t deadline = deadlineAfter(milliseconds);
        auto ended = [this] { return state->ended; };
        // The end is tested before the deadline, so a process that has already ended gives
        // WAIT_OBJECT_0 even when no time is left.
        while (!ended()) {
            if (milliseconds != INFINITE && clock().tickMs() >= deadline)
                return WAIT_TIMEOUT;
            clock().waitUntil(lk, state->cv, deadline, ended);
        }
        return WAIT_OBJECT_0;
    }
    std::shared_ptr<ProcessState> state;
};

// The main thread of a started process: it ends with the process.
class ThreadObject : public ProcessObject {
  public:
    using ProcessObject::ProcessObject;
};

// Body of the reaper thread, one per child. The pointer is taken by value so that the state
// outlives the handles and the child is collected even when nobody waits for it.
void reap(std::shared_ptr<ProcessState> state) {
    // Wait for the end but leave the process unreaped until the state says it
    // ended, so that TerminateProcess never signals a reused process id.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    // The mutex is held from before waitpid until ended is set. Once waitpid succeeds the system
    // may give the process id to another process, and TerminateProcess, which takes the same
    // mutex, must not see ended still false then.
    std::lock_guard<std::mutex> g(state->mutex);
    int status = 0;
    while (::waitpid(state->pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The requested code replaces the status only if a signal ended the child; one that exited by
    // itself just before the kill keeps its own code. A signal not asked for here gives 128 plus
    // its number, so signal 11 gives 139.
    if (state->terminated && WIFSIGNALED(status))
        state->exitCode = state->terminateCode;
    else if (WIFEXITED(status))
        state->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else
        state->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    state->ended = true;
    state->cv.notify_all();
}

bool isRegularFile(const std::string& os) {
    struct stat st {};
    return ::stat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name as given comes first, then the name without ".exe": "tool.exe" gives "tool.exe" and
// "tool". The length test keeps a bare ".exe" from yielding an empty name.
std::vector<std::string> nameCandidates(std::string_view name) {
    std::vector<std::string> out{std::string(name)};
    if (name.size() > 4 && gbkEqualsNoCase(name.substr(name.size() - 4), ".exe"))
        out.emplace_back(name.substr(0, name.size() - 4));
    return out;
}

// The program named gbkName in osFolder, its name matched ignoring case.
std::string findIn(const std::string& osFolder, std::string_view gbkName) {
    const std::vector<std::string> candidates = nameCandidates(gbkName);
    // Exact spellings are tried first, which spares reading the folder when one of them exists.
    for (const std::string& c : candidates) {
        const std::string path = osFolder + "/" + gbkToUtf8(c);
        if (isRegularFile(path))
            return path;
    }
    DIR* dir = ::opendir(osFolder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const struct dirent* e = ::readdir(dir)) {
        const std::string gbk = utf8ToGbk(e->d_name);
        for (const std::string& c : candidates) {
            // The first regular file in readdir order that matches either candidate wins; here the
            // order of the candidates no longer counts.
            if (found.empty() && gbkEqualsNoCase(gbk, c) &&
                isRegularFile(osFolder + "/" + e->d_name))
                found = osFolder + "/" + e->d_name;
        }
    }
    ::closedir(dir);
    return found;
}

// Index of the last '\' or '/', or npos. Double-byte characters are stepped over whole because
// their second byte can be 0x5C, the code of '\'.
size_t lastSeparator(std::string_view p) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < p.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (isGbkLeadByte(c) && i + 1 < p.size())
            ++i;
        else if (c == '\\' || c == '/')
            last = i;
    }
    return last;
}

// Starts the child and returns its process handle, or null with the last error set. The argv and
// envp arrays point into the caller's strings, which must stay unchanged until posix_spawn
// returns. An empty osFolder leaves the child in this process's current directory.
HANDLE spawn(const std::string& osProgram, const std::vector<std::string>& argvUtf8,
             const std::vector<std::string>& envUtf8, const std::string& osFolder,
             DWORD* pid = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : argvUtf8) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : envUtf8) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!osFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, osFolder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A child starts with no blocked signals and SIGPIPE as default, whatever
    // this process set up for itself.
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe);
    // Without these flags posix_spawn ignores the mask and the default set. An ignored SIGPIPE
    // would then stay ignored in the child, since exec resets handlers but not ignored signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int r =
        ::posix_spawn(&child, osProgram.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so r is translated and errno is not consulted.
    if (r != 0) {
        SetLastError(r == ENOENT    ? ERROR_FILE_NOT_FOUND
                     : r == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                                    : win32ErrorFromErrno(r));
        return nullptr;
    }
    auto state = std::make_shared<ProcessState>();
    state->pid = child;
    std::thread(reap, state).detach();
    if (pid)
        *pid = static_cast<DWORD>(child);
    return addHandle(std::make_shared<ProcessObject>(state));
}

// An empty folder is no error: it gives an empty path, which spawn takes as no change of
// directory. On failure the path is still returned, so callers must test ok and not the text.
std::string osFolderOf(std::string_view currentFolder, bool* ok) {
    *ok = true;
    if (currentFolder.empty())
        return {};
    std::string os = osPath(currentFolder);
    struct stat st {};
    if (::stat(os.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *ok = false;
        SetLastError(ERROR_DIRECTORY);
    }
    return os;
}

}  // namespace

std::string findProgram(std::string_view program) {
    if (program.empty())
        return {};
    const size_t sep = lastSeparator(program);
    // A name with a separator is looked for in that one folder, with no fallback to the search
    // below. The separator stays on the folder, so "\tool" is looked for in "\" and not in an
    // empty path.
    if (sep != std::string_view::npos) {
        const std::string folder(program.substr(0, sep + 1));
        return findIn(osPath(folder), program.substr(sep + 1));
    }
    // A drive without a separator means the drive's top folder, as osPath adds the '/': "C:tool"
    // is looked for directly in the folder of drive C.
    if (program.size() >= 2 && program[1] == ':')
        return findIn(osPath(program.substr(0, 2)), program.substr(2));
    const std::string programFolderPath = programFolder();
    if (!programFolderPath.empty()) {
        if (std::string found = findIn(osPath(programFolderPath), program); !found.empty())
            return found;
    }
    if (std::string found = findIn(".", program); !found.empty())
        return found;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    // $PATH holds operating-system paths, so its folders do not go through osPath. Here the case
    // must match and the file must be executable; an empty entry between two colons stands for the
    // current directory.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        for (const std::string& c : nameCandidates(program)) {
            const std::string candidate = (folder.empty() ? "." : folder) + "/" + gbkToUtf8(c);
            if (isRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return {};
}

HANDLE createProcess(std::string_view program, const std::vector<std::string>& args,
                     std::string_view currentFolder) {
    const std::string os = findProgram(program);
    if (os.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    bool folderOk = false;
    const std::string folder = osFolderOf(currentFolder, &folderOk);
    if (!folderOk)
        return nullptr;
    // The child's argv[0] is the program as the caller named it, not the path that was found.
    std::vector<std::string> argv{gbkToUtf8(program)};
    for (const std::string& a : args) argv.push_back(gbkToUtf8(a));
    return spawn(os, argv, environmentForChild(), folder);
}

bool startProcess(std::string_view program, const std::vector<std::string>& args, bool wait,
                  DWORD* exitCode) {
    HANDLE h = createProcess(program, args);
    if (!h)
        return false;
    // Without wait, exitCode is left untouched and the child runs on after its handle is closed.
    if (wait) {
        WaitForSingleObject(h, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(h, &code);
        if (exitCode)
            *exitCode = code;
    }
    CloseHandle(h);
    return true;
}

}  // namespace vplat

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION info) {
    if (!info || (!applicationName && !commandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args =
        commandLine ? vplat::splitCommandLine(commandLine) : std::vector<std::string>{};
    // Keeps argv[0] present when there is no command line to split. If both texts are given,
    // applicationName selects the program while argv[0] still comes from the command line.
    if (args.empty())
        args.emplace_back(applicationName ? applicationName : "");
    const std::string program = applicationName ? std::string(applicationName) : args[0];
    const std::string os = vplat::findProgram(program);
    if (os.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    bool folderOk = false;
    const std::string folder =
        vplat::osFolderOf(currentDirectory ? currentDirectory : "", &folderOk);
    if (!folderOk)
        return FALSE;
    std::vector<std::string> argv;
    for (const std::string& a : args) argv.push_back(vplat::gbkToUtf8(a));
    std::vector<std::string> env;
    if (environment) {
        // Steps from text to text until an empty one: "A=1", zero, "B=2", zero, zero gives two
        // entries. A block without the second zero would be read past its end.
        for (const char* e = static_cast<const char*>(environment); *e; e += std::strlen(e) + 1)
            env.push_back(vplat::gbkToUtf8(e));
    } else {
        env = vplat::environmentForChild();
    }
    DWORD pid = 0;
    HANDLE process = vplat::spawn(os, argv, env, folder, &pid);
    if (!process)
        return FALSE;
    // The thread handle shares the process's state, so both become signalled at the same moment.
    // The process id also serves as the thread id.
    auto state = vplat::findHandleAs<vplat::ProcessObject>(process)->state;
    info->hProcess = process;
    info->hThread = vplat::addHandle(std::make_shared<vplat::ThreadObject>(state));
    info->dwProcessId = pid;
    info->dwThreadId = pid;
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto p = vplat::findHandleAs<vplat::ProcessObject>(process);
    if (!p || !exitCode) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A process terminated with code 259 reads the same as a running one, since that is
    // STILL_ACTIVE; waiting on the handle tells them apart.
    std::lock_guard<std::mutex> g(p->state->mutex);
    *exitCode = p->state->ended ? p->state->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto p = vplat::findHandleAs<vplat::ProcessObject>(process);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(p->state->mutex);
    if (p->state->ended) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A repeated call before the child is reaped succeeds but sends no second signal, and the
    // first exit code stands. The kill happens under the mutex, while the child is still unreaped
    // and its id cannot be reused.
    if (!p->state->terminated) {
        p->state->terminated = true;
        p->state->terminateCode = exitCode;
        ::kill(p->state->pid, SIGKILL);
    }
    return TRUE;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

// std::exit runs the atexit handlers and static destructors first. A waiting parent sees just the
// low 8 bits of the code, so 256 arrives as 0.
void ExitProcess(UINT exitCode) {
    std::exit(static_cast<int>(exitCode));
}
