// The outbox sender's progress dialog. For the first fax of the default
// account's outbox it queues an upload of each attachment file, waits until
// the last of them is confirmed, sends "sendfax" once, and on success moves
// the record and its files into the sent folder; then the next fax, until
// the outbox is empty or a step fails. A failed fax stays in the outbox.
//
// Threads: the link calls the listener operations on its own thread; they
// only copy the event and post the copy to the dialog. Every state change,
// control update, store change and notice happens on the dialog's thread.
//
// A fax whose "sendfax" went out without an answer (the link dropped) may be
// with the server already: its record gets SendPending="1" and later senders
// leave it alone; the user may resend it by hand.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "client/mailbox/store/FaxRecords.h"
#include "client/mailbox/transfer/TransferIds.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"

namespace MCP {
class Event;
}

class CSendFaxDlg : public CDialog, public ClientEventListener {
    DECLARE_DYNAMIC(CSendFaxDlg)
  public:
    enum { IDD = IDD_SENDFAX };
    static constexpr UINT_PTR kIdleTimer = 1;
    static constexpr UINT_PTR kIconTimer = 2;
    static constexpr size_t kMaxAttachments = 100;
    // The outbox record's mark of a "sendfax" without an answer.
    static constexpr const char* kPendingAttr = FaxRecords::kSendPendingAttr;

    explicit CSendFaxDlg(CWnd* parent = nullptr);
    ~CSendFaxDlg() override;

    // One sender at a time. claimSender takes the turn (false when a sender
    // holds it: then the running dialog, when its window is up, is asked to
    // count the outbox again; before that its start counts it anyway). The
    // dialog gives the turn back when its window goes; releaseUnshown for a
    // dialog whose window never came up. Any thread.
    static bool claimSender();
    void releaseUnshown();

    // Link thread: copy and post.
    int onDisconnect() override;
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event* event) override;

    // The dialog's state, for the window thread and tests.
    int outboxTotal() const { return m_outboxTotal; }
    int begun() const { return m_begun; }
    const std::vector<int>& uploadIds() const { return m_uploadIds; }
    bool ended() const { return m_ending; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnCancelSend();
    LRESULT OnReloadOutbox(WPARAM, LPARAM);
    LRESULT OnLinkEvent(WPARAM kind, LPARAM event);

    void HandleReceive(MCP::Event& event);
    void HandleProcess(MCP::Event& event);
    void HandleDisconnect();

    bool ReadAccount(const std::string& accountPath);
    // Index of the first outbox fax without the pending mark, or -1.
    int CurrentFaxIndex();
    // The current fax's element path, "" when it left the outbox.
    std::string CurrentFaxPath();
    int UploadAttachFiles();
    // Picks the first outbox fax not waiting for confirmation and reads it.
    bool ReadFirstFax();
    void RemoveCurrentFax();
    int QueueUpload(const std::string& path);
    void clearAttachFileListTask(int taskId);
    bool AllUploadsDone() const;
    void RemoveQueuedUploads();
    int SendFirstFax();
    int SendFaxCommand();
    void SetCommandNames(const std::string& recipients);
    void OnSendFaxAnswer(MCP::Event& event);
    int MoveToSentBox();
    int WriteSentRecords();
    // Sets and saves the mark; false (the mark as it was) when the save fails.
    bool MarkPending(bool pending);
    void NextOrEnd();

    void DrawProgressLine();
    void SetStatus(const char* text);
    void Notice(const char* text);
    void Fail();
    void End();

    CProgressCtrl m_progress;
    CString m_strLine;
    CString m_strStatus;
    CString m_strFile;

    std::string m_accountName;
    std::string m_fromName;
    std::string m_fromFaxNum;
    int m_toNameFlag = 0;
    int m_toNumFlag = 0;
    int m_headFlag = 0;
    int m_tag = 0;
    std::string m_tagContent;
    std::string m_fromInfo;
    std::string m_faxUser;
    std::string m_password;
    std::string m_netIds;

    int m_outboxTotal = 0;
    int m_begun = 0;
    std::string m_recipients;
    int m_batch = 0;
    std::vector<std::string> m_paths;
    // One per attachment, then the batch file's; -1 means done.
    std::vector<int> m_uploadIds;
    // The current fax's CreateTime: its identity in the outbox.
    std::string m_faxCreateTime;
    bool m_commandSent = false;
    bool m_ending = false;
    bool m_shown = false;
    int m_iconIndex = 1;
    HICON m_icon = nullptr;

    std::atomic<intptr_t> m_invokeId{0};

    DECLARE_MESSAGE_MAP()
};
