/*
 * Gives a compose frame its own message loop: InitInstance creates the frame and makes it the
 * thread's main window, which ties the life of the loop to that window.
 */
#include "client/mailbox/compose/SendFaxThread.h"

#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/resources/ComposeIds.h"
#include "foundation/core/Log.h"

IMPLEMENT_DYNCREATE(CSendFaxThread, CWinThread)

BOOL CSendFaxThread::InitInstance() {
    auto* frame = new CSendFaxFrm;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_SENDFAX, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) {
        // The failed creation destroyed the window, which deleted the frame.
        m_pMainWnd = nullptr;
        // FALSE keeps the message loop from starting, and the thread goes straight to
        // ExitInstance.
        return FALSE;
    }
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    // Without SWP_NOZORDER the null window argument means the top of the z-order, so this raises
    // the frame.
    frame->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    frame->UpdateWindow();
    cpLog(LOG_INFO, "CSendFaxThread::InitInstance()");
    return TRUE;
}

int CSendFaxThread::ExitInstance() {
    cpLog(LOG_INFO, "CSendFaxThread::ExitInstance()");
    return CWinThread::ExitInstance();
}
