// The window threads the main window started: listed when they start and
// closed with it.
#include <chrono>
#include <thread>

#include "client/shell/frame/MainFrame.h"
#include "client/shell/frame/FrameLog.h"

namespace {

// How long a closing window thread may take to end.
constexpr auto kThreadEndBound = std::chrono::seconds(5);

bool waitForEnd(CWinThread* thread) {
    const auto until = std::chrono::steady_clock::now() + kThreadEndBound;
    while (thread->IsRunning()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread->Join();
    return true;
}

}  // namespace

void CMainFrame::AddUiThread(CWinThread* thread) {
    if (!thread)
        return;
    VLock lock(m_uiThreadLock);
    thread->m_bAutoDelete = FALSE;
    m_uiThreads.push_back(thread);
}

int CMainFrame::UiThreadCount() {
    VLock lock(m_uiThreadLock);
    return static_cast<int>(m_uiThreads.size());
}

void CMainFrame::CloseUiThreads() {
    // Taken out of the list first: no lock is held while a thread's window
    // is sent its close, so a thread that starts another one meanwhile does
    // not wait on it.
    std::vector<CWinThread*> threads;
    {
        VLock lock(m_uiThreadLock);
        threads.swap(m_uiThreads);
    }
    for (CWinThread* thread : threads) {
        if (!thread->IsRunning()) {
            thread->Join();
            delete thread;
            continue;
        }
        if (CWnd* main = thread->m_pMainWnd; main && ::IsWindow(main->GetSafeHwnd()))
            ::SendMessageA(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
        thread->PostThreadMessage(WM_QUIT, 0, 0);
        if (waitForEnd(thread))
            delete thread;
        else
            cpLog(LOG_WARNING, "window thread %lu did not end",
                  static_cast<unsigned long>(thread->m_nThreadID));
    }
}
