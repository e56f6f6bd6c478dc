// The seal password gate "请输入密码": the account password, confirmed by the
// fax server ("checkpassword-z") or, when no request can be sent, compared
// with the password stored in account.xml. Ends with OK when it passed.
//
// The listener operations run on the link's thread: they only stop the
// time-out and post to the dialog, which shows every message itself. The
// dialog leaves the listener list when its window goes, so a post never
// reaches a closed dialog.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "client/resources/SealIds.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class XmlDocument;

class CPasswordDlg1 : public CXTResizeDialog, public ClientEventListener {
    DECLARE_DYNCREATE(CPasswordDlg1)
  public:
    explicit CPasswordDlg1(CWnd* parent = nullptr);
    ~CPasswordDlg1() override;
    enum { IDD = IDD_SEAL_PASSWORD };
    static constexpr UINT_PTR kTimeoutTimer = 1;
    static constexpr UINT kTimeoutMs = 15000;
    // Posted to the dialog by the listener: a failed answer or a lost link.
    static constexpr UINT kMsgCheckFailed = 12901;

    CEdit m_editPassword;
    CString m_strPassword;

    // True when the request was queued.
    bool SendCheckPassword();

    int onDisconnect() override;
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event*) override { return 1; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnReplyOk(WPARAM, LPARAM);
    LRESULT OnCheckFailed(WPARAM, LPARAM);
    bool matchesStoredPassword(const std::string& accountPath);
    void showWrongPassword();

    std::unique_ptr<XmlDocument> m_accounts;
    std::atomic<int> m_invokeId{0};

    DECLARE_MESSAGE_MAP()
};
