#include "tests/client/mailbox/views/StandIns.h"

IMPLEMENT_DYNCREATE(CSendFaxThread, CWinThread)
IMPLEMENT_DYNCREATE(CAttachFileView, CView)

std::atomic<int> CSendFaxThread::starts{0};

BOOL CSendFaxThread::InitInstance() {
    ++starts;
    return FALSE;
}

IMPLEMENT_DYNCREATE(CSendFaxByEMailThread, CWinThread)

std::atomic<int> CSendFaxByEMailThread::starts{0};

BOOL CSendFaxByEMailThread::InitInstance() {
    ++starts;
    return FALSE;
}
