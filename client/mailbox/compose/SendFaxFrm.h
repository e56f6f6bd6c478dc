// The compose window: a frame on a thread of its own (CSendFaxThread) with
// the header bar over the page view. It takes the reply, forward, edit or
// new task its starter queued and the files handed over through
// addfile.temp, writes the fax into the outbox (waking or starting the
// outbox sender) or into the drafts, and attaches pictures and printed
// documents. Window thread only.
#pragma once

#include <memory>
#include <string>

#include "client/mailbox/compose/ComposeRecord.h"
#include "client/mailbox/compose/FaxSubjectBar.h"
#include "client/mailbox/compose/ScriptHost.h"
#include "platform/mfc/CommandBars.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/TipWindow.h"

class CTask;
class ComposePageView;

class CSendFaxFrm : public CXTPFrameWnd {
    DECLARE_DYNCREATE(CSendFaxFrm)
  public:
    CSendFaxFrm();
    ~CSendFaxFrm() override;

    int isModified() const { return m_modified; }
    CFaxSubjectBar& subjectBar() { return m_subjectBar; }
    CStatusBar& statusBar() { return m_statusBar; }
    CXTTipWindow& tipWindow() { return m_tip; }
    const std::string& savedDefaultPrinter() const { return m_savedPrinter; }
    const std::string& recipientName() const { return m_name; }
    const std::string& recipientCompany() const { return m_company; }

    // Starts the converter on the picture; 1 when it ended with exit code 1
    // within 10 s, else 0 (a converter still running is ended).
    int RunConverter(const std::string& source, const std::string& target);

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    LRESULT OnPrintedFiles(WPARAM wParam, LPARAM lParam);
    void OnSendFax();
    void OnFaxSave();
    void OnCloseCommand();
    void OnUpdateModified(CCmdUI* cmdUI);
    void OnSelectAddr();
    void OnAddAttachFile();
    void OnTimerButton();
    void OnChangeSendTo();
    void OnChangeCopyTo();
    void OnSetFocusSendTo();
    void OnRClickAttachList(NMHDR* header, LRESULT* result);
    void OnCustomize();
    void OnOpenAttach();
    void OnDeleteAttach();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

  private:
    int CreateBars();
    ComposePageView* pageView();
    void TakeTasks();
    void TakeTask(CTask* task);
    void FillFromRecord(const char* faxPath, bool withCalled);
    void AddStoredAttachments(const char* faxPath, const char* accountPath, const char* folderPath);
    void ChangeField(bool sendTo);
    bool GatherSend(ComposeInput* input);
    bool SaveDraft(const std::string& accountPath, ComposeTarget target, bool trimmed);
    void WakeSender();
    void SetTitleString(UINT id);
    void RestoreDefaultPrinter();
    std::string ConverterTarget(const std::string& path);
    void AttachPicture(const std::string& path);
    void PrintDocument(const std::string& path);
    bool PrintByScript(const std::string& path);

    int m_notify = 1;
    CXTTipWindow m_tip;
    std::string m_name;
    std::string m_company;
    CScriptHost m_ScriptObj;
    CStatusBar m_statusBar;
    CFaxSubjectBar m_subjectBar;
    int m_modified = 0;
    std::string m_savedPrinter;
};
