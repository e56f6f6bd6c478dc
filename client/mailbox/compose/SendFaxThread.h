// The compose window's user-interface thread: it makes the window, runs its
// loop and ends when the window is destroyed.
#pragma once

#include "platform/mfc/App.h"

class CSendFaxThread : public CWinThread {
    DECLARE_DYNCREATE(CSendFaxThread)
  public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
