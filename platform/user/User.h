// The window layer: windows with integer handles, one message queue per
// thread, posted and sent messages, timers on the process clock, focus,
// capture, cursor, icons, menus, painting and the registered broadcast that
// also reaches the user's other processes.
//
// Threads: every function may be called from any thread unless it says
// otherwise. A window belongs to the thread that created it; its window
// procedure only ever runs on that thread.
#pragma once

#include <string>

#include "platform/user/Messages.h"
#include "platform/win32/Process.h"
#include "platform/win32/Types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using ATOM = WORD;

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_TABSTOP 0x00010000L
#define WS_GROUP 0x00020000L
#define WS_THICKFRAME 0x00040000L
#define WS_SYSMENU 0x00080000L
#define WS_HSCROLL 0x00100000L
#define WS_VSCROLL 0x00200000L
#define WS_DLGFRAME 0x00400000L
#define WS_BORDER 0x00800000L
#define WS_CAPTION 0x00C00000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_DISABLED 0x08000000L
#define WS_VISIBLE 0x10000000L
#define WS_MINIMIZE 0x20000000L
#define WS_CHILD 0x40000000L
#define WS_POPUP 0x80000000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_APPWINDOW 0x00040000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
// Post or send to every top-level window, the user's other processes too.
#define HWND_BROADCAST (reinterpret_cast<HWND>(0xFFFF))

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// Get/SetWindowLongPtr.
#define GWLP_WNDPROC (-4)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// PeekMessage.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100

// GetSystemMetrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXEDGE 45
#define SM_CYEDGE 46

#define SPI_GETWORKAREA 0x0030

// Predefined cursors and icons (LoadCursor / LoadIcon with a null instance).
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_ERROR MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_WARNING MAKEINTRESOURCE(32515)
#define IDI_INFORMATION MAKEINTRESOURCE(32516)

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NOT_ENOUGH_QUOTA 1816L

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

// --- Window classes and windows --------------------------------------------

// Class names compare without regard to case. One class table per process.
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// The new window belongs to the calling thread. Sends WM_NCCREATE, WM_CREATE,
// WM_SIZE and WM_MOVE; FALSE from WM_NCCREATE or -1 from WM_CREATE destroys it
// again and returns NULL. Without WS_CHILD the parent argument is the owner.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                          LPVOID param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menuOrId,
                           instance, param);
}
// Owner thread only. Destroys the owned windows first, then sends WM_DESTROY
// to the window and its children (parent first) while they still exist, then
// WM_NCDESTROY (children first). Afterwards the handle is dead for good: its
// timers are gone and the messages still queued for it are dropped.
BOOL DestroyWindow(HWND hwnd);
// True for a live window of this process or one of the user's other
// processes found by FindWindow.
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}
inline LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);

// Window texts are GBK. SetWindowText sends WM_SETTEXT; GetWindowText sends
// WM_GETTEXT to a window of this thread and reads the stored text otherwise.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);

HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND parent);
HWND GetDesktopWindow();
BOOL IsChild(HWND parent, HWND hwnd);
// Top-level windows of this process in z-order, topmost first.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// Every descendant, depth first, siblings in z-order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
// A top-level window by its class (NULL: any) and exact title (NULL: any):
// first among this process's windows, then among the user's other processes.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Geometry. Window rectangles are in screen coordinates; a child's position
// arguments are in its parent's client coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);

// Show state.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);  // the window and all its ancestors visible
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when it was disabled
BOOL IsWindowEnabled(HWND hwnd);

// Focus and activation. Focus and the active window are per thread; the
// foreground window is one for the process.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Cursor. The position is the layer's own (tests set it with SetCursorPos).
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
int ShowCursor(BOOL show);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// Icons: pixels 32-bit 0xAARRGGBB, top-down. Predefined icons come from
// LoadIcon with a null instance; DestroyIcon of those does nothing.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);

// --- Messages -------------------------------------------------------------

// Queues for the window's thread. FALSE for a dead window. NULL posts to the
// calling thread; HWND_BROADCAST to every top-level window here and in the
// user's other processes.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Calls the window procedure directly on the window's own thread. From any
// other thread it waits until that thread has handled the message, serving
// the messages sent to the waiting thread meanwhile. 0 for a dead window or a
// thread that ended before handling it.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
// SendMessageA that waits at most timeoutMs on the clock for another
// thread's window (the flags change nothing here); TRUE with *result the
// answer, 0 with ERROR_TIMEOUT when the time ran out (the message stays
// queued for the window). HWND_BROADCAST gives each top-level window here
// the time and posts to the user's other processes; TRUE.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeoutMs, DWORD_PTR* result);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Waits until the calling thread's queue has something to read.
BOOL WaitMessage();
DWORD GetMessageTime();
BOOL InSendMessage();
// Ids from WM_REGISTERED_FIRST; the same name (any letter case) gives the same
// id within a process; 0 for an empty name or when the ids are used up.
UINT RegisterWindowMessageA(LPCSTR name);

DWORD GetCurrentThreadId();

// --- Timers ---------------------------------------------------------------

// Any thread; never waits for the window's thread. Arming an id again
// restarts its period. WM_TIMER is made when the owner reads its queue, so a
// KillTimer before then cancels a due timer. With a NULL window the timer
// belongs to the calling thread and gets a new id.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// --- Painting -------------------------------------------------------------

// The update region of a window is in client coordinates and never leaves
// the client area. A NULL rectangle or region stands for the whole client
// area.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
// The box of the update region; FALSE when there is none.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Copies the update region into region; its complexity (RGN_ERROR, 0, on
// failure).
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
// With a region the rectangle is not used.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// A device context over the window's client pixels that draws only inside
// the update region, which it takes over (the window is then valid);
// rcPaint is the region's box. Sends WM_ERASEBKGND first when the
// invalidation asked for it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// --- Rectangles -----------------------------------------------------------

BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT pt);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL CopyRect(RECT* out, const RECT* in);

#define RegisterClass RegisterClassA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define FindWindow FindWindowA
#define SystemParametersInfo SystemParametersInfoA
#define LoadCursor LoadCursorA
#define LoadIcon LoadIconA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define SendMessage SendMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define RegisterWindowMessage RegisterWindowMessageA
using WNDCLASS = WNDCLASSA;
using CREATESTRUCT = CREATESTRUCTA;

namespace vplat {

// Frees the payload of a message posted with postOwned when the message never
// reaches a window procedure.
using PayloadDeleter = void (*)(LPARAM);

// Posts msg with lParam = payload. The window procedure that receives it owns
// the payload; when the post fails, or the window dies or its thread ends
// before the message is dispatched, deleter(payload) runs instead.
BOOL postOwned(HWND hwnd, UINT msg, WPARAM wParam, LPARAM payload, PayloadDeleter deleter);
template <class T>
BOOL postOwned(HWND hwnd, UINT msg, WPARAM wParam, T* payload) {
    return postOwned(hwnd, msg, wParam, reinterpret_cast<LPARAM>(payload),
                     [](LPARAM p) { delete reinterpret_cast<T*>(p); });
}

// GetMessage, TranslateMessage and DispatchMessage until WM_QUIT; returns the
// quit code. Owner thread of the loop.
int runMessageLoop();

// Handles every message the calling thread can read without waiting,
// timers that are due included; returns the number handled.
int pumpUntilIdle();

// The icon of the given pixels (0xAARRGGBB, top-down), NULL when w or h is
// not positive.
HICON createIcon(int width, int height, const uint32_t* pixels);
// Size and pixels of an icon; false for an unknown handle.
bool iconInfo(HICON icon, int* width, int* height, const uint32_t** pixels);

// The name a registered message id was made from; empty when none.
std::string registeredMessageName(UINT id);

// Saves the window's client pixels, with its visible children drawn on
// them, as a PNG file (a system path). Paint first (UpdateWindow or a pump)
// to save what the window shows now.
bool saveWindowAsPng(HWND hwnd, const std::string& path);
// The depth of the pixels windows get from now on (32 by default; 8 makes
// them 256-colour devices, 4 16-colour ones).
void setScreenBitsForTesting(int bitsPerPixel);

// Window handle as the integer the server sees as "invokeid".
inline uint32_t handleValue(HWND hwnd) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
}
inline HWND handleFromValue(uint32_t v) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
}

}  // namespace vplat

#include "platform/user/Keyboard.h"
