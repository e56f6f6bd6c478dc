// The window layer's process-wide state, for the files of this layer only.
//
// One mutex guards all of it. Window procedures, payload deleters, hooks and
// anything else that may call back into the layer run with it released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user/User.h"

namespace vplat::user {

struct ThreadQueue;

struct WindowClass {
    std::string name;
    WNDCLASSA wc{};
    std::string menuName;
};

struct Window {
    uint32_t handle = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    uint32_t parent = 0;  // WS_CHILD windows
    uint32_t owner = 0;   // top-level windows
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    RECT rect{};  // parent client coordinates (screen for top-level windows)
    RECT restoreRect{};
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HICON iconSmall = nullptr;
    HICON iconBig = nullptr;
    HMENU menu = nullptr;
    std::vector<uint32_t> children;  // z-order, topmost first
    bool destroying = false;
    bool dead = false;
    // Painting.
    bool hasUpdate = false;
    bool erase = false;
    // The update region in client coordinates, as the drawing layer's
    // rectangles of a region.
    std::vector<RECT> update;
    // Client pixels (a cairo surface), made by the drawing layer on demand.
    void* surface = nullptr;
};

struct Posted {
    MSG msg{};
    PayloadDeleter deleter = nullptr;
};

struct SentCall {
    HWND hwnd{};
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    HWND hwnd{};
    UINT_PTR id = 0;
    UINT period = 0;
    int64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue {
    DWORD threadId = 0;
    bool alive = true;
    std::condition_variable cv;
    uint64_t wakes = 0;  // bumped by every change a waiter may care about
    std::deque<Posted> posted;
    std::deque<std::shared_ptr<SentCall>> inbox;
    std::deque<std::function<void()>> calls;  // runOnWindowThread
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    int sendDepth = 0;  // > 0 while a sent message from another thread runs
    DWORD lastMessageTime = 0;
    uint32_t focus = 0;
    uint32_t active = 0;
    UINT_PTR nextThreadTimer = 1;

    void wake() {
        ++wakes;
        cv.notify_all();
    }
};

struct State {
    std::mutex mutex;
    // Bumped under the mutex when a window dies or gets another procedure
    // (windowProcsChangedLocked): what a thread remembers of a window's
    // procedure holds while it is unchanged.
    std::atomic<uint64_t> procGeneration{1};
    std::map<uint32_t, std::shared_ptr<Window>> windows;  // live windows
    std::vector<uint32_t> topLevel;                       // z-order, topmost first
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // lower-case names
    std::vector<std::string> registered;                          // index + WM_REGISTERED_FIRST
    std::map<uint32_t, std::string> remote;  // handles of other processes -> socket path
    uint32_t foreground = 0;
    uint32_t capture = 0;
    HCURSOR cursor = nullptr;
    POINT cursorPos{};
    int cursorShow = 0;
};

State& state();

// The calling thread's queue, made on first use.
const std::shared_ptr<ThreadQueue>& currentQueue();
// The live window of this process behind a handle; lock held.
Window* find(State& s, HWND hwnd);
Window* find(State& s, uint32_t handle);
// A new handle, unique among the user's processes and never used before.
uint32_t allocateHandle();

std::string lower(std::string_view s);
bool isDescendantOrSelf(State& s, uint32_t ancestor, uint32_t handle);

// Client origin relative to the window rectangle, and the client size.
void nonClientInsets(const Window& w, int* left, int* top, int* right, int* bottom);
RECT clientRectOf(const Window& w);
// Screen position of the client area's top left.
POINT clientOriginOnScreen(State& s, const Window& w);

// Calls the window's procedure on the calling thread (which must own it).
LRESULT callProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Removes every queued message and timer of a window that dies; lock held.
// Returns the payloads to free once the lock is released.
std::vector<Posted> purgeWindowLocked(State& s, Window& w);
void freePayloads(std::vector<Posted>& dropped);

// A window died or changed its procedure; lock held.
inline void windowProcsChangedLocked(State& s) {
    s.procGeneration.fetch_add(1, std::memory_order_release);
}

// Marks a window as needing paint; lock held.
void addUpdateLocked(State& s, Window& w, const RECT* rect, bool erase);

// A top-level window of this process by class and title (nullptr: any).
uint32_t findLocal(const char* className, const char* title);
// Posts to every top-level window of this process.
void postLocalBroadcast(UINT msg, WPARAM wParam, LPARAM lParam);

// Cross-process: posts to a window of another process; false when it is gone.
bool remotePost(const std::string& socketPath, uint32_t handle, UINT msg, WPARAM wParam,
                LPARAM lParam);
void remoteBroadcast(UINT msg, WPARAM wParam, LPARAM lParam);
// A top-level window of another process by class and title (nullptr: any);
// records it in State::remote.
uint32_t remoteFind(const char* className, const char* title);
bool remoteIsWindow(const std::string& socketPath, uint32_t handle);
// Makes sure this process answers the others (called when a top-level window
// is made).
void ensureListener();

// Drawing hooks: the drawing layer gives windows their pixels. They are
// installed by the drawing layer when it is loaded; until then painting only
// keeps the update bookkeeping.
struct PaintHooks {
    HDC (*windowDc)(HWND hwnd, void** surface, int width, int height, const RECT* clip) = nullptr;
    void (*releaseDc)(HDC hdc) = nullptr;
    void (*freeSurface)(void* surface) = nullptr;
    BOOL (*fillRect)(HDC hdc, const RECT* rect, HBRUSH brush) = nullptr;
};
PaintHooks& paintHooks();

}  // namespace vplat::user
