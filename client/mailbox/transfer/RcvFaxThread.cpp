/*
 * Runs the receive dialog modally from the stack of InitInstance; DoModal pumps the thread's
 * messages until the dialog ends.
 */
#include "client/mailbox/transfer/RcvFaxThread.h"

#include "client/mailbox/transfer/RcvFaxDlg.h"

IMPLEMENT_DYNCREATE(CRcvFaxThread, CWinThread)

CRcvFaxThread::CRcvFaxThread() = default;

CRcvFaxThread::~CRcvFaxThread() = default;

BOOL CRcvFaxThread::InitInstance() {
    CRcvFaxDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
