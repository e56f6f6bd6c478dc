// The receive dialog's window thread: runs one CRcvFaxDlg.
#pragma once

#include "platform/mfc/Mfc.h"

class CRcvFaxThread : public CWinThread {
    DECLARE_DYNCREATE(CRcvFaxThread)
  public:
    CRcvFaxThread();
    ~CRcvFaxThread() override;

    // Runs the dialog; FALSE afterwards, so that the thread ends with it.
    BOOL InitInstance() override;
};
