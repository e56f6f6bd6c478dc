/*
 * Runs a message loop on a thread of its own and lets the starter wait until that thread can
 * receive messages. start holds the mutex while it makes the thread, and its wait releases it so
 * that body can publish the id and flags; body then runs the virtual steps to the end.
 */
#include "platform/user/UiThread.h"

#include "platform/user/State.h"
#include "platform/win32/Faults.h"

namespace vplat {

UiThread::~UiThread() {
    join();
}

bool UiThread::start() {
    std::unique_lock<std::mutex> lk(m_mutex);
    // m_queueReady is never reset, so an object runs at most once, even after join.
    if (m_thread.joinable() || m_queueReady)
        return false;
    try {
        m_thread = std::thread([this] {
            // A stack overflow here still reaches the fault filter.
            vplat::prepareThreadForFaults();
            body();
            vplat::releaseThreadFaultStack();
        });
    } catch (const std::system_error&) {
        return false;
    }
    // A real wait: it ends when the new thread has made its queue, which
    // needs no time on any clock.
    m_started.wait(lk, [&] { return m_queueReady; });
    return true;
}

void UiThread::join() {
    // A thread joining itself would wait forever, hence the id check.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool UiThread::running() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_running;
}

BOOL UiThread::postThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return PostThreadMessageA(m_threadId, msg, wParam, lParam);
}

int UiThread::run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        if (preTranslateMessage(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Stored first, because the default exitInstance returns m_exitCode.
    m_exitCode = static_cast<int>(msg.wParam);
    return exitInstance();
}

void UiThread::body() {
    user::currentQueue();
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_threadId = GetCurrentThreadId();
        m_queueReady = true;
        m_running = true;
        // m_mutex is held here, so an override must not call running().
        queueReady();
    }
    m_started.notify_all();
    if (initInstance())
        m_exitCode = run();
    else
        m_exitCode = exitInstance();
    std::lock_guard<std::mutex> g(m_mutex);
    m_running = false;
}

}  // namespace vplat
