// Starting programs and waiting for them. A program is started with an
// argument list (posix_spawn), never through a shell, so no text of an
// argument is ever read as a command. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Handles.h"
#include "platform/win32/Types.h"

#define STILL_ACTIVE 259u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u

// Accepted; the window and console fields have no meaning here.
struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// The command line is split as the platform's C library splits it
// (CommandLine.h); the program is applicationName, or else the first
// argument, found as vplat::findProgram finds it. environment is a block of
// "NAME=value" texts each ended by a zero, the block by another (NULL: this
// process's); currentDirectory NULL keeps this process's. Both handles of
// info are the caller's to close. FALSE with ERROR_FILE_NOT_FOUND for a
// program that is not found.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processSa,
                    LPSECURITY_ATTRIBUTES threadSa, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION info);
// STILL_ACTIVE while the process runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Ends the process at once; its exit code is then exitCode.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetCurrentProcessId();
[[noreturn]] void ExitProcess(UINT exitCode);

namespace vplat {

// The operating-system path of a program named by a system path or a bare
// name, empty when none is found. A bare name is looked for in the program
// folder, the current directory and then $PATH. As on the platform, names
// are matched ignoring case in the first two, and a name ending in ".exe"
// also finds the program without it (our programs carry no extension).
std::string findProgram(std::string_view program);

// Starts program (a system path or a bare name) with the GBK arguments that
// follow it, in currentFolder (a system path; empty: this process's). The
// process handle, the caller's to close, or NULL with the last error set.
HANDLE createProcess(std::string_view program, const std::vector<std::string>& args,
                     std::string_view currentFolder = {});
// Starts program as createProcess does; when wait, waits for its end and
// gives its exit code. False with the last error when it could not start.
bool startProcess(std::string_view program, const std::vector<std::string>& args, bool wait,
                  DWORD* exitCode = nullptr);

}  // namespace vplat
