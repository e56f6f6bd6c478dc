// The receive dialog: fetches every fax that waits on the server. It asks
// for the list, then for each fax in turn; a fax with files has them
// downloaded one after another into the received folder, is filed and
// confirmed with "updatefax", whose answer leads to the next fax.
//
// Threads: the listener operations copy each event and post it to the
// dialog; the list, the index, the count and the pending entries change on
// the dialog's thread only. A fax whose download fails, or which cannot be
// filed, is not confirmed: it stays on the server, and the next one follows.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "client/mailbox/transfer/TransferIds.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"

namespace MCP {
class Event;
}

class CRcvFaxDlg : public CDialog, public ClientEventListener {
    DECLARE_DYNAMIC(CRcvFaxDlg)
  public:
    enum { IDD = IDD_RCVFAX };
    static constexpr UINT_PTR kLineTimer = 1;
    static constexpr UINT_PTR kIconTimer = 2;
    static constexpr UINT_PTR kDownloadTimer = 3;
    enum State { Idle = 0, Downloading = 1, Failed = 2 };

    explicit CRcvFaxDlg(CWnd* parent = nullptr);
    ~CRcvFaxDlg() override;

    int onDisconnect() override;
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event* event) override;

    int nextIndex() const { return m_nextIndex; }
    int count() const { return m_count; }
    size_t pendingCount() const { return m_pending.size(); }
    bool ended() const { return m_ending; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    LRESULT OnLinkEvent(WPARAM kind, LPARAM event);

    void PrepareFolders();
    void HandleReceive(MCP::Event& event);
    void HandleProcess(MCP::Event& event);
    void OnFaxList(MCP::Event& event);
    void OnQueryFax(MCP::Event& event);
    void OnUpdateFax(MCP::Event& event);
    void OnDownloadDone(MCP::Event& event, bool success);
    // Step 2: the next query, or the end after the last fax.
    void QueryNextOrEnd();

    int SendQueryFaxList();
    int SendQueryFax(int index);
    int SendUpdateFax(MCP::Event& entry);

    void RunDownloadStep();
    void StartFile(MCP::Event& entry);
    void FileFetched(MCP::Event& entry);
    // The front entry dropped without a record; the next fax follows.
    void DropFront(const char* notice);
    MCP::Event* FindByTask(int taskId);

    void DrawProgressLine();
    void Fail();
    void End();

    CProgressCtrl m_progress;
    CString m_strLine;
    CString m_strStatus;

    std::unique_ptr<MCP::Event> m_faxList;
    int m_nextIndex = -1;
    int m_count = -1;
    std::vector<std::unique_ptr<MCP::Event>> m_pending;
    int m_iconIndex = 0;
    HICON m_icon = nullptr;
    bool m_ending = false;
    std::string m_faxUser;
    std::atomic<intptr_t> m_invokeId{0};

    DECLARE_MESSAGE_MAP()
};
