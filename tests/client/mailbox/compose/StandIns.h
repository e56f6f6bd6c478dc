// The outbox sender as the compose window meets it: a thread class started
// by name, and a window found by its title that records its messages.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/mfc/Mfc.h"

class CSendFaxByEMailThread : public CWinThread {
    DECLARE_DYNCREATE(CSendFaxByEMailThread)
  public:
    CSendFaxByEMailThread();
    BOOL InitInstance() override { return FALSE; }
    // The threads started; the test joins and deletes them.
    static std::vector<CSendFaxByEMailThread*> takeStarted();
};

// A top-level window titled as the sender is.
class SenderWindow : public CWnd {
  public:
    BOOL make(const char* title);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<UINT> messages;
};
