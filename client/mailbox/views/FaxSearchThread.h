// The window thread of one fax search: runs the search window modally and
// ends with it.
#pragma once

#include "platform/mfc/Mfc.h"

class CFaxSearchThread : public CWinThread {
    DECLARE_DYNCREATE(CFaxSearchThread)
  public:
    BOOL InitInstance() override;
};
