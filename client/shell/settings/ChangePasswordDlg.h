// Changes a password on the fax server: the old password and the new one
// twice, one command through the request front end, and up to 30 s for the
// answer, which the dialog receives as a listener of the server link. The
// dialog stores nothing; it closes with OK only after the server confirmed,
// and the caller takes m_strNewPassword.
//
// The answer arrives on the link's thread; its outcome reaches the window
// thread as WM_REPLYOK (wParam 1 success, 0 failure), and every message box
// and control change happens there. OK stays disabled while a command waits.
#pragma once

#include <atomic>
#include <mutex>

#include "client/resources/SettingsIds.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CChangePasswordDlg : public CXTResizeDialog, public ClientEventListener {
    DECLARE_DYNAMIC(CChangePasswordDlg)
  public:
    explicit CChangePasswordDlg(CWnd* parent = nullptr);
    ~CChangePasswordDlg() override;
    enum { IDD = IDD_CHANGE_PASSWORD };
    static constexpr UINT_PTR kTimeoutTimer = 1;
    static constexpr UINT kTimeoutMs = 30000;

    CButton m_btnOk;
    CButton m_btnCancel;
    CEdit m_editOld;
    CEdit m_editConfirm;
    CEdit m_editNew;
    CString m_strNewPassword;
    CString m_strConfirmPassword;
    // Set by the creator before the dialog opens; may be edited.
    CString m_strOldPassword;
    CString m_strStatus;
    // Set by the creator; the dialog does not use it.
    CString m_strCurrentPassword;
    // Set by the creator: "faxuser" of the command.
    CString m_strFaxUser;
    // Set by the creator: the command word, and the event name of its answer.
    CString m_strCommand;

    // Queues the command; 1 when queued, 0 otherwise.
    int SendChangePassword(const char* user, const char* oldPassword, const char* newPassword);

    int onDisconnect() override { return 1; }
    // Link thread.
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event*) override { return -1; }

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnReplyOk(WPARAM wParam, LPARAM lParam);
    void ReportFailure();

    std::mutex m_waitLock;
    bool m_waiting = false;
    std::atomic<int> m_invokeId{0};

    DECLARE_MESSAGE_MAP()
};
