#include "client/mailbox/views/FaxSearchThread.h"

#include "client/mailbox/views/FaxSearch.h"

IMPLEMENT_DYNCREATE(CFaxSearchThread, CWinThread)

BOOL CFaxSearchThread::InitInstance() {
    try {
        CFaxSearch dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
    } catch (...) {
        // A failure inside the window ends this thread only.
    }
    m_pMainWnd = nullptr;
    return FALSE;
}
