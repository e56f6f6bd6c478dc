// The outbox sender's window thread: runs one CSendFaxDlg. Only one sender
// runs at a time; a second one started meanwhile asks the running one to
// count the outbox again and ends at once.
#pragma once

#include "platform/mfc/Mfc.h"

class CSendFaxByEMailThread : public CWinThread {
    DECLARE_DYNCREATE(CSendFaxByEMailThread)
  public:
    CSendFaxByEMailThread();
    ~CSendFaxByEMailThread() override;

    // Runs the dialog; FALSE afterwards, so that the thread ends with it.
    BOOL InitInstance() override;
};
