/*
 * Each thread counts its start and returns FALSE from InitInstance, so MFC ends it without running
 * a message loop.
 */
#include "tests/client/mailbox/views/StandIns.h"

IMPLEMENT_DYNCREATE(RecordingComposeThread, CWinThread)
IMPLEMENT_DYNCREATE(RecordingSenderThread, CWinThread)

std::atomic<int> RecordingComposeThread::starts{0};
std::atomic<int> RecordingSenderThread::starts{0};

BOOL RecordingComposeThread::InitInstance() {
    ++starts;
    return FALSE;
}

BOOL RecordingSenderThread::InitInstance() {
    ++starts;
    return FALSE;
}
