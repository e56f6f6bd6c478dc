// The named folders of the platform and of this layer. Each is a setting of
// the layer; tests point all of them into a temporary folder at once with
// setFoldersForTesting. Any thread.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace vplat {

// Operating-system folders of the layer itself (UTF-8, '/').
// The layer's data: the registry file and the drive folders. By default
// $XDG_DATA_HOME/velmora (~/.local/share/velmora).
std::string dataFolder();
void setDataFolder(const std::string& osFolder);  // "" restores the default
// The per-user folder for lock files and sockets, mode 0700, created on
// first use: $XDG_RUNTIME_DIR/velmora, or /tmp/velmora-<uid>. Empty when no
// such folder can be had that belongs to the user alone.
std::string runtimeFolder();
void setRuntimeFolder(const std::string& osFolder);  // "" restores the default

// System folders (GBK system paths, no trailing backslash unless said). A
// folder asked for is created when it does not exist, as the platform's
// folders always exist.
// The Windows folder, "C:\WINDOWS" by default.
std::string windowsFolder();
void setWindowsFolder(const std::string& systemPath);  // "" restores the default
// The user's profile, "C:\Documents and Settings\<login name>" by default.
std::string userProfileFolder();
void setUserProfileFolder(const std::string& systemPath);
// The temporary folder, ending with a backslash; by default "Local
// Settings\Temp" in the user's profile, private to the user as on the
// platform.
std::string tempFolder();
void setTempFolder(const std::string& systemPath);
// The running program's full path (from /proc/self/exe) and its folder
// without the trailing backslash.
std::string programPath();
std::string programFolder();
void setProgramPathForTesting(const std::string& systemPath);  // "" restores

// Points the data folder at root, the runtime folder at root/run and every
// named folder and drive folder (but Z, the whole file system) under root;
// forgets folders set before. The program path is kept. "" restores every
// default. root is an operating-system folder that exists.
void setFoldersForTesting(const std::string& osRoot);

}  // namespace vplat

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// NULL (or the handle from GetModuleHandleA(NULL)) names the program. A
// short buffer gets the cut path with a zero, the result is size and the
// last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// Only the program itself (name NULL) is known.
HMODULE GetModuleHandleA(LPCSTR name);
