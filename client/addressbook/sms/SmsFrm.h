// The SMS window: a frame on its own thread with the template tree on the
// left, the message text on the right, the recipient bar across the top, a
// menu bar, a tool bar and a status bar. None of its commands sends, stores
// or changes anything; the main window's command that would open it stays
// disabled.
#pragma once

#include "client/addressbook/sms/SmsSubjectBar.h"
#include "platform/mfc/Mfc.h"

class CSmsLeftView;
class CSmsEditView;

class CSmsFrm : public CXTPFrameWnd {
    DECLARE_DYNCREATE(CSmsFrm)
  public:
    CSmsFrm();
    ~CSmsFrm() override;

    CSmsLeftView* getLeftView() const;
    CSmsEditView* getEditView() const;
    CSmsSubjectBar& subjectBarForTesting() { return m_wndSubjectBar; }
    CStatusBar& statusBarForTesting() { return m_wndStatusBar; }

  protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnCustomize();

    bool createBars();

    CStatusBar m_wndStatusBar;
    CSmsSubjectBar m_wndSubjectBar;
    CXTPSplitterWnd m_wndSplitter;

    DECLARE_MESSAGE_MAP()
};

// The window thread of one SMS window.
class CSmsThread : public CWinThread {
    DECLARE_DYNCREATE(CSmsThread)
  public:
    BOOL InitInstance() override;
};
