// A user-interface thread: a thread with its own message queue, loop and
// main window. The class library's thread classes derive from it; the object
// is made by whoever starts it (from a runtime class there) and lives until
// the starter deletes it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/user/User.h"

namespace vplat {

class UiThread {
  public:
    UiThread() = default;
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;
    // Waits for the thread; it must have been told to end (WM_QUIT).
    virtual ~UiThread();

    // Starts the thread; returns once its queue exists, so that
    // postThreadMessage and posts to windows it makes work at once. False when
    // it already ran or the thread cannot be made. Any thread.
    bool start();
    // Blocks until the thread has ended; no-op when it never started.
    // Any thread but this one.
    void join();
    // True while the body runs.
    bool running() const;

    DWORD threadId() const { return m_threadId; }
    HWND mainWindow() const { return m_mainWindow; }
    void setMainWindow(HWND hwnd) { m_mainWindow = hwnd; }
    // The code the thread's loop ended with (the WM_QUIT wParam or what
    // initInstance/exitInstance made of it).
    int exitCode() const { return m_exitCode; }
    // Posts to the thread's queue. Any thread.
    BOOL postThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) const;

  protected:
    // On the new thread, in this order: initInstance (false skips the loop),
    // run (the message loop until WM_QUIT, returning exitInstance's result),
    // then the thread ends.
    virtual bool initInstance() { return true; }
    // On the new thread, once its id is known and before start returns, under
    // the lock that start waits on: what is set here both threads see.
    virtual void queueReady() {}
    virtual int run();
    virtual int exitInstance() { return m_exitCode; }
    // A message read by the loop, before it is dispatched; true eats it.
    virtual bool preTranslateMessage(MSG*) { return false; }
    int m_exitCode = 0;

  private:
    void body();

    std::thread m_thread;
    DWORD m_threadId = 0;
    HWND m_mainWindow = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_started;
    bool m_queueReady = false;
    bool m_running = false;
};

}  // namespace vplat
