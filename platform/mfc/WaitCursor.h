// The wait cursor for the length of a scope, then the arrow again.
#pragma once

#include "platform/user/User.h"

class CWaitCursor {
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();

  private:
    HCURSOR m_previous = nullptr;
};
