// The shell: the notification-area icons (a model that tests read and can
// make refuse an icon) and the open verb, which starts programs directly and
// hands documents and addresses to xdg-open, always with an argument list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

// The first version of the icon record. Its size on the original platform,
// 88 bytes, is what callers put in cbSize; this platform's wider handles make
// the structure itself larger, and both values are taken.
struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];  // GBK, at most 63 bytes and a terminating zero
};
using NOTIFYICONDATA = NOTIFYICONDATAA;
#define NOTIFYICONDATAA_V1_SIZE 88

// Any thread. FALSE for an add of an icon that exists, a change or delete of
// one that does not, a bad record size, or an add the test made fail.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

// Error results of ShellExecute (success is above 32).
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// The "open" verb (also a null verb). An executable file is started with
// params split into arguments (blanks separate, double quotes group); any
// other existing file, and any address with a scheme ("http://...",
// "mailto:..."), goes to xdg-open as its one argument. Paths are the
// system's (GBK, '\' or '/', drives). Never runs a shell.
// The "print" verb (Print.cpp; params, folder and window are not used): a
// picture (bmp, gif, jpg, jpeg, png, tif, tiff, ico, pcx, tga; each page at
// its own resolution) or a plain GBK text (txt, in a Song face) is printed
// on the print system's default printer as one job named by the file's
// path; above 32 once the job is spooled. SE_ERR_FNF for a missing file,
// SE_ERR_NOASSOC for another kind of file or no default printer, 0 when
// the job failed.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR directory,
                        int show);

#define Shell_NotifyIcon Shell_NotifyIconA
#define ShellExecute ShellExecuteA

namespace vplat {

struct TrayIcon {
    HWND hwnd;
    UINT id;
    UINT callbackMessage;
    HICON icon;
    std::string tip;  // GBK
    UINT flags;       // NIF_* given so far
};

// The icons in the notification area now, in the order they were added.
std::vector<TrayIcon> trayIcons();
std::vector<TrayIcon> trayIconsForTesting();
// Told after every change of the icons, on the thread that made it, with no
// lock of the shell held (a display shows the icons). One listener.
void setTrayListener(std::function<void()> listener);
// While set, NIM_ADD fails.
void setTrayAddFailsForTesting(bool fail);
// Plays the user's mouse on an icon: posts its callback message (wParam the
// icon id, lParam the mouse message) to its window. False when no such icon
// or it has no callback message.
bool clickTrayIconForTesting(HWND hwnd, UINT id, UINT mouseMessage);

// The print verb's work (ShellExecuteA with "print" comes here).
HINSTANCE printFile(LPCSTR file);
// The print verb's layout of a picture or text file on the job started on
// dc (its pages, from StartPage to EndPage); false for another kind of file
// or when a page failed.
bool printLayout(HDC dc, LPCSTR file);

// Receives the argument lists the shell would start (argv[0] the program);
// returns whether the start succeeded. Installed, it replaces starting.
using ShellSpawner = std::function<bool(const std::vector<std::string>& argv)>;
ShellSpawner setShellSpawnerForTesting(ShellSpawner spawner);

}  // namespace vplat
