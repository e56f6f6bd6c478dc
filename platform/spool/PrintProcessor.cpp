// The print processor: a complete job starts the program its registration
// names (the printer tool's copy in the Windows folder).
#include "platform/spool/PrintProcessor.h"

#include <mutex>
#include <vector>

#include "platform/spool/PrintStore.h"
#include "platform/spool/Spool.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Environment.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Process.h"
#include "platform/win32/Profile.h"

namespace vplat::spool {

namespace {

std::mutex g_launcherMutex;
ProcessorLauncher g_launcher;

bool launch(const std::string& program, const std::string& argument, const std::string& spoolPath) {
    std::string env;
    for (const std::string& e : environmentForChild()) {
        if (e.compare(0, std::string(kSpoolFileVariable).size() + 1,
                      std::string(kSpoolFileVariable) + "=") == 0)
            continue;
        env += utf8ToGbk(e);
        env.push_back('\0');
    }
    env += std::string(kSpoolFileVariable) + "=" + spoolPath;
    env.push_back('\0');
    env.push_back('\0');
    std::string line = joinCommandLine({program, argument});
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, env.data(),
                        nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// The program a processor file names, as a system path.
std::string programOf(const std::string& processorFile) {
    char program[MAX_PATH] = {};
    GetPrivateProfileStringA("processor", "program", "", program, sizeof program,
                             processorFile.c_str());
    if (!*program)
        return {};
    return isAbsolutePath(program) ? std::string(program) : windowsFolder() + "\\" + program;
}

}  // namespace

void setProcessorLauncherForTesting(ProcessorLauncher launcher) {
    std::lock_guard<std::mutex> g(g_launcherMutex);
    g_launcher = std::move(launcher);
}

bool startPrintProcessor(const std::string& printer, const std::string& docName,
                         const std::string& spoolPath) {
    std::string file;
    if (!readPrintState([&](const PrintState& st) {
            const PrinterRecord* p = st.printer(printer);
            if (const ProcessorRecord* proc = p ? st.processor(p->processor) : nullptr)
                file = proc->file;
        }))
        return false;
    if (file.empty()) {
        SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
        return false;
    }
    char folder[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrintProcessorDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder),
                                sizeof folder, &needed);
    const std::string program = programOf(std::string(folder) + "\\" + file);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const std::string argument = printer + "*" + docName;
    ProcessorLauncher hook;
    {
        std::lock_guard<std::mutex> g(g_launcherMutex);
        hook = g_launcher;
    }
    return hook ? hook(program, argument, spoolPath) : launch(program, argument, spoolPath);
}

}  // namespace vplat::spool
