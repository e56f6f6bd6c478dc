/*
 * Decides where the layer's folders lie and answers the platform's path calls from them. One
 * record of overrides, guarded by one mutex, is shared by the setters and getters. A getter copies
 * its override under the lock, lets the lock go, and only then works out a default or touches the
 * disk. Setters create nothing; a folder is made when it is next asked for. The platform calls at
 * the end copy these results out or compare module handles.
 */
#include "platform/win32/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/win32/FileUtil.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"

namespace vplat {

namespace {

// An empty string means not set, and the getters then fall back to a default. The data and runtime
// folders are operating-system paths; the other four are GBK system paths.
struct Settings {
    std::string dataFolder;
    std::string runtimeFolder;
    std::string windowsFolder;
    std::string userProfileFolder;
    std::string tempFolder;
    std::string programPath;
};

std::mutex g_mutex;
Settings g_settings;

// Stands for the program in GetModuleHandleA; never dereferenced.
HMODULE programModule() {
    // Only the address matters: it is not null and stays the same for the whole run, so
    // GetModuleFileNameA can compare handles with it.
    static HINSTANCE__ module{};
    return &module;
}

// XDG_DATA_HOME counts only as an absolute path: "data" is passed over, and HOME "/home/user" then
// gives "/home/user/.local/share/velmora". The password database serves a process started without
// HOME.
std::string defaultDataFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::string(x) + "/velmora";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/velmora";
    const struct passwd* pw = ::getpwuid(::getuid());
    if (pw && pw->pw_dir && *pw->pw_dir)
        return std::string(pw->pw_dir) + "/.local/share/velmora";
    return "/tmp/velmora-data-" + std::to_string(::getuid());
}

std::string loginName() {
    const struct passwd* pw = ::getpwuid(::getuid());
    if (pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    if (const char* u = std::getenv("USER"); u && *u)
        return u;
    return "user";
}

// A folder that only this user can enter: made with mode 0700, and refused
// when it is a link or belongs to someone else.
bool makePrivateFolder(const std::string& osFolder) {
    if (::mkdir(osFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder fails S_ISDIR; stat would follow it
    // and accept the target.
    if (::lstat(osFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // A folder that existed with mode 0755 leaves 0755 & 077 = 055 here and is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(osFolder.c_str(), 0700) != 0)
        return false;
    return true;
}

// Stops at three bytes, so "C:\" keeps the backslash that makes it a root, while "D:\work\"
// becomes "D:\work".
std::string withoutTrailingSeparator(std::string p) {
    while (p.size() > 3 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    return p;
}

// The system folder, created when missing.
std::string existingFolder(const std::string& systemFolder) {
    detail::makeFolders(osPath(systemFolder));
    return systemFolder;
}

std::string readProgramPath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return systemPath(std::string_view(buf, static_cast<size_t>(n)));
}

}  // namespace

std::string dataFolder() {
    {
        std::lock_guard<std::mutex> g(g_mutex);
        if (!g_settings.dataFolder.empty())
            return g_settings.dataFolder;
    }
    return defaultDataFolder();
}

void setDataFolder(const std::string& osFolder) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_settings.dataFolder = osFolder;
}

std::string runtimeFolder() {
    std::string set;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        set = g_settings.runtimeFolder;
    }
    if (!set.empty())
        return detail::makeFolders(set, 0700) ? set : std::string();
    // A folder here that fails the private check is not the end: the one in /tmp is tried next.
    // Callers must treat an empty result as failure, as openNamed does for named mutexes.
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/') {
        const std::string folder = std::string(x) + "/velmora";
        if (makePrivateFolder(folder))
            return folder;
    }
    const std::string folder = "/tmp/velmora-" + std::to_string(::getuid());
    return makePrivateFolder(folder) ? folder : std::string();
}

void setRuntimeFolder(const std::string& osFolder) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_settings.runtimeFolder = osFolder;
}

std::string windowsFolder() {
    std::string folder;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        folder = g_settings.windowsFolder;
    }
    return existingFolder(folder.empty() ? "C:\\WINDOWS" : folder);
}

void setWindowsFolder(const std::string& systemFolder) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_settings.windowsFolder = withoutTrailingSeparator(systemFolder);
}

std::string userProfileFolder() {
    std::string folder;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        folder = g_settings.userProfileFolder;
    }
    if (folder.empty())
        folder = "C:\\Documents and Settings\\" + utf8ToGbk(loginName());
    return existingFolder(folder);
}

void setUserProfileFolder(const std::string& systemFolder) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_settings.userProfileFolder = withoutTrailingSeparator(systemFolder);
}

std::string tempFolder() {
    std::string folder;
    {
        std::lock_guard<std::mutex> g(g_mutex);
        folder = g_settings.tempFolder;
    }
    // userProfileFolder takes g_mutex itself and std::mutex is not recursive, so the lock above
    // must be released by now. Changing the profile folder also moves this default.
    if (folder.empty())
        folder = userProfileFolder() + "\\Local Settings\\Temp";
    existingFolder(folder);
    return folder + "\\";
}

void setTempFolder(const std::string& systemFolder) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_settings.tempFolder = withoutTrailingSeparator(systemFolder);
}

std::string programPath() {
    {
        std::lock_guard<std::mutex> g(g_mutex);
        if (!g_settings.programPath.empty())
            return g_settings.programPath;
    }
    // Read once and kept. The override is looked at first on each call, so clearing it brings this
    // value back.
    static const std::string path = readProgramPath();
    return path;
}

std::string programFolder() {
    const std::string path = programPath();
    // "C:\app\main.exe" gives "C:\app"; an empty path, as when the link could not be read, gives
    // an empty folder.
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void setProgramPathForTesting(const std::string& systemPath) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_settings.programPath = systemPath;
}

void setFoldersForTesting(const std::string& osRoot) {
    clearDriveRootsForTesting();
    std::lock_guard<std::mutex> g(g_mutex);
    // The reset below clears every field, so the program path is carried across it. The system
    // folders stay empty and use their defaults.
    const std::string program = g_settings.programPath;
    g_settings = Settings{};
    g_settings.programPath = program;
    if (!osRoot.empty()) {
        g_settings.dataFolder = osRoot;
        g_settings.runtimeFolder = osRoot + "/run";
    }
}

}  // namespace vplat

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return vplat::detail::copyPathOut(vplat::windowsFolder(), buffer, size);
}

// Takes size before buffer, the reverse of GetWindowsDirectoryA, so the two are swapped for
// copyPathOut.
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    return vplat::detail::copyPathOut(vplat::tempFolder(), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module && module != vplat::programModule()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string path = vplat::programPath();
    // The zero needs a byte too: a path of 20 bytes fits in size 21 but not in 20. With size 10 at
    // most 9 bytes are copied, or 8 when the ninth would be half a character, and the result is
    // still 10.
    if (path.size() + 1 > size) {
        const size_t cut = vplat::gbkSafeCut(path, size - 1);
        path.copy(buffer, cut);
        buffer[cut] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = '\0';
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleA(LPCSTR name) {
    if (name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return vplat::programModule();
}
