/*
 * Records how the compose window deals with the sender. Each thread object lists itself when
 * constructed, and takeStarted hands the list over and empties it, both under one mutex; the
 * window notes selected messages.
 */
#include "tests/client/mailbox/compose/StandIns.h"

namespace {
std::mutex g_mutex;
std::vector<CSendFaxByEMailThread*> g_started;
}  // namespace

IMPLEMENT_DYNCREATE(CSendFaxByEMailThread, CWinThread)

CSendFaxByEMailThread::CSendFaxByEMailThread() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_started.push_back(this);
}

std::vector<CSendFaxByEMailThread*> CSendFaxByEMailThread::takeStarted() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::exchange(g_started, {});
}

BOOL SenderWindow::make(const char* title) {
    return CreateEx(0, AfxRegisterWndClass(0), title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                    nullptr);
}

LRESULT SenderWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Other messages go unrecorded, but every message still reaches the base class.
    if (message >= WM_USER || message == 128)
        messages.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
}
