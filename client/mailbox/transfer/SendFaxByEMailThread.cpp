/*
 * Runs the sender dialog modally once claimSender has granted the turn, and afterwards gives the
 * turn back if no window came up to do it.
 */
#include "client/mailbox/transfer/SendFaxByEMailThread.h"

#include "client/mailbox/transfer/SendFaxDlg.h"

IMPLEMENT_DYNCREATE(CSendFaxByEMailThread, CWinThread)

CSendFaxByEMailThread::CSendFaxByEMailThread() = default;

CSendFaxByEMailThread::~CSendFaxByEMailThread() = default;

BOOL CSendFaxByEMailThread::InitInstance() {
    if (!CSendFaxDlg::claimSender())
        return FALSE;
    CSendFaxDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    dialog.releaseUnshown();
    return FALSE;
}
